/*
 * Prepares a window, then shows it without blocking; preparation comes first because
 * setWindowFlags hides a visible widget and a modality change waits for the next show.
 */
#include "platform/kit/ModalWindow.h"

#include "platform/WindowManager.h"
#include "platform/kit/Accessibility.h"

#include <QWidget>

namespace qmbbd {

void makeModalWindow(QWidget* window, const QString& name, const QString& caption, EscapeKey escape)
{
    // CustomizeWindowHint turns off the default decorations, so the title and close button are
    // asked for explicitly.
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setObjectName(name);
    window->setWindowTitle(caption);
    window->setWindowModality(Qt::ApplicationModal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleRole(window, QAccessible::Dialog);
    // Through close(), also in a dialog, whose own Esc would reject() without the close event.
    if (escape == EscapeKey::Closes)
        closeOnEscape(window);
}

void showModal(QWidget* window, WindowManager& windows)
{
    // Asking for the id creates the native window, so a handle exists before setSkipTaskbar and
    // show().
    window->winId();
    windows.setSkipTaskbar(window);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace qmbbd
