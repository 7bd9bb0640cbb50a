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

// Full screen: the window covers its whole monitor. A maximised window with a caption leaves the taskbar
// showing and is one the user works in like any other; a caption-less one shown maximised (a borderless
// game, a slide show) is full screen all the same.
bool fillsItsMonitor(HWND window)
{
    const auto style = GetWindowLongPtrW(window, GWL_STYLE);
    if ((style & WS_CAPTION) == WS_CAPTION && IsZoomed(window))
        return false;
    RECT outer{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(window, &outer) ||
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

bool isTopmost(HWND window)
{
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void setTopmost(HWND window, bool topmost)
{
    // Read from the window's own data, with no message to its program: a window that is not topmost
    // needs nothing, and neither does one kept in place.
    if (!topmost && (!isTopmost(window) || leftInPlace(window)))
        return;
    // Posted to another thread's window rather than sent, so a program that has stopped answering
    // holds up nothing here. A window that refuses is left as it is; the next tick tries again.
    SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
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
