// The menus behind the five menu functions where Hearmap draws the menu bar itself: what
// CreateMenu, InsertMenuItemA, GetMenuItemCount and GetMenuItemInfoA do, on menus kept in a
// DrawnMenus. SetMenu, which hands a menu to the window, is the platform's own.
//
// A menu is built and polled by the program thread. The window side reads its captions only when
// the menu is handed to it by SetMenu, and from then on works from its own copy; the one thing
// it writes is `highlighted`, which the program's polls read as MFS_HILITE.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/desktop.h"

struct DrawnMenuItem {
    std::string caption;
    uint32_t id = 0;
    uint32_t state = 0;  // as inserted, without the highlight
};

struct DrawnMenu {
    std::vector<DrawnMenuItem> items;
    std::atomic<int> highlighted{-1};  // position of the item the mouse button is held on; -1 when none
};

// Every menu made, kept until the process ends; a handle names one of them or is refused.
struct DrawnMenus {
    std::vector<std::unique_ptr<DrawnMenu>> menus;
};

MenuHandle create_drawn_menu(DrawnMenus& menus);
// The menu behind a handle; null for a handle these menus did not make (and for null).
DrawnMenu* drawn_menu_of(DrawnMenus& menus, MenuHandle handle);

// InsertMenuItemA: the item goes before position `item` (by position; a position past the end
// appends) or before the item whose identifier is `item`. MIIM_ID gives the identifier,
// MIIM_STATE the state, MIIM_TYPE the caption up to its NUL. Refuses (0) a record whose cbSize is
// not 44 and an unknown menu or identifier.
int insert_drawn_menu_item(DrawnMenus& menus, MenuHandle menu, uint32_t item, int by_position,
                           const MENUITEMINFOA* info);
// GetMenuItemCount: -1 for an unknown menu.
int drawn_menu_item_count(DrawnMenus& menus, MenuHandle menu);
// GetMenuItemInfoA: fills what fMask asks for. MIIM_STATE: the state, with MFS_HILITE while the
// item is highlighted. MIIM_ID: wID. MIIM_TYPE: fType = MFT_STRING and the caption copied into
// dwTypeData, at most cch bytes including the NUL, with cch set to the bytes copied before the
// NUL; without a buffer (or with cch 0) only cch is set, to the caption's length.
int drawn_menu_item_info(DrawnMenus& menus, MenuHandle menu, uint32_t item, int by_position,
                         MENUITEMINFOA* info);
