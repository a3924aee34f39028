// The item reader, as the rules state it: a file is read byte by byte (through a buffer of bytes
// read ahead), items end at commas and line breaks, a byte 26 is the end of the file. The one
// shortcut, items taken straight from the buffer, lives in item_file_from_buffer.cpp.
#include "items/item_file.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/number_form.h"
#include "base/rounding.h"
#include "items/item_bytes.h"
#include "items/item_file_from_buffer.h"
#include "items/item_file_read_ahead.h"

namespace {

constexpr int end_of_items = -1;  // the end of the file, or a byte 26 that stands for it
constexpr int read_failed = -2;   // the system refused a read; the code is in Cursor::failure

// A number may hold this many significant digits and this many exponent digits; more is "Overflow".
constexpr uint64_t max_significant_digits = 256;
constexpr uint64_t max_exponent_digits = 18;

// A text item longer than ItemFiles::max_item_bytes fails with this code.
constexpr int32_t item_too_long = 75;

// One item read in progress on one file.
struct Cursor {
    ItemFile& file;
    size_t buffer_size;
    size_t max_item_bytes = 0;
    int32_t failure = 0;
    bool item_too_long = false;  // the text item ran past max_item_bytes; the rest was passed over

    int peek();
    void skip() { ++file.position; }
};

// Reads the bytes from `position` on into the buffer. False when the system refuses the read.
bool refill(Cursor& c) {
    ItemFile& f = c.file;
    // Shortcut (item_file_read_ahead.cpp): the next bytes as the reader running ahead read them.
    if (f.read_ahead && take_block_read_ahead(f)) return true;
    if (f.trace) hash_bytes(f.trace->hash, f.buffer.data(), f.buffer_length);  // read before; see ReadTrace
    size_t size = c.buffer_size > 0 ? c.buffer_size : 1;
    if (f.buffer.size() != size) f.buffer.resize(size);
    f.buffer_start = f.position;
    f.buffer_length = 0;
    int64_t n = platform_read_at(f.handle, f.position, f.buffer.data(), size, c.failure);
    if (n < 0) return false;
    f.buffer_length = static_cast<size_t>(n);
    return true;
}

// The byte at `position` without moving on: 0-255, end_of_items or read_failed. Every read that
// returns a byte clears `at_end_flag`; meeting the end of the file or a byte 26 sets it, and the
// position stays where it is, so a byte 26 hides everything after it.
int Cursor::peek() {
    ItemFile& f = file;
    uint64_t offset = f.position - f.buffer_start;
    if (offset >= f.buffer_length) {
        // Past the bytes read so far: ask the system again, so bytes appended meanwhile are read.
        if (!refill(*this)) return read_failed;
        if (f.buffer_length == 0) {
            f.at_end_flag = true;
            if (f.trace) {
                ++f.trace->ends_met;
                f.trace->partner_sought = 0;
            }
            return end_of_items;
        }
        offset = 0;
    }
    int b = f.buffer[offset];
    if (b == ctrl_z) {
        f.at_end_flag = true;
        return end_of_items;
    }
    f.at_end_flag = false;
    return b;
}

// Moves over the bytes for which `stops` is false, appending them to `out` when it is given, and
// returns what peek() gives at the first stop. The bytes already in the buffer are gone through a
// run at a time.
template <typename Stops>
int scan_until(Cursor& c, Stops stops, std::string* out) {
    ItemFile& f = c.file;
    for (;;) {
        const int b = c.peek();
        if (b < 0 || stops(b)) return b;
        const uint8_t* begin = f.buffer.data() + (f.position - f.buffer_start);
        const uint8_t* end = f.buffer.data() + f.buffer_length;
        const uint8_t* p = begin;
        while (p != end && *p != ctrl_z && !stops(*p)) ++p;
        const size_t length = static_cast<size_t>(p - begin);
        if (out && out->size() + length > c.max_item_bytes) {
            // Too long to hold: the rest of the item is passed over, and the text let go at once.
            c.item_too_long = true;
            std::string().swap(*out);
            out = nullptr;
        }
        if (out) {
            // Grown by doubling, but never beyond the cap, which bounds what an item can take.
            if (out->capacity() < out->size() + length)
                out->reserve(std::min(std::max(2 * out->capacity(), out->size() + length), c.max_item_bytes));
            out->append(reinterpret_cast<const char*>(begin), length);
        }
        f.position += static_cast<uint64_t>(length);
    }
}

// `b`, a CR or an LF, is at `position`: consumes it, and its partner when that comes next, as one
// line break. The byte after the line break is left unread.
void consume_line_break(Cursor& c, int b) {
    c.skip();
    ReadTrace* trace = c.file.trace.get();
    const uint64_t ends_before = trace ? trace->ends_met : 0;
    if (c.peek() == line_break_partner(b)) c.skip();
    else if (trace && trace->ends_met != ends_before) trace->partner_sought = line_break_partner(b);
}

// The end of an item at the byte `b`: a comma is consumed, a CR or LF as one line break.
int finish_at_separator(Cursor& c, int b) {
    if (b == ',') {
        c.skip();
    } else if (is_line_break(b)) {
        consume_line_break(c, b);
    }
    return c.failure != 0 ? read_failed : 0;
}

// 0 for an item read whole; read_failed with code 75 for one too long to hold.
int held_whole(Cursor& c) {
    if (!c.item_too_long) return 0;
    c.failure = item_too_long;
    return read_failed;
}

// Reads one text item into `item`. Returns 0, end_of_items when no item was left before the end of
// the file, or read_failed.
int scan_text_item(Cursor& c, std::string& item) {
    item.clear();
    int b = c.peek();
    while (is_blank_or_tab(b)) {
        c.skip();
        b = c.peek();
    }
    if (b < 0) return b;
    if (b == '"') {
        // Quoted: everything up to the closing quote, commas and line breaks included; then the
        // rest of the item up to its separator is dropped.
        c.skip();
        b = scan_until(
            c, [](int x) { return x == '"'; }, &item);
        if (b != '"') return b == read_failed ? read_failed : held_whole(c);  // the end of the file closes it
        c.skip();
        b = scan_until(c, ends_text_item, nullptr);
    } else {
        b = scan_until(c, ends_text_item, &item);
        size_t keep = item.size();
        while (keep > 0 && is_blank_or_tab(item[keep - 1])) --keep;
        item.resize(keep);
    }
    if (b == read_failed) return read_failed;
    const int finished = finish_at_separator(c, b);
    return finished == 0 ? held_whole(c) : finished;
}

// The value of a number item as written, or false for "Overflow". &H and &O numbers give a 16-bit
// pattern, as hexadecimal and octal constants do in this family of readers: &H0 to &H7FFF are 0 to
// 32767 and &H8000 to &HFFFF are -32768 to -1 (&HFFFF is -1, &O177777 too); above &HFFFF is
// "Overflow". A decimal number is taken as the nearest double, rounded to the nearest integer with
// halves to even, and must lie in -32768 to 32767. The digit limits apply to the digits as written
// (leading zeros do not count), whatever the value would be.
bool number_item_value(const NumberForm& form, int16_t& value) {
    value = 0;
    if (form.significant > max_significant_digits || form.exponent_digits > max_exponent_digits) return false;
    if (form.base != 10) {
        uint32_t pattern = 0;
        for (char digit : form.digits) {
            pattern = pattern * static_cast<uint32_t>(form.base) +
                      static_cast<uint32_t>(digit_value(static_cast<uint8_t>(digit), form.base));
            if (pattern > 0xFFFF) return false;
        }
        value = static_cast<int16_t>(pattern >= 0x8000 ? static_cast<int32_t>(pattern) - 0x10000
                                                       : static_cast<int32_t>(pattern));
        return true;
    }
    if (form.digits.empty()) return true;  // no digit, or zeros only
    // The value lies in [10^magnitude, 10^(magnitude + 1)). From 10^5 on it is out of range (and
    // perhaps too large for a double: "Overflow" all the same); below 0.1 it rounds to 0.
    const int64_t power = form.scale + form.exponent;
    const int64_t magnitude = static_cast<int64_t>(form.digits.size()) + power - 1;
    if (magnitude >= 5) return false;
    if (magnitude < -1) return true;
    // Written without a decimal point, so that the locale cannot change the reading.
    const std::string written = form.digits + "e" + std::to_string(power);
    double x = std::strtod(written.c_str(), nullptr);
    x = round_half_even(form.negative ? -x : x);
    if (x < -32768.0 || x > 32767.0) return false;
    value = static_cast<int16_t>(x);
    return true;
}

// The rest of a number item, from the byte `b` that ended the number: a comma or a line break
// ends it and is consumed, the end of the file ends it; after a blank, the first byte that is no
// blank, comma or line break is left to begin the next item; any other byte is skipped.
int finish_number_item(Cursor& c, int b) {
    bool after_blank = false;
    for (;;) {
        if (b == read_failed) return read_failed;
        if (b == end_of_items) break;
        if (b == ',' || is_line_break(b)) return finish_at_separator(c, b);
        if (b == ' ') {
            after_blank = true;
            c.skip();
            b = c.peek();
            continue;
        }
        if (after_blank) break;
        b = scan_until(
            c, [](int x) { return x == ',' || is_line_break(x) || x == ' '; }, nullptr);
    }
    return c.failure != 0 ? read_failed : 0;
}

ItemFile* find_open(ItemFiles& files, int32_t number) {
    for (ItemFile& file : files.open_files)
        if (file.number == number) return &file;
    return nullptr;
}

// The rules of a text item, on an open file with nothing pending.
void read_text_item_of(ItemFiles& files, ItemFile& file, std::string& target) {
    Cursor c{file, files.buffer_size, files.max_item_bytes};
    int result = scan_text_item(c, file.item);
    if (result == read_failed) {
        raise_error(*files.failures, c.failure);
    } else if (result == end_of_items) {
        if (target.capacity() > keep_capacity) std::string().swap(target);
        target.clear();
        raise_error(*files.failures, 62);
    } else {
        target.swap(file.item);  // the caller's old text keeps its capacity for the next item
        if (file.item.capacity() > keep_capacity) std::string().swap(file.item);
    }
}

// The rules of a number item, on an open file with nothing pending.
void read_integer_item_of(ItemFiles& files, ItemFile& file, int16_t& target) {
    Cursor c{file, files.buffer_size};
    int b = c.peek();
    while (b == ' ') {  // blanks only: a tab begins the item and reads as 0
        c.skip();
        b = c.peek();
    }
    if (b == end_of_items) {
        target = 0;
        raise_error(*files.failures, 62);
        return;
    }
    int16_t value = 0;
    bool in_range = true;
    if (b != read_failed) {
        const NumberForm form = read_number_form(c, max_significant_digits);
        b = form.stop;
        in_range = number_item_value(form, value);
    }
    if (finish_number_item(c, b) == read_failed) {
        target = 0;
        raise_error(*files.failures, c.failure);
    } else if (!in_range) {
        target = 0;
        raise_error(*files.failures, 6);
    } else {
        target = value;
    }
}

}  // namespace

