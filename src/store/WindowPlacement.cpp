#include "store/WindowPlacement.h"

#include "platform/Report.h"
#include "platform/Twips.h"
#include "platform/WindowManager.h"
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

// Brings a stored frame onto today's screens; one line on standard error says what changed.
QRect fitStored(const PlacementKeys& keys, WindowPlacement& p, const QRect& stored)
{
    const QRect designed =
        twipsRect(keys.defaultLeft, keys.defaultTop, keys.defaultWidth, keys.defaultHeight);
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

// Sizes the client area so that the frame fills `outer`, and puts the frame's corner at outer's.
// QWidget::move() places what Qt counts as the frame, which need not be the window manager's: on X11
// before the first show Qt counts none, on Windows 10 and later it leaves out the invisible resize
// borders that the window rectangle includes. A frame the window manager announces is therefore
// placed through the client area, by Qt's own offset; without one, Qt's frame is the frame.
void fitFrame(QWidget* window, const QRect& outer, const QMargins& frame)
{
    window->setFixedSize(std::max(1, outer.width() - frame.left() - frame.right()),
                         std::max(1, outer.height() - frame.top() - frame.bottom()));
    if (frame.isNull()) {
        window->move(outer.topLeft());
        window->setProperty(announcedFrame, QVariant());
        return;
    }
    const QPoint client = outer.topLeft() + QPoint(frame.left(), frame.top());
    window->move(client + window->pos() - window->geometry().topLeft());
    window->setProperty(announcedFrame, QVariant::fromValue(frame));
}

// A window manager may answer for an unmapped window with a frame that differs from the one it then
// draws (openbox adds a resize handle); once the window is on screen the real frame is fitted.
class FrameCheck final : public QObject
{
public:
    FrameCheck(QWidget* window, const QRect& outer, const QMargins& assumed, WindowManager& windows)
        : QObject(window), m_window(window), m_outer(outer), m_assumed(assumed), m_windows(windows)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint) {
            m_window->removeEventFilter(this);
            const QMargins frame = m_windows.frameExtents(m_window);
            if (frame != m_assumed)
                fitFrame(m_window, m_outer, frame);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_window;
    QRect m_outer;
    QMargins m_assumed;
    WindowManager& m_windows;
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
    window->setFixedSize(outer.size());
    window->winId();
    const QMargins frame = windows.frameExtents(window);
    fitFrame(window, outer, frame);
    window->setProperty(placedTwips, QPointF(p.left, p.top));
    window->setProperty(placedPixels, outer.topLeft());
    new FrameCheck(window, outer, frame, windows);
    return p;
}

WindowPlacement currentPlacement(const QWidget* window)
{
    // The client area is where Qt and the window manager agree; the announced frame goes around it.
    const QVariant announced = window->property(announcedFrame);
    const QRect frame = announced.isValid() ? window->geometry().marginsAdded(announced.value<QMargins>())
                                            : window->frameGeometry();
    WindowPlacement p{float(pixelsToTwips(frame.x())), float(pixelsToTwips(frame.y())),
                      float(pixelsToTwips(frame.width())), float(pixelsToTwips(frame.height()))};
    const QVariant twips = window->property(placedTwips);
    if (twips.isValid() && window->property(placedPixels).toPoint() == frame.topLeft()) {
        p.left = float(twips.toPointF().x());
        p.top = float(twips.toPointF().y());
    }
    return p;
}

void savePosition(const QWidget* window, const PlacementKeys& keys, SettingsStore& store)
{
    const WindowPlacement p = currentPlacement(window);
    writePlacement(store, keys.left(), p.left);
    writePlacement(store, keys.top(), p.top);
}

} // namespace qmbbd
