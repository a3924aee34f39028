// Shortcut of the item reader: the items of a record found together in the read buffer.
//
// The rules read an item byte by byte, each byte through peek(), and collect a text item in the
// file's own text before handing it over. A log's records are short and plain: for the items that
// lie in the next 64 bytes of the buffer, the bytes that end items (commas, line breaks, byte 26)
// and those that need a closer look (blanks, tabs, quotes) are marked in one go, and a plain item
// is then found from the marks alone and handed to its target in one go. Why this gives what the
// rules give: a plain item begins in the window with no blank, tab or quote as its first byte or
// before its end, and a comma or a line break ends it (a line break with the byte after it in the
// window), so the rules would read exactly its bytes with nothing to trim, stop at the same
// separator, consume the same line break with its partner, and leave `position` and `at_end_flag`
// where this leaves them. Anything else (a quoted item, blanks around an item, an item that
// reaches past the window, a byte 26 before the separator, a number that is not a plain integer)
// is left to the rules, with nothing changed.
#include "items/item_file_from_buffer.h"

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/short_copy.h"
#include "items/item_bytes.h"
#include "items/item_file_read_ahead.h"

namespace {

void release_text(std::string& target) { std::string().swap(target); }

// Hands `length` bytes at `text` to `target` as the item read. A text does not keep the memory of
// a huge item once a short one replaces it.
inline void set_item_text(std::string& target, const uint8_t* text, size_t length) {
    if (target.size() != length && target.capacity() > keep_capacity && length <= keep_capacity) release_text(target);
    assign_short(target, reinterpret_cast<const char*>(text), length);
}

// The integer of a plain number item: an optional sign and one to five digits, with a value that
// fits 16 bits. The rules read such an item as exactly that value (the number form, rounded, ends
// at the separator). False for anything else.
bool plain_integer(const uint8_t* p, const uint8_t* end, int16_t& target) {
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (end - p < 1 || end - p > 5) return false;
    int32_t value = 0;
    for (; p != end; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
    }
    if (negative) value = -value;
    if (value < -32768 || value > 32767) return false;
    target = static_cast<int16_t>(value);
    return true;
}

struct ItemWindow {
    const uint8_t* bytes = nullptr;  // the buffer from `position` on; null when fewer than 64 bytes are left
    uint64_t ends = 0;               // bit i set: bytes[i] ends an unquoted item (comma, CR, LF or byte 26)
    uint64_t commas = 0;             // bit i set: bytes[i] is a comma
    uint64_t unusual = 0;            // bit i set: bytes[i] is a blank, a tab or a quote
};

ItemWindow item_window(const ItemFile& f) {
    ItemWindow window;
    const uint64_t offset = f.position - f.buffer_start;
    if (offset > f.buffer_length || f.buffer_length - offset < 64) return window;
    window.bytes = f.buffer.data() + offset;
    for (size_t block = 0; block < 64; block += 16) {
#if defined(__SSE2__)
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window.bytes + block));
        auto marks = [&sixteen](char a, char b, char c) {
            const __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8(a)), _mm_cmpeq_epi8(sixteen, _mm_set1_epi8(b))),
                _mm_cmpeq_epi8(sixteen, _mm_set1_epi8(c)));
            return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hits)));
        };
        const uint64_t commas = marks(',', ',', ',');
        window.commas |= commas << block;
        window.ends |= (commas | marks('\r', '\n', static_cast<char>(ctrl_z))) << block;
        window.unusual |= marks(' ', '\t', '"') << block;
#else
        for (size_t i = block; i < block + 16; ++i) {
            const uint8_t b = window.bytes[i];
            window.commas |= static_cast<uint64_t>(b == ',') << i;
            window.ends |= static_cast<uint64_t>(ends_text_item(b)) << i;
            window.unusual |= static_cast<uint64_t>(is_blank_or_tab(b) || b == '"') << i;
        }
