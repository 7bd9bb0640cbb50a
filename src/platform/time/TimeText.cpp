#include "platform/time/TimeText.h"

#include "platform/TimeSource.h"

#include <algorithm>

namespace qmbbd {

namespace {

bool isOpening(QChar c) { return c == QLatin1Char('(') || c == QLatin1Char('['); }
bool isClosing(QChar c) { return c == QLatin1Char(')') || c == QLatin1Char(']'); }

// Where two texts of one format differ, of which `first` shows some two-digit fields at 00 and `last` the
// same fields at 59: the places of those fields; none if the texts differ in any other way.
QList<qsizetype> fieldsFrom00To59(const QString& first, const QString& last)
{
    if (first.size() != last.size())
        return {};
    QList<qsizetype> fields;
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (first.at(i) != last.at(i) && (fields.isEmpty() || i != fields.back() + 1))
            fields.append(i);
    }
    for (const qsizetype at : fields) {
        const QChar zero = first.at(at);
        const auto digit = [zero](int value) { return QChar(char16_t(zero.unicode() + value)); };
        if (at + 1 >= first.size() || zero.digitValue() != 0 || first.at(at + 1) != zero ||
            last.at(at) != digit(5) || last.at(at + 1) != digit(9))
            return {};
    }
    return fields;
}

// Writes `value` (0 to 59) into the two-digit field at `at`, in the digits that start at `zero`.
void putTwoDigits(QString& text, qsizetype at, QChar zero, int value)
{
    text[at] = QChar(char16_t(zero.unicode() + value / 10));
    text[at + 1] = QChar(char16_t(zero.unicode() + value % 10));
}

bool isNoBreakSpace(QChar c) { return c == QChar(0x00A0) || c == QChar(0x202F); }

QChar typedChar(QChar c)
{
    return isNoBreakSpace(c) ? QLatin1Char(' ') : c.toCaseFolded();
}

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

bool timeTextMatches(QStringView typed, QStringView shown)
{
    if (typed.size() != shown.size())
        return false;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (typed[i] != shown[i] && typedChar(typed[i]) != typedChar(shown[i]))
            return false;
    }
    return true;
}

QString typedTimeText(QString text)
{
    std::replace_if(text.begin(), text.end(), isNoBreakSpace, QLatin1Char(' '));
    return text;
}

QTime timeOfTypedText(const QString& typed, const QLocale& locale)
{
    // Read with the format's spaces as typed; the text must then read back as itself, so that a text
    // that Qt reads leniently (a missing zero, another marker) does not count.
    const QTime at = locale.toTime(typedTimeText(typed), typedTimeText(longTimeFormat(locale)));
    return at.isValid() && timeTextMatches(typed, timeText(at, locale)) ? at : QTime();
}

QStringList timeTextsOfTheDay(const QLocale& locale)
{
    const QString format = longTimeFormat(locale);
    const auto formatted = [&](int hour, int minute) {
        return locale.toString(QTime(hour, minute, minute), format);
    };
    QStringList texts;
    texts.reserve(24 * 60);
    for (int hour = 0; hour < 24; ++hour) {
        // Formatted once an hour where only the two digits of the minutes and of the seconds change.
        const QString first = formatted(hour, 0);
        const QList<qsizetype> fields = fieldsFrom00To59(first, formatted(hour, 59));
        const auto filled = [&](int minute) {
            QString text = first;
            for (const qsizetype at : fields)
                putTwoDigits(text, at, first.at(at), minute);
            return text;
        };
        const bool quick = fields.size() == 2 && filled(37) == formatted(hour, 37);
        for (int minute = 0; minute < 60; ++minute)
            texts.append(quick ? filled(minute) : formatted(hour, minute));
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
    QString text = m_minuteText;
    putTwoDigits(text, m_secondsAt, m_zero, secondOfDay % 60);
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
    const QList<qsizetype> fields = fieldsFrom00To59(m_minuteText, format(minute * 60 + 59));
    if (fields.size() != 1)
        return;
    m_zero = m_minuteText.at(fields.front());
    m_secondsAt = fields.front();
    // One more second to be sure the rest of the text stands still.
    if (text(minute * 60 + 37) != format(minute * 60 + 37))
        m_secondsAt = -1;
}

} // namespace qmbbd
