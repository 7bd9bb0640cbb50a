#include "clock/TimeLabel.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace qmbbd {

namespace {

// Copies kept before they are all dropped: a few hundred cells of a few kilobytes each.
constexpr qsizetype maxCopies = 400;
// Longer runs of digits than a copy's key holds are always left to QLabel.
constexpr qsizetype maxFieldSize = 4;

QChar zeroOf(QChar digit)
{
    return QChar(char16_t(digit.unicode() - digit.digitValue()));
}

bool samePattern(const QString& text, const QString& pattern)
{
    if (text.size() != pattern.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c.isDigit() ? zeroOf(c) : c) != pattern.at(i))
            return false;
    }
    return true;
}

QString patternOf(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c.isDigit())
            c = zeroOf(c);
    }
    return result;
}

int sixtyFourths(qreal pixels)
{
    return qRound(pixels * 64);
}

// Copies `part` of `source` (all of it when empty) to `at` in `target`, row by row; false where they do
// not fit or differ in format.
bool putPixels(QImage& target, const QPoint& at, const QImage& source, QRect part)
{
    if (part.isEmpty())
        part = source.rect();
    const QRect into(at, part.size());
    if (source.format() != target.format() || source.depth() % 8 != 0 || !target.rect().contains(into) ||
        !source.rect().contains(part))
        return false;
    const int bytes = source.depth() / 8;
    const qsizetype toStride = target.bytesPerLine(), fromStride = source.bytesPerLine();
    uchar* to = target.bits() + into.top() * toStride + into.left() * bytes;
    const uchar* from = source.constBits() + part.top() * fromStride + part.left() * bytes;
    const size_t rowBytes = size_t(part.width() * bytes);
    for (int y = 0; y < part.height(); ++y, to += toStride, from += fromStride)
        std::memcpy(to, from, rowBytes);
    return true;
}

// The label's pixels without text: one column that no glyph colours, repeated across its width.
QImage repeatedColumn(const QImage& column, int width)
{
    QImage bare(width, column.height(), column.format());
    for (int x = 0; x < width; ++x) {
        if (!putPixels(bare, QPoint(x, 0), column, {}))
            return {};
    }
    return bare;
}

} // namespace

TimeLabel::TimeLabel(QWidget* parent) : QLabel(parent) {}

QList<TimeLabel::Field> TimeLabel::fieldsOf(const QString& text)
{
    QList<Field> fields;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isDigit())
            continue;
        Field field{i, i};
        while (field.last < text.size() && text.at(field.last).isDigit())
            ++field.last;
        fields.append(field);
        i = field.last;
    }
    return fields;
}

quint64 TimeLabel::copyKey(const Placement& placement, const QString& text, Field field)
{
    int digits = 0;
    for (qsizetype i = field.first; i < field.last; ++i)
        digits = digits * 10 + text.at(i).digitValue();
    const quint32 pen = quint32(sixtyFourths(placement.pens[field.first]));
    return quint64(pen) << 32 | quint64(field.first) << 16 | quint64(field.size()) << 14 | quint64(digits);
}

void TimeLabel::showText(const QString& text)
{
    const QString from = this->text();
    if (text == from)
        return;
    const QRegion cells = changedCells(from, text);
    if (cells.isEmpty()) {
        setText(text);
        repaint();
        return;
    }
    // QLabel would mark all of itself for a later repaint; only the changed columns are repainted, now.
    const bool wasDisabled = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, wasDisabled);
    // The copies cover every pixel they repaint: Qt's fill of the background first would be wasted.
    const QBrush& background = palette().brush(backgroundRole());
    m_ownBackground = autoFillBackground() && background.style() == Qt::SolidPattern &&
                      background.isOpaque() && !testAttribute(Qt::WA_OpaquePaintEvent) &&
                      !testAttribute(Qt::WA_StyledBackground);
    if (m_ownBackground)
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    repaint(cells);
    if (m_ownBackground)
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_ownBackground = false;
    m_repainting.clear();
}

void TimeLabel::paintEvent(QPaintEvent* event)
{
    if (m_offscreen) {
        QLabel::paintEvent(event);
        return;
    }
    if (!m_repainting.isEmpty() && paintFromCopies(event->region()))
        return;
    // A field value not seen before: the other values of the last field are made ready after this tick.
    if (!m_repainting.isEmpty() && !m_warmUpQueued) {
        m_warmUpQueued = true;
        QMetaObject::invokeMethod(this, &TimeLabel::warmUp, Qt::QueuedConnection);
    }
    if (m_ownBackground) {
        // As Qt fills an opaque label's background before its paint event.
        QPainter painter(this);
        for (const QRect& r : event->region())
            painter.fillRect(r, palette().brush(backgroundRole()));
    }
    QLabel::paintEvent(event);
    copyCells(event->region());
}

