#include "spotlog/item_file.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int end_of_items = -1;  // the end of the file, or a byte 26 that stands for it
constexpr int read_failed = -2;   // the system refused a read; the code is in Cursor::failure
constexpr int ctrl_z = 26;

// A number may hold this many significant digits and this many exponent digits; more is "Overflow".
constexpr uint64_t max_significant_digits = 256;
constexpr uint64_t max_exponent_digits = 18;

// The bytes that end a scan; the byte 26 (the end of the file) always among them.
template <int... Stops>
struct StopBytes {
    static bool has(int b) { return b == ctrl_z || ((b == Stops) || ...); }

    // The first byte in [p, end) that ends the scan, or `end`. This is the reader's hot loop: a
    // log of a million records is read again at every refresh. Where SSE2 is there (every x86-64),
    // sixteen bytes are tested at a time.
    static const uint8_t* find(const uint8_t* p, const uint8_t* end) {
#if defined(__SSE2__)
        while (end - p >= 16) {
            __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i hits = _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(ctrl_z)));
            ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(Stops))))), ...);
            int mask = _mm_movemask_epi8(hits);
            if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
            p += 16;
        }
#endif
        while (p != end && !has(*p)) ++p;
        return p;
    }
};

using TextItemEnds = StopBytes<',', '\r', '\n'>;
using QuotedItemEnds = StopBytes<'"'>;
using NumberRestStops = StopBytes<',', '\r', '\n', ' '>;

// Texts keep their memory from item to item, but not the memory of a huge item once it is gone.
constexpr size_t keep_capacity = 64 * 1024;

// One item read in progress on one file.
struct Cursor {
    ItemFile& file;
    size_t buffer_size;
    int32_t failure = 0;
};

