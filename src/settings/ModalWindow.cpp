#include "settings/ModalWindow.h"

#include "platform/WindowManager.h"

#include <QKeyEvent>

namespace qmbbd {

ModalWindow::ModalWindow(QWidget* owner, const QString& name, const QString& caption)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(name);
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(false);
}

void ModalWindow::showModal(WindowManager& windows)
{
    winId();
    windows.setSkipTaskbar(this);
    show();
    raise();
    activateWindow();
}

void ModalWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qmbbd
