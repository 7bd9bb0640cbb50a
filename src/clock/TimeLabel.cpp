#include "clock/TimeLabel.h"

#include "platform/DirectPut.h"

#include <QBackingStore>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QVarLengthArray>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace qmbbd {

namespace {

QChar zeroOf(QChar digit)
{
    return QChar(char16_t(digit.unicode() - digit.digitValue()));
}

// Digits that stand together in the text, left to right.
QList<std::pair<qsizetype, qsizetype>> digitGroups(const QString& text)
{
    QList<std::pair<qsizetype, qsizetype>> groups;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isDigit())
            continue;
        if (!groups.isEmpty() && groups.last().first + groups.last().second == i)
            ++groups.last().second;
        else
            groups.append({i, 1});
    }
    return groups;
}

// The text with each group of digits (or only group `only`) reading the last digits of `number`, in the
// digits' own script.
QString withDigits(QString text, int number, qsizetype only = -1)
{
    const auto groups = digitGroups(text);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (only >= 0 && g != only)
            continue;
        const auto [first, size] = groups[g];
        int rest = number;
        for (qsizetype i = first + size - 1; i >= first; --i, rest /= 10)
            text[i] = QChar(char16_t(zeroOf(text.at(i)).unicode() + rest % 10));
    }
    return text;
}

// The number the group of digits reads.
int numberAt(QStringView text, qsizetype first, qsizetype size)
{
    int number = 0;
    for (qsizetype i = first; i < first + size; ++i)
        number = number * 10 + text.at(i).digitValue();
    return number;
}

bool sameShape(const QString& text, const QString& shape)
{
    if (text.size() != shape.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c.isDigit() ? zeroOf(c) : c) != shape.at(i))
            return false;
    }
    return true;
}

// Every digit of the font in the text's scripts takes the same width, so a digit's value moves nothing.
bool digitsOfOneWidth(const QFont& font, const QString& shape)
{
    const QFontMetricsF metrics(font);
    bool any = false;
    for (const QChar zero : shape) {
        if (!zero.isDigit())
            continue;
        any = true;
        const qreal width = metrics.horizontalAdvance(zero);
        for (char16_t n = 1; n < 10; ++n) {
            if (metrics.horizontalAdvance(QChar(char16_t(zero.unicode() + n))) != width)
                return false;
        }
    }
    return any;
}

// The rows in which each column of the faces differs from the first face, gathered one face at a time
// so that no more than two faces are kept at once.
class Differences
{
  public:
    explicit Differences(QImage first) : m_first(std::move(first)), m_rows(m_first.width(), {INT_MAX, -1}) {}

    const QImage& first() const { return m_first; }

    void add(const QImage& face)
    {
        for (int y = 0; y < m_first.height(); ++y) {
            const auto* bare = reinterpret_cast<const QRgb*>(m_first.constScanLine(y));
            const auto* row = reinterpret_cast<const QRgb*>(face.constScanLine(y));
            for (int x = 0; x < m_first.width(); ++x) {
                if (row[x] != bare[x]) {
                    m_rows[x].first = std::min(m_rows[x].first, y);
                    m_rows[x].second = std::max(m_rows[x].second, y);
                }
            }
        }
    }

    bool differs(int x) const { return m_rows[x].second >= 0; }

    // The runs of columns in which the faces differ, each with the rows in which they do.
    QList<QRect> runs() const
    {
        QList<QRect> runs;
        for (int x = 0; x < int(m_rows.size()); ++x) {
            const auto [top, bottom] = m_rows[x];
            if (bottom < 0)
                continue;
            const QRect column(x, top, 1, bottom - top + 1);
            if (!runs.isEmpty() && runs.last().right() == x - 1)
                runs.last() |= column;
            else
                runs.append(column);
        }
        return runs;
    }

  private:
    QImage m_first;
    QList<std::pair<int, int>> m_rows;
};

// `image`, or an equal one already kept: digits often look alike in several places.
QImage shared(const QImage& image, QList<QImage>& kept)
{
    for (const QImage& other : std::as_const(kept)) {
        if (other == image)
            return other;
    }
    kept.append(image);
    return image;
}

