#include "settings/ModalWindow.h"

#include "platform/Modal.h"

#include <QKeyEvent>

namespace qmbbd {

ModalWindow::ModalWindow(QWidget* owner, const QString& name, const QString& caption)
    : QDialog(owner)
{
    makeModalWindow(this, name, caption);
    setSizeGripEnabled(false);
}

void ModalWindow::showModal(WindowManager& windows)
{
    qmbbd::showModal(this, windows);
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
