// Shortcuts of the item reader: a record's items found together in the bytes already in the read
// buffer (item_file_from_buffer.cpp), and the end test answered from those bytes.
#pragma once

#include "spotlog/item_file.h"

// Takes the items from `target` on, up to `last`, that lie plain in the next 64 bytes of the
// buffer, and reads them as the rules read them. Returns the first target not taken; the rules read
// that one and the rest.
const ItemTarget* take_items_from_buffer(ItemFile& file, const ItemTarget* target, const ItemTarget* last);

// Whether bytes at `position` are already in the buffer, which proves that the file was longer
// than `position` when they were read: the end test can answer "not at the end" without asking the
// system for the size (one system call per record of the log).
inline bool buffer_shows_more(const ItemFile& file) {
    return file.position - file.buffer_start < file.buffer_length;
}