#endif
    }
    return window;
}

}  // namespace

// The plain items from `target` on (see above); when no partner follows a line break but a byte 26
// does, the end of the file is met there and nothing more is taken. An integer item must also be a
// plain integer.
const ItemTarget* take_items_from_buffer(ItemFile& f, const ItemTarget* target, const ItemTarget* last) {
    const ItemWindow window = item_window(f);
    if (!window.bytes) return target;
    uint64_t at = 0;  // where the next item begins, from window.bytes
    bool at_end = false;
    for (; target != last && at < 64 && !at_end; ++target) {
        const uint64_t ends_from_here = window.ends >> at;
        if (ends_from_here == 0 || (window.unusual >> at & 1)) break;
        const uint64_t end = at + static_cast<uint64_t>(__builtin_ctzll(ends_from_here));
        if (end != at && (window.unusual >> (end - 1) & 1)) break;
        uint64_t next = end + 1;
        bool end_follows = false;
        if (!(window.commas >> end & 1)) {
            const uint8_t stop = window.bytes[end];
            if (!is_line_break(stop) || next >= 64) break;
            const uint8_t after = window.bytes[next];
            if (after == line_break_partner(stop)) ++next;
            else end_follows = after == ctrl_z;
        }
        if (target->text) set_item_text(*target->text, window.bytes + at, end - at);
        else if (!plain_integer(window.bytes + at, window.bytes + end, *target->integer)) break;
        at = next;
        at_end = end_follows;
    }
    if (at != 0) {
        f.position += at;
        f.at_end_flag = at_end;
    }
    return target;
}

ItemFile* plain_record_file(ItemFiles& files, int32_t number) {
    if (!files.shortcuts.items_from_buffer || !files.shortcuts.end_test_from_buffer) return nullptr;
    for (ItemFile& file : files.open_files)
        if (file.number == number) return &file;
    return nullptr;
}

namespace {

// The bytes of the 64 at `bytes` that are a comma or lower (bit i for bytes[i]): every byte that
// ends an item or needs a closer look (line breaks, byte 26, blanks, tabs, quotes) is among them,
// and in a log's records hardly any other.
uint64_t low_bytes(const uint8_t* bytes) {
    uint64_t low = 0;
    for (size_t block = 0; block < 64; block += 16) {
#if defined(__SSE2__)
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + block));
        const __m128i at_most_comma = _mm_cmpeq_epi8(_mm_min_epu8(sixteen, _mm_set1_epi8(',')), sixteen);
        low |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(at_most_comma))) << block;
#else
        for (size_t i = block; i < block + 16; ++i) low |= static_cast<uint64_t>(bytes[i] <= ',') << i;
#endif
    }
    return low;
}

// The place of the lowest bit set.
inline size_t lowest_bit(uint64_t bits) { return static_cast<unsigned>(__builtin_ctzll(bits)); }

// The SNR item as plain_integer reads it. Its usual forms, one or two digits after a sign or none,
// are always in range and give their value with that sign, as plain_integer gives it; they are read
// straight off, and every other form is left to plain_integer. The item is followed in the record by
// its comma and at least one more byte, so the two bytes after a sign are read whatever the item's
// length: the usual forms are then told without a branch that SNRs of one and two digits would
// take in turn, unforeseeably.
inline bool plain_snr(const uint8_t* p, size_t length, int16_t& target) {
    const bool negative = p[0] == '-';
    const size_t sign = length != 0 && (negative || p[0] == '+');
    const size_t digits = length - sign;
    const unsigned first = static_cast<unsigned>(p[sign]) - '0';
    const unsigned next = static_cast<unsigned>(p[sign + 1]) - '0';
    const unsigned second = digits == 2 ? next : 0;
    if ((digits - 1 <= 1) & (first <= 9) & (second <= 9)) {
        const int value = static_cast<int>(digits == 1 ? first : first * 10 + next);
        target = static_cast<int16_t>(negative ? -value : value);
        return true;
    }
    return plain_integer(p, p + length, target);
}

}  // namespace

