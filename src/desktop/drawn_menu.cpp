/*
 * Keeps menus in memory and answers insert, count and query calls on them. Each call first turns
 * its handle into a menu by searching the shared list, then an item number into an index; failures
 * come back as 0, or -1 for the count. Highlighting is not stored with the items but worked out at
 * each query.
 */
#include "desktop/drawn_menu.h"

#include <algorithm>
#include <cstring>

namespace {

// The position of the item addressed by position or by identifier; the item count when none is.
size_t position_of(const DrawnMenu& menu, uint32_t item, int by_position) {
    // Clamped so that a position past the end becomes the item count, which the insertion takes as
    // an append.
    if (by_position) return std::min<size_t>(item, menu.items.size());
    const auto found = std::find_if(menu.items.begin(), menu.items.end(),
                                    [&](const DrawnMenuItem& existing) { return existing.id == item; });
    return static_cast<size_t>(found - menu.items.begin());
}

}  // namespace

MenuHandle create_drawn_menu(DrawnMenus& menus) {
    // The handle is the menu's own address; held by unique_ptr, the menu stays put when the vector
    // grows.
    menus.menus.push_back(std::make_unique<DrawnMenu>());
    return menus.menus.back().get();
}

DrawnMenu* drawn_menu_of(DrawnMenus& menus, MenuHandle handle) {
    if (!handle) return nullptr;
    // Addresses are only compared, so an unknown handle is refused without being dereferenced.
    for (const auto& menu : menus.menus)
        if (menu.get() == handle) return menu.get();
    return nullptr;
}

int insert_drawn_menu_item(DrawnMenus& menus, MenuHandle handle, uint32_t item, int by_position,
                           const MENUITEMINFOA* info) {
    DrawnMenu* menu = drawn_menu_of(menus, handle);
    if (!menu || !info || info->cbSize != 44) return 0;
    const size_t position = position_of(*menu, item, by_position);
    // The item count means "append" by position but "not found" by identifier.
    if (!by_position && position == menu->items.size()) return 0;
    DrawnMenuItem entry;
    if (info->fMask & MIIM_ID) entry.id = info->wID;
    if (info->fMask & MIIM_STATE) entry.state = info->fState & ~MFS_HILITE;
    // cch plays no part in an insertion: the caption runs to its NUL.
    if ((info->fMask & MIIM_TYPE) && info->dwTypeData) entry.caption = info->dwTypeData;
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
    return 1;
}

int drawn_menu_item_count(DrawnMenus& menus, MenuHandle handle) {
    const DrawnMenu* menu = drawn_menu_of(menus, handle);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

int drawn_menu_item_info(DrawnMenus& menus, MenuHandle handle, uint32_t item, int by_position,
                         MENUITEMINFOA* info) {
    const DrawnMenu* menu = drawn_menu_of(menus, handle);
    if (!menu || !info || info->cbSize != 44) return 0;
    const size_t position = by_position ? item : position_of(*menu, item, by_position);
    if (position >= menu->items.size()) return 0;
    const DrawnMenuItem& entry = menu->items[position];
    if (info->fMask & MIIM_STATE) {
        // The -1 for no highlight matches no position.
        const bool held = menu->highlighted.load(std::memory_order_acquire) == static_cast<int>(position);
        info->fState = entry.state | (held ? MFS_HILITE : 0);
    }
    if (info->fMask & MIIM_ID) info->wID = entry.id;
    if (info->fMask & MIIM_TYPE) {
        info->fType = MFT_STRING;
        if (info->dwTypeData && info->cch > 0) {
            // cch comes in as the buffer size and goes out as the length: "File" with cch 3 gives
            // "Fi", a NUL and cch 2.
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
