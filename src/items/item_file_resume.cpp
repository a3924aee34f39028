// The item reader's part in the continuation of scans: its reading traced, and taken up again where
// an earlier reading of the same bytes stopped.
#include "items/item_bytes.h"
#include "items/item_file.h"

ItemFile* open_item_file(ItemFiles& files, int32_t number) {
    for (ItemFile& file : files.open_files)
        if (file.number == number) return &file;
    return nullptr;
}

void trace_reading(ItemFile& file) {
    file.trace = std::make_unique<ReadTrace>();
    // The bytes before the buffer were read untraced: none for a file that has just been opened.
    if (file.buffer_start != 0) file.trace->ends_met = 1;  // so that no checkpoint trusts this trace
}

uint64_t bytes_read(const ItemFile& file) { return file.buffer_start + file.buffer_length; }

ContentDigest digest_of_bytes_read(const ItemFile& file) {
    ContentHash hash = file.trace->hash;
    hash_bytes(hash, file.buffer.data(), file.buffer_length);
    return hash_digest(hash);
}

void resume_reading(ItemFile& file, const ReadingStop& stop, const ContentHash& before, std::vector<uint8_t>&& ahead) {
    file.buffer = std::move(ahead);
    file.buffer_start = stop.position;
    file.buffer_length = file.buffer.size();
    file.position = stop.position;
    file.at_end_flag = stop.at_end_flag;
    file.trace = std::make_unique<ReadTrace>();
    file.trace->hash = before;
    if (stop.partner_sought == 0) return;
    // As consume_line_break's look for the partner, made again on the bytes read now.
    if (file.buffer_length == 0) {
        file.at_end_flag = true;
        file.trace->ends_met = 1;
        file.trace->partner_sought = stop.partner_sought;
    } else if (file.buffer[0] == stop.partner_sought) {
        file.position = stop.position + 1;
        file.at_end_flag = false;
    } else {
        file.at_end_flag = file.buffer[0] == ctrl_z;
    }
}