void open_for_items(ItemFiles& files, const std::string& path, int32_t number) {
    FailureState& failures = *files.failures;
    if (failure_pending(failures)) return;
    if (number < 1 || number > max_file_number) {
        raise_error(failures, 52);
        return;
    }
    if (find_open(files, number)) {
        raise_error(failures, 55);
        return;
    }
    ItemFile file;
    int32_t code = platform_open_for_reading(path, file.handle);
    if (code != file_ok) {
        raise_error(failures, code);
        return;
    }
    file.number = number;
    // The open reads the first byte: a file that begins with a byte 26 is at its end at once. An
    // empty file is not flagged, so bytes appended to it later are still read.
    Cursor c{file, files.buffer_size};
    int first = c.peek();
    if (first == read_failed) {
        platform_close(file.handle);
        raise_error(failures, c.failure);
        return;
    }
    file.at_end_flag = first == end_of_items && file.buffer_length > 0;
    files.open_files.push_back(std::move(file));
}

void read_text_item(ItemFiles& files, int32_t number, std::string& target) { read_items(files, number, {{&target}}); }

void read_integer_item(ItemFiles& files, int32_t number, int16_t& target) {
    read_items(files, number, {{nullptr, &target}});
}

void read_items(ItemFiles& files, int32_t number, std::initializer_list<ItemTarget> targets) {
    if (failure_pending(*files.failures) || targets.size() == 0) return;
    ItemFile* file = find_open(files, number);
    const ItemTarget* target = targets.begin();
    if (!file) {
        if (target->integer) *target->integer = 0;  // a number item of a file that is not open gives 0
        raise_error(*files.failures, 52);
        return;
    }
    if (files.shortcuts.items_from_buffer) target = take_items_from_buffer(*file, target, targets.end());
    // Once an item fails, the items after it are left as they are.
    for (; target != targets.end() && !failure_pending(*files.failures); ++target) {
        if (target->text) read_text_item_of(files, *file, *target->text);
        else read_integer_item_of(files, *file, *target->integer);
    }
}

