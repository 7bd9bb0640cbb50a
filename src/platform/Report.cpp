#include "platform/Report.h"

#include <cstdio>

namespace qmbbd {

namespace {

constexpr qsizetype shownCharacters = 60;

// Control characters, and the Unicode line and paragraph separators that some tools break lines at,
// as escapes; everything else as it is.
QString oneLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x85 || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

QString quotedForReport(const QString& text)
{
    if (text.size() <= shownCharacters)
        return QLatin1Char('"') + oneLine(text) + QLatin1Char('"');
    QString start = text.left(shownCharacters);
    if (start.back().isHighSurrogate())
        start.chop(1);
    return QLatin1Char('"') + oneLine(start) + QStringLiteral("...\" (%1 characters)").arg(text.size());
}

void reportFailure(const QString& message)
{
    // One call, so that the line is not interleaved with another writer's.
    std::fprintf(stderr, "qm-bbd: %s\n", qUtf8Printable(oneLine(message)));
    std::fflush(stderr);
}

} // namespace qmbbd
