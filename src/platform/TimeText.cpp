#include "platform/TimeSource.h"

#include <algorithm>

namespace qmbbd {

namespace {

bool isOpening(QChar c) { return c == QLatin1Char('(') || c == QLatin1Char('['); }
bool isClosing(QChar c) { return c == QLatin1Char(')') || c == QLatin1Char(']'); }

} // namespace

QString longTimeFormat(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // The zone field ("t", with its brackets) is not part of the time of day; "B", a day period
        // that Qt does not know, would show as a literal letter.
        const bool zone = c == QLatin1Char('t');
        if (quoted || (!zone && c != QLatin1Char('B'))) {
            result += c;
            continue;
        }
        while (i + 1 < format.size() && format.at(i + 1) == c)
            ++i;
        if (zone) {
            if (!result.isEmpty() && isOpening(result.back()))
                result.chop(1);
            if (i + 1 < format.size() && isClosing(format.at(i + 1)))
                ++i;
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
        }
    }
    return result.trimmed();
}

QString timeText(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, longTimeFormat(locale));
}

QStringList timeTextsOfTheDay(const QLocale& locale)
{
    const QString format = longTimeFormat(locale);
    QStringList texts;
    texts.reserve(24 * 60);
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute)
            texts.append(locale.toString(QTime(hour, minute, minute), format));
    }
    return texts;
}

int longestTimeText(const QLocale& locale)
{
    // Minutes and seconds are longest at 59; what else varies comes with the hour.
    const QString format = longTimeFormat(locale);
    qsizetype longest = 0;
    for (int hour = 0; hour < 24; ++hour)
        longest = std::max(longest, locale.toString(QTime(hour, 59, 59), format).size());
    return int(longest);
}

} // namespace qmbbd
