// Expected pictures built by hand from the drawing rules, independently of the surface code:
// rectangles, single pixels, glyph cells straight from the font table and rings from the circle
// offset table. Tests compare whole surfaces against them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "display/surface.h"

struct ExpectedPicture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(surface_width * surface_height, 0);

    ExpectedPicture() = default;
    explicit ExpectedPicture(const DrawingSurface& surface) {
        std::memcpy(pixels.data(), surface.pixels, pixels.size());
    }

    uint8_t at(int x, int y) const { return pixels[y * surface_width + x]; }
    void pixel(int x, int y, int colour) {
        if (x >= 0 && x < surface_width && y >= 0 && y < surface_height)
            pixels[y * surface_width + x] = static_cast<uint8_t>(colour & 15);
    }
    // Every pixel from (x0, y0) to (x1, y1) inclusive.
    void fill(int x0, int y0, int x1, int y1, int colour) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) pixel(x, y, colour);
    }
    void outline(int x0, int y0, int x1, int y1, int colour) {
        fill(x0, y0, x1, y0, colour);
        fill(x0, y1, x1, y1, colour);
        fill(x0, y0, x0, y1, colour);
        fill(x1, y0, x1, y1, colour);
    }
    // One text cell from the font table: set bits in the foreground, the rest in the background.
    void cell(int row, int column, uint8_t byte, int foreground = 15, int background = 0) {
        const int left = 8 * (column - 1), top = 16 * (row - 1);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                pixel(left + x, top + y, (vga_font_8x16[byte][y] & (0x80 >> x)) ? foreground : background);
    }
    // Glyph cells written one after another from (row, column), no control bytes, going on at
    // column 1 of the next row after column 80 (no scrolling).
    void text(int row, int column, const std::string& text, int foreground = 15, int background = 0) {
        for (unsigned char byte : text) {
            cell(row, column, byte, foreground, background);
            if (++column > 80) column = 1, ++row;
        }
    }
    // A circle of one of the radii the program uses, from the table of offsets (a, c) that the
    // circle rule gives, each taken with every combination of signs.
    void ring(int centre_x, int centre_y, int radius, int colour) {
        for (auto [a, c] : ring_offsets(radius)) {
            pixel(centre_x + a, centre_y - c, colour);
            pixel(centre_x - a, centre_y - c, colour);
            pixel(centre_x - a, centre_y + c, colour);
            pixel(centre_x + a, centre_y + c, colour);
        }
    }
    // A watched-call marker: rings 3, 2 and 1.
    void marker(int centre_x, int centre_y, int colour) {
        for (int radius : {3, 2, 1}) ring(centre_x, centre_y, radius, colour);
    }

    static std::vector<std::pair<int, int>> ring_offsets(int radius) {
        switch (radius) {
        case 1: return {{1, 0}, {0, 1}};
        case 2: return {{2, 0}, {2, 1}, {1, 2}, {0, 2}};
        case 3: return {{3, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 3}};
        case 5: return {{5, 0}, {5, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 5}, {0, 5}};
        case 6: return {{6, 0}, {6, 1}, {6, 2}, {5, 3}, {5, 4}, {4, 5}, {3, 5}, {2, 6}, {1, 6}, {0, 6}};
        default: return {};
        }
    }
};

// The latest-spot line as the scan draws it when the whole text fits on row 22.
inline void latest_spot(ExpectedPicture& picture, const std::string& text) {
    ASSERT_LE(49 + text.size(), 80u) << text;
    picture.text(22, 35, "Latest spot:", 15);
    picture.text(22, 50, std::string(22, ' '), 15);
    picture.text(22, 50, text, 15);
}

// The other-calls rows: four rows of 56 characters from column 19.
inline void other_calls_rows(ExpectedPicture& picture, const std::string& other_calls) {
    for (int row = 26; row <= 29; ++row) {
        const size_t first = 56 * static_cast<size_t>(row - 26);
        picture.text(row, 19, std::string(56, ' '), 15);
        if (first < other_calls.size()) picture.text(row, 19, other_calls.substr(first, 56), 15);
    }
}

// Whether the text cells from (row, column) on show exactly these glyphs in these colours (once
// flushed: printed text may still wait as cells).
inline bool cells_show(DrawingSurface& surface, int row, int column, const std::string& text, int foreground,
                       int background = 0) {
    flush_surface(surface);
    for (unsigned char byte : text) {
        const int left = 8 * (column - 1), top = 16 * (row - 1);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                const int colour = (vga_font_8x16[byte][y] & (0x80 >> x)) ? foreground : background;
                if (surface.pixels[top + y][left + x] != colour) return false;
            }
        ++column;
    }
    return true;
}

// "" when the surface, flushed, holds exactly the expected indices; else how many pixels differ
// and where the first few are.
inline std::string surface_difference(DrawingSurface& surface, const ExpectedPicture& expected) {
    flush_surface(surface);
    std::string report;
    int differing = 0;
    for (int y = 0; y < surface_height; ++y)
        for (int x = 0; x < surface_width; ++x)
            if (surface.pixels[y][x] != expected.at(x, y) && ++differing <= 8)
                report += " (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                          std::to_string(surface.pixels[y][x]) + " not " + std::to_string(expected.at(x, y)) + ";";
    if (differing == 0) return "";
    return std::to_string(differing) + " pixels differ:" + report;
}
