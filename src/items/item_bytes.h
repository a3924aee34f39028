// What the item rules say about single bytes, for the item reader (item_file.cpp) and its shortcut
// (item_file_from_buffer.cpp) alike.
#pragma once

#include <cstddef>

// Byte 26 counts as the end of the file wherever it stands.
constexpr int ctrl_z = 26;

// The bytes that end an unquoted text item: a comma, a line break, or the end of the file.
inline bool ends_text_item(int b) { return b == ',' || b == '\r' || b == '\n' || b == ctrl_z; }

inline bool is_line_break(int b) { return b == '\r' || b == '\n'; }

// The byte that joins a CR or an LF into one line break with it: an LF after a CR, a CR after an LF.
inline int line_break_partner(int b) { return b == '\r' ? '\n' : '\r'; }

// Skipped before a text item, and dropped at the end of an unquoted one.
inline bool is_blank_or_tab(int b) { return b == ' ' || b == '\t'; }

// Texts keep their memory from item to item, but not the memory of a huge item once it is gone.
constexpr size_t keep_capacity = 64 * 1024;