void TimeLabel::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LocaleChange:
    case QEvent::ActivationChange:
    case QEvent::ContentsRectChange:
        forget();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

void TimeLabel::resizeEvent(QResizeEvent* event)
{
    forget();
    QLabel::resizeEvent(event);
}

TimeLabel::Look TimeLabel::currentLook() const
{
    const QPalette& colours = palette();
    return {font(),      colours.cacheKey(), int(colours.currentColorGroup()),
            isEnabled(), contentsRect(),     int(alignment()),
            margin(),    indent(),           devicePixelRatioF()};
}

void TimeLabel::forget()
{
    m_started = false;
    m_pens.clear();
    m_placements.clear();
    m_inks.clear();
    m_copies.clear();
    m_bare = QImage();
    m_spills = false;
    m_offscreenTrusted = false;
    m_warmedFor.clear();
    m_shown = {};
}

void TimeLabel::startPattern(const QString& text)
{
    forget();
    m_started = true;
    m_look = currentLook();
    m_pattern = patternOf(text);
}

int TimeLabel::pen(const QString& text, qsizetype i)
{
    // Kerning moves both glyphs of a pair, so a glyph's pen depends on the characters on either side.
    const qsizetype first = std::max<qsizetype>(0, i - 1);
    const qsizetype count = std::min<qsizetype>(text.size(), i + 2) - first;
    quint64 key = quint64(i - first);
    for (qsizetype k = first; k < first + count; ++k)
        key = key << 16 | text.at(k).unicode();
    key |= quint64(count) << 62;
    auto known = m_pens.constFind(key);
    if (known == m_pens.cend()) {
        // As a text lays it out (hinted), which is not always what the font metrics say of one character.
        QTextLayout layout(text.mid(first, count), font(), this);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const int at = int(i - first);
        known = m_pens.insert(key, sixtyFourths(line.cursorToX(at + 1) - line.cursorToX(at)));
    }
    return *known;
}

quint64 TimeLabel::advancesOf(const QString& text)
{
    quint64 folded = 1469598103934665603ull;
    for (qsizetype i = 0; i < text.size(); ++i)
        folded = (folded ^ quint32(pen(text, i))) * 1099511628211ull;
    return folded;
}

const TimeLabel::Placement& TimeLabel::placementOf(quint64 advances, const QString& text)
{
    const auto known = m_placements.constFind(advances);
    if (known != m_placements.cend())
        return *known;
    Placement& placement = m_placements[advances];
    const bool plain =
        textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
    if (!plain || wordWrap() || m_look.pixelRatio != 1.0)
        return placement;

    const QFontMetricsF metrics(font(), this);
    QTextLayout layout(text, font(), this);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // The glyphs must stand where the advances say, or texts of equal advances may still differ.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (sixtyFourths(line.cursorToX(int(i + 1)) - line.cursorToX(int(i))) != pen(text, i))
            return placement;
    }

    // Where QLabel puts the text: its contents less the margin, and the indent beside a side alignment.
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    int indent = this->indent();
    if (indent < 0 && frameWidth() > 0)
        indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (indent > 0 && align & Qt::AlignLeft)
        area.setLeft(area.left() + indent);
    if (indent > 0 && align & Qt::AlignRight)
        area.setRight(area.right() - indent);
    const int direction = text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    const qreal start = metrics.boundingRect(QRectF(area), int(align) | direction, text).left();
    for (qsizetype i = 0; i < text.size(); ++i)
        placement.pens.append(start + line.cursorToX(int(i)));
    return placement;
}

std::optional<QRect> TimeLabel::glyphArea(const Placement& placement, const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    auto ink = m_inks.constFind(c.unicode());
    if (ink == m_inks.cend())
        ink = m_inks.insert(c.unicode(), QFontMetricsF(font(), this).boundingRect(c));
    if (ink->isEmpty())
        return QRect();
    const qreal pen = placement.pens[i];
    const int left = int(std::floor(pen + ink->left()));
    const int right = int(std::ceil(pen + ink->right()));
    // The side frames are no background: a glyph reaching them is left to QLabel.
    const QRect& contents = m_look.contents;
    if (left < contents.left() || right > contents.right() + 1)
        return std::nullopt;
    return QRect(left, 0, right - left, height());
}

TimeLabel::Areas TimeLabel::areasOf(const Placement& placement, const QString& text)
{
    Areas areas;
    areas.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        areas.append(glyphArea(placement, text, i));
    return areas;
}

