// Shortcuts of the item reader: a record's items found together in the bytes already in the read
// buffer (item_file_from_buffer.cpp), and the end test answered from those bytes.
#pragma once

#include <optional>
#include <string_view>

#include "items/item_file.h"
#include "items/record_numbers.h"

// Takes the items from `target` on, up to `last`, that lie plain in the next 64 bytes of the
// buffer, and reads them as the rules read them. Returns the first target not taken; the rules read
// that one and the rest.
const ItemTarget* take_items_from_buffer(ItemFile& file, const ItemTarget* target, const ItemTarget* last);

// Whether bytes at `position` are already in the buffer, which proves that the file was longer
// than `position` when they were read: the end test can answer "not at the end" without asking the
// system for the size (one system call per record of the log).
inline bool buffer_shows_more(const ItemFile& file) { return file.position - file.buffer_start < file.buffer_length; }

// ---- plain records, for the scan's plain-records shortcut ----

// A record of six items that lies plain in the read buffer: items 1 to 5 each end at a comma and
// item 6 at a comma or a line break; no item holds a blank, a tab, a quote or a byte 26; item 5 is a
// plain integer (an optional sign and one to five digits, in range); and when a line break ends it,
// the byte after the line break is in the buffer too and is not a byte 26.
struct PlainRecord {
    std::string_view items[6];       // the items' bytes in the buffer (item 5's as written)
    int16_t snr = 0;                 // item 5 read as a number item
    size_t length = 0;               // bytes from `position` to the start of the next record
    bool items_above_comma = false;  // every byte of the items lies above the comma (44) in value
    // What the reader's user works out of the record, where the reader running ahead found it and
    // worked it out on its thread with the user's function (item_file_read_ahead.h).
    std::optional<RecordNumbers> worked_out;
};

// The open file `number` when records may be taken from its buffer this way (the reader's two
// shortcuts are taken), else null.
ItemFile* plain_record_file(ItemFiles& files, int32_t number);

// The record at `position`, when it lies plain in the buffer and the file is not flagged at its end:
// reading its six items by the rules would give exactly these items, raise nothing, and leave
// `position` after it and `at_end_flag` clear. False otherwise.
bool plain_record_ahead(const ItemFile& file, PlainRecord& record);

// The same for the `available` bytes at `bytes`, which lie in the buffer from `position` on, of a
// file not flagged at its end.
bool plain_record_at(const uint8_t* bytes, size_t available, PlainRecord& record);

// Moves past the record, as reading its six items would.
inline void pass_plain_record(ItemFile& file, const PlainRecord& record) {
    file.position += record.length;
    file.at_end_flag = false;
}
