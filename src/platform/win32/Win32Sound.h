#pragma once

#include <vector>

namespace qmbbd::win32 {

// Where the user's sound scheme keeps the looping alarm's file (under HKEY_CURRENT_USER).
extern const wchar_t alarmAliasKey[];

// The program's own alarm: four short 880 Hz beeps and a pause, 1.4 s, 16-bit mono PCM in a WAV image.
std::vector<char> alarmBeepsWav();

// Whether the user's sound scheme gives the looping alarm a file: an async PlaySound of an alias reports
// nothing when there is none.
bool alarmAliasHasSound();

// Starts the user's looping alarm; false when the scheme has none or it cannot start.
bool loopAlarmAlias();

// Starts looping `wav`, which must stay as it is until stopSound(); false when it cannot start.
bool loopWav(const std::vector<char>& wav);

// Stops whatever this process plays.
void stopSound();

} // namespace qmbbd::win32