void copyPixels(QImage& target, const QPoint& at, const QImage& source)
{
    // One bits() per copy: scanLine() checks the image for sharing on every row.
    const qsizetype toLine = target.bytesPerLine(), fromLine = source.bytesPerLine();
    uchar* to = target.bits() + at.y() * toLine + qsizetype(at.x()) * 4;
    const uchar* from = source.constBits();
    const size_t rowBytes = size_t(source.width()) * 4;
    for (int y = 0, rows = source.height(); y < rows; ++y, to += toLine, from += fromLine)
        std::memcpy(to, from, rowBytes);
}

// The group whose digits alone, changed (`alone`, one picture per group), change pixels in `run` of
// `zeros`; -1 for none or more than one.
qsizetype ownerOf(const QRect& run, const QImage& zeros, const QList<QImage>& alone)
{
    qsizetype owner = -1;
    for (qsizetype g = 0; g < alone.size(); ++g) {
        if (alone[g].copy(run) != zeros.copy(run)) {
            if (owner >= 0)
                return -1;
            owner = g;
        }
    }
    return owner;
}

// The device pixels of the buffer that logical `rect` covers at all, and those it covers whole.
QRect outerPixels(const QRect& rect, qreal ratio)
{
    return QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
}

QRect innerPixels(const QRect& rect, qreal ratio)
{
    const QPoint topLeft(int(std::ceil(rect.left() * ratio)), int(std::ceil(rect.top() * ratio)));
    const QPoint end(int(std::floor((rect.right() + 1) * ratio)),
                     int(std::floor((rect.bottom() + 1) * ratio)));
    return QRect(topLeft, end - QPoint(1, 1));
}

// The window's buffer, to be asked for between beginPaint() and endPaint() of a store of some size only.
QImage* currentBuffer(QBackingStore* store)
{
    QPaintDevice* device = store->paintDevice();
    return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
}

// The logical rectangle that holds device pixels `rect`.
QRect logicalCover(const QRect& rect, qreal ratio)
{
    return QRectF(QPointF(rect.topLeft()) / ratio, QSizeF(rect.size()) / ratio).toAlignedRect();
}

} // namespace

TimeLabel::TimeLabel(QWidget* parent) : QLabel(parent) {}

TimeLabel::~TimeLabel() = default;

void TimeLabel::showText(const QString& text)
{
    if (text == this->text() || putFromFaces(text))
        return;
    setText(text);
    repaint();
    // Faces for a new look are drawn after this tick, so that they do not delay the second.
    if (!m_facesQueued && !(m_faces && m_faces->shape == withDigits(text, 0) &&
                            m_faces->look == currentLook(windowPixelRatio()))) {
        m_facesQueued = true;
        QMetaObject::invokeMethod(this, &TimeLabel::makeFaces, Qt::QueuedConnection);
    }
}

void TimeLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!m_drawing)
        ++m_plainPaints;
}

void TimeLabel::changeEvent(QEvent* event)
{
    // Kerning would move the text with its digits' values ("11" in Liberation Sans).
    if (event->type() == QEvent::FontChange && font().kerning()) {
        QFont unkerned = font();
        unkerned.setKerning(false);
        setFont(unkerned);
    }
    QLabel::changeEvent(event);
}

qreal TimeLabel::windowPixelRatio() const
{
    const QWindow* handle = window()->windowHandle();
    return handle ? handle->devicePixelRatio() : devicePixelRatioF();
}

TimeLabel::Look TimeLabel::currentLook(qreal pixelRatio) const
{
    const QPalette& colours = palette();
    return {font(),         colours.cacheKey(), int(colours.currentColorGroup()),
            style(),        isEnabled(),        size(),
            contentsRect(), int(alignment()),   margin(),
            indent(),       layoutDirection(),  mapTo(window(), QPoint()),
            pixelRatio};
}

bool TimeLabel::facesCanShow(const Look& look, const QString& shape) const
{
    // Right-to-left text is reordered, and a label that does not fill its background shows what lies
    // behind it: QLabel paints them.
    return autoFillBackground() && look.pixelRatio > 0 && look.direction == Qt::LeftToRight &&
           !shape.isRightToLeft() && !look.font.kerning() && digitsOfOneWidth(look.font, shape);
}

