// The drawing surface's eleven operations, as the rules state them. Its three shortcuts live beside
// it: printed text kept as cells (text_cells.cpp), the pixels of each circle radius kept
// (circle_shapes.cpp) and the circles around a spot drawn at once (concentric_circles.cpp).
//
// Every operation first looks for a pending failure and then does nothing: the step that raised
// it runs on to its boundary, where the failure is reported. An operation that fails itself
// (code 5) checks all its arguments before it changes anything.
#include "display/surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/rounding.h"
#include "display/circle_points.h"
#include "display/surface_pixels.h"

// clang-format off
const Rgb default_palette[16] = {
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};
// clang-format on

namespace {

constexpr int max_x = surface_width - 1;
constexpr int max_y = surface_height - 1;

// A circle whose quarter needs more steps than this is not drawn. The program's markers need at
// most 9; the limit is there so that a radius such as 1e30 whose circle still crosses the surface
// cannot keep the program thread busy for hours. Up to it (radii of about 667 000 pixels) circles
// are drawn step by step as for the small ones, a few milliseconds at worst.
constexpr double max_circle_steps = 1 << 20;

bool blocked(const DrawingSurface& surface) { return surface_blocked(surface); }

void fail(DrawingSurface& surface) { fail_with_bad_argument(surface); }

uint8_t low_bits(int32_t colour) { return static_cast<uint8_t>(colour & 15); }

bool on_surface(long x, long y) { return x >= 0 && x <= max_x && y >= 0 && y <= max_y; }

// Sets one pixel; one that lies outside the surface is dropped.
void plot(DrawingSurface& surface, long x, long y, uint8_t colour) {
    if (on_surface(x, y)) plot_on_surface(surface, static_cast<int>(x), static_cast<int>(y), colour);
}

// Sets every pixel of x0-x1, y0-y1 (on the surface, x0 <= x1, y0 <= y1).
void paint(DrawingSurface& surface, int x0, int y0, int x1, int y1, uint8_t colour) {
    before_pixels_change(surface, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y) std::memset(&surface.pixels[y][x0], colour, static_cast<size_t>(x1 - x0 + 1));
    note_box_written(surface, x0, y0, x1, y1, colour);
    after_pixels_change(surface, y0, y1);
}

int outcode(double x, double y) {
    int code = 0;
    if (x < 0) code |= 1;
    else if (x > max_x) code |= 2;
    if (y < 0) code |= 4;
    else if (y > max_y) code |= 8;
    return code;
}

// Cuts the line to the surface; false when no part of it lies there. An end on the surface is
// left exactly as it is, so lines inside the surface are stepped from their own end points.
bool cut_line(double& x1, double& y1, double& x2, double& y2) {
    int code1 = outcode(x1, y1), code2 = outcode(x2, y2);
    // Each pass moves one end onto an edge; four passes do in exact arithmetic, the rest absorb
    // rounding near a corner.
    for (int pass = 0; pass < 8; ++pass) {
        if ((code1 | code2) == 0) return true;
        if (code1 & code2) return false;
        const int out = code1 ? code1 : code2;
        double x, y;
        if (out & 8) {
            y = max_y;
            x = x1 + (x2 - x1) * (max_y - y1) / (y2 - y1);
        } else if (out & 4) {
            y = 0;
            x = x1 + (x2 - x1) * (0 - y1) / (y2 - y1);
        } else if (out & 2) {
            x = max_x;
            y = y1 + (y2 - y1) * (max_x - x1) / (x2 - x1);
        } else {
            x = 0;
            y = y1 + (y2 - y1) * (0 - x1) / (x2 - x1);
        }
        if (out == code1) {
            x1 = x, y1 = y, code1 = outcode(x1, y1);
        } else {
            x2 = x, y2 = y, code2 = outcode(x2, y2);
        }
    }
    return false;
}

int clamped_pixel(double value, int limit) {
    const double rounded = round_half_even(value);
    return rounded < 0 ? 0 : rounded > limit ? limit : static_cast<int>(rounded);
}

// Steps the major axis one pixel at a time; the minor coordinate grows by repeated single
// precision addition and is rounded half away from zero.
void step_line(DrawingSurface& surface, int x1, int y1, int x2, int y2, uint8_t colour) {
    const int dx = x2 - x1, dy = y2 - y1;
    if (std::abs(dy) < std::abs(dx)) {
        const float step = static_cast<float>(dy) / static_cast<float>(std::abs(dx));
        const int direction = dx > 0 ? 1 : -1;
        float y = static_cast<float>(y1);
        for (int k = 0, x = x1; k <= std::abs(dx); ++k, x += direction, y += step)
            plot(surface, x, static_cast<long>(round_half_away(y)), colour);
    } else {
        // Equal end points: one pixel, and no division by zero.
        const float step = dy == 0 ? 0.0f : static_cast<float>(dx) / static_cast<float>(std::abs(dy));
        const int direction = dy > 0 ? 1 : -1;
        float x = static_cast<float>(x1);
        for (int k = 0, y = y1; k <= std::abs(dy); ++k, y += direction, x += step)
            plot(surface, static_cast<long>(round_half_away(x)), y, colour);
    }
}

// The four pixels of a point of a circle, each only where it lies on the surface.
void plot_quadrants(DrawingSurface& surface, long px, long py, CirclePoint point, uint8_t colour) {
    plot(surface, px + point.a, py - point.c, colour);
    plot(surface, px - point.a, py - point.c, colour);
    plot(surface, px - point.a, py + point.c, colour);
    plot(surface, px + point.a, py + point.c, colour);
}

// ---- text output ----

// Rows 1-29 move up one text row, graphics and all; row 29 is emptied; row 30 stays where it is.
void scroll_text(DrawingSurface& surface) {
    note_not_an_overlay(surface);
    const int last_scrolled = glyph_height * scroll_rows - 1;
    before_pixels_change(surface, 0, 0, max_x, last_scrolled);
    const size_t row_bytes = sizeof surface.pixels[0];
    std::memmove(surface.pixels[0], surface.pixels[glyph_height], row_bytes * glyph_height * (scroll_rows - 1));
    std::memset(surface.pixels[glyph_height * (scroll_rows - 1)], surface.text.background_index,
                row_bytes * glyph_height);
    after_pixels_change(surface, 0, last_scrolled);
}

// Draws one glyph at the cursor and advances; text that ends just past column 80 keeps the
// cursor there (held) instead of breaking the line.
void put_glyph(DrawingSurface& surface, uint8_t byte, bool last_byte) {
    const int row = surface.text.cursor_row - 1, column = surface.text.cursor_column - 1;
    if (surface.shortcuts.text_as_cells) {
        keep_glyph(surface, row, column, byte);
    } else {
        draw_glyph(surface, row, column, byte, cell_colours(surface));
        ++surface.row_stamps[row];
    }
    note_glyphs_written(surface, row, column, 1);
    if (++surface.text.cursor_column > text_columns) {
        if (last_byte) {
            surface.text.cursor_column = text_columns;
            surface.text.cursor_held = true;
        } else {
            line_break(surface);
        }
    }
}

void put_byte(DrawingSurface& surface, uint8_t byte, bool last_byte) {
    int& row = surface.text.cursor_row;
    int& column = surface.text.cursor_column;
    switch (byte) {
    case 7:
        note_not_an_overlay(surface);
        if (surface.sleep_ms) {
            flush_surface(surface);  // the text so far shows during the pause
            surface.sleep_ms(surface.sleep_context, 250);
        }
        break;
    case 9:  // spaces up to and including the next column that is a multiple of 8
        for (;;) {
            const int drawn_in = column;
            put_glyph(surface, ' ', last_byte);
            if (drawn_in % 8 == 0) break;
        }
        break;
    case 10:
    case 13: line_break(surface); break;
    case 11: row = 1, column = 1; break;
    case 12: clear_surface(surface); break;
    case 28:  // never scrolls
        if (row < scroll_rows || column < text_columns) {
            if (++column > text_columns) column = 1, ++row;
        }
        break;
    case 29:
        if (!(column == 1 && (row == 1 || row == text_rows))) {
            if (--column < 1) column = text_columns, --row;
        }
        break;
    case 30:
        if (row >= 2 && row <= scroll_rows) --row;
        break;
    case 31:
        if (row >= 1 && row <= scroll_rows - 1) ++row;
        break;
    default: put_glyph(surface, byte, last_byte);
    }
}

}  // namespace

