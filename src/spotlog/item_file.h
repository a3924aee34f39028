// The item reader: every file Hearmap reads is read as a flat sequence of comma- and
// line-separated items, handed out one at a time as text or as a 16-bit integer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/failure.h"

// The file numbers a caller may open: 1 to max_file_number.
constexpr int32_t max_file_number = 255;

struct ItemFile {
    int32_t number = 0;       // 0 while the slot holds no open file
    int handle = -1;          // platform file handle
    uint64_t position = 0;    // offset of the next byte to read
    bool at_end_flag = false; // a read met the end of the file or a byte 26
    // Bytes read ahead of `position`: the file is read through this buffer, not byte by byte.
    std::vector<uint8_t> buffer;
    uint64_t buffer_start = 0;  // file offset of buffer[0]
};

struct ItemFiles {
    std::vector<ItemFile> open_files;  // the files that are open, at most a handful
    FailureState* failures = nullptr;  // required: every operation raises through it
};

void open_for_items(ItemFiles& files, const std::string& path, int32_t number);
// On success the item replaces `target`; a failure leaves there what the failure rules say.
void read_text_item(ItemFiles& files, int32_t number, std::string& target);
void read_integer_item(ItemFiles& files, int32_t number, int16_t& target);
bool at_end_of_file(ItemFiles& files, int32_t number);
void close_file(ItemFiles& files, int32_t number);
void close_all_files(ItemFiles& files);
