#include "clock/TimeLabel.h"

#include "platform/DirectPut.h"

#include <QBackingStore>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QWindow>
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

// The text with each group of digits reading the last digits of `number`, in the digits' own script.
QString withDigits(QString text, int number)
{
    for (const auto& [first, size] : digitGroups(text)) {
        int rest = number;
        for (qsizetype i = first + size - 1; i >= first; --i, rest /= 10)
            text[i] = QChar(char16_t(zeroOf(text.at(i)).unicode() + rest % 10));
    }
    return text;
}

// The number the group of digits reads.
int numberAt(const QString& text, qsizetype first, qsizetype size)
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

// The runs of columns in which the faces differ, each with the rows in which they do.
QList<QRect> differingRuns(const QList<QImage>& faces)
{
    const QImage& zero = faces[0];
    QList<QRect> runs;
    for (int x = 0; x < zero.width(); ++x) {
        int top = zero.height(), bottom = -1;
        for (int y = 0; y < zero.height(); ++y) {
            const QRgb bare = reinterpret_cast<const QRgb*>(zero.constScanLine(y))[x];
            for (const QImage& face : faces) {
                if (reinterpret_cast<const QRgb*>(face.constScanLine(y))[x] != bare) {
                    top = std::min(top, y);
                    bottom = y;
                    break;
                }
            }
        }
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

void copyPixels(QImage& target, const QPoint& at, const QImage& source, const QRect& part)
{
    const size_t rowBytes = size_t(part.width()) * 4;
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(target.scanLine(at.y() + y) + at.x() * 4,
                    source.constScanLine(part.y() + y) + part.x() * 4, rowBytes);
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
    if (!m_facesQueued &&
        !(m_faces && m_faces->shape == withDigits(text, 0) && m_faces->look == currentLook())) {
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

TimeLabel::Look TimeLabel::currentLook() const
{
    const QPalette& colours = palette();
    const QWindow* handle = window()->windowHandle();
    return {font(),         colours.cacheKey(), int(colours.currentColorGroup()),
            style(),        isEnabled(),        size(),
            contentsRect(), int(alignment()),   margin(),
            indent(),       layoutDirection(),  handle ? handle->devicePixelRatio() : devicePixelRatioF()};
}

bool TimeLabel::facesCanShow(const Look& look, const QString& shape) const
{
    // Right-to-left text is reordered, another scale puts digits between pixels, and a label that does
    // not fill its background shows what lies behind it: QLabel paints them.
    return autoFillBackground() && look.pixelRatio == 1.0 && look.direction == Qt::LeftToRight &&
           !shape.isRightToLeft() && !look.font.kerning() && digitsOfOneWidth(look.font, shape);
}

void TimeLabel::makeFaces()
{
    m_facesQueued = false;
    const QString shown = text();
    Faces faces{currentLook(), withDigits(shown, 0), {}, {}, {}};
    const auto groups = digitGroups(shown);
    qsizetype longest = 0;
    for (const auto& group : groups)
        longest = std::max(longest, group.second);
    if (longest <= 2 && facesCanShow(faces.look, faces.shape)) {
        // No group of a time of day reads more than 59; a text that does is painted by QLabel.
        for (int n = 0; n < (longest == 2 ? 60 : 10); ++n)
            faces.images.append(drawAs(withDigits(shown, n)));
        // One run of differing columns per group; where the ink of two groups meets, QLabel paints.
        const QList<QRect> runs = differingRuns(faces.images);
        for (qsizetype g = 0; g < groups.size() && runs.size() == groups.size(); ++g) {
            faces.groups.append({groups[g].first, groups[g].second, runs[g]});
            faces.area |= runs[g];
        }
        for (QImage& face : faces.images)
            face = faces.groups.isEmpty() ? QImage() : face.copy(faces.area);
        if (faces.groups.isEmpty())
            faces.images.clear();
    }
    m_faces = std::move(faces);
}

QImage TimeLabel::drawAs(const QString& shows)
{
    QBackingStore* store = backingStore();
    const QPaintDevice* device = store ? store->paintDevice() : nullptr;
    const QImage::Format format = device && device->devType() == QInternal::Image
                                      ? static_cast<const QImage*>(device)->format()
                                      : QImage::Format_RGB32;
    const QString shown = text();
    setTextQuietly(shows);
    QImage face(size(), format == QImage::Format_ARGB32_Premultiplied ? format : QImage::Format_RGB32);
    face.fill(Qt::transparent);
    m_drawing = true;
    render(&face, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    m_drawing = false;
    setTextQuietly(shown);
    return face;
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
    if (!m_faces || m_faces->images.isEmpty() || !isVisible() || !handle || !handle->isExposed() || !store ||
        store->paintDevice()->devType() != QInternal::Image || !sameShape(text(), m_faces->shape) ||
        !sameShape(to, m_faces->shape) || !(currentLook() == m_faces->look))
        return false;
    QImage& pixels = *static_cast<QImage*>(store->paintDevice());
    if (pixels.format() != m_faces->images[0].format())
        return false;
    // Straight into the window's buffer, where QLabel paints too; only the groups that changed.
    const QPoint origin = mapTo(window(), QPoint());
    const QString from = text();
    QList<Group> changes;
    QRegion changed;
    for (const Group& group : std::as_const(m_faces->groups)) {
        if (QStringView(from).sliced(group.first, group.size) !=
            QStringView(to).sliced(group.first, group.size)) {
            if (numberAt(to, group.first, group.size) >= m_faces->images.size())
                return false;
            changes.append(group);
            changed += group.rect.translated(origin);
        }
    }
    store->beginPaint(changed);
    for (const Group& group : std::as_const(changes))
        copyPixels(pixels, origin + group.rect.topLeft(),
                   m_faces->images[numberAt(to, group.first, group.size)],
                   group.rect.translated(-m_faces->area.topLeft()));
    store->endPaint();
    setTextQuietly(to);
    send(changed.boundingRect());
    return true;
}

void TimeLabel::send(const QRect& rect)
{
    // To the native window the label is drawn in: Qt makes the label one of its own once a window of
    // the program opens, and that window then covers the label's part of the clock's window.
    QWidget* native = internalWinId() ? this : nativeParentWidget();
    const QPoint offset = native->mapTo(window(), QPoint());
    QWindow* handle = native->windowHandle();
    QBackingStore* store = backingStore();
    if (!m_putMade) {
        m_put = makeDirectPut();
        m_putMade = true;
    }
    if (!m_put ||
        !m_put->put(handle, *static_cast<QImage*>(store->paintDevice()), rect, rect.topLeft() - offset))
        store->flush(rect.translated(-offset), handle, offset);
}

} // namespace qmbbd