void fail_with_bad_argument(DrawingSurface& surface) {
    if (surface.failures) raise_error(*surface.failures, 5);
}

void line_break(DrawingSurface& surface) {
    surface.text.cursor_column = 1;
    if (++surface.text.cursor_row > scroll_rows) {
        scroll_text(surface);
        surface.text.cursor_row = scroll_rows;
    }
}

void draw_glyph(DrawingSurface& surface, int row, int column, uint8_t byte, uint8_t colours) {
    const uint8_t* glyph = vga_font_8x16[byte];
    const uint8_t foreground = colours & 15, background = colours >> 4;
    const int left = glyph_width * column, top = glyph_height * row;
    for (int line = 0; line < glyph_height; ++line)
        for (int bit = 0; bit < glyph_width; ++bit)
            surface.pixels[top + line][left + bit] = (glyph[line] & (0x80 >> bit)) ? foreground : background;
    after_drawing(surface);
}

uint8_t palette_level(uint32_t level6) {
    const uint32_t level = level6 & 63;
    return static_cast<uint8_t>(4 * level + level / 16);
}

void init_surface(DrawingSurface& surface) {
    if (blocked(surface)) return;
    paint(surface, 0, 0, max_x, max_y, 0);
    std::memcpy(surface.palette, default_palette, sizeof surface.palette);
    note_not_an_overlay(surface);
    surface.text.foreground_index = 15;
    surface.text.background_index = 0;
    surface.text.cursor_row = 1;
    surface.text.cursor_column = 1;
    surface.text.cursor_held = false;
    after_drawing(surface);
    surface.selected.store(true);
}

