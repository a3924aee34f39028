// Short runs of bytes (a call, a time text, a text row of at most 80 cells) moved with a few
// overlapping fixed-size moves, and compared, rather than by a library call: the scan and the
// surface move and compare several for every record of the heard log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Copies n bytes; the two ranges must not overlap.
[[gnu::always_inline]] inline void copy_short(void* to, const void* from, size_t n) {
    uint8_t* out = static_cast<uint8_t*>(to);
    const uint8_t* in = static_cast<const uint8_t*>(from);
    if (n >= 16) {
        for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(out + i, in + i, 16);
        std::memcpy(out + n - 16, in + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(out, in, 8);
        std::memcpy(out + n - 8, in + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + n - 4, in + n - 4, 4);
    } else if (n > 0) {
        out[0] = in[0];
        out[n / 2] = in[n / 2];
        out[n - 1] = in[n - 1];
    }
}

// Sets n bytes to `value`.
[[gnu::always_inline]] inline void fill_short(void* to, uint8_t value, size_t n) {
    uint8_t* out = static_cast<uint8_t*>(to);
    uint8_t sixteen[16];
    std::memset(sixteen, value, sizeof sixteen);
    if (n >= 16) {
        for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(out + i, sixteen, 16);
        std::memcpy(out + n - 16, sixteen, 16);
    } else {
        copy_short(out, sixteen, n);
    }
}

// to = the n bytes at `from`: a text as long as the one it replaces and short, the common case of
// the calls and times a scan copies for every record, is written over in place.
inline void assign_short(std::string& to, const char* from, size_t n) {
    if (to.size() == n && n <= 16) {
        copy_short(&to[0], from, n);
    } else {
        to.clear();  // cheaper than assign() for short texts
        to.append(from, n);
    }
}

// Whether two short texts are the same: a call is a few bytes and mostly differs from another in
// its first, so they are compared byte by byte, with no library call.
[[gnu::always_inline]] inline bool same_short(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
