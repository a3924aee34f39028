// The drawing surface: palette, pixels and the text grid, drawn by eleven plain operations.
//
// Every operation first looks for a pending failure and then does nothing: the step that raised
// it runs on to its boundary, where the failure is reported. An operation that fails itself
// (code 5) checks all its arguments before it changes anything.
#include "display/surface.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

const Rgb default_palette[16] = {
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

namespace {

constexpr int max_x = surface_width - 1;
constexpr int max_y = surface_height - 1;

// A circle whose quarter needs more steps than this is not drawn. The program's markers need at
// most 9; the limit is there so that a radius such as 1e30 whose circle still crosses the surface
// cannot keep the program thread busy for hours. Up to it (radii of about 667 000 pixels) circles
// are drawn step by step as for the small ones, a few milliseconds at worst.
constexpr double max_circle_steps = 1 << 20;

bool blocked(const DrawingSurface& surface) {
    return surface.failures && failure_pending(*surface.failures);
}

void fail(DrawingSurface& surface) {
    if (surface.failures) raise_error(*surface.failures, 5);
}

uint8_t low_bits(int32_t colour) { return static_cast<uint8_t>(colour & 15); }

void plot(DrawingSurface& surface, int x, int y, uint8_t colour) {
    if (x >= 0 && x <= max_x && y >= 0 && y <= max_y) surface.pixels[y][x] = colour;
}

// Nearest integer, halves to even (the default rounding mode). NaN stays NaN.
double nearest_even(float value) { return std::nearbyint(static_cast<double>(value)); }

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
    const double rounded = std::nearbyint(value);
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
            plot(surface, x, static_cast<int>(std::round(y)), colour);
    } else {
        // Equal end points: one pixel, and no division by zero.
        const float step = dy == 0 ? 0.0f : static_cast<float>(dx) / static_cast<float>(std::abs(dy));
        const int direction = dy > 0 ? 1 : -1;
        float x = static_cast<float>(x1);
        for (int k = 0, y = y1; k <= std::abs(dy); ++k, y += direction, x += step)
            plot(surface, static_cast<int>(std::round(x)), y, colour);
    }
}

struct Offset {
    long a = 0, c = 0;
};

void plot_quadrants(DrawingSurface& surface, long px, long py, Offset o, uint8_t colour) {
    const long xs[4] = {px + o.a, px - o.a, px - o.a, px + o.a};
    const long ys[4] = {py - o.c, py - o.c, py + o.c, py + o.c};
    for (int i = 0; i < 4; ++i)
        if (xs[i] >= 0 && xs[i] <= max_x && ys[i] >= 0 && ys[i] <= max_y)
            surface.pixels[ys[i]][xs[i]] = colour;
}

// The one place where a text cell becomes pixels: the whole 8 x 16 cell is overwritten.
void draw_glyph(DrawingSurface& surface, int row, int column, uint8_t byte) {
    const uint8_t* glyph = vga_font_8x16[byte];
    const int left = glyph_width * (column - 1), top = glyph_height * (row - 1);
    for (int line = 0; line < glyph_height; ++line) {
        uint8_t* out = &surface.pixels[top + line][left];
        for (int bit = 0; bit < glyph_width; ++bit)
            out[bit] = (glyph[line] & (0x80 >> bit)) ? surface.foreground_index : surface.background_index;
    }
}

// Rows 1-29 move up one text row; row 30 stays where it is.
void scroll_text(DrawingSurface& surface) {
    const size_t row_bytes = sizeof surface.pixels[0];
    std::memmove(surface.pixels[0], surface.pixels[glyph_height],
                 row_bytes * glyph_height * (scroll_rows - 1));
    std::memset(surface.pixels[glyph_height * (scroll_rows - 1)], surface.background_index,
                row_bytes * glyph_height);
}

void line_break(DrawingSurface& surface) {
    surface.cursor_column = 1;
    if (++surface.cursor_row > scroll_rows) {
        scroll_text(surface);
        surface.cursor_row = scroll_rows;
    }
}

// Draws one glyph at the cursor and advances; text that ends just past column 80 keeps the
// cursor there (held) instead of breaking the line.
void put_glyph(DrawingSurface& surface, uint8_t byte, bool last_byte) {
    draw_glyph(surface, surface.cursor_row, surface.cursor_column, byte);
    if (++surface.cursor_column > text_columns) {
        if (last_byte) {
            surface.cursor_column = text_columns;
            surface.cursor_held = true;
        } else {
            line_break(surface);
        }
    }
}

void put_byte(DrawingSurface& surface, uint8_t byte, bool last_byte) {
    int& row = surface.cursor_row;
    int& column = surface.cursor_column;
    switch (byte) {
    case 7:
        if (surface.sleep_ms) surface.sleep_ms(surface.sleep_context, 250);
        break;
    case 9:  // spaces up to and including the next column that is a multiple of 8
        for (;;) {
            const int drawn_in = column;
            put_glyph(surface, ' ', last_byte);
            if (drawn_in % 8 == 0) break;
        }
        break;
    case 10:
    case 13:
        line_break(surface);
        break;
    case 11:
        row = 1, column = 1;
        break;
    case 12:
        clear_surface(surface);
        break;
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
    default:
        put_glyph(surface, byte, last_byte);
    }
}

}  // namespace

uint8_t palette_level(uint32_t level6) {
    const uint32_t level = level6 & 63;
    return static_cast<uint8_t>(4 * level + level / 16);
}

