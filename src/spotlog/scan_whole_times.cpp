// Shortcut of the scan: the numbers of a record with a whole time text, in integers.
//
// The rules read the time text's fields with text_value and compute in extended precision:
// seconds = round(h x 3600 + m x 60 + s), plot_x = round(h x 24 + m / 2.5) and
// plot_y = round(snr x 6.4 + 65). Most time texts of a log are hh:mm:ss with digits, so each field
// is a whole number from 0 to 99 that text_value reads exactly. Why the integers give the same:
// - the seconds are then a whole sum, exact in extended precision, and need no rounding;
// - h x 24 + m / 2.5 is (120 h + 2 m) / 5 exactly, a fifth that is never halfway between two whole
//   numbers, and the extended-precision arithmetic errs by far less than the tenth that separates
//   its fraction from a half: it rounds to the nearest whole number of the fifth;
// - the double nearest 6.4 exceeds it by less than 4e-16, so for any 16-bit snr, snr x 6.4 + 65 in
//   extended precision lies within 2e-11 of (32 snr + 325) / 5, again a fifth never halfway.
#include <cstring>
#include <string_view>

#include "spotlog/scan_whole_times.h"

#include "spotlog/scan.h"

namespace {

// Rounds a fifth of a whole number to the nearest whole number. A fifth is never halfway between
// two whole numbers: fractions of .6 and .8 round up, the rest down.
int32_t nearest_to_fifth(int32_t fifths) {
    // (fifths + 2) / 5 rounded down. The fifths here lie above -1 100 000 (a 16-bit SNR times 32),
    // so a whole number of fives lifts them above 0 for a division without a sign.
    constexpr int32_t lift = 220000;
    return static_cast<int32_t>(static_cast<uint32_t>(fifths + 2 + 5 * lift) / 5u) - lift;
}

// The eight bytes of a time text as one word, the first in the lowest byte.
uint64_t eight_bytes(const char* text) {
    uint64_t word = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(&word, text, 8);
#else
    for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<uint8_t>(text[i]);
#endif
    return word;
}

}  // namespace

bool whole_time_numbers(std::string_view time_text, int16_t snr, RecordNumbers& numbers) {
    if (time_text.size() != 8) return false;
    // The six digits of hh:mm:ss all at once: XOR with '0' gives a digit's value (0-9), and any
    // other byte something above 9. The separators are masked out; adding 0x76 to a byte of 0-9
    // leaves its top bit clear and to any other byte sets it (its own top bit, if set, counts too).
    constexpr uint64_t digit_bytes = 0xFFFF00FFFF00FFFFu, each_byte = 0x0101010101010101u;
    const uint64_t values = (eight_bytes(time_text.data()) ^ 0x30 * each_byte) & digit_bytes;
    if (((values + 0x76 * each_byte) | values) & digit_bytes & 0x80 * each_byte) return false;
    // Byte k becomes ten times byte k plus byte k + 1 (at most 99: no byte carries into the next),
    // so that bytes 0, 3 and 6 hold the hours, minutes and seconds.
    const uint64_t fields = values * 10 + (values >> 8);
    const int hours = static_cast<int>(fields & 0xFF), minutes = static_cast<int>(fields >> 24 & 0xFF),
              seconds = static_cast<int>(fields >> 48 & 0xFF);
    numbers.seconds = hours * 3600 + minutes * 60 + seconds;
    numbers.plot_x = nearest_to_fifth(120 * hours + 2 * minutes);
    numbers.plot_y = nearest_to_fifth(32 * static_cast<int32_t>(snr) + 325);
    return true;
}
