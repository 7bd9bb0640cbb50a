#include "platform/WindowManager.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

namespace qmbbd {

namespace {

// openbox's frame around a tool window, for a window manager that does not answer in time.
const QMargins typicalFrame(1, 20, 1, 1);
constexpr int frameAnswerTimeoutMs = 200;

enum Atom {
    NetSupported,
    NetActiveWindow,
    NetWmState,
    NetWmStateAbove,
    NetWmStateSkipTaskbar,
    NetRestackWindow,
    NetRequestFrameExtents,
    NetFrameExtents,
    NetClientListStacking,
    AtomCount
};

constexpr const char* atomNames[AtomCount] = {
    "_NET_SUPPORTED",     "_NET_ACTIVE_WINDOW",         "_NET_WM_STATE",    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_RESTACK_WINDOW", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
    "_NET_CLIENT_LIST_STACKING"};

// _NET_WM_STATE actions.
constexpr uint32_t stateRemove = 0;
constexpr uint32_t stateAdd = 1;
// Source indication: the clock acts for the user like a pager does (openbox restacks only for pagers).
constexpr uint32_t sourcePager = 2;

// EWMH through Qt's own xcb connection: the active window, the "above" state and a restack to the top
// of the layer, since another "above" window would otherwise stay over the clock.
class X11WindowManager final : public WindowManager
{
public:
    explicit X11WindowManager(xcb_connection_t* connection) : m_connection(connection)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_intern_atom_cookie_t cookies[AtomCount];
        for (int i = 0; i < AtomCount; ++i)
            cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(atomNames[i])), atomNames[i]);
        for (int i = 0; i < AtomCount; ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
            m_atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
    }

    WId foregroundWindow() override
    {
        // Absent before anything was focused, 0 when nothing is: both mean no foreground window.
        const std::vector<uint32_t> active = property(m_root, m_atoms[NetActiveWindow], XCB_ATOM_WINDOW);
        return active.empty() ? 0 : WId(active.front());
    }

    void setTopmost(WId window, bool topmost) override
    {
        const auto id = xcb_window_t(window);
        // Both questions go out before either answer is awaited: one round trip to the server, not two.
        const xcb_get_property_cookie_t state = request(id, m_atoms[NetWmState], XCB_ATOM_ATOM);
        std::optional<xcb_get_property_cookie_t> stacking;
        if (topmost)
            stacking = request(m_root, m_atoms[NetClientListStacking], XCB_ATOM_WINDOW);
        const std::vector<uint32_t> states = reply(state, XCB_ATOM_ATOM);
        const bool above = std::find(states.begin(), states.end(), m_atoms[NetWmStateAbove]) != states.end();
        if (above != topmost)
            sendToRoot(id, m_atoms[NetWmState], {topmost ? stateAdd : stateRemove, m_atoms[NetWmStateAbove], 0, 1, 0});
        if (stacking && !onTopOfOthers(id, reply(*stacking, XCB_ATOM_WINDOW)))
            sendToRoot(id, m_atoms[NetRestackWindow], {sourcePager, XCB_NONE, XCB_STACK_MODE_ABOVE, 0, 0});
        xcb_flush(m_connection);
    }

    QMargins frameExtents(QWidget* window) override
    {
        // X counts device pixels; the widgets count device-independent ones.
        return deviceFrame(xcb_window_t(window->winId())) / window->devicePixelRatio();
    }

    void setSkipTaskbar(QWidget* window) override
    {
        const auto id = xcb_window_t(window->winId());
        const xcb_atom_t skip = m_atoms[NetWmStateSkipTaskbar];
        if (window->isVisible()) {
            sendToRoot(id, m_atoms[NetWmState], {stateAdd, skip, 0, 1, 0});
        } else if (!hasState(id, skip)) {
            // Not mapped yet: the window manager reads the property at map; Qt keeps atoms it does not own.
            std::vector<uint32_t> states = property(id, m_atoms[NetWmState], XCB_ATOM_ATOM);
            states.push_back(skip);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, m_atoms[NetWmState], XCB_ATOM_ATOM, 32,
                                uint32_t(states.size()), states.data());
        }
        xcb_flush(m_connection);
    }

