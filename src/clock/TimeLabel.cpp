#include "clock/TimeLabel.h"

#include "platform/DirectPut.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qmbbd {

namespace {

// Stamps kept before they are all dropped: a few hundred runs of a few kilobytes each.
constexpr qsizetype maxStamps = 400;

QChar zeroOf(QChar digit)
{
    return QChar(char16_t(digit.unicode() - digit.digitValue()));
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

bool overlap(const QRect& a, const QRect& b)
{
    return !a.isEmpty() && !b.isEmpty() && a.left() <= b.right() && b.left() <= a.right();
}

} // namespace

TimeLabel::TimeLabel(QWidget* parent) : QLabel(parent) {}

TimeLabel::~TimeLabel() = default;

QList<TimeLabel::Run> TimeLabel::runsOf(const QString& text)
{
    QList<Run> runs;
    runs.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const bool digit = text.at(i).isDigit();
        Run run{i, i + 1};
        while (run.last < text.size() && text.at(run.last).isDigit() == digit)
            ++run.last;
        runs.append(run);
        i = run.last;
    }
    return runs;
}

void TimeLabel::showText(const QString& text)
{
    if (text == this->text())
        return;
    if (showFromStamps(text))
        return;
    setText(text);
    repaint();
}

void TimeLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    copyRuns(event->region());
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

bool TimeLabel::lookKept() const
{
    // Changes of font, colours, state and size come with an event that forgets the look; these do not.
    return int(alignment()) == m_look.alignment && margin() == m_look.margin && indent() == m_look.indent &&
           contentsRect() == m_look.contents && devicePixelRatioF() == m_look.pixelRatio;
}

void TimeLabel::forget()
{
    m_started = false;
    m_pens.clear();
    m_placements.clear();
    m_inks.clear();
    m_stamps.clear();
    m_bare = QImage();
    m_spills = false;
    m_drawingTrusted.reset();
    m_warmedFor.clear();
    m_shown.reset();
}

quint64 TimeLabel::penKey(const QString& text, qsizetype i)
{
    // Kerning moves both glyphs of a pair, so a glyph's pen depends on the characters on either side.
    const qsizetype first = std::max<qsizetype>(0, i - 1);
    const qsizetype count = std::min<qsizetype>(text.size(), i + 2) - first;
    quint64 key = quint64(i - first);
    for (qsizetype k = first; k < first + count; ++k)
        key = key << 16 | text.at(k).unicode();
    return key | quint64(count) << 62;
}

quint64 TimeLabel::advancesOf(const QString& text)
{
    quint64 folded = (1469598103934665603ull ^ quint64(text.size())) * 1099511628211ull;
    bool learnt = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        constexpr int unknown = std::numeric_limits<int>::min();
        int pen = m_pens.value(penKey(text, i), unknown);
        if (pen == unknown && !learnt) {
            // Learnt from the whole text as QLabel lays it out: a part alone may be rounded otherwise.
            learnt = true;
            QTextLayout layout(text, font(), this);
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            qreal x = line.cursorToX(0);
            for (qsizetype k = 0; k < text.size(); ++k) {
                const qreal next = line.cursorToX(int(k + 1));
                m_pens.insert(penKey(text, k), sixtyFourths(next - x));
                x = next;
            }
            pen = m_pens.value(penKey(text, i));
        }
        folded = (folded ^ quint32(pen)) * 1099511628211ull;
    }
    return folded;
}

QRect TimeLabel::textArea(Qt::Alignment align) const
{
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int indent = this->indent();
    if (indent < 0 && frameWidth() > 0)
        indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (indent > 0 && align & Qt::AlignLeft)
        area.setLeft(area.left() + indent);
    if (indent > 0 && align & Qt::AlignRight)
        area.setRight(area.right() - indent);
    return area;
}

const TimeLabel::Placement& TimeLabel::placementOf(quint64 advances, const QString& text)
{
    const auto known = m_placements.constFind(advances);
    if (known != m_placements.cend())
        return *known;
    Placement& placement = m_placements[advances];
    const bool plain =
        textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
    if (!plain || wordWrap() || text.isRightToLeft() || m_look.pixelRatio != 1.0)
        return placement;

    QTextLayout layout(text, font(), this);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QList<qreal> xs;
    for (qsizetype i = 0; i <= text.size(); ++i)
        xs.append(line.cursorToX(int(i)));
    // The glyphs must stand where the advances say, or texts of equal advances may still differ.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (sixtyFourths(xs[i + 1] - xs[i]) != m_pens.value(penKey(text, i)))
            return placement;
    }
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const qreal start =
        QFontMetricsF(font(), this)
            .boundingRect(QRectF(textArea(align)), int(align) | Qt::TextForceLeftToRight, text)
            .left();
    for (qsizetype i = 0; i < text.size(); ++i)
        placement.pens.append(start + xs[i]);
    return placement;
}

