// Opens a file in the desktop's text editor with xdg-open, without waiting for the editor. What
// cannot be opened is said to the user in a message box (and on standard error).
#pragma once

#include <string>

#include "x11/notices.h"

struct EditorLauncher {
    std::string display_name;  // the X server the editor is to open on
    Notices* notices = nullptr;
};

void open_file_in_editor(const EditorLauncher& launcher, const std::string& file_name);