// Reads the bytes from `position` on into the buffer. False when the system refuses the read.
bool refill(Cursor& c) {
    ItemFile& f = c.file;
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
inline int peek(Cursor& c) {
    ItemFile& f = c.file;
    uint64_t offset = f.position - f.buffer_start;
    if (offset >= f.buffer_length) {
        // Past the bytes read so far: ask the system again, so bytes appended meanwhile are read.
        if (!refill(c)) return read_failed;
        if (f.buffer_length == 0) {
            f.at_end_flag = true;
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

inline void skip(Cursor& c) { ++c.file.position; }

// Moves over the bytes that are not in `Stops`, appending them to `out` when it is given, and
// returns what peek() gives at the first stop, across as many buffer refills as it takes.
template <class Stops>
int scan_until(Cursor& c, std::string* out) {
    ItemFile& f = c.file;
    for (;;) {
        uint64_t offset = f.position - f.buffer_start;
        if (offset >= f.buffer_length) {
            int b = peek(c);
            if (b < 0 || Stops::has(b)) return b;
            offset = 0;
        }
        const uint8_t* begin = f.buffer.data() + offset;
        const uint8_t* end = f.buffer.data() + f.buffer_length;
        const uint8_t* p = Stops::find(begin, end);
        if (out) out->append(reinterpret_cast<const char*>(begin), static_cast<size_t>(p - begin));
        f.position += static_cast<uint64_t>(p - begin);
        if (p != end) return peek(c);
    }
}

// `b`, a CR or an LF, is at `position`: consumes it, and its partner when that comes next, as one
// line break. The byte after the line break is left unread.
void consume_line_break(Cursor& c, int b) {
    skip(c);
    int partner = b == '\r' ? '\n' : '\r';
    if (peek(c) == partner) skip(c);
}

// The end of an item at the byte `b`: a comma is consumed, a CR or LF as one line break.
int finish_at_separator(Cursor& c, int b) {
    if (b == ',') {
        skip(c);
    } else if (b == '\r' || b == '\n') {
        consume_line_break(c, b);
    }
    return c.failure != 0 ? read_failed : 0;
}

// Reads one text item into `item`. Returns 0, end_of_items when no item was left before the end of
// the file, or read_failed.
int scan_text_item(Cursor& c, std::string& item) {
    item.clear();
    int b = peek(c);
    while (b == ' ' || b == '\t') {
        skip(c);
        b = peek(c);
    }
    if (b < 0) return b;
    if (b == '"') {
        // Quoted: everything up to the closing quote, commas and line breaks included; then the
        // rest of the item up to its separator is dropped.
        skip(c);
        b = scan_until<QuotedItemEnds>(c, &item);
        if (b != '"') return b == read_failed ? read_failed : 0;  // the end of the file closes it
        skip(c);
        b = scan_until<TextItemEnds>(c, nullptr);
    } else {
        b = scan_until<TextItemEnds>(c, &item);
        size_t keep = item.size();
        while (keep > 0 && (item[keep - 1] == ' ' || item[keep - 1] == '\t')) --keep;
        item.resize(keep);
    }
    if (b == read_failed) return read_failed;
    return finish_at_separator(c, b);
}

// Hands `length` bytes at `text` to `target` as the item read.
inline void set_item_text(std::string& target, const char* text, size_t length) {
    if (target.size() == length && length <= 16) {
        // Most items of a log are as long as the same item of the record before (times, locators,
        // frequencies, modes): their bytes are simply written over, without a library call.
        char* out = &target[0];
        if (length >= 8) {
            std::memcpy(out, text, 8);
            std::memcpy(out + length - 8, text + length - 8, 8);
        } else if (length >= 4) {
            std::memcpy(out, text, 4);
            std::memcpy(out + length - 4, text + length - 4, 4);
        } else {
            for (size_t i = 0; i < length; ++i) out[i] = text[i];
        }
    } else if (target.capacity() > keep_capacity && length <= keep_capacity) {
        target = std::string(text, length);
    } else {
        target.clear();  // cheaper than assign() for the short texts of a log
        target.append(text, length);
    }
}

// The common case of a text item: unquoted, and lying with its separator (and the partner of a
// line break) wholly inside the bytes already in the buffer. It is then handed to `target` straight
// from the buffer, without a copy in between. Returns false, having changed nothing, whenever the
// item needs more than that; scan_text_item then reads it by the same rules.
bool take_text_item_from_buffer(ItemFile& f, std::string& target) {
    uint64_t offset = f.position - f.buffer_start;
    if (offset >= f.buffer_length) return false;
    const uint8_t* p = f.buffer.data() + offset;
    const uint8_t* end = f.buffer.data() + f.buffer_length;
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
    if (p == end || *p == '"' || *p == ctrl_z) return false;
    const uint8_t* item = p;
    p = TextItemEnds::find(p, end);
    if (p == end) return false;
    const uint8_t* item_end = p;
    while (item_end != item && (item_end[-1] == ' ' || item_end[-1] == '\t')) --item_end;
    bool at_end = false;
    if (*p == ctrl_z) {
        at_end = true;  // the position stays on the byte 26
    } else if (*p == ',') {
        ++p;
    } else {
        int partner = *p == '\r' ? '\n' : '\r';
        if (++p == end) return false;  // the look-ahead needs the next buffer
        if (*p == partner) {
            ++p;
        } else {
            at_end = *p == ctrl_z;
        }
    }
    set_item_text(target, reinterpret_cast<const char*>(item), static_cast<size_t>(item_end - item));
    f.position = f.buffer_start + static_cast<uint64_t>(p - f.buffer.data());
    f.at_end_flag = at_end;
    return true;
}

// The common case of a number item: blanks, an optional sign and one to five digits whose value
// fits 16 bits, followed by a comma or a line break (and the partner of a line break) inside the
// bytes already in the buffer. It then reads as the general rules read it. Returns false, having
// changed nothing, whenever the item needs more than that; the general reading takes it then.
bool take_integer_item_from_buffer(ItemFile& f, int16_t& target) {
    uint64_t offset = f.position - f.buffer_start;
    if (offset >= f.buffer_length) return false;
    const uint8_t* p = f.buffer.data() + offset;
    const uint8_t* end = f.buffer.data() + f.buffer_length;
    while (p != end && *p == ' ') ++p;
    if (p == end) return false;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int32_t value = 0;
    int digits = 0;
    for (; p != end && *p >= '0' && *p <= '9' && digits <= 5; ++p, ++digits) value = value * 10 + (*p - '0');
    if (digits == 0 || digits > 5 || p == end) return false;
    if (negative) value = -value;
    if (value < -32768 || value > 32767) return false;
    bool at_end = false;
    if (*p == ',') {
        ++p;
    } else if (*p == '\r' || *p == '\n') {
        int partner = *p == '\r' ? '\n' : '\r';
        if (++p == end) return false;  // the look-ahead needs the next buffer
        if (*p == partner) {
            ++p;
        } else {
            at_end = *p == ctrl_z;
        }
    } else {
        return false;
    }
    target = static_cast<int16_t>(value);
    f.position = f.buffer_start + static_cast<uint64_t>(p - f.buffer.data());
    f.at_end_flag = at_end;
    return true;
}

// ---- the items of a record, found together ----
//
// Each take above finds where its item ends by looking at the bytes from where the item before it
// ended. For the items of a record that lie in the next 64 bytes of the buffer, the bytes that end
// items and those that need a closer look are marked in one go instead; a plain item followed by a
// comma is then found from the marks alone.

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
            window.ends |= static_cast<uint64_t>(TextItemEnds::has(b)) << i;
            window.unusual |= static_cast<uint64_t>(b == ' ' || b == '\t' || b == '"') << i;
        }
#endif
    }
    return window;
}

// The integer of a plain item: an optional sign and one to five digits, with a value that fits
// 16 bits, as take_integer_item_from_buffer reads it. False for anything else.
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

// Takes the items from `target` on that are plain: each begins in the window, with no blank, tab
// or quote as its first byte or before its end, and a comma or a line break ends it (a line break
// with the byte after it in the window). The takes above give such an item as its bytes up to its
// end, with nothing to trim, and go on after the comma, or after the line break and its partner;
// when no partner follows a line break but a byte 26 does, the end of the file is met there and
// nothing more is taken. An integer item must also be plain_integer. Returns the first target not
// taken.
const ItemTarget* take_plain_items(ItemFile& f, const ItemTarget* target, const ItemTarget* last) {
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
            if ((stop != '\r' && stop != '\n') || next >= 64) break;
            const uint8_t after = window.bytes[next];
            if (after == (stop == '\r' ? '\n' : '\r')) ++next;
            else end_follows = after == ctrl_z;
        }
        if (target->text) set_item_text(*target->text, reinterpret_cast<const char*>(window.bytes + at), end - at);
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

int digit_value(int b, int base) {
    if (b >= '0' && b <= '9') return b - '0' < base ? b - '0' : -1;
    if (base == 16 && b >= 'A' && b <= 'F') return b - 'A' + 10;
    if (base == 16 && b >= 'a' && b <= 'f') return b - 'a' + 10;
    return -1;
}

bool is_digit(int b) { return b >= '0' && b <= '9'; }

// Rounds to the nearest integer, halves to even, for magnitudes far below 2^52.
double round_half_even(double x) {
    double floor = std::floor(x);
    double rest = x - floor;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(floor, 2.0) != 0.0)) floor += 1.0;
    return floor;
}

