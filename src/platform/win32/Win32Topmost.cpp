#include "platform/win32/Win32Topmost.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace qmbbd::win32 {

HWND foregroundWindow()
{
    return GetForegroundWindow();
}

namespace {

// Top-level window classes of the Windows shell. A UWP app's own top-level window is an
// ApplicationFrameWindow, so the CoreWindow class only names the shell's Start and search surfaces.
constexpr const wchar_t* shellClasses[] = {
    L"Shell_TrayWnd",                       // the taskbar
    L"Shell_SecondaryTrayWnd",              // the taskbar on another monitor
    L"Progman",                             // the desktop
    L"WorkerW",                             // the desktop behind its wallpaper
    L"Windows.UI.Core.CoreWindow",          // Start, search, the notification centre
    L"NotifyIconOverflowWindow",            // the hidden notification icons (Windows 10)
    L"TopLevelWindowForOverflowXamlIsland", // the hidden notification icons (Windows 11)
};

bool isShellWindow(HWND window)
{
    wchar_t name[64];
    if (GetClassNameW(window, name, int(std::size(name))) == 0)
        return false;
    return std::any_of(std::begin(shellClasses), std::end(shellClasses),
                       [&name](const wchar_t* shell) { return std::wcscmp(name, shell) == 0; });
}

// A maximised window leaves the taskbar showing and is one the user works in like any other.
bool fillsItsMonitor(HWND window)
{
    RECT outer{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (IsZoomed(window) || !GetWindowRect(window, &outer) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), &monitor))
        return false;
    const RECT& screen = monitor.rcMonitor;
    return outer.left <= screen.left && outer.top <= screen.top && outer.right >= screen.right &&
           outer.bottom >= screen.bottom;
}

} // namespace

bool leftInPlace(HWND window)
{
    return isShellWindow(window) || fillsItsMonitor(window);
}

void setTopmost(HWND window, bool topmost)
{
    if (!topmost && leftInPlace(window))
        return;
    // A window that refuses is left as it is; the next tick tries again.
    SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

RECT frameMargins(HWND window)
{
    RECT outer{};
    RECT client{};
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client))
        return {};
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return {origin.x - outer.left, origin.y - outer.top, outer.right - (origin.x + client.right),
            outer.bottom - (origin.y + client.bottom)};
}

} // namespace qmbbd::win32
