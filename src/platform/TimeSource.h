#pragma once

#include "platform/SecondTimer.h"

#include <QDateTime>
#include <memory>

namespace qmbbd {

// Where the program learns the time; tests put their own clock here.
class TimeSource
{
public:
    virtual ~TimeSource() = default;
    // The current local date and time, to the millisecond.
    virtual QDateTime now() const = 0;
    // The current time in milliseconds since 1970-01-01 00:00 UTC: one read of the clock.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
    // How many seconds local time is ahead of UTC at a moment given as by msecsSinceEpoch().
    virtual int offsetFromUtc(qint64 msecs) const { return QDateTime::fromMSecsSinceEpoch(msecs).offsetFromUtc(); }
    // A timer that wakes at this clock's second boundaries and when the clock is set, or nullptr: the
    // caller then aims a Qt timer, which counts elapsed time, at the next second.
    virtual std::unique_ptr<SecondTimer> makeTimer() const { return nullptr; }
};

class SystemTimeSource final : public TimeSource
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
    std::unique_ptr<SecondTimer> makeTimer() const override;
};

} // namespace qmbbd
