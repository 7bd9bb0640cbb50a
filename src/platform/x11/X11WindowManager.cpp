#include "platform/WindowManager.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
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
    NetWmStateDemandsAttention,
    NetRestackWindow,
    NetRequestFrameExtents,
    NetFrameExtents,
    NetClientListStacking,
    NetSupportingWmCheck,
    NetWmName,
    Utf8String,
    AtomCount
};

constexpr const char* atomNames[AtomCount] = {
    "_NET_SUPPORTED",     "_NET_ACTIVE_WINDOW",         "_NET_WM_STATE",    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_DEMANDS_ATTENTION", "_NET_RESTACK_WINDOW",
    "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS", "_NET_CLIENT_LIST_STACKING", "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_NAME", "UTF8_STRING"};

// _NET_WM_STATE actions.
constexpr uint32_t stateRemove = 0;
constexpr uint32_t stateAdd = 1;
// Source indication: the clock acts for the user like a pager does (openbox restacks only for pagers, KWin
// raises for them without asking for attention).
constexpr uint32_t sourcePager = 2;

// EWMH through Qt's own xcb connection: the active window, the "above" state and a restack to the top
// of the layer, since another "above" window would otherwise stay over the clock.
// The properties asked every second are kept until the server reports a change of them, so an idle
// clock makes no round trip at all; whatever cannot be watched is asked each time.
class X11WindowManager final : public WindowManager, private QAbstractNativeEventFilter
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
        m_rootWatched = watchProperties(m_root);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11WindowManager() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    WId foregroundWindow() override
    {
        if (!m_active) {
            const std::vector<uint32_t> active = property(m_root, m_atoms[NetActiveWindow], XCB_ATOM_WINDOW);
            // Absent before anything was focused, 0 when nothing is: both mean no foreground window.
            const WId found = active.empty() ? 0 : WId(active.front());
            if (!m_rootWatched)
                return found;
            m_active = found;
        }
        return *m_active;
    }

    void setTopmost(WId window, bool topmost) override
    {
        const auto id = xcb_window_t(window);
        if (topmost)
            m_keptOnTop.insert(id);
        else
            m_keptOnTop.erase(id);
        if (const QWidget* own = QWidget::find(window); topmost && own && !own->isVisible()) {
            addStateBeforeMap(id, m_atoms[NetWmStateAbove]);
            xcb_flush(m_connection);
            return;
        }
        // What is not known yet is asked all at once: at most one round trip to the server, not two.
        std::optional<StateQuestion> stateAsked;
        if (m_states.find(id) == m_states.end())
            stateAsked = askState(id);
        std::optional<xcb_get_property_cookie_t> stackingAsked;
        if (topmost && !m_stacking)
            stackingAsked = request(m_root, m_atoms[NetClientListStacking], XCB_ATOM_WINDOW);
        const std::vector<uint32_t> states = stateAsked ? answerState(id, *stateAsked) : m_states[id];
        std::vector<uint32_t> stacking;
        if (stackingAsked) {
            stacking = reply(*stackingAsked, XCB_ATOM_WINDOW);
            if (m_rootWatched)
                m_stacking = stacking;
        } else if (topmost) {
            stacking = *m_stacking;
        }
        const bool above = std::find(states.begin(), states.end(), m_atoms[NetWmStateAbove]) != states.end();
        if (above != topmost)
            setAbove(id, topmost);
        if (topmost && !onTopOfOthers(id, stacking))
            lift(id);
        if (topmost)
            dismissAttention(id, states);
        xcb_flush(m_connection);
    }

    QMargins frameExtents(QWidget* window) override
    {
        // X counts device pixels; the widgets count device-independent ones.
        return deviceFrame(xcb_window_t(window->winId())) / window->devicePixelRatio();
    }

    void askFrameExtents(QWidget* window) override
    {
        // Harmless where the window manager does not know the request: it is ignored.
        m_frameAsked = xcb_window_t(window->winId());
        requestFrameExtents(m_frameAsked);
    }

    void setSkipTaskbar(QWidget* window) override
    {
        const auto id = xcb_window_t(window->winId());
        const xcb_atom_t skip = m_atoms[NetWmStateSkipTaskbar];
        if (window->isVisible()) {
            sendToRoot(id, m_atoms[NetWmState], {stateAdd, skip, 0, 1, 0});
        } else {
            addStateBeforeMap(id, skip);
        }
        m_states.erase(id);
        xcb_flush(m_connection);
    }

