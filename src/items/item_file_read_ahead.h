// Shortcut of the item reader: the log read ahead on a second thread (item_file_read_ahead.cpp).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "items/content_hash.h"
#include "items/item_file.h"
#include "items/item_file_from_buffer.h"

// What the user of the reader running ahead works out of each plain record it finds, on the
// reader's thread: a plain function of the record's bytes (PlainRecord::worked_out).
using PlainRecordWork = void (*)(PlainRecord& record);

// Bytes of the file as the reader running ahead read them, one read of the system's.
struct ReadBlock {
    std::vector<uint8_t> bytes;  // the first `length` hold the file's bytes from `start` on
    size_t length = 0;
    uint64_t start = 0;
    ContentHash hash_before;           // of the file's bytes before `start` (when the reading is traced)
    std::vector<PlainRecord> records;  // the plain records found, in file order
};

struct ReadAhead {
    // Shared by the two threads, under `lock`.
    std::mutex lock;
    std::condition_variable changed;  // a block handed over or taken, or the end of the reading
    std::deque<ReadBlock> ready;      // read, in file order, not yet taken
    std::vector<ReadBlock> spare;     // taken and done with, for the reader to fill again
    bool stopping = false;            // asked to read no more
    bool finished = false;            // reads no more
    bool hashing = false;             // the blocks carry the hash of the bytes before them
    // The program thread's: the marks of the block that is the file's buffer now.
    std::vector<PlainRecord> marks;
    size_t next_mark = 0;
    std::thread thread;
};

// Starts a reader running ahead for the open file `number` when that pays and is allowed: a file
// that has just been opened and holds at least ItemFiles::read_ahead_from_size bytes, and two
// processors to run on. The reader stops by itself when one of the flags (either may be null) is
// raised. Nothing happens otherwise.
void read_ahead(ItemFiles& files, int32_t number, const std::atomic<bool>* pause_requested,
                const std::atomic<bool>* close_requested, PlainRecordWork work);

// Stops the reader running ahead of the open file `number`, if any: it hands nothing more, and
// the file is read by the rules' reads from where it stands.
void stop_reading_ahead(ItemFiles& files, int32_t number);

// For the reader's refill: the next block read ahead becomes the buffer. False, with the reader
// stopped, when none comes (the reader met the end of the file, a failure or a flag): the rules'
// read then reads at `position` itself.
bool take_block_read_ahead(ItemFile& file);

// The plain record that the reader running ahead found at `offset` in the block that is the buffer
// `bytes`; false when it found none there (the record is then looked at as usual).
inline bool marked_record(ReadAhead& ahead, const uint8_t* bytes, size_t offset, PlainRecord& record) {
    const std::vector<PlainRecord>& marks = ahead.marks;
    const char* at = reinterpret_cast<const char*>(bytes) + offset;
    size_t i = ahead.next_mark;
    while (i < marks.size() && marks[i].items[0].data() < at) ++i;  // the reading only moves on
    ahead.next_mark = i;
    if (i == marks.size() || marks[i].items[0].data() != at) return false;
    record = marks[i];
    return true;
}
