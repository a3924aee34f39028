// Window lookup over a connection of its own (xcb reports a window that vanished during the
// search as a failed request instead of ending the process). Top-level windows are the root's
// children; under a reparenting window manager the program's own window sits a level or two
// inside a frame, so those levels are searched too. The topmost window is tried first.
#include "x11/window_lookup.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

struct Lookup {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t net_wm_name = XCB_ATOM_NONE;
    std::string caption;
};

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool property_is(const Lookup& lookup, xcb_window_t window, xcb_atom_t property, const std::string& wanted) {
    if (property == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        lookup.connection, xcb_get_property(lookup.connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    if (!reply) return false;
    const bool match = reply->format == 8 && reply->bytes_after == 0 &&
                       static_cast<size_t>(xcb_get_property_value_length(reply)) == wanted.size() &&
                       std::memcmp(xcb_get_property_value(reply), wanted.data(), wanted.size()) == 0;
    std::free(reply);
    return match;
}

bool bears_caption(const Lookup& lookup, xcb_window_t window) {
    return property_is(lookup, window, XCB_ATOM_WM_NAME, lookup.caption) ||
           property_is(lookup, window, lookup.net_wm_name, lookup.caption);
}

xcb_window_t search(const Lookup& lookup, xcb_window_t parent, int depth) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(lookup.connection, xcb_query_tree(lookup.connection, parent), nullptr);
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    xcb_window_t found = 0;
    for (int i = count - 1; i >= 0 && !found; --i) {
        if (bears_caption(lookup, children[i])) found = children[i];
        else if (depth < 3) found = search(lookup, children[i], depth + 1);
    }
    std::free(tree);
    return found;
}

}  // namespace

uint32_t find_window_by_caption(const std::string& display_name, const std::string& caption) {
    int screen_number = 0;
    Lookup lookup;
    lookup.connection = xcb_connect(display_name.c_str(), &screen_number);
    if (xcb_connection_has_error(lookup.connection)) {
        xcb_disconnect(lookup.connection);
        return 0;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(lookup.connection));
    for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
    lookup.net_wm_name = intern(lookup.connection, "_NET_WM_NAME");
    lookup.caption = caption;
    const xcb_window_t found = screens.rem ? search(lookup, screens.data->root, 1) : 0;
    xcb_disconnect(lookup.connection);
    return found;
}
