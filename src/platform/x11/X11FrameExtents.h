#pragma once

#include <QMargins>
#include <xcb/xcb.h>

namespace qmbbd {

class X11Client;

// The frame the window manager puts around a window, read from _NET_FRAME_EXTENTS; a window not yet
// mapped asks for it with _NET_REQUEST_FRAME_EXTENTS and waits a short, bounded time for the answer.
class X11FrameExtents
{
  public:
    explicit X11FrameExtents(const X11Client& client) : m_client(client) {}

    // In device pixels; zero where no EWMH window manager runs, a typical frame where one does not answer.
    QMargins deviceFrame(xcb_window_t window);
    // Asks for the frame of `window` ahead, so that deviceFrame() finds the answer waiting.
    void askAhead(xcb_window_t window);

  private:
    void requestFrameExtents(xcb_window_t window);
    QMargins waitForFrameExtents(xcb_window_t window, bool askedAhead);

    const X11Client& m_client;
    bool m_frameUnanswered = false;
    xcb_window_t m_frameAsked = XCB_NONE; // asked ahead, not yet waited for
};

} // namespace qmbbd
