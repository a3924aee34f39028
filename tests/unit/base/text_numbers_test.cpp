// The number reader and writer of the scan: the value at the front of a text (text_value) and a
// 16-bit integer written as text (number_text, and its length with a blank).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "base/text_numbers.h"

namespace {

TEST(TextValue, ReadsANumberFromTheFront) {
    const long double infinity = std::numeric_limits<long double>::infinity();
    const struct {
        const char* text;
        long double value;
    } cases[] = {
        {"", 0},
        {"12", 12},
        {" 1 2 ", 12},
        {"\t-3", -3},
        {" - 5", -5},
        {"+4", 4},
        {"1.5", 1.5L},
        {".5", 0.5L},
        {"5.", 5},
        {"0.1", 0.1L},
        {"1.2.3", 1.2L},
        {"12abc", 12},
        {"1,5", 1},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"+-5", 0},
        {"1E3", 1000},
        {"1e3", 1000},
        {"1D2", 100},
        {"1d-2", 0.01L},
        {"2E+2", 200},
        {"1 E 3", 1000},
        {"1E", 1},
        {"E5", 0},
        {"&H1F", 31},
        {"&hff", 255},
        {"&O17", 15},
        {"&o78", 7},
        {"&H", 0},
        {"&", 0},
        {"&X12", 0},
        {"&HG", 0},
        {"9007199254740993", 9007199254740993.0L},          // not a double, but exact here
        {"18446744073709551615", 18446744073709551615.0L},  // 2^64 - 1
        {"1E999", 1E999L},
        {"1E99999", infinity},
        {"-1E99999", -infinity},
        {"1E-99999", 0},
        {"1E99999999999999999999999999", infinity},
        {"0.000000000000000000000000000000000000001E39", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(text_value(c.text), c.value) << "'" << c.text << "'";
    EXPECT_FALSE(std::signbit(text_value("-0")));
}

TEST(NumberText, BlankOrMinusBeforeTheDigits) {
    const std::pair<int16_t, const char*> cases[] = {
        {5, " 5"}, {-12, "-12"}, {0, " 0"}, {32767, " 32767"}, {-32768, "-32768"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(number_text(n), text);
}

// Every SNR is written as std::to_string writes it, after a blank when it is not negative.
TEST(NumberText, OfEverySnrAsToStringWrites) {
    for (int n = -32768; n <= 32767; ++n) {
        ASSERT_EQ(number_text(static_cast<int16_t>(n)), (n < 0 ? "" : " ") + std::to_string(n)) << n;
        ASSERT_EQ(number_text_and_blank_length(static_cast<int16_t>(n)),
                  number_text(static_cast<int16_t>(n)).size() + 1)
            << n;
    }
}

}  // namespace