bool at_end_of_file(ItemFiles& files, int32_t number) {
    if (failure_pending(*files.failures)) return false;
    ItemFile* file = find_open(files, number);
    if (!file) {
        // A file that is not open has nothing more to read: a log that could not be opened then
        // costs one report here and the scan ends, instead of a report at every record for ever.
        raise_error(*files.failures, 52);
        return true;
    }
    if (file->at_end_flag) return true;
    if (files.shortcuts.end_test_from_buffer && buffer_shows_more(*file)) return false;
    uint64_t size = 0;
    // A size the system cannot tell ends the reading rather than loop on a file that cannot be read.
    if (!platform_file_size(file->handle, size)) return true;
    return file->position >= size;
}

void close_file(ItemFiles& files, int32_t number) {
    if (failure_pending(*files.failures)) return;
    for (auto it = files.open_files.begin(); it != files.open_files.end(); ++it) {
        if (it->number == number) {
            it->read_ahead.reset();  // its thread reads through the handle
            platform_close(it->handle);
            files.open_files.erase(it);
            return;
        }
    }
}

void close_all_files(ItemFiles& files) {
    for (ItemFile& file : files.open_files) {
        file.read_ahead.reset();  // its thread reads through the handle
        platform_close(file.handle);
    }
    files.open_files.clear();
}

// ---- the settings file's byte-order mark ----

void pass_utf8_byte_order_mark(ItemFiles& files, int32_t number) {
    if (failure_pending(*files.failures)) return;
    ItemFile* file = find_open(files, number);
    if (!file || file->position != 0) return;
    static const uint8_t mark[3] = {0xEF, 0xBB, 0xBF};
    uint8_t start[3] = {};
    int32_t failure = 0;  // a file that cannot be read here fails at its first item instead
    if (platform_read_at(file->handle, 0, start, sizeof start, failure) != 3) return;
    if (std::equal(start, start + 3, mark)) file->position = 3;
}