void clear_surface(DrawingSurface& surface) {
    if (blocked(surface)) return;
    paint(surface, 0, 0, max_x, max_y, surface.text.background_index);
    surface.text.cursor_row = 1;
    surface.text.cursor_column = 1;
}

void set_palette_entry(DrawingSurface& surface, int32_t index, uint32_t colour_value) {
    if (blocked(surface)) return;
    // Modulo 256 as a non-negative remainder, so -1 is 255 (and fails) rather than an index
    // before the table.
    const int entry = static_cast<int>(static_cast<uint32_t>(index) & 255u);
    if (entry > 15 || (colour_value & ~0x3F3F3Fu) != 0) {
        fail(surface);
        return;
    }
    surface.palette[entry] = {palette_level(colour_value), palette_level(colour_value >> 8),
                              palette_level(colour_value >> 16)};
    note_not_an_overlay(surface);
    after_drawing(surface);
}

void draw_line(DrawingSurface& surface, float x1, float y1, float x2, float y2, int32_t colour) {
    if (blocked(surface)) return;
    double ax = round_half_even(static_cast<double>(x1)), ay = round_half_even(static_cast<double>(y1));
    double bx = round_half_even(static_cast<double>(x2)), by = round_half_even(static_cast<double>(y2));
    // An end point at infinity or NaN gives no direction to cut along: such a line draws nothing.
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
    if (!cut_line(ax, ay, bx, by)) return;
    step_line(surface, clamped_pixel(ax, max_x), clamped_pixel(ay, max_y), clamped_pixel(bx, max_x),
              clamped_pixel(by, max_y), low_bits(colour));
}

void draw_box(DrawingSurface& surface, float x1, float y1, float x2, float y2, int32_t colour) {
    draw_line(surface, x1, y1, x2, y1, colour);
    draw_line(surface, x2, y1, x2, y2, colour);
    draw_line(surface, x2, y2, x1, y2, colour);
    draw_line(surface, x1, y2, x1, y1, colour);
}

