/*
 * Drives the window's menu through the desktop's function table. Each poll compares an item's
 * highlight with the one MenuBar kept from the poll before, and a change from off to on opens the
 * item's file.
 */
#include "app/menu_bar.h"

namespace {

// A press held across several passes opens the file once; released and pressed again, again.
void poll_item(Desktop& desktop, int item, bool& was_highlighted, const std::string& file_name) {
    const bool highlighted = desktop.menu_item_highlighted(desktop.context, item);
    if (highlighted && !was_highlighted) launch_in_editor(desktop, file_name);
    // Stored whether or not the file was opened; without it a held item would open its file on
    // every pass.
    was_highlighted = highlighted;
}

}  // namespace

void bind_menu_functions(Desktop& desktop, FailureState& failures) {
    // 0 means the menu is ready; another value is the failure code to raise.
    const int32_t failure = desktop.bind_menu(desktop.context);
    if (failure != 0) raise_error(failures, failure);
}

void build_menu_bar(Desktop& desktop, const std::string& program_title) {
    desktop.attach_menu_bar(desktop.context, program_title, menu_item_captions);
}

void poll_menu_bar(MenuBar& bar, Desktop& desktop) {
    poll_item(desktop, edit_item, bar.edit_was_highlighted, settings_file_for_editor);
    poll_item(desktop, help_item, bar.help_was_highlighted, help_text_file);
}

void launch_in_editor(Desktop& desktop, const std::string& file_name) {
    desktop.open_in_editor(desktop.context, file_name);
}