std::optional<QRect> TimeLabel::glyphArea(const QList<qreal>& pens, const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    auto ink = m_inks.constFind(c.unicode());
    if (ink == m_inks.cend())
        ink = m_inks.insert(c.unicode(), QFontMetricsF(font(), this).boundingRect(c));
    if (ink->isEmpty())
        return QRect();
    const qreal pen = pens[i];
    const int left = int(std::floor(pen + ink->left()));
    const int right = int(std::ceil(pen + ink->right()));
    // The side frames are no background: a glyph reaching them is left to QLabel.
    const QRect& contents = m_look.contents;
    if (left < contents.left() || right > contents.right() + 1)
        return std::nullopt;
    return QRect(left, 0, right - left, height());
}

std::optional<QRect> TimeLabel::runArea(const QList<qreal>& pens, const QString& text, Run run)
{
    QRect area;
    for (qsizetype i = run.first; i < run.last; ++i) {
        const std::optional<QRect> glyph = glyphArea(pens, text, i);
        if (!glyph)
            return std::nullopt;
        area = area.united(*glyph);
    }
    return area;
}

std::optional<TimeLabel::Laid> TimeLabel::lay(const QString& text)
{
    if (m_shown && m_shown->text == text)
        return m_shown;
    const quint64 advances = advancesOf(text);
    const Placement& placement = placementOf(advances, text);
    if (placement.pens.isEmpty())
        return std::nullopt;
    Laid laid{text, advances, placement.pens, {}, {}};
    QList<Run> runs;
    runs.reserve(text.size());
    laid.areas.reserve(text.size());
    for (const Run run : runsOf(text)) {
        const std::optional<QRect> inked = runArea(placement.pens, text, run);
        if (!inked)
            return std::nullopt;
        QRect area = *inked;
        // Runs whose glyphs share a column are stamped as one.
        if (!runs.isEmpty() && overlap(area, laid.areas.back())) {
            runs.back().last = run.last;
            area = laid.areas.takeLast().united(area);
        } else {
            runs.append(run);
        }
        for (const QRect& other : std::as_const(laid.areas)) {
            if (overlap(area, other))
                return std::nullopt;
        }
        laid.areas.append(area);
    }
    laid.runs = runs;
    return laid;
}

std::optional<TimeLabel::Laid> TimeLabel::layAfter(const Laid& from, const QString& to)
{
    // Most seconds change a digit or two where digits were: only their runs are worked out again.
    if (from.text.size() != to.size())
        return lay(to);
    const qsizetype size = to.size();
    QVarLengthArray<bool, 32> changed(size, false);
    for (qsizetype i = 0; i < size; ++i) {
        if (from.text.at(i) == to.at(i))
            continue;
        if (from.text.at(i).isDigit() != to.at(i).isDigit())
            return lay(to);
        // The pen moves alike over this character and its neighbours, or the text moves.
        for (qsizetype k = std::max<qsizetype>(0, i - 1); k <= std::min(size - 1, i + 1); ++k) {
            constexpr int unknown = std::numeric_limits<int>::min();
            const int pen = m_pens.value(penKey(to, k), unknown);
            if (pen == unknown || pen != m_pens.value(penKey(from.text, k), unknown))
                return lay(to);
        }
        changed[i] = true;
    }
    Laid laid = from;
    laid.text = to;
    for (qsizetype r = 0; r < laid.runs.size(); ++r) {
        const Run run = laid.runs[r];
        if (std::none_of(changed.begin() + run.first, changed.begin() + run.last, [](bool c) { return c; }))
            continue;
        const std::optional<QRect> area = runArea(laid.pens, to, run);
        if (!area)
            return std::nullopt;
        for (qsizetype other = 0; other < laid.runs.size(); ++other) {
            if (other != r && overlap(*area, laid.areas[other]))
                return lay(to); // runs that now share a column are joined there
        }
        laid.areas[r] = *area;
    }
    return laid;
}

TimeLabel::StampKey TimeLabel::keyOf(const Laid& laid, qsizetype run) const
{
    const Run r = laid.runs[run];
    return {laid.text.mid(r.first, r.size()), sixtyFourths(laid.pens[r.first])};
}

