// Shortcut of the item reader: the log read ahead on a second thread.
//
// A refresh from the start reads the whole log, hashes it for the continuation of scans and finds
// its records' items, and none of that depends on what the scan decides. So, where two processors
// can run at once, a second thread reads the log in blocks, one read of the system's each, in file
// order; it hashes each block as the reading's trace would (ReadTrace: the hash of the bytes before
// the buffer), and finds the plain records in it (plain_record_at, the buffer shortcut's own test)
// along a chain from its first line start, with what the reader's user works out of each. It
// hands the finished blocks over through a queue of a few, never the whole log. The program thread's
// reader takes the next block where it would ask the system for the next bytes, and the
// plain-records run takes a record found at its position instead of looking at the bytes itself.
//
// Why the reading gives what the rules' reading gives:
// - The rules read the file's bytes in order, each buffer beginning where the last one ended, with
//   one read of the system's each. The blocks are such reads, in the same order, each beginning
//   where the last one ended; they are made a little earlier, as any buffered reading makes its
//   read before it hands the bytes out (a file that grows or shrinks meanwhile is read as the rules
//   read it when it changed a moment later). Where a buffer ends does not change the items.
// - A read that finds the end of the file (nothing, or less than a block) or fails is not handed
//   over: the reader stops, and the program thread's own read at that position meets the end, or
//   the failure, itself, at the step that reads there, and with bytes appended meanwhile.
// - A record found ahead is plain_record_at of the same bytes of the same buffer at the same
//   position; it is used only where the program thread's position is exactly its start and the
//   file is not flagged at its end, where plain_record_ahead would give it. What the user works
//   out of it is a plain function of it, the same on either thread.
// - The trace's hash taken from a block is the hash of the bytes before the block, which the trace
//   would have hashed on the way.
// - While the reading may pause (a failure reported, a Pause or a close), nothing read before it is
//   handed on: the scan stops the reader at any boundary that acts (scan_read_ahead.cpp), and the
//   reader itself stops when a flag is raised. The blocks not taken are dropped, and the reads from
//   there on are the rules' own. Stopping joins the thread: none outlives its file or its scan.
#include "items/item_file_read_ahead.h"

#include <utility>

#include "base/processors.h"
#include "items/item_bytes.h"

namespace {

struct ReaderOrders {
    PlatformFileHandle handle = no_platform_file;
    uint64_t at = 0;  // where the next block begins
    bool hashing = false;
    ContentHash hash;  // of the bytes before `at`, while hashing
    size_t block_size = 0;
    size_t blocks = 0;
    const std::atomic<bool>* pause_requested = nullptr;
    const std::atomic<bool>* close_requested = nullptr;
    PlainRecordWork work = nullptr;
};

bool raised(const std::atomic<bool>* flag) { return flag && flag->load(); }

// Where the first line after `at` begins (after its line break and the break's partner), or
// `length`.
size_t next_line_start(const uint8_t* bytes, size_t at, size_t length) {
    while (at < length && !is_line_break(bytes[at])) ++at;
    if (at == length) return length;
    const uint8_t stop = bytes[at++];
    if (at < length && bytes[at] == line_break_partner(stop)) ++at;
    return at;
}

// The plain records of the block along a chain: from the first line start on, each found record is
// followed by the next; where none is found, the chain goes on at the next line start.
void mark_records(ReadBlock& block, PlainRecordWork work) {
    block.records.clear();
    const uint8_t* bytes = block.bytes.data();
    const size_t length = block.length;
    size_t at = next_line_start(bytes, 0, length);
    PlainRecord record;
    while (length - at >= 64) {
        if (!plain_record_at(bytes + at, length - at, record)) {
            at = next_line_start(bytes, at, length);
            continue;
        }
        if (work) work(record);
        block.records.push_back(record);
        at += record.length;
    }
}

void read_blocks(ReadAhead& ahead, ReaderOrders orders) {
    for (;;) {
        ReadBlock block;
        {
            std::unique_lock<std::mutex> hold(ahead.lock);
            ahead.changed.wait(hold, [&] { return ahead.stopping || ahead.ready.size() < orders.blocks; });
            if (ahead.stopping) break;
            if (!ahead.spare.empty()) {
                block = std::move(ahead.spare.back());
                ahead.spare.pop_back();
            }
        }
        if (raised(orders.pause_requested) || raised(orders.close_requested)) break;
        if (block.bytes.size() != orders.block_size) block.bytes.resize(orders.block_size);
        int32_t failure = 0;
        const int64_t got = platform_read_at(orders.handle, orders.at, block.bytes.data(), orders.block_size, failure);
        if (got <= 0) break;  // the end of the file or a failure: the program's own read meets it
        block.start = orders.at;
        block.length = static_cast<size_t>(got);
        if (orders.hashing) {
            block.hash_before = orders.hash;
            hash_bytes(orders.hash, block.bytes.data(), block.length);
        }
        mark_records(block, orders.work);
        orders.at += block.length;
        {
            std::lock_guard<std::mutex> hold(ahead.lock);
            if (ahead.stopping) break;
            ahead.ready.push_back(std::move(block));
        }
        ahead.changed.notify_all();
        // Less than a block: the end of the file for now. The rules' reads go on from there, so
        // that they see what is appended later.
        if (static_cast<size_t>(got) < orders.block_size) break;
    }
    {
        std::lock_guard<std::mutex> hold(ahead.lock);
        ahead.finished = true;
    }
    ahead.changed.notify_all();
}

ItemFile* find_file(ItemFiles& files, int32_t number) {
    for (ItemFile& file : files.open_files)
        if (file.number == number) return &file;
    return nullptr;
}

}  // namespace

