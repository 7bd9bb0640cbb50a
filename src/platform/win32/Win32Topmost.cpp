#include "platform/win32/Win32Topmost.h"

namespace qmbbd::win32 {

HWND foregroundWindow()
{
    return GetForegroundWindow();
}

void setTopmost(HWND window, bool topmost)
{
    // A window that refuses is left as it is; the next tick tries again.
    SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool ownedBy(HWND window, HWND owner)
{
    for (HWND w = window; w != nullptr; w = GetWindow(w, GW_OWNER)) {
        if (w == owner)
            return true;
    }
    return false;
}

void enforceTopmost(HWND clock)
{
    enforceTopmost(clock, foregroundWindow());
}

void enforceTopmost(HWND clock, HWND foreground)
{
    if (foreground == clock)
        return;
    if (foreground != nullptr && !ownedBy(foreground, clock))
        setTopmost(foreground, false);
    setTopmost(clock, true);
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
