#include "platform/WindowManager.h"

#include "platform/x11/X11Client.h"
#include "platform/x11/X11FrameExtents.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace qmbbd {

namespace {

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
class X11WindowManager final : public WindowManager, private X11Client, private QAbstractNativeEventFilter
{
public:
    explicit X11WindowManager(xcb_connection_t* connection) : X11Client(connection), m_frames(*this)
    {
        m_rootWatched = watchProperties(root());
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
            const std::vector<uint32_t> active = property(root(), atom(NetActiveWindow), XCB_ATOM_WINDOW);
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
            addStateBeforeMap(id, atom(NetWmStateAbove));
            xcb_flush(connection());
            return;
        }
        // What is not known yet is asked all at once: at most one round trip to the server, not two.
        std::optional<StateQuestion> stateAsked;
        if (m_states.find(id) == m_states.end())
            stateAsked = askState(id);
        std::optional<xcb_get_property_cookie_t> stackingAsked;
        if (topmost && !m_stacking)
            stackingAsked = request(root(), atom(NetClientListStacking), XCB_ATOM_WINDOW);
        const std::vector<uint32_t> states = stateAsked ? answerState(id, *stateAsked) : m_states[id];
        std::vector<uint32_t> stacking;
        if (stackingAsked) {
            stacking = reply(*stackingAsked, XCB_ATOM_WINDOW);
            forgetTypesNotIn(stacking);
            if (m_rootWatched)
                m_stacking = stacking;
        } else if (topmost) {
            stacking = *m_stacking;
        }
        const bool above = has(states, atom(NetWmStateAbove));
        if (above != topmost && (topmost || !leftInPlace(id, states)))
            setAbove(id, topmost);
        if (topmost && !onTopOfOthers(id, stacking))
            lift(id);
        if (topmost)
            dismissAttention(id, states);
        xcb_flush(connection());
    }

    QMargins frameExtents(QWidget* window) override
    {
        // X counts device pixels; the widgets count device-independent ones.
        return m_frames.deviceFrame(xcb_window_t(window->winId())) / window->devicePixelRatio();
    }

    void askFrameExtents(QWidget* window) override
    {
        m_frames.askAhead(xcb_window_t(window->winId()));
    }

