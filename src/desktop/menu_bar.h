// The program's side of the menu bar: binding the five menu functions by name, building the
// two-item bar on the window found by its caption, polling the items' highlight once per pass
// and opening a file in the text editor when an item becomes highlighted.
#pragma once

#include <cstdint>
#include <string>

#include "base/failure.h"
#include "desktop/desktop.h"

struct MenuBar {
    LibraryHandle user32 = nullptr;
    CreateMenuFunction create_menu = nullptr;
    SetMenuFunction set_menu = nullptr;
    InsertMenuItemAFunction insert_menu_item = nullptr;
    GetMenuItemCountFunction get_menu_item_count = nullptr;
    GetMenuItemInfoAFunction get_menu_item_info = nullptr;
    WindowHandle window = nullptr;
    MenuHandle menu = nullptr;
    MENUITEMINFOA blank_item = {};
    MENUITEMINFOA work_item = {};
    char caption_buffer[1000] = {};
    int32_t edit_item_id = 0;
    int32_t help_item_id = 0;
    bool edit_was_highlighted = false;
    bool help_was_highlighted = false;
};

// The editor command prefix; the file name follows it directly.
inline const std::string editor_prefix = "CMD /C start notepad ";

void bind_menu_functions(MenuBar& bar, Desktop& desktop, FailureState& failures);
void build_menu_bar(MenuBar& bar, Desktop& desktop, const std::string& program_title);
void poll_menu_bar(MenuBar& bar, Desktop& desktop);
void launch_in_editor(Desktop& desktop, const std::string& file_name);
