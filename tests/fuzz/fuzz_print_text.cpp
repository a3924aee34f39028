// Fuzzes print_text over arbitrary bytes at arbitrary cursor positions.
//
// Input: a list of operations. An operation byte below 0xF0 prints the next (byte & 0x7F) bytes
// (as many as are left); from 0xF0 on it takes two argument bytes: 0xF0 to 0xF3 move the cursor
// with locate_text (rows 0-31 and columns 0-81, so invalid places are tried too), 0xF4 to 0xF7
// set the text colour (0-31). The surface starts with stripes of graphics so that scrolling shows.
//
// Every operation is also carried out on a plain model of the text rules kept here (its own
// pixels, cursor and held flag, glyphs from the font table). At the end the surface is flushed and
// must equal the model pixel for pixel, with the same cursor, hold and colour, and the bell hook
// must have been called 250 ms for every byte 7 printed. The hook only counts: nothing sleeps.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/failure.h"
#include "display/surface.h"

namespace {

struct TextModel {
    uint8_t pixels[surface_height][surface_width] = {};
    int row = 1, column = 1;
    bool held = false;
    uint8_t foreground = 15;
    int64_t slept_ms = 0;

    void fill(int x0, int y0, int x1, int y1, uint8_t colour) {
        for (int y = y0; y <= y1; ++y) std::memset(&pixels[y][x0], colour, static_cast<size_t>(x1 - x0 + 1));
    }
    void glyph(uint8_t byte) {
        for (int line = 0; line < 16; ++line)
            for (int bit = 0; bit < 8; ++bit)
                pixels[16 * (row - 1) + line][8 * (column - 1) + bit] =
                    (vga_font_8x16[byte][line] >> (7 - bit)) & 1 ? foreground : 0;
    }
    void line_break() {
        column = 1;
        if (++row > 29) {
            std::memmove(pixels[0], pixels[16], sizeof pixels[0] * 448);
            fill(0, 448, 639, 463, 0);
            row = 29;
        }
    }
    // Steps 3.2 to 3.4 for one glyph.
    void draw(uint8_t byte, bool last) {
        glyph(byte);
        if (++column > 80) {
            if (last) {
                column = 80;
                held = true;
            } else {
                line_break();
            }
        }
    }
    void print(const std::string& text) {
        if (!held && column != 1 && (column - 1) + text.size() > 80) line_break();
        if (held && !text.empty()) {
            held = false;
            line_break();
        }
        for (size_t i = 0; i < text.size(); ++i) {
            const uint8_t byte = static_cast<uint8_t>(text[i]);
            const bool last = i + 1 == text.size();
            switch (byte) {
            case 7: slept_ms += 250; break;
            case 9:
                for (;;) {
                    const int drawn_in = column;
                    draw(' ', last);
                    if (drawn_in % 8 == 0) break;
                }
                break;
            case 10:
            case 13: line_break(); break;
            case 11: row = 1, column = 1; break;
            case 12:
                fill(0, 0, 639, 479, 0);
                row = 1, column = 1;
                break;
            case 28:
                if (row < 29 || column < 80) {
                    if (++column > 80) column = 1, ++row;
                }
                break;
            case 29:
                if (!(column == 1 && (row == 1 || row == 30))) {
                    if (--column < 1) column = 80, --row;
                }
                break;
            case 30:
                if (row >= 2 && row <= 29) --row;
                break;
            case 31:
                if (row >= 1 && row <= 28) ++row;
                break;
            default: draw(byte, last);
            }
        }
    }
    // Returns whether the place is valid (else the surface raises 5 and nothing changes).
    bool locate(int r, int c) {
        if (r < 1 || (r > 29 && r != 30) || c < 1 || c > 80) return false;
        row = r, column = c;
        held = false;
        return true;
    }
};

int64_t slept_ms = 0;
void count_sleep(void*, int64_t ms) { slept_ms += ms; }

[[noreturn]] void disagree(const char* what, long expected, long got) {
    std::fprintf(stderr, "print_text disagrees with the text rules: %s is %ld, expected %ld\n", what, got, expected);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto surface = std::make_unique<DrawingSurface>();
    auto model = std::make_unique<TextModel>();
    FailureState failures;
    init_surface(*surface);
    surface->failures = &failures;
    surface->sleep_ms = count_sleep;
    slept_ms = 0;
    // Graphics under the text: bands across and columns down, all colours.
    for (int band = 0; band < 24; ++band) {
        const int y = band * 20 + 3;
        fill_box(*surface, 0, y, 639, y + 6, band % 16);
        model->fill(0, y, 639, y + 6, static_cast<uint8_t>(band % 16));
    }
    for (int x = 5; x < 640; x += 37) {
        fill_box(*surface, x, 0, x + 2, 479, (x / 37) % 16);
        model->fill(x, 0, x + 2, 479, static_cast<uint8_t>((x / 37) % 16));
    }

    size_t i = 0;
    while (i < size) {
        const uint8_t op = data[i++];
        if (op >= 0xF0) {
            if (size - i < 2) break;
            const int a = data[i], b = data[i + 1];
            i += 2;
            bool valid;
            if (op <= 0xF3) {
                const int row = a % 32, column = b % 82;
                locate_text(*surface, row, column);
                valid = model->locate(row, column);
            } else {
                const int colour = a % 32;
                set_text_colour(*surface, colour);
                valid = colour <= 15;
                if (valid) model->foreground = static_cast<uint8_t>(colour);
            }
            if ((failures.pending_failure == 5) != !valid)
                disagree("the code raised", valid ? 0 : 5, failures.pending_failure);
            failures.pending_failure = 0;  // answered Yes
            continue;
        }
        const size_t length = std::min<size_t>(op & 0x7F, size - i);
        const std::string text(reinterpret_cast<const char*>(data + i), length);
        i += length;
        print_text(*surface, text);
        model->print(text);
        if (failures.pending_failure != 0) disagree("the code raised", 0, failures.pending_failure);
    }

    flush_surface(*surface);
    if (surface->text.cursor_row != model->row) disagree("the cursor row", model->row, surface->text.cursor_row);
    if (surface->text.cursor_column != model->column)
        disagree("the cursor column", model->column, surface->text.cursor_column);
    if (surface->text.cursor_held != model->held) disagree("the hold", model->held, surface->text.cursor_held);
    if (surface->text.foreground_index != model->foreground)
        disagree("the foreground", model->foreground, surface->text.foreground_index);
    if (slept_ms != model->slept_ms) disagree("the time slept", model->slept_ms, slept_ms);
    if (std::memcmp(surface->pixels, model->pixels, sizeof model->pixels) == 0) return 0;
    for (int y = 0; y < surface_height; ++y)
        for (int x = 0; x < surface_width; ++x)
            if (surface->pixels[y][x] != model->pixels[y][x]) {
                std::fprintf(stderr, "pixel (%d, %d): ", x, y);
                disagree("the pixel", model->pixels[y][x], surface->pixels[y][x]);
            }
    return 0;
}