    void setSkipTaskbar(QWidget* window) override
    {
        const auto id = xcb_window_t(window->winId());
        const xcb_atom_t skip = atom(NetWmStateSkipTaskbar);
        if (window->isVisible()) {
            sendToRoot(id, atom(NetWmState), {stateAdd, skip, 0, 1, 0});
        } else {
            addStateBeforeMap(id, skip);
        }
        m_states.erase(id);
        xcb_flush(connection());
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
        std::vector<uint32_t> states = property(window, atom(NetWmState), XCB_ATOM_ATOM);
        if (has(states, state))
            return;
        states.push_back(state);
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, window, atom(NetWmState), XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.data());
        m_states.erase(window);
    }

    // A full-screen window (a video player asked to stay above), a panel or the desktop keeps its state:
    // the window manager's business, not the clock's.
    bool leftInPlace(xcb_window_t window, const std::vector<uint32_t>& states)
    {
        return has(states, atom(NetWmStateFullscreen)) || isDesktopsOwn(window);
    }

    // A panel or the desktop. A window's type is set before it maps and kept for its life: asked once
    // per window, and forgotten when the window leaves the stacking list.
    bool isDesktopsOwn(xcb_window_t window)
    {
        if (const auto known = m_desktopsOwn.find(window); known != m_desktopsOwn.end())
            return known->second;
        const std::vector<uint32_t> types = property(window, atom(NetWmWindowType), XCB_ATOM_ATOM);
        const bool own = has(types, atom(NetWmWindowTypeDock)) || has(types, atom(NetWmWindowTypeDesktop));
        if (m_desktopsOwn.size() >= maxKnownTypes)
            m_desktopsOwn.clear();
        m_desktopsOwn[window] = own;
        return own;
    }

    // The types of windows no longer stacked (closed ones) are forgotten.
    void forgetTypesNotIn(const std::vector<uint32_t>& stacking)
    {
        std::erase_if(m_desktopsOwn, [&stacking](const auto& known) { return !has(stacking, known.first); });
    }

    static bool has(const std::vector<uint32_t>& atoms, xcb_atom_t wanted)
    {
        return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
    }

    // The clock never asks for the user, yet mutter flags a tool window that appears over the window with
    // the focus (a tool window never takes the focus when it appears), on X11 and on Wayland alike, and no
    // request of ours avoids that short of another window type. So the flag is taken off as a pager would,
    // one round trip after the server reports it. (GNOME Shell shows no notice for a skip-taskbar window.)
    void dismissAttention(xcb_window_t window, const std::vector<uint32_t>& states)
    {
        const xcb_atom_t attention = atom(NetWmStateDemandsAttention);
        if (!has(states, attention))
            return;
        sendToRoot(window, atom(NetWmState), {stateRemove, attention, 0, sourcePager, 0});
        m_states.erase(window);
    }

    void setAbove(xcb_window_t window, bool above)
    {
        sendToRoot(window, atom(NetWmState),
                   {above ? stateAdd : stateRemove, atom(NetWmStateAbove), 0, sourcePager, 0});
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
            sendToRoot(window, atom(NetRestackWindow), {sourcePager, XCB_NONE, XCB_STACK_MODE_ABOVE, 0, 0});
        m_stacking.reset();
    }

    bool restacksForPagers()
    {
        if (!m_windowManagerName) {
            const std::vector<uint32_t> check = property(root(), atom(NetSupportingWmCheck), XCB_ATOM_WINDOW);
            m_windowManagerName = check.empty() ? std::string() : text(check.front(), atom(NetWmName));
        }
        static const char* const gnomeFamily[] = {"Mutter", "GNOME Shell", "Muffin", "Metacity", "Marco"};
        return std::none_of(std::begin(gnomeFamily), std::end(gnomeFamily), [this](const char* name) {
            return m_windowManagerName->find(name) != std::string::npos;
        });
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
        if (notify->window == root()) {
            if (notify->atom == atom(NetActiveWindow))
                activeChanged();
            else if (notify->atom == atom(NetClientListStacking))
                m_stacking.reset();
        } else if (notify->atom == atom(NetWmWindowType)) {
            m_desktopsOwn.erase(notify->window);
        } else if (notify->atom == atom(NetWmState)) {
            m_states.erase(notify->window);
            if (m_keptOnTop.count(notify->window) != 0) {
                dismissAttention(notify->window, answerState(notify->window, askState(notify->window)));
                xcb_flush(connection());
            }
        } else if (notify->atom == atom(NetFrameExtents)) {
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
            if (isOwnWindow(WId(it->first))) {
                ++it;
                continue;
            }
            if (!it->second.selectedBefore) {
                const xcb_void_cookie_t restored = xcb_change_window_attributes_checked(
                    connection(), it->first, XCB_CW_EVENT_MASK, &it->second.mask);
                xcb_discard_reply(connection(), restored.sequence); // it may be gone: no error for Qt to report
            }
            m_states.erase(it->first);
            it = m_watched.erase(it);
        }
        xcb_flush(connection());
    }

    // The state of a window not yet known; a window watched for the first time also has its event mask
    // read, so that property changes can be asked for without replacing anyone's selection.
    StateQuestion askState(xcb_window_t window)
    {
        StateQuestion question{std::nullopt, request(window, atom(NetWmState), XCB_ATOM_ATOM)};
        if (m_watched.find(window) == m_watched.end())
            question.attributes = xcb_get_window_attributes(connection(), window);
        return question;
    }

    std::vector<uint32_t> answerState(xcb_window_t window, const StateQuestion& question)
    {
        bool cacheable = true;
        if (question.attributes) {
            xcb_generic_error_t* error = nullptr;
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(connection(), *question.attributes, &error);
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

    // No other program's "above" window is stacked over `window`. Only those compete with the clock: a
    // panel, or the active window full screen, is in a layer of its own above, the desktop's business,
    // and lifting the clock again every second would not get it past them.
    bool onTopOfOthers(xcb_window_t window, const std::vector<uint32_t>& stacking)
    {
        auto above = std::find(stacking.begin(), stacking.end(), window);
        if (above == stacking.end())
            return true;
        return std::none_of(std::next(above), stacking.end(),
                            [this](uint32_t id) { return !isOwnWindow(WId(id)) && competes(id); });
    }

    bool competes(xcb_window_t window)
    {
        const auto known = m_states.find(window);
        const std::vector<uint32_t> states =
            known != m_states.end() ? known->second : answerState(window, askState(window));
        if (!has(states, atom(NetWmStateAbove)))
            return false;
        if (has(states, atom(NetWmStateFullscreen)) && WId(window) == foregroundWindow())
            return false;
        return !isDesktopsOwn(window);
    }

    X11FrameExtents m_frames;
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
    // Per window: a panel or the desktop. Bounded, in case the stacking list is never read again.
    static constexpr std::size_t maxKnownTypes = 256;
    std::map<xcb_window_t, bool> m_desktopsOwn;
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
