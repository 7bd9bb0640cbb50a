#include "store/WindowPlacement.h"

#include "platform/Report.h"
#include "platform/WindowManager.h"
#include "platform/kit/Twips.h"
#include "store/ScreenFit.h"
#include "store/TypedSettings.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace qmbbd {

namespace {

// Kept on the window so that an unmoved window saves back the exact twips it was placed at.
constexpr const char* placedTwips = "qmbbdPlacedTwips";
constexpr const char* placedPixels = "qmbbdPlacedPixels";
// The frame the window manager announced around the client area, as last fitted.
constexpr const char* announcedFrame = "qmbbdFrame";
// X11 coordinates are 16-bit; a stored value beyond them places nothing sensible.
constexpr int pixelLimit = 32767;

int toPixels(float twips, int minimum)
{
    return std::clamp(twipsToPixels(std::clamp(double(twips), -1e9, 1e9)), minimum, pixelLimit);
}

// The outer frame the window was designed with, at its designed place.
QRect designedOuter(const PlacementKeys& keys)
{
    return twipsRect(keys.defaultLeft, keys.defaultTop, keys.defaultWidth, keys.defaultHeight);
}

// Brings a stored frame onto today's screens; one line on standard error says what changed.
QRect fitStored(const PlacementKeys& keys, WindowPlacement& p, const QRect& stored)
{
    const QRect designed = designedOuter(keys);
    const ScreenLayout layout = currentScreenLayout();
    const FittedFrame fitted = fitToScreens(stored, designed, layout);
    if (fitted.designedSize) {
        p.width = float(keys.defaultWidth);
        p.height = float(keys.defaultHeight);
    }
    if (fitted.designedPlace) {
        p.left = float(keys.defaultLeft + pixelsToTwips(layout.primary.x()));
        p.top = float(keys.defaultTop + pixelsToTwips(layout.primary.y()));
    }
    if (!fitted.designedSize && !fitted.designedPlace)
        return fitted.outer;
    const char* what = "lies outside every screen; using its designed place on the primary screen";
    if (fitted.designedSize)
        what = fitted.designedPlace
                   ? "is larger than the desktop and outside every screen; using its designed size and place"
                   : "is larger than the desktop; using its designed size";
    reportFailure(QStringLiteral("the stored frame of %1 %2").arg(keys.prefix, QLatin1String(what)));
    return fitted.outer;
}

// The frame the windows were designed in: 3 px borders and a 19 px caption, a 16 px small caption on
// the clock's tool window. Every client area is its outer size less this frame, whatever frame this
// window manager draws, so that every control of the design is whole on every desktop.
QMargins designedFrame(const QWidget* window)
{
    const int caption = window->windowType() == Qt::Tool ? 16 : 19;
    return QMargins(3, 3 + caption, 3, 3);
}

QSize designedClientSize(const QWidget* window, const QSize& outer)
{
    const QMargins frame = designedFrame(window);
    return QSize(std::max(1, outer.width() - frame.left() - frame.right()),
                 std::max(1, outer.height() - frame.top() - frame.bottom()));
}

// The outer corner of `window` if `frame` is the frame around its client area; without one, Qt's.
QPoint outerCorner(const QWidget* window, const QMargins& frame)
{
    if (frame.isNull())
        return window->frameGeometry().topLeft();
    return window->geometry().topLeft() - QPoint(frame.left(), frame.top());
}

// Puts the frame's corner at `corner`. QWidget::move() places what Qt counts as the frame, which need
// not be the window manager's: on X11 before the first show Qt counts none, on Windows 10 and later it
// leaves out the invisible resize borders that the window rectangle includes. A frame the window
// manager announces is therefore placed through the client area, by Qt's own offset; without one,
// Qt's frame is the frame.
void placeFrame(QWidget* window, const QPoint& corner, const QMargins& frame)
{
    if (frame.isNull()) {
        window->move(corner);
        window->setProperty(announcedFrame, QVariant());
        return;
    }
    const QPoint client = corner + QPoint(frame.left(), frame.top());
    window->move(client + window->pos() - window->geometry().topLeft());
    window->setProperty(announcedFrame, QVariant::fromValue(frame));
}

// A window manager may draw another frame than it answered for the unmapped window (openbox adds a
// resize handle, KWin announces its decoration only after mapping), and may refuse a place (most keep
// a title bar on screen). Until the window has settled, the frame is refitted around the same corner
// and a place the window manager gave instead counts as unmoved, so that it is saved only once the
// user moves the window.
class FrameCheck final : public QObject
{
public:
    FrameCheck(QWidget* window, const QMargins& frame, WindowManager& windows)
        : QObject(window), m_window(window), m_frame(frame), m_windows(windows)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Paint && !m_shown) {
            m_shown = true;
            check();
        } else if ((event->type() == QEvent::Move || event->type() == frameChangedEvent()) && m_shown) {
            check();
        }
        return false;
    }

