#include "platform/TimeSource.h"

#include <algorithm>

namespace qmbbd {

namespace {

bool isOpening(QChar c) { return c == QLatin1Char('(') || c == QLatin1Char('['); }
bool isClosing(QChar c) { return c == QLatin1Char(')') || c == QLatin1Char(']'); }

} // namespace

std::unique_ptr<SecondTimer> SystemTimeSource::makeTimer() const
{
    return makeSecondTimer();
}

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

QString TimeTextFormat::text(int secondOfDay)
{
    const QLocale locale;
    const int minute = secondOfDay / 60;
    if (!m_ready || minute != m_minute || locale != m_locale)
        learnFormat(locale);
    if (minute != m_minute)
        learnMinute(minute);
    if (m_secondsAt < 0)
        return format(secondOfDay);
    // Within a minute only the two digits of the seconds change: the rest is the minute's own text.
    const int second = secondOfDay % 60;
    QString text = m_minuteText;
    text[m_secondsAt] = QChar(char16_t(m_zero.unicode() + second / 10));
    text[m_secondsAt + 1] = QChar(char16_t(m_zero.unicode() + second % 10));
    return text;
}

void TimeTextFormat::learnFormat(const QLocale& locale)
{
    const QString format = m_formatOf(locale);
    if (m_ready && locale == m_locale && format == m_format)
        return;
    m_formatChanged = m_formatChanged || (m_ready && format != m_format);
    m_locale = locale;
    m_format = format;
    m_ready = true;
    m_minute = -1;
}

QString TimeTextFormat::format(int secondOfDay) const
{
    return m_locale.toString(QTime::fromMSecsSinceStartOfDay(secondOfDay * 1000), m_format);
}

void TimeTextFormat::learnMinute(int minute)
{
    m_minute = minute;
    m_minuteText = format(minute * 60);
    m_secondsAt = -1;
    // The seconds are two digits where the texts of second 0 and 59 of the minute differ, and nothing else.
    const QString last = format(minute * 60 + 59);
    if (last.size() != m_minuteText.size())
        return;
    qsizetype at = -1;
    for (qsizetype i = 0; i < last.size(); ++i) {
        if (last.at(i) == m_minuteText.at(i))
            continue;
        if (at >= 0 && i != at + 1)
            return;
        if (at < 0)
            at = i;
    }
    if (at < 0 || at + 1 >= last.size() || m_minuteText.at(at).digitValue() != 0 ||
        m_minuteText.at(at + 1) != m_minuteText.at(at) || last.at(at) != QChar(char16_t(m_minuteText.at(at).unicode() + 5)) ||
        last.at(at + 1) != QChar(char16_t(m_minuteText.at(at).unicode() + 9)))
        return;
    m_zero = m_minuteText.at(at);
    m_secondsAt = at;
    // One more second to be sure the rest of the text stands still.
    if (text(minute * 60 + 37) != format(minute * 60 + 37))
        m_secondsAt = -1;
}

} // namespace qmbbd