std::optional<QRect> TimeLabel::fieldArea(const Areas& areas, Field field)
{
    QRect area;
    for (qsizetype i = field.first; i < field.last; ++i) {
        if (!areas[i])
            return std::nullopt;
        area = area.united(*areas[i]);
    }
    return area;
}

bool TimeLabel::apartFromOthers(const QRect& area, const Areas& areas, Field field)
{
    for (qsizetype j = 0; j < areas.size(); ++j) {
        const std::optional<QRect>& other = areas[j];
        if (j >= field.first && j < field.last)
            continue;
        if (!other || (!other->isEmpty() && other->left() <= area.right() && area.left() <= other->right()))
            return false;
    }
    return true;
}

QRegion TimeLabel::changedCells(const QString& from, const QString& to)
{
    m_repainting.clear();
    if (!isVisible())
        return {};
    if (!m_started || !(currentLook() == m_look) || !samePattern(from, m_pattern))
        startPattern(from);
    if (m_spills || !samePattern(to, m_pattern))
        return {};
    // What was worked out for the text on screen when it was new is used again.
    const bool known = m_shown.text == from;
    const quint64 advances = advancesOf(to);
    if ((known ? m_shown.advances : advancesOf(from)) != advances)
        return {}; // the glyphs move: all of the label
    const Placement& placement = placementOf(advances, to);
    if (placement.pens.isEmpty())
        return {};
    const Areas before = known && !m_shown.areas.isEmpty() ? m_shown.areas : areasOf(placement, from);
    Areas after = before;
    for (qsizetype i = 0; i < to.size(); ++i) {
        if (from.at(i) != to.at(i))
            after[i] = glyphArea(placement, to, i);
    }
    QRegion region;
    for (const Field field : fieldsOf(to)) {
        if (field.size() > maxFieldSize)
            return {};
        if (QStringView(from).sliced(field.first, field.size()) ==
            QStringView(to).sliced(field.first, field.size()))
            continue;
        const std::optional<QRect> old = fieldArea(before, field);
        const std::optional<QRect> now = fieldArea(after, field);
        const QRect area = old && now ? old->united(*now) : QRect();
        if (area.isEmpty() || !apartFromOthers(area, before, field) || !apartFromOthers(area, after, field)) {
            m_repainting.clear();
            return {};
        }
        region += area;
        m_repainting.append({area, *now, copyKey(placement, to, field)});
    }
    m_shown = {to, advances, after};
    return region;
}

bool TimeLabel::paintFromCopies(const QRegion& region)
{
    // Straight into the window's buffer, where the copies came from: a painter would cost more than them.
    QBackingStore* store = backingStore();
    if (m_bare.isNull() || !store || store->paintDevice() != m_screen.device ||
        mapTo(window(), QPoint()) != m_screen.offset)
        return false;
    QRegion covered;
    for (const Repaint& repaint : std::as_const(m_repainting)) {
        if (!m_copies.contains(repaint.copy))
            return false;
        covered += repaint.area;
    }
    if (!region.subtracted(covered).isEmpty())
        return false;
    QImage& pixels = *static_cast<QImage*>(m_screen.device);
    for (const Repaint& repaint : std::as_const(m_repainting)) {
        // The glyphs' columns from their copy; the old glyphs' columns beside them bare.
        const QRect left(repaint.area.topLeft(), QPoint(repaint.glyph.left() - 1, repaint.area.bottom()));
        const QRect right(QPoint(repaint.glyph.right() + 1, repaint.area.top()), repaint.area.bottomRight());
        for (const QRect& bare : {left, right}) {
            if (bare.isValid() && !putPixels(pixels, m_screen.origin + bare.topLeft(), m_bare, bare))
                return false;
        }
        if (!putPixels(pixels, m_screen.origin + repaint.glyph.topLeft(), m_copies[repaint.copy], {}))
            return false;
    }
    return true;
}

