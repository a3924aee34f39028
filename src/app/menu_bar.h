// The program's side of the menu bar: the menu made ready first thing at start-up (a failure
// there is critical), the two-item bar attached to the window found by the program's title, the
// items' highlight polled once per pass, and a file opened in the text editor each time an item
// becomes highlighted.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "desktop/desktop.h"

// The bar's items, left to right; an item is addressed by its position.
inline const std::vector<std::string> menu_item_captions = {"Edit setup file", "Help"};
constexpr int edit_item = 0;
constexpr int help_item = 1;

// The files the items open. "Hearmap.set" names the settings file "Hearmap.SET": file names are
// matched without regard to letter case.
inline const std::string settings_file_for_editor = "Hearmap.set";
inline const std::string help_text_file = "Hearmap Help.txt";

struct MenuBar {
    // Each item's highlight as its own previous poll saw it.
    bool edit_was_highlighted = false;
    bool help_was_highlighted = false;
};

// Raises the desktop's failure (259 or 260, both critical) when the menu cannot be made ready.
void bind_menu_functions(Desktop& desktop, FailureState& failures);
void build_menu_bar(Desktop& desktop, const std::string& program_title);
// Polls "Edit setup file", then "Help"; opens an item's file when the poll finds it highlighted
// and the item's previous poll did not.
void poll_menu_bar(MenuBar& bar, Desktop& desktop);
void launch_in_editor(Desktop& desktop, const std::string& file_name);
