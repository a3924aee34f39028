// What a refresh leaves that can be seen, compared between two ways of running it: the pixels
// (flushed), palette, text cursor and colours, and ScanState.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "spotlog/scan.h"

// A failure that a refresh reported: its step number and failure code.
using FailureReport = std::pair<uint32_t, int32_t>;

// Thrown at a step boundary to end the program there: the user answered No, or closed the window.
struct ProgramEnds {};

inline uint64_t pixels_hash(const DrawingSurface& surface) {
    uint64_t hash = 14695981039346656037u;
    const uint8_t* bytes = &surface.pixels[0][0];
    for (size_t i = 0; i < sizeof surface.pixels; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        hash = (hash ^ word) * 1099511628211u;
    }
    return hash;
}

// "" when both surfaces, flushed, agree in pixels, palette, cursor and colours. (The first is the
// surface of the way under test, the second that of the literal or plain way.)
inline std::string surface_mismatch(DrawingSurface& fast, DrawingSurface& literal) {
    flush_surface(fast);
    flush_surface(literal);
    for (int y = 0; y < surface_height; ++y)
        for (int x = 0; x < surface_width; ++x)
            if (fast.pixels[y][x] != literal.pixels[y][x])
                return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                       std::to_string(fast.pixels[y][x]) + ", the other way " + std::to_string(literal.pixels[y][x]);
    if (std::memcmp(fast.palette, literal.palette, sizeof fast.palette) != 0) return "palette";
    if (fast.text.cursor_row != literal.text.cursor_row || fast.text.cursor_column != literal.text.cursor_column)
        return "cursor " + std::to_string(fast.text.cursor_row) + "," + std::to_string(fast.text.cursor_column) +
               ", the other way " + std::to_string(literal.text.cursor_row) + "," +
               std::to_string(literal.text.cursor_column);
    if (fast.text.cursor_held != literal.text.cursor_held) return "cursor_held";
    if (fast.text.foreground_index != literal.text.foreground_index ||
        fast.text.background_index != literal.text.background_index)
        return "colours";
    return "";
}

inline std::string state_mismatch(const ScanState& fast, const ScanState& literal) {
    const SpotRecord &a = fast.current, &b = literal.current;
    if (a.call != b.call) return "current.call";
    if (a.match_text != b.match_text) return "current.match_text";
    if (a.time_text != b.time_text) return "current.time_text";
    if (a.item4 != b.item4) return "current.item4";
    if (a.snr != b.snr) return "current.snr";
    if (a.item6 != b.item6) return "current.item6";
    if (fast.prev_call != literal.prev_call) return "prev_call";
    if (fast.prev_match_text != literal.prev_match_text) return "prev_match_text";
    if (fast.prev_seconds != literal.prev_seconds) return "prev_seconds";
    if (fast.seconds != literal.seconds) return "seconds";
    if (fast.other_calls != literal.other_calls) return "other_calls";
    return "";
}
