#include "base/text_numbers.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/number_form.h"

namespace {

// The text's bytes with blanks and tabs passed over.
struct PackedText {
    std::string_view text;
    size_t at = 0;
    int peek() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        return at < text.size() ? static_cast<uint8_t>(text[at]) : -1;
    }
    void skip() { ++at; }
};

// A power of ten beyond this overflows or underflows a long double whatever the digits, so the
// text handed to the conversion never needs a larger one.
constexpr int64_t power_limit = 1000000;

long double decimal_value(const NumberForm& form) {
    if (form.digits.empty()) return 0.0L;  // no digit, or zeros only: +0 whatever the sign
    // The digits as a whole number times a power of ten, written without a decimal point so that
    // the conversion does not depend on the locale; it is correctly rounded, so whole numbers that
    // a long double can hold come out exact.
    int64_t power = form.scale + form.exponent;
    const int64_t held = static_cast<int64_t>(form.digits.size());
    if (power > power_limit) power = power_limit;
    if (power < -power_limit - held) power = -power_limit - held;
    const std::string written = form.digits + "e" + std::to_string(power);
    const int saved_errno = errno;
    const long double magnitude = std::strtold(written.c_str(), nullptr);
    errno = saved_errno;
    return form.negative ? -magnitude : magnitude;
}

long double based_value(const NumberForm& form) {
    long double value = 0.0L;
    for (char digit : form.digits) value = value * form.base + digit_value(static_cast<uint8_t>(digit), form.base);
    return value;
}

}  // namespace

long double text_value(std::string_view text) {
    PackedText source{text};
    const NumberForm form = read_number_form(source, text.size());
    if (form.base == 10) return decimal_value(form);
    return based_value(form);  // 0 for an ampersand followed by anything else
}

std::string_view number_text_and_blank(int16_t n, char (&out)[8]) {
    int32_t rest = n < 0 ? -static_cast<int32_t>(n) : n;
    size_t length = 0;
    out[length++] = n < 0 ? '-' : ' ';
    if (rest < 100) {  // the SNRs of a log: one or two digits, written at once
        if (rest >= 10) out[length++] = static_cast<char>('0' + rest / 10);
        out[length++] = static_cast<char>('0' + rest % 10);
    } else {
        char digits[5];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        while (count > 0) out[length++] = digits[--count];
    }
    out[length++] = ' ';
    return std::string_view(out, length);
}

std::string number_text(int16_t n) {
    char written[8];
    const std::string_view text = number_text_and_blank(n, written);
    return std::string(text.substr(0, text.size() - 1));
}