// Reads &H and &O numbers. Their digits give a 16-bit pattern, as hexadecimal and octal constants
// do in this family of readers: &H0 to &H7FFF are 0 to 32767 and &H8000 to &HFFFF are -32768 to -1
// (&HFFFF is -1, &O177777 too). Leading zeros do not count; a value above &HFFFF is "Overflow".
int scan_based_number(Cursor& c, int base, int16_t& value, bool& overflow) {
    uint32_t pattern = 0;
    int b = peek(c);
    for (int d = digit_value(b, base); d >= 0; d = digit_value(b, base)) {
        if (!overflow) {
            pattern = pattern * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
            if (pattern > 0xFFFF) overflow = true;
        }
        skip(c);
        b = peek(c);
    }
    if (!overflow) value = static_cast<int16_t>(pattern >= 0x8000 ? static_cast<int32_t>(pattern) - 0x10000
                                                                  : static_cast<int32_t>(pattern));
    return b;
}

// Reads a number that begins with the byte `b` at `position`. Leaves `position` on the byte that
// ended it and returns that byte as peek() gives it. `value` is 0 when no digit was read.
//
// Significant digits are those of the mantissa from its first non-zero digit on (integer and
// fraction part alike, trailing zeros included): leading zeros hold no value, so a long run of them
// is not "Overflow". Exponent digits are counted the same way, without leading zeros. The limits
// apply to the digits as written, whatever the value would be.
int scan_number(Cursor& c, int b, int16_t& value, bool& overflow) {
    value = 0;
    overflow = false;
    if (b == '&') {
        skip(c);
        b = peek(c);
        int base = (b == 'H' || b == 'h') ? 16 : (b == 'O' || b == 'o') ? 8 : 0;
        if (base == 0) return b;  // any other byte: the value is 0 and the byte is the rest of the item
        skip(c);
        return scan_based_number(c, base, value, overflow);
    }
    bool negative = false;
    if (b == '+' || b == '-') {
        negative = b == '-';
        skip(c);
        b = peek(c);
    }
    char digits[max_significant_digits];  // the significant digits, as far as they are held
    size_t held = 0;
    uint64_t significant = 0;  // how many significant digits were written
    int64_t scale = 0;         // the value is digits x 10^(scale + exponent)
    auto take_digit = [&](int digit) {
        if (significant == 0 && digit == '0') return;
        if (++significant <= max_significant_digits) digits[held++] = static_cast<char>(digit);
    };
    for (; is_digit(b); b = peek(c)) {
        take_digit(b);
        skip(c);
    }
    if (b == '.') {
        skip(c);
        for (b = peek(c); is_digit(b); b = peek(c)) {
            take_digit(b);
            --scale;
            skip(c);
        }
    }
    int64_t exponent = 0;
    uint64_t exponent_digits = 0;
    if (b == 'D' || b == 'd' || b == 'E' || b == 'e') {
        skip(c);
        b = peek(c);
        bool exponent_negative = false;
        if (b == '+' || b == '-') {
            exponent_negative = b == '-';
            skip(c);
            b = peek(c);
        }
        for (; is_digit(b); b = peek(c)) {
            if (exponent_digits > 0 || b != '0') {
                if (++exponent_digits <= max_exponent_digits) exponent = exponent * 10 + (b - '0');
            }
            skip(c);
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (b == read_failed) return b;
    if (significant > max_significant_digits || exponent_digits > max_exponent_digits) {
        overflow = true;
        return b;
    }
    if (held == 0) return b;  // no digit, or zeros only
    // The value lies in [10^magnitude, 10^(magnitude + 1)). From 10^5 on it is out of range (and
    // perhaps too large for a double: "Overflow" all the same); below 0.1 it rounds to 0.
    int64_t power = scale + exponent;
    int64_t magnitude = static_cast<int64_t>(held) + power - 1;
    if (magnitude >= 5) {
        overflow = true;
        return b;
    }
    if (magnitude < -1) return b;
    // Taken as the nearest double first, then rounded. With at most 15 digits and a power of ten
    // that a double holds exactly, one multiplication or division of exact operands gives the
    // nearest double; longer forms go through strtod (no decimal point is written, so the locale
    // cannot change the reading).
    double x;
    if (held <= 15 && power >= -22) {
        static const double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        uint64_t mantissa = 0;
        for (size_t i = 0; i < held; ++i) mantissa = mantissa * 10 + static_cast<uint64_t>(digits[i] - '0');
        x = static_cast<double>(mantissa);
        x = power >= 0 ? x * powers_of_ten[power] : x / powers_of_ten[-power];
    } else {
        std::string form(digits, held);
        form += 'e';
        form += std::to_string(power);
        x = std::strtod(form.c_str(), nullptr);
    }
    x = round_half_even(negative ? -x : x);
    if (x < -32768.0 || x > 32767.0) {
        overflow = true;
        return b;
    }
    value = static_cast<int16_t>(x);
    return b;
}

// The rest of a number item, from the byte `b` that ended the number: a comma or a line break
// ends it and is consumed, the end of the file ends it; after a blank, the first byte that is no
// blank, comma or line break is left to begin the next item; any other byte is skipped.
int finish_number_item(Cursor& c, int b) {
    bool after_blank = false;
    for (;;) {
        if (b == read_failed) return read_failed;
        if (b == end_of_items) break;
        if (b == ',' || b == '\r' || b == '\n') return finish_at_separator(c, b);
        if (b == ' ') {
            after_blank = true;
            skip(c);
            b = peek(c);
            continue;
        }
        if (after_blank) break;
        b = scan_until<NumberRestStops>(c, nullptr);
    }
    return c.failure != 0 ? read_failed : 0;
}

ItemFile* find_open(ItemFiles& files, int32_t number) {
    for (ItemFile& file : files.open_files)
        if (file.number == number) return &file;
    return nullptr;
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
    int first = peek(c);
    if (first == read_failed) {
        platform_close(file.handle);
        raise_error(failures, c.failure);
        return;
    }
    file.at_end_flag = first == end_of_items && file.buffer_length > 0;
    files.open_files.push_back(std::move(file));
}

void read_text_item(ItemFiles& files, int32_t number, std::string& target) {
    FailureState& failures = *files.failures;
    if (failure_pending(failures)) return;
    ItemFile* file = find_open(files, number);
    if (!file) {
        raise_error(failures, 52);
        return;
    }
    if (!files.literal_items && take_text_item_from_buffer(*file, target)) return;
    Cursor c{*file, files.buffer_size};
    int result = scan_text_item(c, file->item);
    if (result == read_failed) {
        raise_error(failures, c.failure);
    } else if (result == end_of_items) {
        if (target.capacity() > keep_capacity) std::string().swap(target);
        target.clear();
        raise_error(failures, 62);
    } else {
        target.swap(file->item);  // the caller's old text keeps its capacity for the next item
        if (file->item.capacity() > keep_capacity) std::string().swap(file->item);
    }
}

void read_integer_item(ItemFiles& files, int32_t number, int16_t& target) {
    FailureState& failures = *files.failures;
    if (failure_pending(failures)) return;
    ItemFile* file = find_open(files, number);
    if (!file) {
        target = 0;
        raise_error(failures, 52);
        return;
    }
    if (!files.literal_items && take_integer_item_from_buffer(*file, target)) return;
    Cursor c{*file, files.buffer_size};
    int b = peek(c);
    while (b == ' ') {  // blanks only: a tab begins the item and reads as 0
        skip(c);
        b = peek(c);
    }
    if (b == end_of_items) {
        target = 0;
        raise_error(failures, 62);
        return;
    }
    int16_t value = 0;
    bool overflow = false;
    if (b != read_failed) b = scan_number(c, b, value, overflow);
    if (finish_number_item(c, b) == read_failed) {
        target = 0;
        raise_error(failures, c.failure);
    } else if (overflow) {
        target = 0;
        raise_error(failures, 6);
    } else {
        target = value;
    }
}

void read_items(ItemFiles& files, int32_t number, std::initializer_list<ItemTarget> targets) {
    if (failure_pending(*files.failures)) return;
    ItemFile* file = find_open(files, number);
    const ItemTarget* target = targets.begin();
    // Items that lie in the buffer are taken from it; from the first that does not on, each item is
    // read by the general rules (which also raise the failures).
    if (file && !files.literal_items) {
        target = take_plain_items(*file, target, targets.end());
        for (; target != targets.end(); ++target) {
            const bool taken = target->text ? take_text_item_from_buffer(*file, *target->text)
                                            : take_integer_item_from_buffer(*file, *target->integer);
            if (!taken) break;
        }
    }
    for (; target != targets.end(); ++target) {
        if (target->text) read_text_item(files, number, *target->text);
        else read_integer_item(files, number, *target->integer);
    }
}

bool at_end_of_file(ItemFiles& files, int32_t number) {
    FailureState& failures = *files.failures;
    if (failure_pending(failures)) return false;
    ItemFile* file = find_open(files, number);
    if (!file) {
        raise_error(failures, 52);
        return false;
    }
    if (file->at_end_flag) return true;
    // The end test runs once per record, so asking the system for the size every time would cost a
    // system call per record. Bytes at `position` already read into the buffer prove that the file
    // was longer than `position` when they were read, so the answer "not at the end" is given from
    // them. Only past the buffered bytes is the size taken afresh, which is where a writer's
    // appended records matter. A file cut short under the reader is noticed only past the bytes
    // already read, which are handed out as they were read. `literal_end_test` asks the system
    // every time.
    if (!files.literal_end_test && file->position - file->buffer_start < file->buffer_length) return false;
    uint64_t size = 0;
    // A size the system cannot tell ends the reading rather than loop on a file that cannot be read.
    if (!platform_file_size(file->handle, size)) return true;
    return file->position >= size;
}

void close_file(ItemFiles& files, int32_t number) {
    if (failure_pending(*files.failures)) return;
    for (auto it = files.open_files.begin(); it != files.open_files.end(); ++it) {
        if (it->number == number) {
            platform_close(it->handle);
            files.open_files.erase(it);
            return;
        }
    }
}

void close_all_files(ItemFiles& files) {
    for (ItemFile& file : files.open_files) platform_close(file.handle);
    files.open_files.clear();
}
