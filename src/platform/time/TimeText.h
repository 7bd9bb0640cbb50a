#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <utility>

namespace qmbbd {

// The user's regional long time format with whole seconds and without its time-zone field
// ("HH:mm:ss" under the C locale, "h:mm:ss AP" for en_US).
QString longTimeFormat(const QLocale& locale);

// The clock's text for a time of day.
QString timeText(const QTime& time, const QLocale& locale);

// Whether a slot's time text `typed` names the clock's text `shown`. A user types an ordinary space where the
// region shows a no-break one (U+00A0) or a narrow one (U+202F, en_US since Qt 6.5), and the AM/PM marker
// in whatever case; neither makes another time. Allocates nothing: it runs every second for each slot.
bool timeTextMatches(QStringView typed, QStringView shown);

// `text` as a user types it: the region's no-break spaces as ordinary ones.
QString typedTimeText(QString text);

// The time of day a typed time text names in this region; invalid if none.
QTime timeOfTypedText(const QString& typed, const QLocale& locale);

// Texts the clock can show in this region: every hour of the day with every minute, the seconds equal to
// the minutes, which covers every width and length a text of the day can take.
QStringList timeTextsOfTheDay(const QLocale& locale);

// The number of characters of the longest text of the day.
int longestTimeText(const QLocale& locale);

// timeText() for the default locale and a whole second of the day (0 to 86399), with the format worked out
// again when that locale changes and once a minute (the region's format can change in the system's
// settings without a new locale), and the text formatted once a minute.
class TimeTextFormat
{
public:
    // The region's format for a locale: longTimeFormat(), or a test's stand-in.
    using FormatOf = QString (*)(const QLocale& locale);
    TimeTextFormat() = default;
    explicit TimeTextFormat(FormatOf formatOf) : m_formatOf(formatOf) {}

    QString text(int secondOfDay);
    // True once after a text came in another format than the texts before it.
    bool takeFormatChange() { return std::exchange(m_formatChanged, false); }

private:
    void learnFormat(const QLocale& locale);
    QString format(int secondOfDay) const;
    void learnMinute(int minute);

    FormatOf m_formatOf = longTimeFormat;
    QLocale m_locale;
    QString m_format;
    bool m_ready = false;
    bool m_formatChanged = false;
    int m_minute = -1;
    QString m_minuteText;
    qsizetype m_secondsAt = -1; // where the two digits of the seconds are; -1: format every second
    QChar m_zero;
};

} // namespace qmbbd