void TimeLabel::makeFaces()
{
    m_facesQueued = false;
    const QString shown = text();
    Faces faces{currentLook(windowPixelRatio()), withDigits(shown, 0), bufferFormat(), {}};
    const auto groups = digitGroups(shown);
    qsizetype longest = 0;
    for (const auto& group : groups)
        longest = std::max(longest, group.second);
    // No group of a time of day reads more than 59; a text that does is painted by QLabel.
    const int numbers = longest == 2 ? 60 : 10;
    if (longest > 0 && longest <= 2 && facesCanShow(faces.look, faces.shape) &&
        faces.format != QImage::Format_Invalid) {
        const QRect label(faces.look.place, faces.look.size);
        const QRect outer = outerPixels(label, faces.look.pixelRatio);
        // Drawn twice: once to find where the faces differ, once to keep those pixels alone. Faces 1 to
        // 9 change only the ones, 10, 20, ... only the tens.
        const QImage zeros = drawAs(withDigits(shown, 0), faces.look, faces.format, outer);
        Differences all(zeros), ones(zeros), tens(zeros);
        for (int n = 1; n < numbers; ++n) {
            const QImage face = drawAs(withDigits(shown, n), faces.look, faces.format, outer);
            all.add(face);
            if (n < 10)
                ones.add(face);
            else if (n % 10 == 0)
                tens.add(face);
        }
        // Each run of differing columns belongs to one group, and runs of two groups never meet: the
        // ink of one group then never reaches another's pixels. A run must also lie whole inside the
        // label's own device pixels: where the scale puts the label's edge inside a device pixel, that
        // pixel is shared with what lies beside the label. Otherwise QLabel paints every second.
        const QRect inner = innerPixels(label, faces.look.pixelRatio).translated(-outer.topLeft());
        const QList<QRect> runs = all.runs();
        QList<QImage> alone;
        for (qsizetype g = 0; g < groups.size(); ++g)
            alone.append(drawAs(withDigits(faces.shape, 58, g), faces.look, faces.format, outer));
        QList<QRect> rects(groups.size());
        bool apart = std::all_of(runs.begin(), runs.end(), [&](const QRect& r) { return inner.contains(r); });
        qsizetype last = 0;
        for (const QRect& run : runs) {
            const qsizetype g = ownerOf(run, zeros, alone);
            apart = apart && g >= last;
            last = std::max(g, last);
            if (g >= 0)
                rects[g] |= run;
        }
        apart = apart && std::none_of(rects.begin(), rects.end(), [](const QRect& r) { return r.isEmpty(); });
        alone.clear();
        for (qsizetype g = 0; apart && g < groups.size(); ++g) {
            Group group{groups[g].first, groups[g].second, rects[g].translated(outer.topLeft()), {}};
            // A column that only the ones change follows the ones alone, one that only the tens change
            // the tens; one that both change, the whole number.
            for (int x = rects[g].left(); x <= rects[g].right(); ++x) {
                const bool byOnes = ones.differs(x), byTens = tens.differs(x);
                const Part::Follows follows = !all.differs(x) || (byOnes && !byTens) ? Part::Ones
                                              : byTens && !byOnes                    ? Part::Tens
                                                                                     : Part::Number;
                if (!group.parts.isEmpty() && group.parts.last().follows == follows)
                    group.parts.last().rect.setRight(x);
                else
                    group.parts.append({follows, QRect(x, rects[g].top(), 1, rects[g].height()), {}});
            }
            faces.groups.append(std::move(group));
        }
        QList<QImage> kept;
        for (int n = 0; n < numbers && apart; ++n) {
            const QImage face = drawAs(withDigits(shown, n), faces.look, faces.format, outer);
            for (Group& group : faces.groups) {
                for (Part& part : group.parts) {
                    if (part.index(n) == part.faces.size() && (group.size == 2 || n < 10))
                        part.faces.append(shared(face.copy(part.rect), kept));
                }
            }
        }
        for (Group& group : faces.groups) {
            for (Part& part : group.parts)
                part.rect.translate(outer.topLeft());
        }
    }
    m_faces = std::move(faces);
}

