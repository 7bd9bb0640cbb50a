#include "settings/ModalWindow.h"

#include "platform/Modal.h"
#include "platform/kit/Accessibility.h"

namespace qmbbd {

ModalWindow::ModalWindow(QWidget* owner, const QString& name, const QString& caption) : QDialog(owner)
{
    makeModalWindow(this, name, caption);
    setSizeGripEnabled(false);
    // Esc goes through close(), the close box's way, rather than QDialog's reject().
    closeOnEscape(this);
}

void ModalWindow::showModal(WindowManager& windows)
{
    qmbbd::showModal(this, windows);
}

} // namespace qmbbd
