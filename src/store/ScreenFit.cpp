/*
 * Reads the current screen geometry and fits a stored window frame to it, correcting size before
 * place.
 */
#include "store/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace qmbbd {

ScreenLayout currentScreenLayout()
{
    ScreenLayout layout;
    for (const QScreen* screen : QGuiApplication::screens())
        layout.screens.append(screen->geometry());
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        layout.primary = primary->geometry();
    return layout;
}

FittedFrame fitToScreens(const QRect& stored, const QRect& designed, const ScreenLayout& layout)
{
    FittedFrame fitted{stored};
    if (layout.screens.isEmpty())
        return fitted;
    // The bounding box of all screens: two 1920x1080 screens side by side allow a width of 3840.
    QRect desktop;
    for (const QRect& screen : layout.screens)
        desktop |= screen;
    if (stored.width() > desktop.width() || stored.height() > desktop.height()) {
        fitted.outer.setSize(designed.size());
        fitted.designedSize = true;
    }
    // Tests the frame after any size change, since a smaller frame may no longer reach a screen.
    const bool seen = std::any_of(layout.screens.begin(), layout.screens.end(),
                                  [&](const QRect& screen) { return screen.intersects(fitted.outer); });
    if (!seen) {
        fitted.outer.moveTopLeft(layout.primary.topLeft() + designed.topLeft());
        fitted.designedPlace = true;
    }
    return fitted;
}

} // namespace qmbbd