private:
    std::vector<uint32_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        return reply(request(window, name, type), type);
    }

    xcb_get_property_cookie_t request(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        return xcb_get_property(m_connection, 0, window, name, type, 0, 4096);
    }

    std::vector<uint32_t> reply(xcb_get_property_cookie_t cookie, xcb_atom_t type) const
    {
        // A window that went away meanwhile has no properties; its error is ours, not Qt's to report.
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, &error);
        std::free(error);
        std::vector<uint32_t> values;
        if (reply && reply->type == type && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    QMargins deviceFrame(xcb_window_t window)
    {
        if (const std::vector<uint32_t> known = property(window, m_atoms[NetFrameExtents], XCB_ATOM_CARDINAL);
            known.size() == 4)
            return margins(known);
        const std::vector<uint32_t> supported = property(m_root, m_atoms[NetSupported], XCB_ATOM_ATOM);
        if (supported.empty())
            return {}; // no EWMH window manager, so no frame
        if (m_frameUnanswered ||
            std::find(supported.begin(), supported.end(), m_atoms[NetRequestFrameExtents]) == supported.end())
            return typicalFrame;
        return askFrameExtents(window);
    }

    bool hasState(xcb_window_t window, xcb_atom_t state) const
    {
        const std::vector<uint32_t> states = property(window, m_atoms[NetWmState], XCB_ATOM_ATOM);
        return std::find(states.begin(), states.end(), state) != states.end();
    }

    // Nothing but the program's own windows (the clock's dialogs) is stacked above `window`.
    static bool onTopOfOthers(xcb_window_t window, const std::vector<uint32_t>& stacking)
    {
        auto above = std::find(stacking.begin(), stacking.end(), window);
        if (above == stacking.end())
            return true;
        std::vector<uint32_t> own;
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle())
                own.push_back(uint32_t(w->winId()));
        return std::all_of(std::next(above), stacking.end(), [&own](uint32_t id) {
            return std::find(own.begin(), own.end(), id) != own.end();
        });
    }

    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    }

    static QMargins margins(const std::vector<uint32_t>& extents)
    {
        // EWMH order: left, right, top, bottom.
        return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
    }

    // A short, bounded wait at a window's creation: the answer is watched from a connection of our own,
    // since Qt's event thread reads every event of the shared one.
    QMargins askFrameExtents(xcb_window_t window)
    {
        xcb_connection_t* watch = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(watch)) {
            xcb_disconnect(watch);
            return typicalFrame;
        }
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(watch, window, XCB_CW_EVENT_MASK, &mask);
        // A round trip, so the selection is in place before the request goes out.
        std::free(xcb_get_input_focus_reply(watch, xcb_get_input_focus(watch), nullptr));
        sendToRoot(window, m_atoms[NetRequestFrameExtents], {0, 0, 0, 0, 0});
        xcb_flush(m_connection);

        QMargins frame = typicalFrame;
        bool answered = false;
        QElapsedTimer waited;
        waited.start();
        while (!answered) {
            if (const std::vector<uint32_t> extents = property(window, m_atoms[NetFrameExtents], XCB_ATOM_CARDINAL);
                extents.size() == 4) {
                frame = margins(extents);
                answered = true;
                continue;
            }
            const qint64 left = frameAnswerTimeoutMs - waited.elapsed();
            pollfd fd{xcb_get_file_descriptor(watch), POLLIN, 0};
            if (left <= 0 || poll(&fd, 1, int(left)) <= 0)
                break;
            while (xcb_generic_event_t* event = xcb_poll_for_event(watch))
                std::free(event);
            if (xcb_connection_has_error(watch))
                break;
        }
        xcb_disconnect(watch);
        if (!answered) {
            m_frameUnanswered = true;
            std::fprintf(stderr, "qm-bbd: the window manager did not report its frame; assuming a typical one\n");
        }
        return frame;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_atoms[AtomCount] = {};
    bool m_frameUnanswered = false;
};

} // namespace

std::unique_ptr<WindowManager> makeWindowManager()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return makeQtWindowManager();
    return std::make_unique<X11WindowManager>(x11->connection());
}

} // namespace qmbbd
