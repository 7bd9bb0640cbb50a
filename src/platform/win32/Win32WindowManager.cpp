#include "platform/WindowManager.h"

#include "platform/win32/Win32Topmost.h"

#include <QGuiApplication>
#include <QWidget>

namespace qmbbd {

class Win32WindowManager final : public WindowManager
{
public:
    WId foregroundWindow() override { return reinterpret_cast<WId>(win32::foregroundWindow()); }

    void setTopmost(WId window, bool topmost) override
    {
        win32::setTopmost(reinterpret_cast<HWND>(window), topmost);
    }

    QMargins frameExtents(QWidget* window) override
    {
        // Win32 measures in physical pixels, Qt places in device-independent ones.
        const RECT frame = win32::frameMargins(reinterpret_cast<HWND>(window->winId()));
        const qreal ratio = window->devicePixelRatioF();
        return QMargins(qRound(frame.left / ratio), qRound(frame.top / ratio), qRound(frame.right / ratio),
                        qRound(frame.bottom / ratio));
    }

    // Qt::Tool already gives the window WS_EX_TOOLWINDOW, which keeps it out of the taskbar.
    void setSkipTaskbar(QWidget*) override {}
};

std::unique_ptr<WindowManager> makeWindowManager()
{
    // Offscreen and minimal platforms have no native windows to ask about.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return makeQtWindowManager();
    return std::make_unique<Win32WindowManager>();
}

} // namespace qmbbd
