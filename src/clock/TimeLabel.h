#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QList>
#include <memory>
#include <optional>

namespace qmbbd {

class DirectPut;

// The clock's time label: a plain label to whoever reads it, and on screen pixel for pixel what QLabel
// draws. A new second does not go through QLabel and Qt's repaint: the runs of the text that changed
// ("59" of "12:59:59", or every run when the text moves) are put into the window's buffer from stamps
// (their pixels at their place) and only those columns are sent to the screen. A stamp is copied off
// the buffer where QLabel painted it, or drawn once by QLabel's own text drawing clipped to its columns,
// trusted only after such a drawing matched what QLabel put on screen. Whatever cannot be done that way
// (a new look, glyphs reaching a side, right-to-left text) QLabel paints.
class TimeLabel final : public QLabel
{
    Q_OBJECT
  public:
    explicit TimeLabel(QWidget* parent = nullptr);
    ~TimeLabel() override;

    // Sets the text and puts it on screen before returning.
    void showText(const QString& text);

    // How many times QLabel has painted the label; a second shown from stamps does not count.
    int plainPaints() const { return m_plainPaints; }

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

    // A run of digits or of other characters: neighbouring glyphs of a run may share a column of pixels.
    struct Run
    {
        qsizetype first, last;
        qsizetype size() const { return last - first; }
        bool operator==(const Run&) const = default;
    };

    // A text as laid out in the label: its placement's key and each run's columns (empty: no ink).
    struct Laid
    {
        QString text;
        quint64 advances = 0;
        QList<qreal> pens;
        QList<Run> runs;
        QList<QRect> areas;
    };

    // The characters of a run at the pen of its first glyph: the same pixels wherever they appear.
    struct StampKey
    {
        QString characters;
        int pen = 0;
        bool operator==(const StampKey&) const = default;
        friend size_t qHash(const StampKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.characters, key.pen);
        }
    };

    // A run's columns as on screen: the rows `top` to `bottom` in which they differ from the bare label.
    struct Stamp
    {
        QImage ink;
        int top = 0;
        int bottom = -1;
    };

    Look currentLook() const;
    bool lookKept() const;
    void forget();
    // Character i with its neighbours, the key of how far the pen moves over it.
    static quint64 penKey(const QString& text, qsizetype i);
    // The advances of the text's glyphs (kerning included) in 1/64 pixel, folded into one number: texts of
    // one length with the same number have their glyphs in the same places.
    quint64 advancesOf(const QString& text);
    const Placement& placementOf(quint64 advances, const QString& text);
    // Where QLabel draws the text: its contents less the margin, and the indent beside a side alignment.
    QRect textArea(Qt::Alignment align) const;
    // The full-height columns that character i colours (empty for a blank); nothing when it reaches a side.
    std::optional<QRect> glyphArea(const QList<qreal>& pens, const QString& text, qsizetype i);
    // The columns of all the run's glyphs.
    std::optional<QRect> runArea(const QList<qreal>& pens, const QString& text, Run run);
    // The text's runs and their columns, neighbours that share a column joined; nothing when a glyph
    // reaches a side.
    std::optional<Laid> lay(const QString& text);
    // `to` laid out from the text before it, working out again only what changed.
    std::optional<Laid> layAfter(const Laid& from, const QString& to);
    static QList<Run> runsOf(const QString& text);
    StampKey keyOf(const Laid& laid, qsizetype run) const;
    // Puts `to` on screen from stamps, straight into the window's buffer; false when QLabel must paint.
    bool showFromStamps(const QString& to);
    // The stamp of a run, drawn if it was never seen and drawing is trusted; null when there is none.
    std::optional<Stamp> stampOf(const Laid& laid, qsizetype run);
    // Keeps the stamp of the label's full-height columns `area`, as `columns` shows them.
    Stamp keepStamp(const StampKey& key, const QImage& columns, const QRect& area);
    // Stamps every run of `text` not stamped yet.
    void stampAll(const QString& text);
    // The label's `area` as QLabel paints it showing `shows`.
    QImage drawLabel(const QString& shows, const QRect& area) const;
    // After QLabel has painted on screen: keeps the bare background and a stamp of each run it painted.
    void copyRuns(const QRegion& painted);
    // Drawing is trusted once the stamps it draws equal the ones QLabel put on screen.
    void trustDrawing();
    // After QLabel has painted: trusts drawing or not, then stamps the minutes' and seconds' values at once
    // instead of one a second.
    void warmUp();
    // The window's pixels and where this label's (0, 0) lies in them, while painting on the screen.
    QImage* screenPixels(QPainter& painter, QPoint* origin);

    Look m_look;
    bool m_started = false;
    QHash<quint64, int> m_pens; // 1/64 pixel, by penKey()
    QHash<quint64, Placement> m_placements;
    QHash<char16_t, QRectF> m_inks;
    QHash<StampKey, Stamp> m_stamps; // a run's columns at one place, as on screen
    QImage m_bare;                   // the label's columns without text, as on screen
    bool m_spills = false;           // glyphs colour beyond their outlines: no stamps
    std::optional<bool> m_drawingTrusted;
    bool m_warmUpQueued = false;
    bool m_drawing = false; // QLabel paints a stamp, not the screen
    QString m_warmedFor;    // the text around the minutes and seconds that were stamped
    int m_plainPaints = 0;
    std::unique_ptr<DirectPut> m_put;
    bool m_putMade = false;
    // The text last laid out for the screen.
    std::optional<Laid> m_shown;
};

} // namespace qmbbd
