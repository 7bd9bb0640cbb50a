#include "platform/FontFit.h"

#include "platform/TimeSource.h"

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <algorithm>
#include <numeric>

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

namespace {

// Shaping each of a day's 1440 time texts for its advance costs more than all the rest of a start-up. In
// a font that neither kerns nor joins these characters a text's advance is the sum of its characters'
// own, and those few are measured instead. The sums are trusted only while they equal the shaped advance
// of the texts that decide (the widest) and of one text in every 60; otherwise every text is shaped.
class Advances
{
public:
    Advances(const QFontMetricsF& metrics, const QStringList& texts) : m_metrics(metrics), m_texts(texts)
    {
        QHash<char16_t, qreal> character;
        m_advances.reserve(texts.size());
        for (const QString& text : texts) {
            qreal sum = 0;
            for (const QChar c : text) {
                if (c.isSurrogate()) {
                    shapeAll();
                    return;
                }
                auto known = character.constFind(c.unicode());
                if (known == character.constEnd())
                    known = character.insert(c.unicode(), metrics.horizontalAdvance(c));
                sum += *known;
            }
            m_advances.append(sum);
        }
        for (qsizetype i = 0; i < texts.size(); i += 60) {
            if (!matches(i)) {
                shapeAll();
                return;
            }
        }
    }

    // Indices of the texts from the widest down (the order of equal advances as std::sort leaves it).
    QList<qsizetype> widestFirst() const
    {
        QList<qsizetype> order(m_texts.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [this](qsizetype a, qsizetype b) { return m_advances[a] > m_advances[b]; });
        return order;
    }

    // The widest advance of all texts; every text is shaped if a sum of the eight widest is not confirmed.
    qreal widest()
    {
        const QList<qsizetype> order = widestFirst();
        for (qsizetype i = 0; i < std::min<qsizetype>(8, order.size()); ++i) {
            if (!matches(order[i])) {
                shapeAll();
                break;
            }
        }
        return m_advances.isEmpty() ? 0 : *std::max_element(m_advances.begin(), m_advances.end());
    }

private:
    bool matches(qsizetype i) const
    {
        return m_shaped || m_metrics.horizontalAdvance(m_texts[i]) == m_advances[i];
    }

    void shapeAll()
    {
        m_advances.clear();
        for (const QString& text : m_texts)
            m_advances.append(m_metrics.horizontalAdvance(text));
        m_shaped = true;
    }

    const QFontMetricsF& m_metrics;
    const QStringList& m_texts;
    QList<qreal> m_advances;
    bool m_shaped = false;
};

} // namespace

QFont fontForTexts(const QFont& font, const QStringList& texts, qreal width)
{
    if (texts.isEmpty())
        return font;
    // Each size is tried on the texts widest at the design size first, so most sizes are turned down by
    // a few measures; the size that passes them is then checked on every text.
    const QFontMetricsF design(font);
    Advances designAdvances(design, texts);
    designAdvances.widest();
    const QList<qsizetype> order = designAdvances.widestFirst();
    QStringList widest;
    for (qsizetype i = 0; i < std::min<qsizetype>(order.size(), 8); ++i)
        widest.append(texts.at(order.at(i)));
    return largestFittingFont(font, [&](const QFontMetricsF& metrics) {
        return std::all_of(widest.begin(), widest.end(),
                           [&](const QString& text) { return textWidth(metrics, text) <= width; }) &&
               Advances(metrics, texts).widest() <= width;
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
