#include "platform/WindowManager.h"

#include <QGuiApplication>
#include <QWidget>

namespace qmbbd {

namespace {

class QtWindowManager final : public WindowManager
{
public:
    WId foregroundWindow() override
    {
        // Qt sees only its own windows; another program's active window counts as none.
        const QWindow* focus = QGuiApplication::focusWindow();
        return focus ? focus->winId() : 0;
    }

    void setTopmost(WId window, bool topmost) override
    {
        QWidget* widget = QWidget::find(window);
        if (!widget || !widget->isWindow() || widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost)
            return;
        // Changing a window flag hides the window and resets quit-on-close for tool windows.
        const bool visible = widget->isVisible();
        const bool quitOnClose = widget->testAttribute(Qt::WA_QuitOnClose);
        widget->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
        widget->setAttribute(Qt::WA_QuitOnClose, quitOnClose);
        if (visible)
            widget->show();
    }

    QMargins frameExtents(QWidget*) override { return {}; }
    void setSkipTaskbar(QWidget*) override {}
};

} // namespace

std::unique_ptr<WindowManager> makeQtWindowManager()
{
    return std::make_unique<QtWindowManager>();
}

// Where plain Qt is the backend, not only the fallback of a native one.
#ifdef QMBBD_PLATFORM_QT
std::unique_ptr<WindowManager> makeWindowManager()
{
    return makeQtWindowManager();
}
#endif

} // namespace qmbbd
