// The one reader of numbers written as text, shared by the item reader (number items of a file)
// and text_value (the front of a text). A number is an optional sign (+ or -), digits, at most one
// decimal point with more digits, and an optional exponent letter (D, E, d or e) with an optional
// sign and digits; or an ampersand and H or O (either case) with hexadecimal or octal digits. The
// first byte that does not fit ends it. Each caller then applies its own limits and turns the form
// into its own value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct NumberForm {
    bool negative = false;
    int base = 10;  // 16 for &H, 8 for &O; 0 for an ampersand followed by anything else (value 0)
    // The significant digits (from the first that is not 0), as far as they are held, as written.
    std::string digits;
    uint64_t significant = 0;      // how many significant digits were written, held or not
    int64_t scale = 0;             // the value is digits x 10^(scale + exponent)
    int64_t exponent = 0;          // grows no further once beyond any floating-point range
    uint64_t exponent_digits = 0;  // written, leading zeros not counted
    int stop = 0;                  // what the source gave at the byte that ended the number (not consumed)
};

// The value of a digit in the base, or -1 for a byte that is none.
inline int digit_value(int byte, int base) {
    int value = -1;
    if (byte >= '0' && byte <= '9') value = byte - '0';
    else if (byte >= 'A' && byte <= 'F') value = byte - 'A' + 10;
    else if (byte >= 'a' && byte <= 'f') value = byte - 'a' + 10;
    return value < base ? value : -1;
}

// Reads a number from `source`, which gives the byte it stands on with peek() (a negative value at
// its end) and moves past it with skip(). Holds at most `max_held` significant digits.
template <typename Source>
NumberForm read_number_form(Source& source, size_t max_held) {
    constexpr int64_t exponent_cap = 1000000000000000;  // far beyond 10^4932, far below 2^63
    NumberForm form;
    // A significant digit is held while there is room; the scale keeps the value's magnitude.
    auto take_digit = [&form, max_held](int byte, bool fraction) {
        if (form.significant == 0 && byte == '0') {
            if (fraction) --form.scale;
            return;
        }
        ++form.significant;
        if (form.digits.size() < max_held) {
            form.digits += static_cast<char>(byte);
            if (fraction) --form.scale;
        } else if (!fraction) {
            ++form.scale;
        }
    };
    int b = source.peek();
    if (b == '&') {
        source.skip();
        b = source.peek();
        form.base = (b == 'H' || b == 'h') ? 16 : (b == 'O' || b == 'o') ? 8 : 0;
        if (form.base != 0) {
            source.skip();
            for (b = source.peek(); digit_value(b, form.base) >= 0; b = source.peek()) {
                take_digit(b, false);
                source.skip();
            }
        }
        form.stop = b;
        return form;
    }
    if (b == '+' || b == '-') {
        form.negative = b == '-';
        source.skip();
        b = source.peek();
    }
    for (; digit_value(b, 10) >= 0; b = source.peek()) {
        take_digit(b, false);
        source.skip();
    }
    if (b == '.') {
        source.skip();
        for (b = source.peek(); digit_value(b, 10) >= 0; b = source.peek()) {
            take_digit(b, true);
            source.skip();
        }
    }
    if (b == 'D' || b == 'd' || b == 'E' || b == 'e') {
        source.skip();
        b = source.peek();
        bool exponent_negative = false;
        if (b == '+' || b == '-') {
            exponent_negative = b == '-';
            source.skip();
            b = source.peek();
        }
        for (; digit_value(b, 10) >= 0; b = source.peek()) {
            if (form.exponent_digits > 0 || b != '0') {
                ++form.exponent_digits;
                if (form.exponent <= exponent_cap) form.exponent = form.exponent * 10 + (b - '0');
            }
            source.skip();
        }
        if (exponent_negative) form.exponent = -form.exponent;
    }
    form.stop = b;
    return form;
}
