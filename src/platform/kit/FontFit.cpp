#include "platform/kit/FontFit.h"

#include "platform/time/TimeText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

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

// The texts whose measures decide a fit: the widest few.
constexpr qsizetype deciding = 8;

// What a text's advance may be taken from at a size.
enum class Sums {
    Sampled,      // its characters' sum, where the deciding texts and one in every 60 shape to the same
    DecidersOnly, // its characters' sum, where the deciding texts shape to the same: the font's own sums
                  // were sampled at another size (kerning and joining do not change with the size)
    Never,        // its shaped advance: the font kerns or joins these characters
};

// Shaping each of a day's 1440 time texts for its advance costs more than all the rest of a start-up. In
// a font that neither kerns nor joins these characters a text's advance is the sum of its characters'
// own, and those few are measured instead.
class Advances
{
public:
    Advances(const QFontMetricsF& metrics, const QStringList& texts, Sums sums)
    {
        m_summed =
            sums != Sums::Never && sum(metrics, texts) && confirmed(metrics, texts, sums == Sums::Sampled);
        if (!m_summed)
            shapeAll(metrics, texts);
    }

    // Indices of the deciding texts, from the widest down (the order of equal advances as
    // std::partial_sort leaves it).
    QList<qsizetype> widestFirst() const { return m_order.first(std::min(deciding, m_order.size())); }
    qreal widest() const { return m_order.isEmpty() ? 0 : m_advances[m_order.front()]; }
    // How the same texts may be measured at another size of this font.
    Sums atOtherSizes() const { return m_summed ? Sums::DecidersOnly : Sums::Never; }

private:
    bool sum(const QFontMetricsF& metrics, const QStringList& texts)
    {
        // Looked up for every character of every text: Latin-1 ones in a table, the rest in a hash.
        std::array<std::optional<qreal>, 256> latin1;
        QHash<char16_t, qreal> other;
        const auto advanceOf = [&](QChar c) {
            if (c.unicode() < latin1.size()) {
                std::optional<qreal>& known = latin1[c.unicode()];
                if (!known)
                    known = metrics.horizontalAdvance(c);
                return *known;
            }
            auto known = other.constFind(c.unicode());
            if (known == other.constEnd())
                known = other.insert(c.unicode(), metrics.horizontalAdvance(c));
            return *known;
        };
        m_advances.reserve(texts.size());
        for (const QString& text : texts) {
            qreal advance = 0;
            for (const QChar c : text) {
                if (c.isSurrogate())
                    return false;
                advance += advanceOf(c);
            }
            m_advances.append(advance);
        }
        rank();
        return true;
    }

    bool confirmed(const QFontMetricsF& metrics, const QStringList& texts, bool sampled) const
    {
        const auto matches = [&](qsizetype i) {
            return metrics.horizontalAdvance(texts[i]) == m_advances[i];
        };
        for (qsizetype i = 0; sampled && i < texts.size(); i += 60) {
            if (!matches(i))
                return false;
        }
        const QList<qsizetype> deciders = widestFirst();
        return std::all_of(deciders.begin(), deciders.end(), matches);
    }

    void shapeAll(const QFontMetricsF& metrics, const QStringList& texts)
    {
        m_advances.clear();
        for (const QString& text : texts)
            m_advances.append(metrics.horizontalAdvance(text));
        rank();
    }

    void rank()
    {
        m_order.resize(m_advances.size());
        std::iota(m_order.begin(), m_order.end(), 0);
        const auto decided = m_order.begin() + std::min(deciding, m_order.size());
        std::partial_sort(m_order.begin(), decided, m_order.end(),
                          [this](qsizetype a, qsizetype b) { return m_advances[a] > m_advances[b]; });
    }

    QList<qreal> m_advances;
    QList<qsizetype> m_order;
    bool m_summed = false;
};

} // namespace

QFont fontForTexts(const QFont& font, const QStringList& texts, qreal width)
{
    if (texts.isEmpty())
        return font;
    // Each size is tried on the texts widest at the design size first, so most sizes are turned down by
    // a few measures; the size that passes them is then checked on every text.
    const QFontMetricsF designMetrics(font);
    const Advances design(designMetrics, texts, Sums::Sampled);
    QStringList widest;
    for (const qsizetype i : design.widestFirst())
        widest.append(texts.at(i));
    const auto widestFit = [&](const QFontMetricsF& metrics) {
        return std::all_of(widest.begin(), widest.end(),
                           [&](const QString& text) { return textWidth(metrics, text) <= width; });
    };
    // The design size is decided by the advances just measured; only smaller ones measure again.
    if (font.pointSizeF() > smallest && widestFit(designMetrics) && design.widest() <= width)
        return font;
    QFont smaller = font;
    smaller.setPointSizeF(font.pointSizeF() - step);
    return largestFittingFont(smaller, [&](const QFontMetricsF& metrics) {
        return widestFit(metrics) && Advances(metrics, texts, design.atOtherSizes()).widest() <= width;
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