bool TimeLabel::showFromStamps(const QString& to)
{
    // Straight into the window's buffer, where QLabel paints; only what changed goes to the screen.
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    QBackingStore* store = backingStore();
    if (!m_started || m_bare.isNull() || m_spills || !isVisible() || !handle || !handle->isExposed() ||
        !store || store->paintDevice()->devType() != QInternal::Image || !lookKept())
        return false;
    const std::optional<Laid> from = lay(text());
    const std::optional<Laid> now = from ? layAfter(*from, to) : std::nullopt;
    if (!from || !now)
        return false;

    // Each run to stamp with the columns it clears: where its glyphs were and where they go. A text that
    // moves is put back whole.
    struct Put
    {
        QRect columns;
        QRect area;
        Stamp stamp;
        int top = 0, bottom = 0; // the rows that change: where either the old or the new glyphs have ink
        bool inked() const { return !area.isEmpty() && stamp.bottom >= stamp.top; }
    };
    QList<Put> puts;
    puts.reserve(now->runs.size() + 1);
    const bool inPlace = from->advances == now->advances && from->runs == now->runs;
    if (!inPlace)
        puts.append(
            {QRect(m_look.contents.left(), 0, m_look.contents.width(), height()), {}, {}, 0, height() - 1});
    for (qsizetype r = 0; r < now->runs.size(); ++r) {
        const Run run = now->runs[r];
        if (inPlace && QStringView(from->text).sliced(run.first, run.size()) ==
                           QStringView(to).sliced(run.first, run.size()))
            continue;
        const QRect area = now->areas[r];
        Put put{inPlace ? area.united(from->areas[r]) : area, area, {}, 0, height() - 1};
        if (!area.isEmpty()) {
            const std::optional<Stamp> stamp = stampOf(*now, r);
            if (!stamp)
                return false;
            put.stamp = *stamp;
        }
        if (inPlace) {
            // Rows outside both glyphs' ink are bare before and after.
            const auto old = m_stamps.constFind(keyOf(*from, r));
            if (old != m_stamps.cend() || from->areas[r].isEmpty()) {
                const Stamp before = old != m_stamps.cend() ? *old : Stamp{};
                const bool was = before.bottom >= before.top, is = put.stamp.bottom >= put.stamp.top;
                put.top = std::min(was ? before.top : height(), is ? put.stamp.top : height());
                put.bottom = std::max(was ? before.bottom : -1, is ? put.stamp.bottom : -1);
            }
        }
        // What is put back bare must not reach a run that stays.
        for (qsizetype other = 0; inPlace && other < now->runs.size(); ++other) {
            if (other != r && overlap(put.columns, now->areas[other]))
                return false;
        }
        if (!put.columns.isEmpty() && put.bottom >= put.top)
            puts.append(put);
    }
    if (!inPlace) {
        // A moved text changes only the rows where the old or the new glyphs have ink.
        int inkTop = height(), inkBottom = -1;
        bool known = true;
        for (qsizetype r = 0; r < from->runs.size() && known; ++r) {
            const auto old = m_stamps.constFind(keyOf(*from, r));
            known = from->areas[r].isEmpty() || old != m_stamps.cend();
            if (known && !from->areas[r].isEmpty() && old->bottom >= old->top) {
                inkTop = std::min(inkTop, old->top);
                inkBottom = std::max(inkBottom, old->bottom);
            }
        }
        for (const Put& put : std::as_const(puts)) {
            if (put.inked()) {
                inkTop = std::min(inkTop, put.stamp.top);
                inkBottom = std::max(inkBottom, put.stamp.bottom);
            }
        }
        for (Put& put : puts) {
            put.top = known ? inkTop : 0;
            put.bottom = known ? inkBottom : height() - 1;
        }
        if (known && inkBottom < inkTop)
            puts.clear();
    }

    QImage& pixels = *static_cast<QImage*>(store->paintDevice());
    const QPoint origin = mapTo(top, QPoint());
    QRegion region;
    for (const Put& put : std::as_const(puts))
        region += QRect(put.columns.left(), put.top, put.columns.width(), put.bottom - put.top + 1)
                      .translated(origin);
    store->beginPaint(region);
    bool done = true;
    for (const Put& put : std::as_const(puts)) {
        // Bare beside the stamp, the stamp over its own columns, in the rows that change.
        const QRect& c = put.columns;
        const int rows = put.bottom - put.top + 1;
        const int left = put.area.isEmpty() ? c.right() + 1 : put.area.left();
        const int right = put.area.isEmpty() ? c.right() + 1 : put.area.right() + 1;
        for (const QRect& bare : {QRect(c.left(), put.top, left - c.left(), rows),
                                  QRect(right, put.top, c.right() + 1 - right, rows)}) {
            if (!bare.isEmpty())
                done = done && putPixels(pixels, origin + bare.topLeft(), m_bare, bare);
        }
        // In the stamp's columns: bare above and below its ink, then the ink.
        if (!put.area.isEmpty()) {
            const int inkTop = put.inked() ? put.stamp.top : put.bottom + 1;
            const int inkBottom = put.inked() ? put.stamp.bottom : put.bottom;
            for (const QRect& bare : {QRect(left, put.top, right - left, inkTop - put.top),
                                      QRect(left, inkBottom + 1, right - left, put.bottom - inkBottom)}) {
                if (!bare.isEmpty())
                    done = done && putPixels(pixels, origin + bare.topLeft(), m_bare, bare);
            }
            if (put.inked())
                done = done && putPixels(pixels, origin + QPoint(left, inkTop), put.stamp.ink, {});
        }
    }
    store->endPaint();
    if (!done)
        return false;
    const bool wasDisabled = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(to);
    setAttribute(Qt::WA_UpdatesDisabled, wasDisabled);
    if (!m_putMade) {
        m_put = makeDirectPut();
        m_putMade = true;
    }
    bool sent = m_put && handle->devicePixelRatio() == 1.0;
    for (const QRect& rect : region) {
        if (sent)
            sent = m_put->put(handle, pixels, rect);
    }
    if (!sent)
        store->flush(region, handle);
    m_shown = now;
    return true;
}

