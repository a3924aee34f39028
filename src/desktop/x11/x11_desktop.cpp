// The seam functions as the program thread sees them on Linux. Requests for the window (caption,
// message box, menu bar) are posted to the GLUT thread and wake it; the caller waits on a
// condition variable until they are done. The menu bar is the window's own drawn bar, so there
// is nothing to bind; the editor is whatever xdg-open starts.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "desktop/x11/x11_session.h"

namespace {

X11Session& session_of(void* context) { return *static_cast<X11Session*>(context); }

int64_t clock_ms(void* context) {
    const auto elapsed = std::chrono::steady_clock::now() - session_of(context).start_time;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void sleep_ms(void*, int64_t milliseconds) {
    if (milliseconds <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void set_window_title(void* context, const std::string& title) {
    X11Session& session = session_of(context);
    std::unique_lock<std::mutex> lock(session.request_mutex);
    // The caption is a C string for the window system: it ends at the first NUL byte.
    session.title_request = std::string(title.c_str());
    const uint64_t mine = ++session.titles_requested;
    wake_window_thread(session);
    session.request_done.wait(lock, [&] { return session.titles_done >= mine; });
}

DialogAnswer show_dialog(void* context, const std::string& title, const std::string& text, DialogButtons buttons) {
    X11Session& session = session_of(context);
    std::unique_lock<std::mutex> lock(session.request_mutex);
    session.dialog_answer.reset();
    session.dialog_request = DialogRequest{std::string(title.c_str()), text, buttons};
    wake_window_thread(session);
    session.request_done.wait(lock, [&] { return session.dialog_answer.has_value(); });
    return *session.dialog_answer;
}

// Window lookup over a connection of its own (xcb reports a window that vanished during the
// search as a failed request instead of ending the process).
struct Lookup {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t net_wm_name = XCB_ATOM_NONE;
    std::string caption;
};

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool property_is(const Lookup& lookup, xcb_window_t window, xcb_atom_t property, const std::string& wanted) {
    if (property == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        lookup.connection,
        xcb_get_property(lookup.connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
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

// Top-level windows are the root's children; under a reparenting window manager the program's
// own window sits a level or two inside a frame, so those levels are searched too. The topmost
// window is tried first.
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

// The top-level window of any program whose caption is exactly `caption`; 0 when none is.
xcb_window_t find_window_by_caption(const std::string& caption) {
    int screen_number = 0;
    Lookup lookup;
    lookup.connection = xcb_connect(nullptr, &screen_number);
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

// The window's bar is drawn by this program: there is no menu library that could be missing.
int32_t bind_menu(void*) { return 0; }

// The window bearing the caption gets the bar when it is the program's own; the bar cannot be
// drawn on another program's window (one that bears the same caption and is found first), and then
// no bar is shown, as when no window bears the caption.
void attach_menu_bar(void* context, const std::string& window_caption, const std::vector<std::string>& item_captions) {
    X11Session& session = session_of(context);
    // A caption is a C string for the window system: it ends at the first NUL byte.
    const xcb_window_t window = find_window_by_caption(std::string(window_caption.c_str()));
    if (window == 0 || window != session.main_x_window) return;
    attach_drawn_bar(session, item_captions);
}

bool menu_item_highlighted(void* context, int item) {
    return session_of(context).highlighted_item.load(std::memory_order_acquire) == item && item >= 0;
}

// Returns as soon as the launcher is started.
void open_in_editor(void*, const std::string& file_name) { open_file_in_editor(file_name); }

// The program has closed its files. The process ends here, on the program thread, without
// running destructors that the GLUT thread might still be using.
void end_process(void*) {
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace

Desktop make_x11_desktop(X11Session& session) {
    Desktop desktop;
    desktop.context = &session;
    desktop.clock_ms = clock_ms;
    desktop.sleep_ms = sleep_ms;
    desktop.set_window_title = set_window_title;
    desktop.show_dialog = show_dialog;
    desktop.bind_menu = bind_menu;
    desktop.attach_menu_bar = attach_menu_bar;
    desktop.menu_item_highlighted = menu_item_highlighted;
    desktop.open_in_editor = open_in_editor;
    desktop.end_process = end_process;
    desktop.link = &session.link;
    return desktop;
}
