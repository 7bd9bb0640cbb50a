#include "platform/x11/X11Client.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qmbbd {

namespace {

constexpr const char* atomNames[X11Client::AtomCount] = {
    "_NET_SUPPORTED",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_DEMANDS_ATTENTION",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_RESTACK_WINDOW",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_FRAME_EXTENTS",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_NAME",
    "UTF8_STRING",
};

} // namespace

X11Client::X11Client(xcb_connection_t* connection) : m_connection(connection)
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

std::string X11Client::text(xcb_window_t window, xcb_atom_t name) const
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

bool X11Client::watchProperties(xcb_window_t window) const
{
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    if (!attributes)
        return false;
    addPropertyChanges(window, attributes->your_event_mask);
    std::free(attributes);
    return true;
}

bool X11Client::addPropertyChanges(xcb_window_t window, uint32_t mask) const
{
    if ((mask & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0)
        return true;
    const uint32_t watching = mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &watching);
    return false;
}

std::vector<uint32_t> X11Client::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
{
    return reply(request(window, name, type), type);
}

xcb_get_property_cookie_t X11Client::request(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
{
    return xcb_get_property(m_connection, 0, window, name, type, 0, 4096);
}

std::vector<uint32_t> X11Client::reply(xcb_get_property_cookie_t cookie, xcb_atom_t type) const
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

void X11Client::sendToRoot(xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data) const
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

} // namespace qmbbd