QImage::Format TimeLabel::bufferFormat()
{
    // Read in a paint cycle of its own and never kept. A window with alpha has its buffer cleared by
    // each paint cycle over the whole logical rectangle, wider at some scales than the columns a second
    // copies.
    QBackingStore* store = backingStore();
    const QWindow* handle = window()->windowHandle();
    // A buffer never sized is none yet: Qt's own cycle would follow a null device at other scales.
    if (!store || store->size().isEmpty() || !handle || handle->format().hasAlpha())
        return QImage::Format_Invalid;
    store->beginPaint(QRegion());
    const QImage* buffer = currentBuffer(store);
    const QImage::Format format = buffer ? buffer->format() : QImage::Format_Invalid;
    store->endPaint();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied
               ? format
               : QImage::Format_Invalid;
}

QImage TimeLabel::drawAs(const QString& shows, const Look& look, QImage::Format format, const QRect& part)
{
    const QString shown = text();
    setTextQuietly(shows);
    // Drawn at the label's place in a buffer like the window's, so that every edge falls where it does
    // there, then cut to the label.
    QImage face(part.right() + 1, part.bottom() + 1, format);
    face.setDevicePixelRatio(look.pixelRatio);
    face.fill(Qt::black);
    m_drawing = true;
    render(&face, look.place, QRegion(), QWidget::DrawWindowBackground);
    m_drawing = false;
    setTextQuietly(shown);
    QImage cut = face.copy(part);
    cut.setDevicePixelRatio(1);
    return cut;
}

void TimeLabel::setTextQuietly(const QString& text)
{
    const bool wasDisabled = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, wasDisabled);
}

bool TimeLabel::putFromFaces(const QString& to)
{
    QWindow* handle = window()->windowHandle();
    QBackingStore* store = backingStore();
    if (!m_faces || m_faces->groups.isEmpty() || !isVisible() || !handle || !handle->isExposed() || !store ||
        store->size().isEmpty() || !sameShape(text(), m_faces->shape) || !sameShape(to, m_faces->shape) ||
        !(currentLook(m_faces->look.pixelRatio) == m_faces->look))
        return false;
    const QString from = text();
    QVarLengthArray<std::pair<const Part*, int>, 16> changes;
    QRect changed;
    for (const Group& group : std::as_const(m_faces->groups)) {
        const int was = numberAt(from, group.first, group.size);
        const int number = numberAt(to, group.first, group.size);
        for (const Part& part : group.parts) {
            if (part.index(number) >= part.faces.size())
                return false;
            if (part.index(number) != part.index(was)) {
                changes.append({&part, part.index(number)});
                changed |= part.rect;
            }
        }
    }
    // The buffer is taken inside its paint cycle, where Qt keeps it, and written only where it holds the
    // digits: a window that the window manager has just resized keeps a buffer of its old size until Qt
    // next paints it, and at another scale the cycle may replace the buffer. The buffer's own scale is
    // the window's at this moment: asking the window costs more than the rest of the check.
    store->beginPaint(logicalCover(changed, m_faces->look.pixelRatio));
    QImage* buffer = currentBuffer(store);
    const bool fits = buffer && buffer->format() == m_faces->format &&
                      buffer->devicePixelRatio() == m_faces->look.pixelRatio &&
                      buffer->rect().contains(changed);
    bool sent = false;
    if (fits) {
        for (const auto& [part, index] : std::as_const(changes))
            copyPixels(*buffer, part->rect.topLeft(), part->faces[index]);
        sent = putDirectly(*buffer, changed);
    }
    store->endPaint();
    if (!fits)
        return false;
    if (!sent) {
        const QPoint offset = nativeHost()->mapTo(window(), QPoint());
        store->flush(logicalCover(changed, m_faces->look.pixelRatio).translated(-offset),
                     nativeHost()->windowHandle(), offset);
    }
    setTextQuietly(to);
    return true;
}

QWidget* TimeLabel::nativeHost()
{
    // Qt makes the label a native window of its own once a window of the program opens, and that
    // window then covers the label's part of the clock's window.
    return internalWinId() ? this : nativeParentWidget();
}

bool TimeLabel::putDirectly(const QImage& buffer, const QRect& rect)
{
    if (!m_putMade) {
        m_put = makeDirectPut();
        m_putMade = true;
    }
    const qreal ratio = m_faces->look.pixelRatio;
    const QPoint offset = nativeHost()->mapTo(window(), QPoint());
    const QPoint inHost(qRound(offset.x() * ratio), qRound(offset.y() * ratio));
    return m_put && m_put->put(nativeHost()->windowHandle(), buffer, rect, rect.topLeft() - inHost);
}

} // namespace qmbbd