void init_surface(DrawingSurface& surface) {
    if (blocked(surface)) return;
    std::memset(surface.pixels, 0, sizeof surface.pixels);
    std::memcpy(surface.palette, default_palette, sizeof surface.palette);
    surface.foreground_index = 15;
    surface.background_index = 0;
    surface.cursor_row = 1;
    surface.cursor_column = 1;
    surface.cursor_held = false;
    surface.selected.store(true);
}

void clear_surface(DrawingSurface& surface) {
    if (blocked(surface)) return;
    std::memset(surface.pixels, surface.background_index, sizeof surface.pixels);
    surface.cursor_row = 1;
    surface.cursor_column = 1;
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
}

void set_pixel(DrawingSurface& surface, float x, float y, int32_t colour) {
    if (blocked(surface)) return;
    const double px = nearest_even(x), py = nearest_even(y);
    // Written so that NaN fails the test too.
    if (!(px >= 0 && px <= max_x && py >= 0 && py <= max_y)) return;
    surface.pixels[static_cast<int>(py)][static_cast<int>(px)] = low_bits(colour);
}

void draw_line(DrawingSurface& surface, float x1, float y1, float x2, float y2, int32_t colour) {
    if (blocked(surface)) return;
    double ax = nearest_even(x1), ay = nearest_even(y1), bx = nearest_even(x2), by = nearest_even(y2);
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
    const double ax = nearest_even(x1), ay = nearest_even(y1), bx = nearest_even(x2), by = nearest_even(y2);
    if (std::isnan(ax) || std::isnan(ay) || std::isnan(bx) || std::isnan(by)) return;
    // Infinite corners are simply cut like any other corner off the surface.
    const double left = std::fmin(ax, bx), right = std::fmax(ax, bx);
    const double top = std::fmin(ay, by), bottom = std::fmax(ay, by);
    if (right < 0 || left > max_x || bottom < 0 || top > max_y) return;
    const int x0 = left < 0 ? 0 : static_cast<int>(left);
    const int x9 = right > max_x ? max_x : static_cast<int>(right);
    const int y0 = top < 0 ? 0 : static_cast<int>(top);
    const int y9 = bottom > max_y ? max_y : static_cast<int>(bottom);
    const uint8_t index = low_bits(colour);
    for (int y = y0; y <= y9; ++y) std::memset(&surface.pixels[y][x0], index, x9 - x0 + 1);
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
    if (centre_x + r + 0.5 < 0 || centre_y + r + 0.5 < 0 || centre_x - r - 0.5 > max_x ||
        centre_y - r - 0.5 > max_y)
        return;
    if (r < 0.5) return;
    const double pi = 3.14159265358979323846;
    const double quarter_steps = std::floor(2 * pi * r / 4 + 0.5);
    if (quarter_steps > max_circle_steps) return;

    // Both are now within a few million of the surface, so they fit a long.
    const long px = static_cast<long>(std::round(centre_x));
    const long py = static_cast<long>(std::round(centre_y));
    const long n = static_cast<long>(quarter_steps);
    const double b = (pi / 2) / static_cast<double>(n);
    const double cos_b = std::cos(b), sin_b = std::sin(b);
    const uint8_t index = low_bits(colour);

    double cos_t = 1, sin_t = 0;
    auto candidate = [&] {
        return Offset{static_cast<long>(std::floor(cos_t * r + 0.5)), static_cast<long>(std::floor(sin_t * r + 0.5))};
    };
    // A candidate is only plotted once the next one has moved more than a pixel away from the
    // last plotted point; this thins out the corners of the staircase.
    Offset last = candidate(), pending = last;
    plot_quadrants(surface, px, py, last, index);
    for (long k = 1; k <= n; ++k) {
        const double next_cos = cos_t * cos_b - sin_t * sin_b;
        sin_t = sin_t * cos_b + cos_t * sin_b;
        cos_t = next_cos;
        const Offset point = candidate();
        if (std::labs(point.a - last.a) > 1 || std::labs(point.c - last.c) > 1) {
            plot_quadrants(surface, px, py, pending, index);
            last = pending;
        }
        pending = point;
    }
    plot_quadrants(surface, px, py, pending, index);
}

void set_text_colour(DrawingSurface& surface, int32_t index) {
    if (blocked(surface)) return;
    // A negative index has no colour either.
    if (index < 0 || index > 15) {
        fail(surface);
        return;
    }
    surface.foreground_index = static_cast<uint8_t>(index);
}

void locate_text(DrawingSurface& surface, int32_t row, int32_t column) {
    if (blocked(surface)) return;
    if (row < 1 || row > text_rows || column < 1 || column > text_columns) {
        fail(surface);
        return;
    }
    surface.cursor_row = row;
    surface.cursor_column = column;
    surface.cursor_held = false;
}

void print_text(DrawingSurface& surface, const std::string& text) {
    if (blocked(surface) || text.empty()) return;
    // Fit rule: a text that would run past column 80 starts on the next row instead. Every byte
    // counts, control bytes included.
    if (!surface.cursor_held && surface.cursor_column != 1 &&
        static_cast<size_t>(surface.cursor_column - 1) + text.size() > static_cast<size_t>(text_columns))
        line_break(surface);
    if (surface.cursor_held) {
        surface.cursor_held = false;
        line_break(surface);
    }
    for (size_t i = 0; i < text.size(); ++i)
        put_byte(surface, static_cast<uint8_t>(text[i]), i + 1 == text.size());
}

void flush_surface(DrawingSurface&) {}
