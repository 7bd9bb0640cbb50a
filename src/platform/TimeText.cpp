#include "platform/TimeSource.h"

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

QString TimeTextFormat::text(int secondOfDay)
{
    const QLocale locale;
    if (!m_ready || locale != m_locale) {
        m_locale = locale;
        m_format = longTimeFormat(locale);
        m_ready = true;
    }
    return m_locale.toString(QTime::fromMSecsSinceStartOfDay(secondOfDay * 1000), m_format);
}

} // namespace qmbbd
