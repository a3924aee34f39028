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
#include <string_view>

#include "spotlog/scan_shortcuts.h"

namespace {

// Rounds a fifth of a whole number to the nearest whole number. A fifth is never halfway between
// two whole numbers: fractions of .6 and .8 round up, the rest down.
int32_t nearest_to_fifth(int32_t fifths) {
    // (fifths + 2) / 5 rounded down. The fifths here lie above -1 100 000 (a 16-bit SNR times 32),
    // so a whole number of fives lifts them above 0 for a division without a sign.
    constexpr int32_t lift = 220000;
    return static_cast<int32_t>(static_cast<uint32_t>(fifths + 2 + 5 * lift) / 5u) - lift;
}

// The two-digit field from character `first` on (counted from 0), or -1 when it is not two digits.
int field(std::string_view text, size_t first) {
    const unsigned tens = static_cast<unsigned>(static_cast<uint8_t>(text[first])) - '0';
    const unsigned ones = static_cast<unsigned>(static_cast<uint8_t>(text[first + 1])) - '0';
    if (tens > 9 || ones > 9) return -1;
    return static_cast<int>(tens * 10 + ones);
}

}  // namespace

bool whole_time_numbers(std::string_view time_text, int16_t snr, RecordNumbers& numbers) {
    if (time_text.size() != 8) return false;
    const int hours = field(time_text, 0), minutes = field(time_text, 3), seconds = field(time_text, 6);
    if (hours < 0 || minutes < 0 || seconds < 0) return false;
    numbers.seconds = hours * 3600 + minutes * 60 + seconds;
    numbers.plot_x = nearest_to_fifth(120 * hours + 2 * minutes);
    numbers.plot_y = nearest_to_fifth(32 * static_cast<int32_t>(snr) + 325);
    return true;
}
