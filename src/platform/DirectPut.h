#pragma once

#include <QImage>
#include <QRect>
#include <memory>

class QWindow;

namespace qmbbd {

// Sends part of a window's buffer to the screen at once, for a repaint too small and too frequent to be
// worth the toolkit's flush.
class DirectPut
{
  public:
    virtual ~DirectPut() = default;
    // Sends `rect` of `buffer` (the top-level window's buffer, in device pixels) to `window` on screen,
    // its corner at `to`; false where it cannot, and the caller flushes through Qt.
    virtual bool put(QWindow* window, const QImage& buffer, const QRect& rect, const QPoint& to) = 0;
};

// The backend of this platform and session, or nullptr where Qt's flush is the only way.
std::unique_ptr<DirectPut> makeDirectPut();

} // namespace qmbbd
