// Opens a file in the desktop's text editor with xdg-open, without waiting for the editor.
#pragma once

#include <string>

// A launch that cannot be made is reported on standard error.
void open_file_in_editor(const std::string& file_name);
