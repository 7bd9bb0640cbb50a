#pragma once

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QList>
#include <memory>
#include <optional>

class QBackingStore;
class QStyle;

namespace qmbbd {

class DirectPut;
class FaceDifferences;

// The clock's time label: a plain QLabel to whoever reads it, whose text() is the time.
//
// A new second is not repainted by QLabel. The label never kerns and its digits are all of one width,
// so in every text of one shape (the text with each digit as 0) each character keeps its place. Digits
// that stand together ("59") form a group whose pixels are found, wherever the group stands, in the face
// where every group reads the same: QLabel's own drawing of the label as "59:59:59". Faces are drawn in
// device pixels at the window's scale and at the label's own place in the window, so that at a scale
// like 150 % every glyph edge falls on the same fraction of a device pixel as on screen. The columns in
// which the faces differ each belong to one group (the one that, changed alone, changes them), and two
// groups' columns never meet: then a group's pixels are its own whatever the others read. Each group
// keeps its own columns for 00 to 59. A new second copies the groups that changed into the window's
// buffer inside the buffer's own paint cycle, checked there to hold them (its format, size and scale),
// and sends that rectangle to the screen. Whatever else changes (the shape, the font, the colours, the
// size, the scale) QLabel paints, and faces are drawn afresh.
class TimeLabel final : public QLabel
{
    Q_OBJECT
  public:
    explicit TimeLabel(QWidget* parent = nullptr);
    ~TimeLabel() override;

    // Sets the text and puts it on screen before returning.
    void showText(const QString& text);

    // How many times QLabel has painted the label on screen; a second put from the faces does not count.
    int plainPaints() const { return m_plainPaints; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Everything the pixels depend on besides the text.
    struct Look
    {
        QFont font;
        qint64 palette = 0;
        int colourGroup = 0;
        const QStyle* style = nullptr;
        bool enabled = false;
        QSize size;
        QRect contents;
        int alignment = 0, margin = 0, indent = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QPoint place; // in the window
        qreal pixelRatio = 0;
        bool operator==(const Look&) const = default;
    };

    // Columns of a group's pixels (device pixels of the window's buffer) that follow the same digits.
    struct Part
    {
        enum Follows { Ones, Tens, Number } follows = Number;
        QRect rect;
        QList<QImage> faces; // by index()
        int index(int number) const
        {
            return follows == Ones ? number % 10 : follows == Tens ? number / 10 : number;
        }
    };

    // Digits that stand together in the text, and the device pixels of the window's buffer that they
    // alone change.
    struct Group
    {
        qsizetype first = 0, size = 0;
        QRect rect;
        QList<Part> parts;
    };

    struct Faces
    {
        Look look;
        QString shape;                                  // the text with each digit as 0
        QImage::Format format = QImage::Format_Invalid; // the window's buffer's
        QList<Group> groups;                            // none: QLabel paints every second
    };

    // The look at `pixelRatio`; the scale a second is put at is checked on the buffer itself.
    Look currentLook(qreal pixelRatio) const;
    qreal windowPixelRatio() const;
    bool putFromFaces(const QString& to);
    void makeFaces();
    // The groups of the faces of `shown` and the columns each changes, in device pixels of the window's
    // buffer; none where a group's pixels are not its own.
    QList<Group> findGroups(const Faces& faces, const QString& shown, int numbers, const QRect& outer);
    // Each group's columns in `outer`, from the runs in which the faces differ; none where groups meet.
    QList<QRect> groupColumns(const Faces& faces, const QImage& zeros, const QList<QRect>& runs,
                              const QRect& outer);
    static QList<Part> partsOf(const QRect& columns, const FaceDifferences& all, const FaceDifferences& ones,
                               const FaceDifferences& tens);
    // Keeps each part's pixels for every number it shows.
    void cutFaces(Faces& faces, const QString& shown, int numbers, const QRect& outer);
    bool facesCanShow(const Look& look, const QString& shape) const;
    // The format of the window's buffer where faces can be copied into it, else Format_Invalid; none while
    // the window has no buffer yet.
    std::optional<QImage::Format> bufferFormat();
    // The label as QLabel draws it showing `shows`: the device pixels `part` of the window's buffer, in
    // `format`.
    QImage drawAs(const QString& shows, const Look& look, QImage::Format format, const QRect& part);
    // Sets the text without asking for a repaint.
    void setTextQuietly(const QString& text);
    // The window's buffer, to be asked for between beginPaint() and endPaint() of a store of some size only.
    static QImage* currentBuffer(QBackingStore* store);
    // The widget whose native window shows the label.
    QWidget* nativeHost();
    // Sends `rect` of the window's buffer (device pixels) straight to the screen; false where it cannot.
    bool putDirectly(const QImage& buffer, const QRect& rect);

    std::optional<Faces> m_faces;
    bool m_facesQueued = false;
    bool m_drawing = false; // painting a face, not the screen
    int m_plainPaints = 0;
    std::unique_ptr<DirectPut> m_put;
    bool m_putMade = false;
};

} // namespace qmbbd