std::optional<TimeLabel::Stamp> TimeLabel::stampOf(const Laid& laid, qsizetype run)
{
    const StampKey key = keyOf(laid, run);
    const auto known = m_stamps.constFind(key);
    if (known != m_stamps.cend())
        return *known;
    if (!m_drawingTrusted.value_or(false))
        return std::nullopt;
    const QRect area = laid.areas[run];
    return keepStamp(key, drawLabel(laid.text, area), area);
}

TimeLabel::Stamp TimeLabel::keepStamp(const StampKey& key, const QImage& columns, const QRect& area)
{
    // Only the rows with ink are kept; the others are the bare label's.
    Stamp stamp;
    const QImage bare = m_bare.copy(area);
    for (int y = 0; y < columns.height(); ++y) {
        if (std::memcmp(columns.constScanLine(y), bare.constScanLine(y), size_t(columns.bytesPerLine())) == 0)
            continue;
        stamp.top = stamp.bottom < stamp.top ? y : stamp.top;
        stamp.bottom = y;
    }
    if (stamp.bottom >= stamp.top)
        stamp.ink = columns.copy(0, stamp.top, columns.width(), stamp.bottom - stamp.top + 1);
    if (m_stamps.size() >= maxStamps)
        m_stamps.clear();
    m_stamps.insert(key, stamp);
    return stamp;
}

QImage TimeLabel::drawLabel(const QString& shows, const QRect& area) const
{
    // QLabel itself paints the text, so the stamps cut from it hold exactly its pixels.
    auto* self = const_cast<TimeLabel*>(this);
    const QString shown = text();
    const bool wasDisabled = testAttribute(Qt::WA_UpdatesDisabled);
    self->setAttribute(Qt::WA_UpdatesDisabled, true);
    self->setText(shows);
    self->m_drawing = true;
    QImage stamp(area.size(), m_bare.format());
    self->render(&stamp, QPoint(), QRegion(area), RenderFlags(DrawWindowBackground));
    self->m_drawing = false;
    self->setText(shown);
    self->setAttribute(Qt::WA_UpdatesDisabled, wasDisabled);
    return stamp;
}

