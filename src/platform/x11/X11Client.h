#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace qmbbd {

// EWMH on Qt's own xcb connection: the atoms, interned once, property reads and client messages to the
// root window. A window that went away meanwhile simply has no properties.
class X11Client
{
  public:
    // The atoms the program asks the window manager about.
    enum Atom {
        NetSupported,
        NetActiveWindow,
        NetWmState,
        NetWmStateAbove,
        NetWmStateSkipTaskbar,
        NetWmStateDemandsAttention,
        NetWmStateFullscreen,
        NetWmWindowType,
        NetWmWindowTypeDock,
        NetWmWindowTypeDesktop,
        NetRestackWindow,
        NetRequestFrameExtents,
        NetFrameExtents,
        NetClientListStacking,
        NetSupportingWmCheck,
        NetWmName,
        Utf8String,
        AtomCount
    };

    explicit X11Client(xcb_connection_t* connection);

    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(Atom name) const { return m_atoms[name]; }

    std::vector<uint32_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const;
    // A property asked for now and read later, so that several questions share one round trip.
    xcb_get_property_cookie_t request(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const;
    std::vector<uint32_t> reply(xcb_get_property_cookie_t cookie, xcb_atom_t type) const;
    // A UTF-8 text property, empty when absent.
    std::string text(xcb_window_t window, xcb_atom_t name) const;
    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data) const;

    // Asks for property changes of `window` on top of what is already selected; false if that failed.
    bool watchProperties(xcb_window_t window) const;
    // Selects property changes on top of our selection `mask` on `window`; true if they already were.
    bool addPropertyChanges(xcb_window_t window, uint32_t mask) const;

  private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_atoms[AtomCount] = {};
};

} // namespace qmbbd
