// The heard log that the settings file names: its first item, read as hearmap reads it.
#pragma once

#include <string>

struct SettingsLogPath {
    std::string problem;   // "" when the item was read
    std::string item;      // the first item as written
    std::string path;      // the file it names here (the system's separators, found whatever its case)
    bool byte_order_mark = false;  // the file began with a UTF-8 byte order mark (left out of the item)
};

// Reads the first item of the settings file (Hearmap.SET, found whatever the case of its name)
// in the working directory, with the item rules: leading blanks and tabs skipped; a quoted item up
// to its closing quote; otherwise up to a comma or a line break, trailing blanks and tabs dropped;
// a byte 26 ends the file.
SettingsLogPath settings_log_path();

// The first item of `bytes` under those rules (a leading byte order mark left out).
std::string first_item(const std::string& bytes, bool& byte_order_mark);