private:
    struct StateQuestion
    {
        std::optional<xcb_get_window_attributes_cookie_t> attributes;
        xcb_get_property_cookie_t state;
    };

    // Not mapped yet: the window manager reads the property at map; Qt keeps atoms it does not own.
    void addStateBeforeMap(xcb_window_t window, xcb_atom_t state)
    {
        std::vector<uint32_t> states = property(window, m_atoms[NetWmState], XCB_ATOM_ATOM);
        if (std::find(states.begin(), states.end(), state) != states.end())
            return;
        states.push_back(state);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_atoms[NetWmState], XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.data());
        m_states.erase(window);
    }

    // The clock never asks for the user, yet mutter flags a tool window that appears over the window with
    // the focus (a tool window never takes the focus when it appears), on X11 and on Wayland alike, and no
    // request of ours avoids that short of another window type. So the flag is taken off as a pager would,
    // one round trip after the server reports it. (GNOME Shell shows no notice for a skip-taskbar window.)
    void dismissAttention(xcb_window_t window, const std::vector<uint32_t>& states)
    {
        const xcb_atom_t attention = m_atoms[NetWmStateDemandsAttention];
        if (std::find(states.begin(), states.end(), attention) == states.end())
            return;
        sendToRoot(window, m_atoms[NetWmState], {stateRemove, attention, 0, sourcePager, 0});
        m_states.erase(window);
    }

    void setAbove(xcb_window_t window, bool above)
    {
        sendToRoot(window, m_atoms[NetWmState],
                   {above ? stateAdd : stateRemove, m_atoms[NetWmStateAbove], 0, sourcePager, 0});
        m_states.erase(window); // the window manager's answer is read, not assumed
    }

    // Brings an "above" window to the top of its layer without focus and without an attention flag.
    // The state taken away and given back lifts it in mutter, xfwm4 and openbox; KWin lifts it only on a
    // pager's restack, which mutter and its kin take for the application's own raise and, the user
    // working in another window, answer with an attention flag (GNOME's "is ready" notice).
    void lift(xcb_window_t window)
    {
        setAbove(window, false);
        setAbove(window, true);
        if (restacksForPagers())
            sendToRoot(window, m_atoms[NetRestackWindow], {sourcePager, XCB_NONE, XCB_STACK_MODE_ABOVE, 0, 0});
        m_stacking.reset();
    }

    bool restacksForPagers()
    {
        if (!m_windowManagerName) {
            const std::vector<uint32_t> check = property(m_root, m_atoms[NetSupportingWmCheck], XCB_ATOM_WINDOW);
            m_windowManagerName = check.empty() ? std::string() : text(check.front(), m_atoms[NetWmName]);
        }
        static const char* const gnomeFamily[] = {"Mutter", "GNOME Shell", "Muffin", "Metacity", "Marco"};
        return std::none_of(std::begin(gnomeFamily), std::end(gnomeFamily), [this](const char* name) {
            return m_windowManagerName->find(name) != std::string::npos;
        });
    }

    // A UTF-8 text property, empty when absent.
    std::string text(xcb_window_t window, xcb_atom_t name) const
    {
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, m_atoms[Utf8String], 0, 256), &error);
        std::free(error);
        std::string value;
        if (reply && reply->format == 8)
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
        return value;
    }

    // Runs on the main thread, before Qt handles the event; never consumes it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == m_root) {
            if (notify->atom == m_atoms[NetActiveWindow])
                activeChanged();
            else if (notify->atom == m_atoms[NetClientListStacking])
                m_stacking.reset();
        } else if (notify->atom == m_atoms[NetWmState]) {
            m_states.erase(notify->window);
            if (m_keptOnTop.count(notify->window) != 0) {
                dismissAttention(notify->window, answerState(notify->window, askState(notify->window)));
                xcb_flush(m_connection);
            }
        } else if (notify->atom == m_atoms[NetFrameExtents]) {
            // KWin, for one, announces its decoration only after mapping.
            if (QWidget* widget = QWidget::find(WId(notify->window)))
                QCoreApplication::postEvent(widget, new QEvent(frameChangedEvent()));
        }
        return false;
    }

    // Another window came to the front: the one it replaced is watched no longer, so that its own
    // property changes (a title, say) do not wake the clock; closed windows of ours are forgotten.
    void activeChanged()
    {
        m_active.reset();
        for (auto it = m_watched.begin(); it != m_watched.end();) {
            if (isOwn(it->first)) {
                ++it;
                continue;
            }
            if (!it->second.selectedBefore) {
                const xcb_void_cookie_t restored = xcb_change_window_attributes_checked(
                    m_connection, it->first, XCB_CW_EVENT_MASK, &it->second.mask);
                xcb_discard_reply(m_connection, restored.sequence); // it may be gone: no error for Qt to report
            }
            m_states.erase(it->first);
            it = m_watched.erase(it);
        }
        xcb_flush(m_connection);
    }

    // The state of a window not yet known; a window watched for the first time also has its event mask
    // read, so that property changes can be asked for without replacing anyone's selection.
    StateQuestion askState(xcb_window_t window)
    {
        StateQuestion question{std::nullopt, request(window, m_atoms[NetWmState], XCB_ATOM_ATOM)};
        if (m_watched.find(window) == m_watched.end())
            question.attributes = xcb_get_window_attributes(m_connection, window);
        return question;
    }

    std::vector<uint32_t> answerState(xcb_window_t window, const StateQuestion& question)
    {
        bool cacheable = true;
        if (question.attributes) {
            xcb_generic_error_t* error = nullptr;
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(m_connection, *question.attributes, &error);
            std::free(error);
            if (attributes) {
                const uint32_t mask = attributes->your_event_mask;
                // Watched only from now on: a change before the selection could be missed, so this
                // answer is not kept.
                cacheable = addPropertyChanges(window, mask);
                m_watched[window] = Watch{mask, cacheable};
            } else {
                cacheable = false; // gone, or never there
            }
            std::free(attributes);
        }
        std::vector<uint32_t> states = reply(question.state, XCB_ATOM_ATOM);
        if (cacheable)
            m_states[window] = states;
        return states;
    }

    // Asks for property changes of `window` on top of what is already selected; false if that failed.
    bool watchProperties(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        if (!attributes)
            return false;
        addPropertyChanges(window, attributes->your_event_mask);
        std::free(attributes);
        return true;
    }

    // Selects property changes on top of our selection `mask` on `window`; true if they already were.
    bool addPropertyChanges(xcb_window_t window, uint32_t mask)
    {
        if ((mask & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0)
            return true;
        const uint32_t watching = mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &watching);
        return false;
    }

    static bool isOwn(xcb_window_t window)
    {
        const QWindowList all = QGuiApplication::allWindows();
        return std::any_of(all.begin(), all.end(),
                           [window](QWindow* w) { return w->handle() && xcb_window_t(w->winId()) == window; });
    }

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
        const bool askedAhead = std::exchange(m_frameAsked, XCB_NONE) == window;
        // Both asked at once: one round trip.
        const auto knownAsked = request(window, m_atoms[NetFrameExtents], XCB_ATOM_CARDINAL);
        const auto supportedAsked = request(m_root, m_atoms[NetSupported], XCB_ATOM_ATOM);
        const std::vector<uint32_t> known = reply(knownAsked, XCB_ATOM_CARDINAL);
        const std::vector<uint32_t> supported = reply(supportedAsked, XCB_ATOM_ATOM);
        if (known.size() == 4)
            return margins(known);
        if (supported.empty())
            return {}; // no EWMH window manager, so no frame
        if (m_frameUnanswered ||
            std::find(supported.begin(), supported.end(), m_atoms[NetRequestFrameExtents]) == supported.end())
            return typicalFrame;
        return waitForFrameExtents(window, askedAhead);
    }

    // No other program's "above" window is stacked over `window`. Only those compete with the clock: a
    // panel or a full-screen window in a layer of its own above is the desktop's business, and lifting
    // the clock again every second would not get it past them.
    bool onTopOfOthers(xcb_window_t window, const std::vector<uint32_t>& stacking)
    {
        auto above = std::find(stacking.begin(), stacking.end(), window);
        if (above == stacking.end())
            return true;
        return std::none_of(std::next(above), stacking.end(),
                            [this](uint32_t id) { return !isOwn(id) && isAbove(id); });
    }

    bool isAbove(xcb_window_t window)
    {
        const auto known = m_states.find(window);
        const std::vector<uint32_t> states =
            known != m_states.end() ? known->second : answerState(window, askState(window));
        return std::find(states.begin(), states.end(), m_atoms[NetWmStateAbove]) != states.end();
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

    void requestFrameExtents(xcb_window_t window)
    {
        sendToRoot(window, m_atoms[NetRequestFrameExtents], {0, 0, 0, 0, 0});
        xcb_flush(m_connection);
    }

    // A short, bounded wait at a window's creation, on Qt's own connection. Qt's event thread takes every
    // event of it, so the answer is not waited for as an event: the property is read again after pauses
    // that grow from a tenth of a millisecond to one (a window manager answers in about one; a busy one
    // is noticed at most a millisecond late, for a round trip a millisecond). A window asked for ahead
    // has usually been answered before this.
    QMargins waitForFrameExtents(xcb_window_t window, bool askedAhead)
    {
        if (!askedAhead)
            requestFrameExtents(window);
        QElapsedTimer waited;
        waited.start();
        std::chrono::microseconds pause(100);
        while (true) {
            std::this_thread::sleep_for(pause);
            if (const std::vector<uint32_t> extents = property(window, m_atoms[NetFrameExtents], XCB_ATOM_CARDINAL);
                extents.size() == 4)
                return margins(extents);
            if (waited.elapsed() >= frameAnswerTimeoutMs || xcb_connection_has_error(m_connection))
                break;
            pause = std::min(pause * 2, std::chrono::microseconds(1000));
        }
        m_frameUnanswered = true;
        std::fprintf(stderr, "qm-bbd: the window manager did not report its frame; assuming a typical one\n");
        return typicalFrame;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_atoms[AtomCount] = {};
    bool m_frameUnanswered = false;
    xcb_window_t m_frameAsked = XCB_NONE; // asked ahead, not yet waited for
    std::optional<std::string> m_windowManagerName;

    // What was last read, kept while property notifications say it still holds.
    struct Watch
    {
        uint32_t mask;       // our own selection on the window before we watched it
        bool selectedBefore; // property changes were already selected (Qt's windows): nothing to restore
    };
    bool m_rootWatched = false;
    std::optional<WId> m_active;
    std::optional<std::vector<uint32_t>> m_stacking;
    std::map<xcb_window_t, std::vector<uint32_t>> m_states;
    std::map<xcb_window_t, Watch> m_watched;
    // The windows made topmost, the clock: never flagged for attention.
    std::set<xcb_window_t> m_keptOnTop;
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
