#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qmbbd {

// Where the program learns the time; tests put their own clock here.
class TimeSource
{
public:
    virtual ~TimeSource() = default;
    // The current local date and time, to the millisecond.
    virtual QDateTime now() const = 0;
    // True when now() is the system's wall clock, which a platform timer can be aimed at directly.
    virtual bool isSystemClock() const { return false; }
};

class SystemTimeSource final : public TimeSource
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    bool isSystemClock() const override { return true; }
};

// The user's regional long time format with whole seconds and without its time-zone field
// ("HH:mm:ss" under the C locale, "h:mm:ss AP" for en_US).
QString longTimeFormat(const QLocale& locale);

// The clock's text for a time of day.
QString timeText(const QTime& time, const QLocale& locale);

} // namespace qmbbd
