#pragma once

namespace qmbbd {

class SettingsStore;
class TimeSource;
class Launcher;
class WindowManager;
class AlarmSound;

// The outside world as every window reaches it; tests hand in fakes.
struct Services
{
    SettingsStore& store;
    TimeSource& time;
    Launcher& launcher;
    WindowManager& windows;
    AlarmSound& sound;
};

} // namespace qmbbd
