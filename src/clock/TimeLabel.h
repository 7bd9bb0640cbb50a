#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QList>
#include <optional>

namespace qmbbd {

// The clock's time label: a plain label to whoever reads it, drawn by QLabel itself, except that a new
// second repaints only the columns of the digit fields ("59" of "12:59:59") that changed. A field's
// pixels are copied off the window's buffer the first time QLabel paints them there and put back from
// that copy later, so the screen holds exactly what the plain label draws, for any font, colours, size
// and text format. Whatever cannot be done that way (glyphs that move, reach a neighbour or a side, a
// field not seen before) QLabel paints.
class TimeLabel final : public QLabel
{
    Q_OBJECT
public:
    explicit TimeLabel(QWidget* parent = nullptr);

    // Sets the text and puts it on screen before returning.
    void showText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Everything the drawing depends on besides the text; any difference starts afresh.
    struct Look
    {
        QFont font;
        qint64 palette = 0;
        int colourGroup = 0;
        bool enabled = false;
        QRect contents;
        int alignment = 0;
        int margin = 0;
        int indent = 0;
        qreal pixelRatio = 0;
        bool operator==(const Look&) const = default;
    };

    // Where texts whose glyphs advance alike put each glyph's pen, in pixels from the label's left.
    struct Placement
    {
        QList<qreal> pens;
    };

    // A run of digits, repainted as one: neighbouring digits may share a column of pixels.
    struct Field
    {
        qsizetype first, last;
        qsizetype size() const { return last - first; }
    };

    // A changed field: the columns to clear and the copy of its glyphs' columns to put there.
    struct Repaint
    {
        QRect area;
        QRect glyph;
        quint64 copy = 0;
    };

    Look currentLook() const;
    void forget();
    // Starts afresh for the texts that share `text`'s pattern (its digits as zeros) in the present look.
    void startPattern(const QString& text);
    // The advances of the text's glyphs (kerning included) in 1/64 pixel, folded into one number: texts of
    // one pattern with the same number have their glyphs in the same places.
    quint64 advancesOf(const QString& text);
    // How far the pen moves over character i of `text`, in 1/64 pixel.
    int pen(const QString& text, qsizetype i);
    const Placement& placementOf(quint64 advances, const QString& text);
    static QList<Field> fieldsOf(const QString& text);
    // The full-height columns that character i of `text` colours (none for a blank); nothing when it
    // reaches a side.
    std::optional<QRect> glyphArea(const Placement& placement, const QString& text, qsizetype i);
    using Areas = QList<std::optional<QRect>>;
    Areas areasOf(const Placement& placement, const QString& text);
    static std::optional<QRect> fieldArea(const Areas& areas, Field field);
    static bool apartFromOthers(const QRect& area, const Areas& areas, Field field);
    // A field's glyphs at their place, as the key of their copy.
    static quint64 copyKey(const Placement& placement, const QString& text, Field field);
    // The areas that differ between two texts of one placement; empty when the whole label must go.
    QRegion changedCells(const QString& from, const QString& to);
    // Puts the changed fields back from their copies; false when one is missing or more is to be painted.
    bool paintFromCopies(const QRegion& region);
    // After QLabel has painted on the screen: keeps a copy of each field it painted and the bare columns.
    void copyCells(const QRegion& painted);
    // Copies of the last field's other values (the seconds), painted offscreen at once instead of one a
    // second on the screen.
    void warmUp();
    QImage renderOffscreen(const QString& text);
    bool offscreenMatchesScreen(const QString& shown);
    // The window's pixels and where this label's (0, 0) lies in them, while painting on the screen.
    QImage* screenPixels(QPainter& painter, QPoint* origin);

    Look m_look;
    bool m_started = false;
    QString m_pattern;
    QHash<quint64, int> m_pens; // by the character and its neighbours
    QHash<quint64, Placement> m_placements;
    QHash<char16_t, QRectF> m_inks;
    QHash<quint64, QImage> m_copies; // a field's columns at one place, as on screen
    QImage m_bare;                   // the label's columns without text, as on screen
    bool m_spills = false;           // glyphs colour beyond their outlines: no copies
    QList<Repaint> m_repainting;
    bool m_ownBackground = false;
    bool m_offscreen = false; // painting for renderOffscreen()
    bool m_offscreenTrusted = false;
    bool m_warmUpQueued = false;
    QString m_warmedFor; // the text around the last field whose values were made ready
    // The window's buffer as last painted through, and where this label lay in it.
    struct Screen
    {
        QPaintDevice* device = nullptr;
        QPoint origin;
        QPoint offset;
    } m_screen;
    // The text last worked out, with its advances and glyph areas.
    struct Worked
    {
        QString text;
        quint64 advances = 0;
        Areas areas;
    } m_shown;
};

} // namespace qmbbd
