// The window's menu bar through user32's own menu functions, bound by name at run time: the five
// functions are looked up in "user32.dll" when the program starts, and a missing library or
// function is the program's critical failure (259, 260). Items are inserted by position with
// identifiers equal to their positions, and their highlight is read back with GetMenuItemInfoA.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <string>
#include <vector>

// The record in its form whose last field is cch: 44 bytes on 32-bit Windows, the size the
// program tells the system in cbSize (the later hbmpItem is never used).
constexpr UINT menu_item_record_size = offsetof(MENUITEMINFOA, hbmpItem);
#if defined(_WIN32) && !defined(_WIN64)
static_assert(menu_item_record_size == 44, "MENUITEMINFOA up to cch is 44 bytes on 32-bit Windows");
static_assert(sizeof(MENUITEMINFOA) == 48, "MENUITEMINFOA with hbmpItem is 48 bytes on 32-bit Windows");
#endif

// The five functions, with the system's calling convention (__stdcall on 32-bit Windows).
using CreateMenuFunction = HMENU(WINAPI*)();
using SetMenuFunction = BOOL(WINAPI*)(HWND, HMENU);
using InsertMenuItemFunction = BOOL(WINAPI*)(HMENU, UINT, BOOL, LPCMENUITEMINFOA);
using GetMenuItemCountFunction = int(WINAPI*)(HMENU);
using GetMenuItemInfoFunction = BOOL(WINAPI*)(HMENU, UINT, BOOL, LPMENUITEMINFOA);
static_assert(std::is_same_v<CreateMenuFunction, decltype(&CreateMenu)>, "CreateMenu's own type");
static_assert(std::is_same_v<SetMenuFunction, decltype(&SetMenu)>, "SetMenu's own type");
static_assert(std::is_same_v<InsertMenuItemFunction, decltype(&InsertMenuItemA)>, "InsertMenuItemA's own type");
static_assert(std::is_same_v<GetMenuItemCountFunction, decltype(&GetMenuItemCount)>, "GetMenuItemCount's own type");
static_assert(std::is_same_v<GetMenuItemInfoFunction, decltype(&GetMenuItemInfoA)>, "GetMenuItemInfoA's own type");

// How the functions are found; LoadLibraryA and GetProcAddress, or a test's stand-ins.
struct MenuLibraryLoader {
    HMODULE(WINAPI* load_library)(LPCSTR name) = LoadLibraryA;
    FARPROC(WINAPI* get_proc_address)(HMODULE module, LPCSTR name) = GetProcAddress;
};

// The bar's state, kept for the whole run and never released.
struct Win32MenuBar {
    HMODULE user32 = nullptr;
    CreateMenuFunction create_menu = nullptr;
    SetMenuFunction set_menu = nullptr;
    InsertMenuItemFunction insert_menu_item = nullptr;
    GetMenuItemCountFunction get_menu_item_count = nullptr;
    GetMenuItemInfoFunction get_menu_item_info = nullptr;

    HWND window = nullptr;  // the window found by its caption
    HMENU menu = nullptr;
    MENUITEMINFOA blank_item = {};
    MENUITEMINFOA work_item = {};  // used for both insertions and every poll
    char caption_buffer[1000] = {};
    std::vector<UINT> item_ids;  // each item's wID, which equals its position
};

// Loads "user32.dll" and looks up "CreateMenu", "SetMenu", "InsertMenuItemA", "GetMenuItemCount"
// and "GetMenuItemInfoA", in this order. Returns 0, 259 when the library cannot be loaded, or 260
// for the first function missing (the ones after it are not looked up).
int32_t bind_menu_functions(Win32MenuBar& bar, const MenuLibraryLoader& loader = {});

// Finds the top-level window whose caption is exactly `window_caption` and sets on it a new bar of
// the items, inserted one by one at the end. Results are not examined: without such a window no bar
// is shown.
void attach_menu_bar(Win32MenuBar& bar, const std::string& window_caption,
                     const std::vector<std::string>& item_captions);

// Whether the item at `position` is highlighted (MFS_HILITE) now. False before a bar was attached.
bool menu_item_highlighted(Win32MenuBar& bar, int position);
