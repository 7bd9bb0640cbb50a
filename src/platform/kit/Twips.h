#pragma once

#include <QRect>

namespace qmbbd {

// Every place and size in the design is in twips; Qt works in device-independent pixels.
inline constexpr int twipsPerPixel = 15;

inline int twipsToPixels(double twips)
{
    return qRound(twips / twipsPerPixel);
}

inline double pixelsToTwips(int pixels)
{
    return double(pixels) * twipsPerPixel;
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace qmbbd
