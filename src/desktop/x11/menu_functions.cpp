// The five menu functions the program binds by name from "user32.dll". This desktop does not
// draw a menu bar yet: the functions keep the items the program inserts, and no item is ever
// highlighted, so the program's polls open nothing. All of them run on the program thread.
#include <cstring>
#include <string>
#include <vector>

#include "desktop/x11/x11_session.h"

namespace {

struct MenuItem {
    uint32_t id = 0;
    std::string caption;
};

struct Menu {
    std::vector<MenuItem> items;
};

MenuHandle HEARMAP_WINAPI create_menu() { return new Menu; }  // kept for the whole run

int HEARMAP_WINAPI set_menu(WindowHandle window, MenuHandle menu) { return window && menu ? 1 : 0; }

int HEARMAP_WINAPI insert_menu_item(MenuHandle handle, uint32_t item, int by_position, const MENUITEMINFOA* info) {
    if (!handle || !info || !by_position) return 0;
    Menu& menu = *static_cast<Menu*>(handle);
    MenuItem entry;
    if (info->fMask & MIIM_ID) entry.id = info->wID;
    if ((info->fMask & MIIM_TYPE) && info->dwTypeData) entry.caption = info->dwTypeData;
    const size_t position = std::min<size_t>(item, menu.items.size());
    menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(position), entry);
    return 1;
}

int HEARMAP_WINAPI get_menu_item_count(MenuHandle handle) {
    return handle ? static_cast<int>(static_cast<Menu*>(handle)->items.size()) : -1;
}

int HEARMAP_WINAPI get_menu_item_info(MenuHandle handle, uint32_t item, int by_position, MENUITEMINFOA* info) {
    if (!handle || !info || !by_position) return 0;
    const Menu& menu = *static_cast<Menu*>(handle);
    if (item >= menu.items.size()) return 0;
    const MenuItem& entry = menu.items[item];
    if (info->fMask & MIIM_STATE) info->fState = 0;
    if (info->fMask & MIIM_ID) info->wID = entry.id;
    if (info->fMask & MIIM_TYPE) {
        info->fType = MFT_STRING;
        // At most cch bytes including the NUL, as the system copies a caption.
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

void* menu_function(const char* name) {
    if (std::strcmp(name, "CreateMenu") == 0) return reinterpret_cast<void*>(&create_menu);
    if (std::strcmp(name, "SetMenu") == 0) return reinterpret_cast<void*>(&set_menu);
    if (std::strcmp(name, "InsertMenuItemA") == 0) return reinterpret_cast<void*>(&insert_menu_item);
    if (std::strcmp(name, "GetMenuItemCount") == 0) return reinterpret_cast<void*>(&get_menu_item_count);
    if (std::strcmp(name, "GetMenuItemInfoA") == 0) return reinterpret_cast<void*>(&get_menu_item_info);
    return nullptr;
}
