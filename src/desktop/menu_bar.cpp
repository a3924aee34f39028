/*
 * Runs a two-item menu bar through function pointers taken from user32.dll at run time. Binding
 * comes first, because building and polling call those pointers without checking them; building
 * then records the item identifiers that polling asks about. Polling reacts to an item's highlight
 * rather than to menu messages, and passes a file name to launch_in_editor, which hands the
 * command to the desktop.
 */
#include "desktop/menu_bar.h"

#include <cstring>

namespace {

void* look_up(Desktop& desktop, LibraryHandle library, const char* name, FailureState& failures) {
    void* function = desktop.get_proc_address(desktop.context, library, name);
    if (!function) raise_error(failures, 260);
    return function;
}

// One item of the bar: its identifier is the bar's item count just before it is inserted, and it
// is inserted at that position, so identifiers equal positions.
int32_t insert_item(MenuBar& bar, const char* caption) {
    bar.work_item = bar.blank_item;
    const int count = bar.get_menu_item_count(bar.menu);
    bar.work_item.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;
    bar.work_item.fType = MFT_STRING;
    bar.work_item.fState = 0;
    bar.work_item.wID = static_cast<uint32_t>(count);
    // strncpy fills the rest with zeros, so "Help" leaves nothing of "Edit setup file" behind, and
    // the last byte is left out of the copy for the terminator.
    std::strncpy(bar.caption_buffer, caption, sizeof bar.caption_buffer - 1);
    bar.work_item.dwTypeData = bar.caption_buffer;
    bar.work_item.cch = 4;
    bar.insert_menu_item(bar.menu, static_cast<uint32_t>(count), 1, &bar.work_item);
    return count;
}

// Opens the item's file when a poll finds it highlighted and the previous poll of the same item
// did not: a press held across several passes opens the file once.
void poll_item(MenuBar& bar, Desktop& desktop, int32_t item_id, bool& was_highlighted,
               const char* file_name) {
    // Asks by position (the 1), which works because identifiers equal positions. The mask that
    // selects the state is still the one insert_item left in work_item.
    bar.get_menu_item_info(bar.menu, static_cast<uint32_t>(item_id), 1, &bar.work_item);
    const bool highlighted = (bar.work_item.fState & MFS_HILITE) != 0;
    if (highlighted && !was_highlighted) launch_in_editor(desktop, file_name);
    // Polls that find off, on, on, off, on open the file at the second and the fifth.
    was_highlighted = highlighted;
}

}  // namespace

// Stops at the first failure, leaving the later pointers null: error 259 stands for the library,
// 260, raised in look_up, for a function.
void bind_menu_functions(MenuBar& bar, Desktop& desktop, FailureState& failures) {
    bar.user32 = desktop.load_library(desktop.context, "user32.dll");
    if (!bar.user32) {
        raise_error(failures, 259);
        return;
    }
    bar.create_menu = reinterpret_cast<CreateMenuFunction>(look_up(desktop, bar.user32, "CreateMenu", failures));
    if (!bar.create_menu) return;
    bar.set_menu = reinterpret_cast<SetMenuFunction>(look_up(desktop, bar.user32, "SetMenu", failures));
    if (!bar.set_menu) return;
    bar.insert_menu_item =
        reinterpret_cast<InsertMenuItemAFunction>(look_up(desktop, bar.user32, "InsertMenuItemA", failures));
    if (!bar.insert_menu_item) return;
    bar.get_menu_item_count =
        reinterpret_cast<GetMenuItemCountFunction>(look_up(desktop, bar.user32, "GetMenuItemCount", failures));
    if (!bar.get_menu_item_count) return;
    bar.get_menu_item_info =
        reinterpret_cast<GetMenuItemInfoAFunction>(look_up(desktop, bar.user32, "GetMenuItemInfoA", failures));
}

void build_menu_bar(MenuBar& bar, Desktop& desktop, const std::string& program_title) {
    bar.window = desktop.find_window(desktop.context, nullptr, program_title.c_str());
    bar.menu = bar.create_menu();
    bar.blank_item = MENUITEMINFOA{};
    bar.blank_item.cbSize = 44;
    bar.edit_item_id = insert_item(bar, "Edit setup file");
    bar.help_item_id = insert_item(bar, "Help");
    // Attached last: items added to a bar already on a window would need a redraw to show.
    bar.set_menu(bar.window, bar.menu);
}

void poll_menu_bar(MenuBar& bar, Desktop& desktop) {
    poll_item(bar, desktop, bar.edit_item_id, bar.edit_was_highlighted, "Hearmap.set");
    poll_item(bar, desktop, bar.help_item_id, bar.help_was_highlighted, "Hearmap Help.txt");
}

void launch_in_editor(Desktop& desktop, const std::string& file_name) {
    desktop.run_command(desktop.context, editor_prefix + file_name);
}