void EndReadAhead::operator()(ReadAhead* ahead) const {
    {
        std::lock_guard<std::mutex> hold(ahead->lock);
        ahead->stopping = true;
    }
    ahead->changed.notify_all();
    if (ahead->thread.joinable()) ahead->thread.join();
    delete ahead;
}

void read_ahead(ItemFiles& files, int32_t number, const std::atomic<bool>* pause_requested,
                const std::atomic<bool>* close_requested, PlainRecordWork work) {
    ItemFile* file = find_file(files, number);
    // Only for a file just opened whose first buffer came full, so that the blocks follow it.
    if (!file || file->read_ahead || file->at_end_flag || file->position != 0 || file->buffer_start != 0 ||
        file->buffer_length == 0 || file->buffer_length != file->buffer.size() || files.read_ahead_block_size == 0 ||
        files.read_ahead_blocks == 0)
        return;
    uint64_t size = 0;
    if (!platform_file_size(file->handle, size) || size < files.read_ahead_from_size || !two_processors_usable())
        return;
    ReaderOrders orders;
    orders.handle = file->handle;
    orders.at = file->buffer_length;
    orders.hashing = file->trace != nullptr;
    if (orders.hashing) {
        orders.hash = file->trace->hash;
        hash_bytes(orders.hash, file->buffer.data(), file->buffer_length);
    }
    orders.block_size = files.read_ahead_block_size;
    orders.blocks = files.read_ahead_blocks;
    orders.pause_requested = pause_requested;
    orders.close_requested = close_requested;
    orders.work = work;
    ++files.readers_started;
    file->read_ahead.reset(new ReadAhead);
    ReadAhead& ahead = *file->read_ahead;
    ahead.hashing = orders.hashing;
    ahead.thread = std::thread(read_blocks, std::ref(ahead), orders);
}

void stop_reading_ahead(ItemFiles& files, int32_t number) {
    ItemFile* file = find_file(files, number);
    if (file) file->read_ahead.reset();
}

bool take_block_read_ahead(ItemFile& file) {
    ReadAhead& ahead = *file.read_ahead;
    ReadBlock block;
    {
        std::unique_lock<std::mutex> hold(ahead.lock);
        ahead.changed.wait(hold, [&] { return !ahead.ready.empty() || ahead.finished; });
        if (!ahead.ready.empty()) {
            block = std::move(ahead.ready.front());
            ahead.ready.pop_front();
        }
    }
    // The blocks follow the buffer, and the rules' refill comes when its bytes are all read.
    if (block.length == 0 || block.start != file.position || file.position != file.buffer_start + file.buffer_length ||
        (file.trace && !ahead.hashing)) {
        file.read_ahead.reset();
        return false;
    }
    ahead.changed.notify_all();
    if (file.trace) file.trace->hash = block.hash_before;
    std::swap(file.buffer, block.bytes);
    file.buffer_start = block.start;
    file.buffer_length = block.length;
    std::swap(ahead.marks, block.records);
    ahead.next_mark = 0;
    {
        std::lock_guard<std::mutex> hold(ahead.lock);
        ahead.spare.push_back(std::move(block));
    }
    return true;
}
