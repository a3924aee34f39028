// The item reader: every file Hearmap reads is read as a flat sequence of comma- and
// line-separated items, handed out one at a time as text or as a 16-bit integer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/shortcuts.h"
#include "items/content_hash.h"
#include "base/platform_file.h"

// The file numbers a caller may open: 1 to max_file_number.
constexpr int32_t max_file_number = 255;

// What a file's reading so far depended on, kept for the continuation of scans
// (spotlog/scan_continuation.cpp): the bytes it was given, in order, and where it met the end of the
// file. The reader takes every byte from the system once, buffer after buffer, each beginning where
// the one before ended, so the buffers in turn are those bytes.
struct ReadTrace {
    ContentHash hash;        // of the bytes before `buffer_start`: a buffer is taken in when it is replaced
    uint64_t ends_met = 0;   // reads that found the end of the file (a byte 26 is a byte here)
    int partner_sought = 0;  // the line break partner (CR or LF) that the last of them looked for, else 0
};

// A reader running ahead of the program on a second thread (item_file_read_ahead.h); ending it
// stops that thread and waits for it.
struct ReadAhead;
struct EndReadAhead {
    void operator()(ReadAhead* ahead) const;
};

struct ItemFile {
    int32_t number = 0;  // 0 while the slot holds no open file
    PlatformFileHandle handle = no_platform_file;
    uint64_t position = 0;     // offset of the next byte to read
    bool at_end_flag = false;  // a read met the end of the file or a byte 26
    // Bytes read ahead of `position`: the file is read through this buffer, not byte by byte.
    std::vector<uint8_t> buffer;
    uint64_t buffer_start = 0;                            // file offset of buffer[0]
    size_t buffer_length = 0;                             // how many bytes of `buffer` hold file data
    std::string item;                                     // the text item being read; swapped into the caller's target
    std::unique_ptr<ReadTrace> trace;                     // kept only while the continuation of scans asks for it
    std::unique_ptr<ReadAhead, EndReadAhead> read_ahead;  // only while a reader runs ahead
};

struct ItemFiles {
    ItemFiles() = default;
    explicit ItemFiles(Shortcuts chosen) : shortcuts(chosen) {}

    const Shortcuts shortcuts = Shortcuts::all();
    std::vector<ItemFile> open_files;  // the files that are open, at most a handful
    FailureState* failures = nullptr;  // required: every operation raises through it
    // Bytes read from the system at a time. Tests make it tiny so that items cross buffer refills.
    size_t buffer_size = 64 * 1024;
    // The longest text item the reader holds (256 MiB); tests make it small. A longer item is not
    // held: its bytes are passed over to its end and its read fails with code 75 "Path/File access
    // error", so that no file, however made, can make the reader grow until memory runs out.
    size_t max_item_bytes = 256 * 1024 * 1024;
    // The reader that runs ahead (item_file_read_ahead.h) reads blocks of this many bytes, at most
    // this many ahead, and only in files of at least this size. Tests make them small.
    size_t read_ahead_block_size = 128 * 1024;
    size_t read_ahead_blocks = 3;
    uint64_t read_ahead_from_size = 1024 * 1024;
    uint64_t readers_started = 0;  // how many readers ran ahead (the tests look)
};

void open_for_items(ItemFiles& files, const std::string& path, int32_t number);
// On success the item replaces `target`; a failure leaves there what the failure rules say.
void read_text_item(ItemFiles& files, int32_t number, std::string& target);
void read_integer_item(ItemFiles& files, int32_t number, int16_t& target);
// A number that is not open fails with 52 and answers "at the end": there is nothing to read.
bool at_end_of_file(ItemFiles& files, int32_t number);

// One item to read: a text item into `text`, or an integer item into `integer`.
struct ItemTarget {
    std::string* text = nullptr;
    int16_t* integer = nullptr;
};
// Reads the items in order, as read_text_item and read_integer_item one after the other would (once
// one fails, the rest do nothing), with the file looked up once: a log's records are read this way.
void read_items(ItemFiles& files, int32_t number, std::initializer_list<ItemTarget> targets);
// Moves the file that has just been opened past a UTF-8 byte-order mark at its start, when it has
// one: some editors save the settings file with one, and it is no part of the first item. Used for
// the settings file only; the heard log's bytes are read as they are.
void pass_utf8_byte_order_mark(ItemFiles& files, int32_t number);
// Closing a number that is not open does nothing. Like every operation here, it does nothing while a
// failure is pending.
void close_file(ItemFiles& files, int32_t number);
// Releases every open file whatever is pending: for the end of the program and of a test.
void close_all_files(ItemFiles& files);

// ---- for the continuation of scans (spotlog/scan_continuation.cpp), in item_file_resume.cpp ----

// The open file `number`, or null.
ItemFile* open_item_file(ItemFiles& files, int32_t number);

// Traces the file's reading from now on (ReadTrace): the bytes in its buffer and every byte read
// after them. For a file that has only just been opened, that is every byte read from it.
void trace_reading(ItemFile& file);

// How many bytes the traced reading has read from the file, and their hash.
uint64_t bytes_read(const ItemFile& file);
ContentDigest digest_of_bytes_read(const ItemFile& file);

// Where a reading stopped and what it knew there: its position, its end flag, and the partner of
// the line break just before the position when the reading looked for that partner at the end of
// the file (else 0).
struct ReadingStop {
    uint64_t position = 0;
    bool at_end_flag = false;
    int partner_sought = 0;
};

// The file's reading goes on as a reading of the same bytes that stopped at `stop` would: `before`
// is the hash of the bytes before stop.position, `ahead` the bytes from there on as just read from
// the file, which become the buffer. A partner that was looked for at the end of the file is looked
// for again among them, as the first byte read after the stop.
void resume_reading(ItemFile& file, const ReadingStop& stop, const ContentHash& before, std::vector<uint8_t>&& ahead);
