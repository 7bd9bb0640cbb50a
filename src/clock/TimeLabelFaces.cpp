// The time label's faces: found and drawn once for a look, then copied by each new second.
#include "clock/TimeDigits.h"
#include "clock/TimeLabel.h"

#include <QBackingStore>
#include <QFontMetricsF>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cmath>

namespace qmbbd {

// The rows in which each column of the faces differs from the first face, gathered one face at a time
// so that no more than two faces are kept at once.
class FaceDifferences
{
  public:
    explicit FaceDifferences(QImage first) : m_first(std::move(first)), m_rows(m_first.width(), {INT_MAX, -1}) {}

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

namespace {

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

} // namespace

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
    // Before the window is first painted its buffer has no format yet. Nothing in the look changes when
    // it gets one, so faces kept now would leave QLabel painting every second for good: the next second
    // asks again instead.
    const std::optional<QImage::Format> format = bufferFormat();
    if (!format) {
        m_faces.reset();
        return;
    }
    const QString shown = text();
    Faces faces{currentLook(windowPixelRatio()), withDigits(shown, 0), *format, {}};
    qsizetype longest = 0;
    for (const auto& group : digitGroups(shown))
        longest = std::max(longest, group.second);
    // No group of a time of day reads more than 59; a text that does is painted by QLabel.
    const int numbers = longest == 2 ? 60 : 10;
    if (longest > 0 && longest <= 2 && facesCanShow(faces.look, faces.shape) &&
        faces.format != QImage::Format_Invalid) {
        // Drawn twice: once to find where the faces differ, once to keep those pixels alone.
        const QRect outer = outerPixels(QRect(faces.look.place, faces.look.size), faces.look.pixelRatio);
        faces.groups = findGroups(faces, shown, numbers, outer);
        cutFaces(faces, shown, numbers, outer);
    }
    m_faces = std::move(faces);
}

QList<TimeLabel::Group> TimeLabel::findGroups(const Faces& faces, const QString& shown, int numbers,
                                              const QRect& outer)
{
    // Faces 1 to 9 change only the ones, 10, 20, ... only the tens.
    const QImage zeros = drawAs(withDigits(shown, 0), faces.look, faces.format, outer);
    FaceDifferences all(zeros), ones(zeros), tens(zeros);
    for (int n = 1; n < numbers; ++n) {
        const QImage face = drawAs(withDigits(shown, n), faces.look, faces.format, outer);
        all.add(face);
        if (n < 10)
            ones.add(face);
        else if (n % 10 == 0)
            tens.add(face);
    }
    const QList<QRect> columns = groupColumns(faces, zeros, all.runs(), outer);
    const auto digits = digitGroups(shown);
    QList<Group> groups;
    for (qsizetype g = 0; g < columns.size(); ++g) {
        groups.append({digits[g].first, digits[g].second, columns[g].translated(outer.topLeft()),
                       partsOf(columns[g], all, ones, tens)});
    }
    return groups;
}

QList<QRect> TimeLabel::groupColumns(const Faces& faces, const QImage& zeros, const QList<QRect>& runs,
                                     const QRect& outer)
{
    // Each run of differing columns belongs to one group, and runs of two groups never meet: the ink of
    // one group then never reaches another's pixels. A run must also lie whole inside the label's own
    // device pixels: where the scale puts the label's edge inside a device pixel, that pixel is shared
    // with what lies beside the label. Otherwise QLabel paints every second.
    const QRect label(faces.look.place, faces.look.size);
    const QRect inner = innerPixels(label, faces.look.pixelRatio).translated(-outer.topLeft());
    const qsizetype count = digitGroups(faces.shape).size();
    QList<QImage> alone;
    for (qsizetype g = 0; g < count; ++g)
        alone.append(drawAs(withDigits(faces.shape, 58, g), faces.look, faces.format, outer));
    QList<QRect> columns(count);
    bool apart = std::all_of(runs.begin(), runs.end(), [&](const QRect& r) { return inner.contains(r); });
    qsizetype last = 0;
    for (const QRect& run : runs) {
        const qsizetype g = ownerOf(run, zeros, alone);
        apart = apart && g >= last;
        last = std::max(g, last);
        if (g >= 0)
            columns[g] |= run;
    }
    apart = apart && std::none_of(columns.begin(), columns.end(), [](const QRect& r) { return r.isEmpty(); });
    return apart ? columns : QList<QRect>();
}

QList<TimeLabel::Part> TimeLabel::partsOf(const QRect& columns, const FaceDifferences& all,
                                          const FaceDifferences& ones, const FaceDifferences& tens)
{
    // A column that only the ones change follows the ones alone, one that only the tens change the
    // tens; one that both change, the whole number.
    QList<Part> parts;
    for (int x = columns.left(); x <= columns.right(); ++x) {
        const bool byOnes = ones.differs(x), byTens = tens.differs(x);
        const Part::Follows follows = !all.differs(x) || (byOnes && !byTens) ? Part::Ones
                                      : byTens && !byOnes                    ? Part::Tens
                                                                             : Part::Number;
        if (!parts.isEmpty() && parts.last().follows == follows)
            parts.last().rect.setRight(x);
        else
            parts.append({follows, QRect(x, columns.top(), 1, columns.height()), {}});
    }
    return parts;
}

void TimeLabel::cutFaces(Faces& faces, const QString& shown, int numbers, const QRect& outer)
{
    QList<QImage> kept;
    for (int n = 0; n < numbers && !faces.groups.isEmpty(); ++n) {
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

std::optional<QImage::Format> TimeLabel::bufferFormat()
{
    // Read in a paint cycle of its own and never kept. A window with alpha has its buffer cleared by
    // each paint cycle over the whole logical rectangle, wider at some scales than the columns a second
    // copies.
    QBackingStore* store = backingStore();
    const QWindow* handle = window()->windowHandle();
    // A buffer never sized is none yet: Qt's own cycle would follow a null device at other scales.
    if (!store || store->size().isEmpty() || !handle)
        return std::nullopt;
    if (handle->format().hasAlpha())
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

} // namespace qmbbd
