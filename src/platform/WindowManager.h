#pragma once

#include <QEvent>
#include <QMargins>
#include <QWindow>
#include <memory>

class QWidget;

namespace qmbbd {

// What the program asks of the desktop's window manager.
class WindowManager
{
public:
    virtual ~WindowManager() = default;
    // The window the user works in, or 0 when there is none.
    virtual WId foregroundWindow() = 0;
    // Makes a window topmost or not topmost without moving, sizing or activating it. The desktop's own
    // windows (panels, the taskbar, the desktop) and full-screen windows are never made not topmost.
    virtual void setTopmost(WId window, bool topmost) = 0;
    // The frame the window manager will put around `window` (created, not yet shown); zero if unknown.
    virtual QMargins frameExtents(QWidget* window) = 0;
    // Asks for that frame ahead, so that frameExtents() finds the answer waiting; creates the window.
    virtual void askFrameExtents(QWidget*) {}
    // Keeps a top-level out of the taskbar; call after winId() and before the first show.
    virtual void setSkipTaskbar(QWidget* window) = 0;
};

// Posted to a window of the program when the window manager announces another frame around it.
inline QEvent::Type frameChangedEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Whether `window` is one of the program's own windows (created, so known to the window system).
bool isOwnWindow(WId window);

// The backend of this platform and session (X11 through EWMH, Win32, or plain Qt).
std::unique_ptr<WindowManager> makeWindowManager();

// Plain Qt: knows only the program's own windows and keeps the clock up with Qt's stay-on-top hint;
// used where no native backend applies (macOS, Wayland without XWayland, offscreen).
std::unique_ptr<WindowManager> makeQtWindowManager();

} // namespace qmbbd
