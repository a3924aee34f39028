// The five menu functions the program binds by name from "user32.dll", working on this desktop's
// own drawn bar (desktop/drawn_menu.h). SetMenu hands the menu to the GLUT thread, which draws it
// as the window's bar and sets the highlight that GetMenuItemInfoA reports. The functions run on
// the program thread.
#include <cstring>

#include "desktop/x11/x11_session.h"

namespace {

// The functions have the system's signatures, which carry no context: they find the session here.
// Set once before the program thread starts.
X11Session* menu_session = nullptr;

MenuHandle HEARMAP_WINAPI create_menu() { return menu_session ? create_drawn_menu(menu_session->menus) : nullptr; }

// Attaches the menu to the program's window (the window find_window returns for its caption), or
// takes the bar away for a null menu; any other window is refused. Returns once the GLUT thread
// has laid the bar out and asked for the window's new size.
int HEARMAP_WINAPI set_menu(WindowHandle window, MenuHandle handle) {
    X11Session* session = menu_session;
    if (!session || !window || reinterpret_cast<uintptr_t>(window) != session->main_x_window) return 0;
    DrawnMenu* menu = drawn_menu_of(session->menus, handle);
    if (handle && !menu) return 0;
    std::unique_lock<std::mutex> lock(session->request_mutex);
    session->menu_request = menu;
    const uint64_t mine = ++session->menus_requested;
    wake_window_thread(*session);
    session->request_done.wait(lock, [&] { return session->menus_done >= mine; });
    return 1;
}

int HEARMAP_WINAPI insert_menu_item(MenuHandle menu, uint32_t item, int by_position, const MENUITEMINFOA* info) {
    return menu_session ? insert_drawn_menu_item(menu_session->menus, menu, item, by_position, info) : 0;
}

int HEARMAP_WINAPI get_menu_item_count(MenuHandle menu) {
    return menu_session ? drawn_menu_item_count(menu_session->menus, menu) : -1;
}

int HEARMAP_WINAPI get_menu_item_info(MenuHandle menu, uint32_t item, int by_position, MENUITEMINFOA* info) {
    return menu_session ? drawn_menu_item_info(menu_session->menus, menu, item, by_position, info) : 0;
}

}  // namespace

void use_session_for_menus(X11Session& session) { menu_session = &session; }

void* menu_function(const char* name) {
    if (std::strcmp(name, "CreateMenu") == 0) return reinterpret_cast<void*>(&create_menu);
    if (std::strcmp(name, "SetMenu") == 0) return reinterpret_cast<void*>(&set_menu);
    if (std::strcmp(name, "InsertMenuItemA") == 0) return reinterpret_cast<void*>(&insert_menu_item);
    if (std::strcmp(name, "GetMenuItemCount") == 0) return reinterpret_cast<void*>(&get_menu_item_count);
    if (std::strcmp(name, "GetMenuItemInfoA") == 0) return reinterpret_cast<void*>(&get_menu_item_info);
    return nullptr;
}
