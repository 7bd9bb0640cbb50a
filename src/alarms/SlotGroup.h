#pragma once

class QCheckBox;
class QLineEdit;
class QWidget;

namespace qmbbd {

// The controls of one slot in the alarm editor.
struct SlotGroup
{
    int number = 0;
    QCheckBox* tick = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* time = nullptr;
    QCheckBox* display = nullptr;
    QLineEdit* message = nullptr;
    QCheckBox* autoClose = nullptr;
    QLineEdit* badge = nullptr;
    QCheckBox* run = nullptr;
    QCheckBox* runHidden = nullptr;
    // Whether the slot's window rings; beside Run Hidden.
    QCheckBox* sound = nullptr;
    QLineEdit* command = nullptr;
};

// Builds slot n's group in its creation state at its place in the window (left column 1-5, right 6-10).
SlotGroup createSlotGroup(QWidget* window, int n);

} // namespace qmbbd
