#pragma once

#include <QList>
#include <QRect>

namespace qmbbd {

// The screens of the desktop in device-independent pixels, and which of them is the primary one.
struct ScreenLayout
{
    QList<QRect> screens;
    QRect primary;
};

// The screens as the window system reports them now.
ScreenLayout currentScreenLayout();

// Where a stored outer frame goes on the desktop, and what had to change on the way.
struct FittedFrame
{
    QRect outer;
    bool designedSize = false;  // the stored size was larger than the whole desktop
    bool designedPlace = false; // the frame lay wholly outside every screen
};

// A frame with any part on some screen stays as stored, negative places on screens left of or above
// the primary one included. A frame wholly outside every screen (a monitor unplugged since it was
// saved) goes to its designed place on the primary screen: the clock has no taskbar entry and would
// be lost. A size wider or taller than all screens together is no usable size and gives way to the
// designed size. Without any screen the frame stays as stored.
FittedFrame fitToScreens(const QRect& stored, const QRect& designed, const ScreenLayout& layout);

} // namespace qmbbd
