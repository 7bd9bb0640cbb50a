#include "platform/x11/X11FrameExtents.h"

#include "platform/Report.h"
#include "platform/x11/X11Client.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace qmbbd {

namespace {

// openbox's frame around a tool window, for a window manager that does not answer in time.
const QMargins typicalFrame(1, 20, 1, 1);
constexpr int frameAnswerTimeoutMs = 200;

QMargins margins(const std::vector<uint32_t>& extents)
{
    // EWMH order: left, right, top, bottom.
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

} // namespace

void X11FrameExtents::askAhead(xcb_window_t window)
{
    // Harmless where the window manager does not know the request: it is ignored.
    m_frameAsked = window;
    requestFrameExtents(m_frameAsked);
}

QMargins X11FrameExtents::deviceFrame(xcb_window_t window)
{
    const bool askedAhead = std::exchange(m_frameAsked, XCB_NONE) == window;
    // Both asked at once: one round trip.
    const auto knownAsked =
        m_client.request(window, m_client.atom(X11Client::NetFrameExtents), XCB_ATOM_CARDINAL);
    const auto supportedAsked =
        m_client.request(m_client.root(), m_client.atom(X11Client::NetSupported), XCB_ATOM_ATOM);
    const std::vector<uint32_t> known = m_client.reply(knownAsked, XCB_ATOM_CARDINAL);
    const std::vector<uint32_t> supported = m_client.reply(supportedAsked, XCB_ATOM_ATOM);
    if (known.size() == 4)
        return margins(known);
    if (supported.empty())
        return {}; // no EWMH window manager, so no frame
    if (m_frameUnanswered || std::find(supported.begin(), supported.end(),
                                       m_client.atom(X11Client::NetRequestFrameExtents)) == supported.end())
        return typicalFrame;
    return waitForFrameExtents(window, askedAhead);
}

void X11FrameExtents::requestFrameExtents(xcb_window_t window)
{
    m_client.sendToRoot(window, m_client.atom(X11Client::NetRequestFrameExtents), {0, 0, 0, 0, 0});
    xcb_flush(m_client.connection());
}

// A short, bounded wait at a window's creation, on Qt's own connection. Qt's event thread takes every
// event of it, so the answer is not waited for as an event: the property is read again after pauses
// that grow from a tenth of a millisecond to one (a window manager answers in about one; a busy one
// is noticed at most a millisecond late, for a round trip a millisecond). A window asked for ahead
// has usually been answered before this.
QMargins X11FrameExtents::waitForFrameExtents(xcb_window_t window, bool askedAhead)
{
    if (!askedAhead)
        requestFrameExtents(window);
    QElapsedTimer waited;
    waited.start();
    std::chrono::microseconds pause(100);
    const xcb_atom_t extentsAtom = m_client.atom(X11Client::NetFrameExtents);
    while (true) {
        std::this_thread::sleep_for(pause);
        if (const std::vector<uint32_t> extents = m_client.property(window, extentsAtom, XCB_ATOM_CARDINAL);
            extents.size() == 4)
            return margins(extents);
        if (waited.elapsed() >= frameAnswerTimeoutMs || xcb_connection_has_error(m_client.connection()))
            break;
        pause = std::min(pause * 2, std::chrono::microseconds(1000));
    }
    m_frameUnanswered = true;
    reportFailure(QStringLiteral("the window manager did not report its frame; assuming a typical one"));
    return typicalFrame;
}

} // namespace qmbbd
