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
#include "spotlog/item_file_from_buffer.h"

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/short_copy.h"
#include "spotlog/item_bytes.h"

namespace {

void release_text(std::string& target) { std::string().swap(target); }

// Hands `length` bytes at `text` to `target` as the item read. A text does not keep the memory of
// a huge item once a short one replaces it.
inline void set_item_text(std::string& target, const uint8_t* text, size_t length) {
    if (target.size() != length && target.capacity() > keep_capacity && length <= keep_capacity)
        release_text(target);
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
    uint64_t ends = 0;     // bit i set: bytes[i] ends an unquoted item (comma, CR, LF or byte 26)
    uint64_t commas = 0;   // bit i set: bytes[i] is a comma
    uint64_t unusual = 0;  // bit i set: bytes[i] is a blank, a tab or a quote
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
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8(a)),
                                                           _mm_cmpeq_epi8(sixteen, _mm_set1_epi8(b))),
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
