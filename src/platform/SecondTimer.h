#pragma once

#include <QObject>
#include <memory>

namespace qmbbd {

// Wakes the program exactly at a second boundary of the system's wall clock, and at once when
// the wall clock is set. Qt's timers count whole milliseconds and land a millisecond or two late.
class SecondTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Fires `timeout` once when the wall clock reaches `second` (seconds since 1970-01-01 00:00 UTC), at
    // once when it already has; false when the platform cannot aim there.
    virtual bool aimAt(qint64 second) = 0;

Q_SIGNALS:
    void timeout();
};

// The backend of this platform, or nullptr where there is none (the caller aims a QTimer instead).
std::unique_ptr<SecondTimer> makeSecondTimer();

} // namespace qmbbd
