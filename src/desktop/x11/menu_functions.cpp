// The five menu functions the program binds by name from "user32.dll", working on this desktop's
// own drawn bar: CreateMenu makes a menu, InsertMenuItemA and GetMenuItemCount build it,
// SetMenu attaches it to the program's window (the GLUT thread then draws it as the window's bar)
// and GetMenuItemInfoA reports an item's caption, identifier and state, with MFS_HILITE while the
// mouse button is held down on the item. They run on the program thread; the highlight they read
// is set by the GLUT thread.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/x11/x11_session.h"

namespace {

// The functions have the system's signatures, which carry no context: they find the session here.
// Set once before the program thread starts.
X11Session* menu_session = nullptr;

// The menu behind a handle, when CreateMenu made it; null for any other handle.
BarMenu* menu_of(MenuHandle handle) {
    if (!menu_session || !handle) return nullptr;
    std::lock_guard<std::mutex> lock(menu_session->menus_mutex);
    for (const auto& menu : menu_session->menus)
        if (menu.get() == handle) return menu.get();
    return nullptr;
}

MenuHandle HEARMAP_WINAPI create_menu() {
    if (!menu_session) return nullptr;
    std::lock_guard<std::mutex> lock(menu_session->menus_mutex);
    menu_session->menus.push_back(std::make_unique<BarMenu>());
    return menu_session->menus.back().get();
}

// Attaches the menu to the program's window, or takes the bar away for a null menu. The GLUT
// thread lays the bar out and sizes the window; this returns once it has taken the menu.
int HEARMAP_WINAPI set_menu(WindowHandle window, MenuHandle handle) {
    X11Session* session = menu_session;
    if (!session || !window || reinterpret_cast<uintptr_t>(window) != session->main_x_window) return 0;
    BarMenu* menu = menu_of(handle);
    if (handle && !menu) return 0;
    std::unique_lock<std::mutex> lock(session->request_mutex);
    session->menu_request = menu;
    const uint64_t mine = ++session->menus_requested;
    wake_window_thread(*session);
    session->request_done.wait(lock, [&] { return session->menus_done >= mine; });
    return 1;
}

int HEARMAP_WINAPI insert_menu_item(MenuHandle handle, uint32_t item, int by_position, const MENUITEMINFOA* info) {
    BarMenu* menu = menu_of(handle);
    if (!menu || !info || info->cbSize != 44) return 0;
    BarMenuItem entry;
    if (info->fMask & MIIM_ID) entry.id = info->wID;
    if (info->fMask & MIIM_STATE) entry.state = info->fState & ~MFS_HILITE;
    // The caption up to its NUL; cch plays no part in an insertion.
    if ((info->fMask & MIIM_TYPE) && info->dwTypeData) entry.caption = info->dwTypeData;
    std::lock_guard<std::mutex> lock(menu->mutex);
    size_t position = menu->items.size();  // a position past the end appends
    if (by_position) {
        position = std::min<size_t>(item, menu->items.size());
    } else {  // before the item with identifier `item`
        const auto found = std::find_if(menu->items.begin(), menu->items.end(),
                                        [&](const BarMenuItem& existing) { return existing.id == item; });
        if (found == menu->items.end()) return 0;
        position = static_cast<size_t>(found - menu->items.begin());
    }
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
    return 1;
}

int HEARMAP_WINAPI get_menu_item_count(MenuHandle handle) {
    BarMenu* menu = menu_of(handle);
    if (!menu) return -1;
    std::lock_guard<std::mutex> lock(menu->mutex);
    return static_cast<int>(menu->items.size());
}

int HEARMAP_WINAPI get_menu_item_info(MenuHandle handle, uint32_t item, int by_position, MENUITEMINFOA* info) {
    BarMenu* menu = menu_of(handle);
    if (!menu || !info || info->cbSize != 44) return 0;
    std::lock_guard<std::mutex> lock(menu->mutex);
    size_t position = item;
    if (!by_position) {
        const auto found = std::find_if(menu->items.begin(), menu->items.end(),
                                        [&](const BarMenuItem& existing) { return existing.id == item; });
        position = static_cast<size_t>(found - menu->items.begin());
    }
    if (position >= menu->items.size()) return 0;
    const BarMenuItem& entry = menu->items[position];
    if (info->fMask & MIIM_STATE) {
        const bool held = menu->highlighted.load(std::memory_order_acquire) == static_cast<int>(position);
        info->fState = entry.state | (held ? MFS_HILITE : 0);
    }
    if (info->fMask & MIIM_ID) info->wID = entry.id;
    if (info->fMask & MIIM_TYPE) {
        info->fType = MFT_STRING;
        // At most cch bytes including the NUL, as the system copies a caption; cch then counts
        // the bytes copied. Without a buffer to copy into, cch tells the caption's length.
        if (info->dwTypeData && info->cch > 0) {
            const size_t copied = std::min<size_t>(entry.caption.size(), info->cch - 1);
            std::memcpy(info->dwTypeData, entry.caption.data(), copied);
            info->dwTypeData[copied] = '\0';
            info->cch = static_cast<uint32_t>(copied);
        } else {
            info->cch = static_cast<uint32_t>(entry.caption.size());
        }
    }
    return 1;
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
