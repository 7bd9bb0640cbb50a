#include "platform/Modal.h"

#include "platform/WindowManager.h"
#include "platform/kit/Accessibility.h"

#include <QWidget>

namespace qmbbd {

void makeModalWindow(QWidget* window, const QString& name, const QString& caption)
{
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setObjectName(name);
    window->setWindowTitle(caption);
    window->setWindowModality(Qt::ApplicationModal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleRole(window, QAccessible::Dialog);
}

void showModal(QWidget* window, WindowManager& windows)
{
    window->winId();
    windows.setSkipTaskbar(window);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace qmbbd