void TimeLabel::copyCells(const QRegion& painted)
{
    const QString shown = text();
    if (!m_started || m_spills || !(currentLook() == m_look) || !samePattern(shown, m_pattern))
        return;
    if (m_copies.size() > maxCopies)
        m_copies.clear();
    const quint64 advances = advancesOf(shown);
    const Placement placement = placementOf(advances, shown);
    if (placement.pens.isEmpty())
        return;
    QPainter painter(this);
    QPoint origin;
    const QImage* pixels = screenPixels(painter, &origin);
    if (!pixels)
        return;
    m_screen = {painter.paintEngine()->paintDevice(), origin, mapTo(window(), QPoint())};
    const auto isPainted = [&](const QRect& area) { return QRegion(area).subtracted(painted).isEmpty(); };
    const Areas areas = areasOf(placement, shown);
    QList<bool> inked(width(), false);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QRect area = areas[i].value_or(rect());
        for (int x = std::max(0, area.left()); x <= std::min(width() - 1, area.right()); ++x)
            inked[x] = true;
    }
    const QRect contents = contentsRect();
    for (int x = contents.left(); m_bare.isNull() && x <= contents.right(); ++x) {
        if (!inked[x] && isPainted(QRect(x, 0, 1, height())))
            m_bare = repeatedColumn(pixels->copy(origin.x() + x, origin.y(), 1, height()), width());
    }
    if (m_bare.isNull())
        return;
    for (const Field field : fieldsOf(shown)) {
        const std::optional<QRect> area = fieldArea(areas, field);
        const quint64 key = copyKey(placement, shown, field);
        if (field.size() > maxFieldSize || !area || area->isEmpty() || m_copies.contains(key) ||
            !isPainted(*area) || !apartFromOthers(*area, areas, field))
            continue;
        // Glyphs that colour the columns beside their outlines (subpixel antialiasing) cannot be moved alone.
        for (const int x : {area->left() - 1, area->right() + 1}) {
            const bool beside = x >= contents.left() && x <= contents.right() && !inked[x];
            if (beside &&
                pixels->copy(origin.x() + x, origin.y(), 1, height()) != m_bare.copy(x, 0, 1, height())) {
                m_spills = true;
                m_copies.clear();
                return;
            }
        }
        m_copies.insert(key, pixels->copy(area->translated(origin)));
    }
}

QImage TimeLabel::renderOffscreen(const QString& text)
{
    const QString shown = this->text();
    const bool wasDisabled = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    m_offscreen = true;
    setText(text);
    QImage image(size(), m_bare.format());
    render(&image, QPoint(), QRegion(), RenderFlags(DrawWindowBackground));
    setText(shown);
    m_offscreen = false;
    setAttribute(Qt::WA_UpdatesDisabled, wasDisabled);
    return image;
}

bool TimeLabel::offscreenMatchesScreen(const QString& shown)
{
    const QImage image = renderOffscreen(shown);
    const Placement placement = placementOf(advancesOf(shown), shown);
    const Areas areas = areasOf(placement, shown);
    int compared = 0;
    for (const Field field : fieldsOf(shown)) {
        const std::optional<QRect> area = fieldArea(areas, field);
        const auto copy = m_copies.constFind(copyKey(placement, shown, field));
        if (!area || copy == m_copies.cend())
            continue;
        if (image.copy(*area) != *copy)
            return false;
        ++compared;
    }
    return compared > 0;
}

void TimeLabel::warmUp()
{
    m_warmUpQueued = false;
    const QString shown = text();
    if (!m_started || m_spills || m_bare.isNull() || !isVisible() || !samePattern(shown, m_pattern))
        return;
    const QList<Field> fields = fieldsOf(shown);
    if (fields.isEmpty() || fields.back().size() != 2)
        return;
    const Field last = fields.back();
    QString rest = shown;
    rest.remove(last.first, last.size());
    if (rest == m_warmedFor)
        return;
    m_warmedFor = rest;
    // Offscreen copies stand in for the screen's only where offscreen paints exactly as the screen does.
    if (!m_offscreenTrusted && !(m_offscreenTrusted = offscreenMatchesScreen(shown)))
        return;
    const QChar zero = zeroOf(shown.at(last.first));
    for (int value = 0; value < 60; ++value) {
        QString variant = shown;
        variant[last.first] = QChar(char16_t(zero.unicode() + value / 10));
        variant[last.first + 1] = QChar(char16_t(zero.unicode() + value % 10));
        const Placement placement = placementOf(advancesOf(variant), variant);
        if (placement.pens.isEmpty())
            continue;
        const Areas areas = areasOf(placement, variant);
        const std::optional<QRect> area = fieldArea(areas, last);
        const quint64 key = copyKey(placement, variant, last);
        if (area && !area->isEmpty() && !m_copies.contains(key) && apartFromOthers(*area, areas, last))
            m_copies.insert(key, renderOffscreen(variant).copy(*area));
    }
}

QImage* TimeLabel::screenPixels(QPainter& painter, QPoint* origin)
{
    // Only the window's own buffer holds what the screen shows; a grab or render paints elsewhere.
    QPaintEngine* engine = painter.paintEngine();
    QBackingStore* store = backingStore();
    if (!engine || !store || engine->paintDevice() != store->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate)
        return nullptr;
    *origin = QPoint(qRound(toDevice.dx()), qRound(toDevice.dy()));
    return static_cast<QImage*>(engine->paintDevice());
}

} // namespace qmbbd
