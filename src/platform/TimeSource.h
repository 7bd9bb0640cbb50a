#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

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

// Texts the clock can show in this region: every hour of the day with every minute, the seconds equal to
// the minutes, which covers every width and length a text of the day can take.
QStringList timeTextsOfTheDay(const QLocale& locale);

// The number of characters of the longest text of the day.
int longestTimeText(const QLocale& locale);

} // namespace qmbbd
