#include "platform/FontFit.h"

#include "platform/TimeSource.h"

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPair>
#include <algorithm>

namespace qmbbd {

namespace {

constexpr qreal step = 0.25;
constexpr qreal smallest = 4.0;

} // namespace

QFont largestFittingFont(const QFont& font, const std::function<bool(const QFontMetricsF&)>& fits)
{
    QFont result = font;
    for (qreal points = font.pointSizeF(); points > smallest; points -= step) {
        result.setPointSizeF(points);
        if (fits(QFontMetricsF(result)))
            return result;
    }
    result.setPointSizeF(smallest);
    return result;
}

qreal textWidth(const QFontMetricsF& metrics, const QString& text)
{
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
}

QFont fontForTexts(const QFont& font, const QStringList& texts, qreal width)
{
    if (texts.isEmpty())
        return font;
    // Each size is tried on the texts widest at the design size first, so most sizes are turned down by
    // a few measures; the size that passes them is then checked on every text.
    const QFontMetricsF design(font);
    QList<QPair<qreal, QString>> byWidth;
    byWidth.reserve(texts.size());
    for (const QString& text : texts)
        byWidth.append({design.horizontalAdvance(text), text});
    std::sort(byWidth.begin(), byWidth.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList widest;
    for (qsizetype i = 0; i < std::min<qsizetype>(byWidth.size(), 8); ++i)
        widest.append(byWidth.at(i).second);
    const auto allFit = [width](const QFontMetricsF& metrics, const QStringList& list) {
        return std::all_of(list.begin(), list.end(),
                           [&](const QString& text) { return textWidth(metrics, text) <= width; });
    };
    const auto advancesFit = [width](const QFontMetricsF& metrics, const QStringList& list) {
        return std::all_of(list.begin(), list.end(),
                           [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; });
    };
    return largestFittingFont(font, [&](const QFontMetricsF& metrics) {
        return allFit(metrics, widest) && advancesFit(metrics, texts);
    });
}

QFont fontForTimesOfDay(const QFont& font, const QLocale& locale, qreal width)
{
    // Windows with a time box per alarm ask the same question ten times over.
    static QHash<QString, QFont> known;
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(font.key(), locale.name(), longTimeFormat(locale)).arg(width);
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    const QFont fitted = fontForTexts(font, timeTextsOfTheDay(locale), width);
    known.insert(key, fitted);
    return fitted;
}

} // namespace qmbbd
