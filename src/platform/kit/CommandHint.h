#pragma once

#include <QString>

class QLineEdit;

namespace qmbbd {

class Launcher;
struct CommandCheck;

// What a command box's line would start, for its tooltip: the program as found and its arguments one per
// line, or why the line cannot run and what to write instead.
QString commandHint(const CommandCheck& check);

// Keeps `box`'s tooltip and description the hint for its text, now and whenever the text changes, from the
// same check that `launcher` makes when it starts the line.
void showCommandHint(QLineEdit* box, const Launcher& launcher);

} // namespace qmbbd
