// Rounding to whole numbers, the two ways the rules name: to the nearest with halves to even
// (coordinates of pixels, lines and boxes, plot positions, seconds of the day, number items), and
// to the nearest with halves away from zero (circle centres, the stepped coordinate of a line).
// Plain arithmetic: the results do not depend on the floating-point unit's rounding mode, the
// compiler or the platform.
#pragma once

#include <cmath>
#include <cstdint>

// The nearest whole number of a value with a fraction, halves to even. NaN and the infinities come
// back as they are.
template <typename Real>
Real round_fraction_half_even(Real value) {
    const Real whole = std::floor(value);
    const Real fraction = value - whole;  // exact for a binary floating-point value
    if (fraction > Real(0.5) || (fraction == Real(0.5) && std::fmod(whole, Real(2)) != 0)) return whole + 1;
    return whole;
}

// Whether the value is a whole number of at most 31 bits: its own nearest whole number, which is
// what the program's own drawing passes.
template <typename Real>
bool small_whole(Real value) {
    return value > Real(-2147483648.0) && value < Real(2147483648.0) &&
           static_cast<Real>(static_cast<int32_t>(value)) == value;
}

// The nearest whole number, halves to even. NaN and the infinities come back as they are.
template <typename Real>
inline Real round_half_even(Real value) {
    return small_whole(value) ? value : round_fraction_half_even(value);
}

// The nearest whole number, halves away from zero.
template <typename Real>
inline Real round_half_away(Real value) {
    return small_whole(value) ? value : std::round(value);
}

// A whole number as a 32-bit signed value: beyond the range it saturates at the range's ends, and
// NaN gives 0.
inline int32_t saturated_int32(long double whole) {
    if (std::isnan(whole)) return 0;
    if (whole >= 2147483647.0L) return INT32_MAX;
    if (whole <= -2147483648.0L) return INT32_MIN;
    return static_cast<int32_t>(whole);
}
