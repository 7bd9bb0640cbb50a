#pragma once

class QWidget;

namespace qmbbd {

// A window that keeps something when it closes (its place, a choice).
class SavesOnClose
{
  public:
    virtual ~SavesOnClose() = default;
    // Writes what closing the window by its close box writes, and nothing else; the window stays open.
    virtual void saveAsOnClose() = 0;
};

// For the session manager's request at log-off: every open window that keeps something on close keeps
// it now. The session may end the program without another event, or be cancelled, so nothing closes.
void saveEveryWindow();

// For a request to end the program: closes every open window as its close box would, so that each keeps
// what its close keeps, `mainWindow` last. The modal windows close from the last shown back: a window's
// owner was shown before it, and an owner deleted on close would take its owned windows with it unsaved.
void closeEveryWindow(QWidget* mainWindow);

} // namespace qmbbd