private:
    void check()
    {
        const QMargins frame = m_windows.frameExtents(m_window);
        const QPoint placed = m_window->property(placedPixels).toPoint();
        if (frame != m_frame && outerCorner(m_window, frame) != placed) {
            // Kept where it was with the frame assumed so far: unmoved, that is the placed corner.
            const QPoint corner = outerCorner(m_window, m_frame);
            m_frame = frame;
            m_settling = true;
            placeFrame(m_window, corner, frame);
            return;
        }
        if (frame != m_frame) {
            m_frame = frame;
            m_window->setProperty(announcedFrame, frame.isNull() ? QVariant() : QVariant::fromValue(frame));
        }
        if (m_settling) {
            m_window->setProperty(placedPixels, outerCorner(m_window, frame));
            m_settling = false;
        }
    }

    QWidget* m_window;
    QMargins m_frame;
    WindowManager& m_windows;
    bool m_shown = false;
    bool m_settling = true; // the first place the window manager gives counts as unmoved
};

} // namespace

WindowPlacement restorePlacement(QWidget* window, const PlacementKeys& keys, SettingsStore& store,
                                 WindowManager& windows)
{
    WindowPlacement p;
    p.left = readPlacement(store, keys.left());
    p.top = readPlacement(store, keys.top());
    p.width = readPlacement(store, keys.width());
    p.height = readPlacement(store, keys.height());

    const QRect outer = fitStored(keys, p,
                                  QRect(toPixels(p.left, -pixelLimit), toPixels(p.top, -pixelLimit),
                                        toPixels(p.width, 1), toPixels(p.height, 1)));
    // The window manager answers for the window as it will be: fixed size, created, not yet shown.
    window->setFixedSize(designedClientSize(window, outer.size()));
    window->winId();
    const QMargins frame = windows.frameExtents(window);
    placeFrame(window, outer.topLeft(), frame);
    window->setProperty(placedTwips, QPointF(p.left, p.top));
    window->setProperty(placedPixels, outer.topLeft());
    new FrameCheck(window, frame, windows);
    return p;
}

namespace {

// The frame as last announced around the window's client area, none if none was.
QMargins lastFrame(const QWidget* window)
{
    const QVariant announced = window->property(announcedFrame);
    return announced.isValid() ? announced.value<QMargins>() : QMargins();
}

// The client area is where Qt and the window manager agree; the announced frame goes around it.
QRect outerFrame(const QWidget* window)
{
    const QMargins frame = lastFrame(window);
    return frame.isNull() ? window->frameGeometry() : window->geometry().marginsAdded(frame);
}

} // namespace

WindowPlacement currentPlacement(const QWidget* window)
{
    const QRect frame = outerFrame(window);
    WindowPlacement p{float(pixelsToTwips(frame.x())), float(pixelsToTwips(frame.y())),
                      float(pixelsToTwips(frame.width())), float(pixelsToTwips(frame.height()))};
    const QVariant twips = window->property(placedTwips);
    if (twips.isValid() && window->property(placedPixels).toPoint() == frame.topLeft()) {
        p.left = float(twips.toPointF().x());
        p.top = float(twips.toPointF().y());
    }
    return p;
}

void bringOntoScreens(QWidget* window, const PlacementKeys& keys)
{
    const FittedFrame fitted = fitToScreens(outerFrame(window), designedOuter(keys), currentScreenLayout());
    if (fitted.designedPlace)
        placeFrame(window, fitted.outer.topLeft(), lastFrame(window));
}

void savePosition(const QWidget* window, const PlacementKeys& keys, SettingsStore& store)
{
    const WindowPlacement p = currentPlacement(window);
    writePlacement(store, keys.left(), p.left);
    writePlacement(store, keys.top(), p.top);
}

} // namespace qmbbd
