#include "platform/kit/SavesOnClose.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace qmbbd {

namespace {

bool isOpenWindow(const QWidget* widget)
{
    const Qt::WindowType type = widget->windowType();
    return widget->isVisible() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
}

} // namespace

void saveEveryWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* saving = dynamic_cast<SavesOnClose*>(window); saving && window->isVisible())
            saving->saveAsOnClose();
    }
}

void closeEveryWindow(QWidget* mainWindow)
{
    QPointer<QWidget> last;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        // A window that refuses to close stays; the rest still close.
        if (modal == last || !modal->close())
            break;
        last = modal;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QPointer<QWidget>& guarded : QList<QPointer<QWidget>>(windows.cbegin(), windows.cend())) {
        // Read once: an earlier close may have taken this window with it.
        QWidget* window = guarded.data();
        if (window && window != mainWindow && isOpenWindow(window))
            window->close();
    }
    if (mainWindow)
        mainWindow->close();
}

} // namespace qmbbd