void fill_box(DrawingSurface& surface, float x1, float y1, float x2, float y2, int32_t colour) {
    if (blocked(surface)) return;
    const double ax = round_half_even(static_cast<double>(x1)), ay = round_half_even(static_cast<double>(y1));
    const double bx = round_half_even(static_cast<double>(x2)), by = round_half_even(static_cast<double>(y2));
    if (std::isnan(ax) || std::isnan(ay) || std::isnan(bx) || std::isnan(by)) return;
    // Infinite corners are simply cut like any other corner off the surface.
    const double left = std::fmin(ax, bx), right = std::fmax(ax, bx);
    const double top = std::fmin(ay, by), bottom = std::fmax(ay, by);
    if (right < 0 || left > max_x || bottom < 0 || top > max_y) return;
    paint(surface, left < 0 ? 0 : static_cast<int>(left), top < 0 ? 0 : static_cast<int>(top),
          right > max_x ? max_x : static_cast<int>(right), bottom > max_y ? max_y : static_cast<int>(bottom),
          low_bits(colour));
}

// Arguments outside the ordinary range are decided so that no double can hang or crash the
// program thread:
// - a NaN or infinite centre or radius draws nothing;
// - a circle wholly off the surface returns before any stepping, however large its radius;
// - a radius below 0.5 draws nothing: all its candidate points round to the centre, which a
//   circle never sets (this includes radius 0, where there would be no step angle at all);
// - a circle that crosses the surface but needs more than max_circle_steps steps per quarter
//   draws nothing.
void draw_circle(DrawingSurface& surface, double centre_x, double centre_y, double radius, int32_t colour) {
    if (blocked(surface)) return;
    if (!std::isfinite(centre_x) || !std::isfinite(centre_y) || !std::isfinite(radius)) return;
    const double r = std::fabs(radius);
    if (centre_x + r + 0.5 < 0 || centre_y + r + 0.5 < 0 || centre_x - r - 0.5 > max_x || centre_y - r - 0.5 > max_y)
        return;
    if (r < 0.5) return;
    const uint8_t index = low_bits(colour);
    if (surface.shortcuts.circle_shapes && draw_circle_from_shape(surface, centre_x, centre_y, r, index)) return;
    const double quarter_steps = circle_quarter_steps(r);
    if (quarter_steps > max_circle_steps) return;

    // Both are now within a few million of the surface, so they fit a long.
    const long px = static_cast<long>(round_half_away(centre_x));
    const long py = static_cast<long>(round_half_away(centre_y));
    const long n = static_cast<long>(quarter_steps);
    trace_circle(r, n, [&](CirclePoint point) { plot_quadrants(surface, px, py, point, index); });
}

void set_text_colour(DrawingSurface& surface, int32_t index) {
    if (blocked(surface)) return;
    // A negative index has no colour either.
    if (index < 0 || index > 15) {
        fail(surface);
        return;
    }
    surface.text.foreground_index = static_cast<uint8_t>(index);
}

void print_bytes(DrawingSurface& surface, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) put_byte(surface, static_cast<uint8_t>(text[i]), i + 1 == text.size());
}

bool prints_as_glyphs(std::string_view text) {
#if defined(__SSE2__)
    // The scan asks this of a line for every record of the log. Where SSE2 is there (every x86-64)
    // a text of sixteen bytes or more is tested sixteen bytes at a time (the last sixteen
    // overlapping those before) for a byte below 32, where every control byte lies; only a text with
    // one is gone through byte by byte.
    if (text.size() >= 16) {
        auto low_bytes = [&text](size_t at) {
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            const __m128i tops = _mm_and_si128(sixteen, _mm_set1_epi8(static_cast<char>(0xE0)));
            return _mm_cmpeq_epi8(tops, _mm_setzero_si128());
        };
        __m128i found = low_bytes(text.size() - 16);
        for (size_t i = 0; i + 16 < text.size(); i += 16) found = _mm_or_si128(found, low_bytes(i));
        if (_mm_movemask_epi8(found) == 0) return true;
    }
#endif
    for (char c : text)
        if (is_control_byte(static_cast<uint8_t>(c))) return false;
    return true;
}

void flush_surface(DrawingSurface& surface) {
    if (!surface.cells.any_kept) return;
    draw_kept_glyphs(surface, 0, 0, max_x, max_y);
    forget_kept_columns(surface.cells);
}
