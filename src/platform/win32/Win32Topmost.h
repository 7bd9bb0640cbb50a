#pragma once

#include "platform/win32/Win32Api.h"

namespace qmbbd::win32 {

// The window the user works in, or nullptr when there is none.
HWND foregroundWindow();

// Puts `window` into or out of the topmost band without moving, sizing or activating it, so the
// keyboard stays with the window the user types in. The desktop's own windows and full-screen ones
// (see leftInPlace) are never taken out of it. Never waits for another program: a window of another
// thread gets the request posted and carries it out when its program next reads its messages.
void setTopmost(HWND window, bool topmost);

// Whether `window` is in the topmost band, read without a message to its program.
bool isTopmost(HWND window);

// Whether `window` is one that no other program should take out of the topmost band: the taskbar,
// the desktop, the Start menu, search and the notification area's flyouts, or a window that fills
// its monitor (a game, a slide show, a video), unless it is a maximised one with a caption. Sends no
// message to the window's program.
bool leftInPlace(HWND window);

// The frame around `window`'s client area (caption and borders) in physical pixels, from the
// window and client rectangles; works for a created window that is not yet shown.
RECT frameMargins(HWND window);

} // namespace qmbbd::win32
