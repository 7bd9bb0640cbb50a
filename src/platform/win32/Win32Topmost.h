#pragma once

#include "platform/win32/Win32Api.h"

namespace qmbbd::win32 {

// The window the user works in, or nullptr when there is none.
HWND foregroundWindow();

// Puts `window` into or out of the topmost band without moving, sizing or activating it, so the
// keyboard stays with the window the user types in.
void setTopmost(HWND window, bool topmost);

// Whether `window` is `owner` or its chain of owners reaches `owner`.
bool ownedBy(HWND window, HWND owner);

// One tick of the always-on-top enforcement: with the clock in the foreground nothing happens;
// otherwise the foreground window loses its topmost place (unless it belongs to the clock, whose
// own windows stay above it) and the clock is made topmost.
void enforceTopmost(HWND clock);
void enforceTopmost(HWND clock, HWND foreground);

// The frame around `window`'s client area (caption and borders) in physical pixels, from the
// window and client rectangles; works for a created window that is not yet shown.
RECT frameMargins(HWND window);

} // namespace qmbbd::win32