void TimeLabel::copyRuns(const QRegion& painted)
{
    if (m_drawing)
        return;
    QPainter painter(this);
    QPoint origin;
    const QImage* pixels = screenPixels(painter, &origin);
    if (!pixels)
        return; // drawn for a stamp or a grab, not for the screen
    ++m_plainPaints;
    if (!m_started || !(currentLook() == m_look)) {
        forget();
        m_started = true;
        m_look = currentLook();
    }
    const std::optional<Laid> laid = lay(text());
    if (m_spills || !laid)
        return;
    m_shown = laid;
    const auto isPainted = [&](const QRect& area) { return QRegion(area).subtracted(painted).isEmpty(); };
    QList<bool> inked(width(), false);
    for (const QRect& area : laid->areas) {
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
    for (qsizetype r = 0; r < laid->runs.size(); ++r) {
        const QRect area = laid->areas[r];
        if (area.isEmpty() || !isPainted(area))
            continue;
        // Glyphs that colour the columns beside their outlines (subpixel antialiasing) cannot be moved alone.
        for (const int x : {area.left() - 1, area.right() + 1}) {
            const bool beside = x >= contents.left() && x <= contents.right() && !inked[x];
            if (beside &&
                pixels->copy(origin.x() + x, origin.y(), 1, height()) != m_bare.copy(x, 0, 1, height())) {
                m_spills = true;
                m_stamps.clear();
                return;
            }
        }
        keepStamp(keyOf(*laid, r), pixels->copy(area.translated(origin)), area);
    }
    // QLabel must not paint inside its own paint event: stamps are drawn after this tick.
    if (!m_warmUpQueued && m_drawingTrusted.value_or(true)) {
        m_warmUpQueued = true;
        QMetaObject::invokeMethod(this, &TimeLabel::warmUp, Qt::QueuedConnection);
    }
}

void TimeLabel::trustDrawing()
{
    const std::optional<Laid> laid = lay(text());
    if (!laid || m_bare.isNull())
        return;
    int compared = 0;
    for (qsizetype r = 0; r < laid->runs.size(); ++r) {
        const StampKey key = keyOf(*laid, r);
        const auto copy = m_stamps.constFind(key);
        if (laid->areas[r].isEmpty() || copy == m_stamps.cend())
            continue;
        const Stamp kept = *copy;
        const Stamp drawn = keepStamp(key, drawLabel(laid->text, laid->areas[r]), laid->areas[r]);
        if (drawn.top != kept.top || drawn.bottom != kept.bottom || drawn.ink != kept.ink) {
            m_stamps.insert(key, kept);
            m_drawingTrusted = false;
            return;
        }
        ++compared;
    }
    if (compared > 0)
        m_drawingTrusted = true;
}

void TimeLabel::warmUp()
{
    m_warmUpQueued = false;
    if (!m_started || m_spills || !isVisible() || !(currentLook() == m_look))
        return;
    if (!m_drawingTrusted)
        trustDrawing();
    if (!m_drawingTrusted.value_or(false))
        return;
    // The last two runs of two digits (minutes and seconds) take every value once. Each value is drawn
    // twice: in both runs at once, and beside the seconds' "11" that kerning may move the text for.
    const QString shown = text();
    QList<Run> pairs;
    for (const Run run : runsOf(shown)) {
        if (run.size() == 2 && shown.at(run.first).isDigit())
            pairs.append(run);
    }
    if (pairs.isEmpty())
        return;
    const auto put = [](QString& text, Run run, int value) {
        const char16_t zero = zeroOf(text.at(run.first)).unicode();
        text[run.first] = QChar(char16_t(zero + value / 10));
        text[run.first + 1] = QChar(char16_t(zero + value % 10));
    };
    const Run seconds = pairs.back();
    const bool hasMinutes = pairs.size() > 1;
    const Run minutes = hasMinutes ? pairs[pairs.size() - 2] : seconds;
    // Done once for the text around them: a repaint later in the same hour finds every stamp there.
    QString around = shown;
    put(around, seconds, 0);
    put(around, minutes, 0);
    if (around == m_warmedFor)
        return;
    m_warmedFor = around;
    for (int value = 0; value < 60; ++value) {
        for (const int second : {value, 11}) {
            if (!hasMinutes && second != value)
                continue;
            QString variant = shown;
            put(variant, seconds, second);
            if (hasMinutes)
                put(variant, minutes, value);
            stampAll(variant);
        }
    }
}

void TimeLabel::stampAll(const QString& text)
{
    const std::optional<Laid> laid = lay(text);
    if (!laid)
        return;
    QList<qsizetype> missing;
    for (qsizetype r = 0; r < laid->runs.size(); ++r) {
        if (!laid->areas[r].isEmpty() && !m_stamps.contains(keyOf(*laid, r)))
            missing.append(r);
    }
    if (missing.isEmpty())
        return;
    // One drawing of the whole label serves all of its runs.
    const QImage label = drawLabel(text, rect());
    for (const qsizetype r : std::as_const(missing))
        keepStamp(keyOf(*laid, r), label.copy(laid->areas[r]), laid->areas[r]);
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
