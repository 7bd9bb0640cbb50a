#pragma once

#include "store/Keys.h"

class QWidget;

namespace qmbbd {

class SettingsStore;
class WindowManager;

// The saved outer frame of a window, in twips.
struct WindowPlacement
{
    float left = 0, top = 0, width = 0, height = 0;
};

// Reads Left, Top, Width, Height in this order, gives the window the fixed client area its design has
// inside that outer size and puts the outer frame's corner at Left, Top, whatever frame the window
// manager draws around it. Call once, after the window is built and before its first show.
WindowPlacement restorePlacement(QWidget* window, const PlacementKeys& keys, SettingsStore& store,
                                 WindowManager& windows);

// The window's current outer frame in twips; a window that the user has not moved since its restore
// gives back exactly the twips it was placed at.
WindowPlacement currentPlacement(const QWidget* window);

// A shown window wholly outside every screen (a monitor unplugged since) goes to its designed place on
// the primary screen, as restorePlacement() puts a stored frame there; one with any part on a screen stays.
void bringOntoScreens(QWidget* window, const PlacementKeys& keys);

// Writes Left, then Top.
void savePosition(const QWidget* window, const PlacementKeys& keys, SettingsStore& store);

} // namespace qmbbd
