#include "clock/TimeLabel.h"

#include "clock/TimeDigits.h"
#include "platform/DirectPut.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QVarLengthArray>
#include <QWindow>
#include <cstring>

namespace qmbbd {

namespace {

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

QImage* TimeLabel::currentBuffer(QBackingStore* store)
{
    QPaintDevice* device = store->paintDevice();
    return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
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