// Why the rules read exactly these items: no item begins with a blank, a tab or a quote, so none is
// quoted and no blank is skipped; each text item then runs to its comma or line break with nothing
// to trim; a comma is consumed with its item, a line break with its partner when that follows; the
// number item is a plain integer (see plain_integer) that ends at its comma. Every peek on the way
// returns a byte of the record or the byte after its line break, none a byte 26, so `at_end_flag`
// ends clear; the items end in the buffer, so no read asks the system for more.
bool plain_record_ahead(const ItemFile& f, PlainRecord& record) {
    if (f.at_end_flag) return false;
    const uint64_t offset = f.position - f.buffer_start;
    if (offset > f.buffer_length) return false;
    // Shortcut (item_file_read_ahead.cpp): the record found by the reader running ahead, which
    // looked at the same bytes with plain_record_at.
    if (f.read_ahead && marked_record(*f.read_ahead, f.buffer.data(), static_cast<size_t>(offset), record)) return true;
    return plain_record_at(f.buffer.data() + offset, f.buffer_length - static_cast<size_t>(offset), record);
}

bool plain_record_at(const uint8_t* bytes, size_t available, PlainRecord& record) {
    if (available < 64) return false;
    auto item = [bytes](size_t start, size_t end) {
        return std::string_view(reinterpret_cast<const char*>(bytes + start), end - start);
    };
    const uint64_t low = low_bytes(bytes);
    // Mostly the six lowest bytes are the six ends, five commas and a line break: nothing else in
    // the record is a comma or lower. A record has at least six. `after[k]` is the low bytes with
    // the first k taken away: when after[5] is not empty none is, and the ends are their lowest
    // bits (one test instead of one per end).
    uint64_t after[6];
    after[0] = low;
    for (size_t k = 1; k < 6; ++k) after[k] = after[k - 1] & (after[k - 1] - 1);
    if (after[5] == 0) return false;
    size_t ends[6];
    for (size_t k = 0; k < 6; ++k) ends[k] = lowest_bit(after[k]);
    const unsigned not_commas = (bytes[ends[0]] ^ ',') | (bytes[ends[1]] ^ ',') | (bytes[ends[2]] ^ ',') |
                                (bytes[ends[3]] ^ ',') | (bytes[ends[4]] ^ ',');
    size_t next = ends[5] + 1;
    if (not_commas == 0 && is_line_break(bytes[ends[5]])) {
        size_t start = 0;
        for (int k = 0; k < 6; ++k) {
            record.items[k] = item(start, ends[k]);
            start = ends[k] + 1;
        }
        record.items_above_comma = true;
    } else {
        // Other low bytes among the items, or a comma after the sixth: gone through one by one.
        size_t items = 0, start = 0;
        record.items_above_comma = false;
        for (uint64_t rest = low; items < 6; rest &= rest - 1) {
            if (rest == 0) return false;
            const size_t at = lowest_bit(rest);
            const uint8_t b = bytes[at];
            if (b == ',') {
                record.items[items++] = item(start, at);
                start = next = at + 1;
            } else if (is_line_break(b)) {
                if (items != 5) return false;
                record.items[items++] = item(start, at);
                next = at + 1;
            } else if (is_blank_or_tab(b) || b == '"' || b == ctrl_z) {
                return false;
            }
        }
    }
    const uint8_t last = bytes[next - 1];
    if (is_line_break(last)) {
        if (next >= 64) return false;
        if (bytes[next] == line_break_partner(last)) ++next;
        else if (bytes[next] == ctrl_z) return false;
    }
    const uint8_t* snr = reinterpret_cast<const uint8_t*>(record.items[4].data());
    if (!plain_snr(snr, record.items[4].size(), record.snr)) return false;
    record.length = next;
    record.worked_out.reset();
    return true;
}
