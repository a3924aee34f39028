// Numbers and texts: the value at the front of a text (text_value) and a 16-bit integer written as
// text (number_text), as the scan reads time fields and writes SNRs; digits and letters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A decimal digit, 0 to 9 (not the locale's idea of one).
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The same text but for the case of the letters A to Z (the names of files and bands).
inline bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The number at the front of a text, read in extended precision. Blanks and tabs count nowhere,
// not even between digits; the empty text and a text without a digit give 0; &H and &O forms are
// read as hexadecimal and octal digits; a whole number is exact.
long double text_value(std::string_view text);

// n in decimal without leading zeros, after a minus sign when negative and a blank otherwise.
std::string number_text(int16_t n);

// number_text(n) followed by one blank, written into `out` (at most seven bytes): the scan prints
// it as one piece of the latest-spot line for every record.
std::string_view number_text_and_blank(int16_t n, char (&out)[8]);

// The length of number_text_and_blank(n): the sign or blank, the digits and the blank.
inline size_t number_text_and_blank_length(int16_t n) {
    const int32_t magnitude = n < 0 ? -static_cast<int32_t>(n) : n;
    if (magnitude < 100) return magnitude < 10 ? 3 : 4;  // the SNRs of a log
    return magnitude < 1000 ? 5 : magnitude < 10000 ? 6 : 7;
}
