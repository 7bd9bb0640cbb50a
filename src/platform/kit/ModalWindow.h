#pragma once

#include <QString>

class QWidget;

namespace qmbbd {

class WindowManager;

// Every window of the program but the clock is modal over the window that opened it, made so here, whether
// it is a plain widget or a dialog (where Enter presses a default button). Nothing waits for such a window:
// it is shown with show(), never exec(), so the caller returns at once and the clock keeps ticking;
// whatever follows a close hangs on the window's own signal of closing (`finished` for a dialog).

// What Esc does in a modal window: close it as the close box does, or what the window itself gives it.
enum class EscapeKey { Closes, OwnedByWindow };

// Makes `window` one of the program's modal windows: its name and caption, a fixed frame with a close
// button only, modal for the whole program, destroyed when it closes so that the next show loads it afresh.
void makeModalWindow(QWidget* window, const QString& name, const QString& caption, EscapeKey escape);

// Shows a modal window out of the taskbar and in front, and returns at once. The notification windows
// stand in the taskbar, as an alarm should: they are shown with a plain show().
void showModal(QWidget* window, WindowManager& windows);

} // namespace qmbbd
