#pragma once

#include <QString>

class QWidget;

namespace qmbbd {

class WindowManager;

// Makes `window` one of the program's modal windows: its name and caption, a fixed frame with a close
// button only, modal for the whole program, destroyed when it closes so that the next show loads it afresh.
void makeModalWindow(QWidget* window, const QString& name, const QString& caption);

// Shows a modal window out of the taskbar and in front, and returns at once: the caller never waits.
void showModal(QWidget* window, WindowManager& windows);

} // namespace qmbbd
