#pragma once

#include <QDialog>

namespace qmbbd {

class WindowManager;

// A window shown modal over its owner without blocking the caller: fixed frame with a close button only,
// kept out of the taskbar, destroyed when it closes so that the next show loads it afresh.
class ModalWindow : public QDialog
{
    Q_OBJECT
  public:
    ModalWindow(QWidget* owner, const QString& name, const QString& caption);

    // Shows the window modal; returns at once.
    void showModal(WindowManager& windows);
};

} // namespace qmbbd
