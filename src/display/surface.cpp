// The drawing surface: palette, pixels and the text grid, drawn by eleven plain operations.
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

// Each of the 256 bit patterns of a glyph row as eight pixel bytes, 0xFF where the pattern has a
// set pixel (the most significant bit is the leftmost pixel): a glyph row is drawn as whole bytes.
struct RowMasks {
    uint8_t bytes[256][glyph_width] = {};
    constexpr RowMasks() {
        for (int pattern = 0; pattern < 256; ++pattern)
            for (int bit = 0; bit < glyph_width; ++bit) bytes[pattern][bit] = (pattern & (0x80 >> bit)) ? 0xFF : 0;
    }
};
constexpr RowMasks row_masks;

using surface_detail::cell_colours;
using surface_detail::note_drawn;

// The one place where a text cell becomes pixels: the whole 8 x 16 cell is overwritten, glyph
// pixels in the foreground, the rest in the background. Row and column count from 0 here.
void draw_glyph(DrawingSurface& surface, int row, int column, uint8_t byte, uint8_t colours) {
    const uint8_t* glyph = vga_font_8x16[byte];
    const uint64_t ones = 0x0101010101010101u;
    const uint64_t foreground = ones * (colours & 15), background = ones * (colours >> 4);
    const int left = glyph_width * column, top = glyph_height * row;
    for (int line = 0; line < glyph_height; ++line) {
        uint64_t mask;
        std::memcpy(&mask, row_masks.bytes[glyph[line]], sizeof mask);
        const uint64_t eight_pixels = (foreground & mask) | (background & ~mask);
        std::memcpy(&surface.pixels[top + line][left], &eight_pixels, sizeof eight_pixels);
    }
    note_drawn(surface);
}

// ---- text cells kept for later (see TextCells); rows and columns count from 0 ----

// Every cell, as the whole surface is painted over.
void forget_all_cells(TextCells& cells) {
    std::memset(cells.pending, 0, sizeof cells.pending);
    std::memset(cells.shown, 0, sizeof cells.shown);
    cells.any_pending = false;
    for (uint32_t& changes : cells.row_changes) ++changes;
}

}  // namespace

// Draws the glyph waiting in a cell, unless the cell's pixels show exactly that glyph already.
void surface_detail::draw_pending_cell(DrawingSurface& surface, int row, int column) {
    TextCells& cells = surface.cells;
    cells.pending[row][column] = 0;
    const uint8_t glyph = cells.glyph[row][column], colours = cells.colours[row][column];
    const uint32_t entry = TextCells::holds_glyph | static_cast<uint32_t>(colours) << 8 | glyph;
    if (cells.shown[row][column] == entry) return;
    draw_glyph(surface, row, column, glyph, colours);
    cells.shown[row][column] = entry;
}

namespace {

using surface_detail::draw_pending_cell;
using surface_detail::touch_cell;

// The same for every cell with a pixel in x0-x1, y0-y1 (on the surface, x0 <= x1, y0 <= y1).
void touch_cells(DrawingSurface& surface, int x0, int y0, int x1, int y1) {
    for (int row = y0 / glyph_height; row <= y1 / glyph_height; ++row)
        for (int column = x0 / glyph_width; column <= x1 / glyph_width; ++column) touch_cell(surface, row, column);
}

// Before x0-x1, y0-y1 is painted over in one colour: a glyph waiting in a cell wholly inside the
// rectangle would be covered anyway and is dropped unseen; cells it only crosses are touched.
void cover_cells(DrawingSurface& surface, int x0, int y0, int x1, int y1) {
    TextCells& cells = surface.cells;
    for (int row = y0 / glyph_height; row <= y1 / glyph_height; ++row) {
        ++cells.row_changes[row];
        const bool whole_rows = y0 <= row * glyph_height && (row + 1) * glyph_height - 1 <= y1;
        for (int column = x0 / glyph_width; column <= x1 / glyph_width; ++column) {
            if (whole_rows && x0 <= column * glyph_width && (column + 1) * glyph_width - 1 <= x1) {
                cells.pending[row][column] = 0;
                cells.shown[row][column] = 0;
            } else {
                touch_cell(surface, row, column);
            }
        }
    }
}

// Notes a glyph for a cell; it is drawn later (see TextCells).
inline void note_cell(DrawingSurface& surface, int row, int column, uint8_t byte) {
    TextCells& cells = surface.cells;
    cells.glyph[row][column] = byte;
    cells.colours[row][column] = cell_colours(surface);
    cells.pending[row][column] = 1;
    cells.any_pending = true;
    ++cells.row_changes[row];
}

// Bytes that print_text acts on instead of drawing their glyph.
bool is_control_byte(uint8_t byte) {
    return byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31);
}

void plot(DrawingSurface& surface, int x, int y, uint8_t colour) {
    if (x >= 0 && x <= max_x && y >= 0 && y <= max_y) {
        touch_cell(surface, y / glyph_height, x / glyph_width);
        surface.pixels[y][x] = colour;
        note_drawn(surface);
    }
}

// Nearest integer, halves to even (the default rounding mode). NaN stays NaN.
double nearest_even(float value) {
    // Whole values, which are all the program passes, are their own nearest integer: no library call.
    if (value > -2147483648.0f && value < 2147483648.0f && static_cast<float>(static_cast<int32_t>(value)) == value)
        return value;
    return std::nearbyint(static_cast<double>(value));
}

// Nearest integer, halves away from zero, of a value that fits a long.
long nearest_half_away(double value) {
    // Whole values, which are all the program passes, are their own nearest integer: no library call.
    const long whole = static_cast<long>(value);
    return static_cast<double>(whole) == value ? whole : static_cast<long>(std::round(value));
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

constexpr double circle_pi = 3.14159265358979323846;

// The points of a circle of radius r with n steps per quarter, in the order they are plotted.
template <typename Plot>
void trace_circle(double r, long n, Plot&& plot) {
    const double b = (circle_pi / 2) / static_cast<double>(n);
    const double cos_b = std::cos(b), sin_b = std::sin(b);
    double cos_t = 1, sin_t = 0;
    auto candidate = [&] {
        return Offset{static_cast<long>(std::floor(cos_t * r + 0.5)), static_cast<long>(std::floor(sin_t * r + 0.5))};
    };
    // A candidate is only plotted once the next one has moved more than a pixel away from the
    // last plotted point; this thins out the corners of the staircase.
    Offset last = candidate(), pending = last;
    plot(last);
    for (long k = 1; k <= n; ++k) {
        const double next_cos = cos_t * cos_b - sin_t * sin_b;
        sin_t = sin_t * cos_b + cos_t * sin_b;
        cos_t = next_cos;
        const Offset point = candidate();
        if (std::labs(point.a - last.a) > 1 || std::labs(point.c - last.c) > 1) {
            plot(pending);
            last = pending;
        }
        pending = point;
    }
    plot(pending);
}

// The kept shape of radius r, worked out now if it is new; null for a shape too large to keep.
const CircleShape* circle_shape(DrawingSurface& surface, double r, long n) {
    for (const CircleShape& shape : surface.circle_shapes)
        if (shape.radius == r) return &shape;
    // At most n + 2 points: the first, one per later step, and the last.
    if (n + 2 > CircleShape::max_points) return nullptr;
    CircleShape& shape = surface.circle_shapes[surface.next_circle_shape];
    surface.next_circle_shape = (surface.next_circle_shape + 1) % static_cast<int>(std::size(surface.circle_shapes));
    shape = CircleShape{};
    trace_circle(r, n, [&shape](Offset point) {
        shape.a[shape.count] = static_cast<int16_t>(point.a);
        shape.c[shape.count] = static_cast<int16_t>(point.c);
        ++shape.count;
        shape.max_a = std::max<int16_t>(shape.max_a, static_cast<int16_t>(std::labs(point.a)));
        shape.max_c = std::max<int16_t>(shape.max_c, static_cast<int16_t>(std::labs(point.c)));
    });
    shape.radius = r;
    return &shape;
}

// touch_cells for the part of x0-x1, y0-y1 that lies on the surface, if any.
void touch_box(DrawingSurface& surface, long x0, long y0, long x1, long y1) {
    if (x1 < 0 || y1 < 0 || x0 > max_x || y0 > max_y) return;
    touch_cells(surface, static_cast<int>(std::max(x0, 0L)), static_cast<int>(std::max(y0, 0L)),
                static_cast<int>(std::min(x1, static_cast<long>(max_x))),
                static_cast<int>(std::min(y1, static_cast<long>(max_y))));
}

// The four pixels of a point of a circle whose box lies wholly on the surface.
inline void plot_quadrants_on_surface(DrawingSurface& surface, long px, long py, Offset o, uint8_t colour) {
    surface.pixels[py - o.c][px + o.a] = colour;
    surface.pixels[py - o.c][px - o.a] = colour;
    surface.pixels[py + o.c][px - o.a] = colour;
    surface.pixels[py + o.c][px + o.a] = colour;
    note_drawn(surface);
}

void plot_quadrants(DrawingSurface& surface, long px, long py, Offset o, uint8_t colour) {
    const long xs[4] = {px + o.a, px - o.a, px - o.a, px + o.a};
    const long ys[4] = {py - o.c, py - o.c, py + o.c, py + o.c};
    for (int i = 0; i < 4; ++i)
        if (xs[i] >= 0 && xs[i] <= max_x && ys[i] >= 0 && ys[i] <= max_y)
            surface.pixels[ys[i]][xs[i]] = colour;
    note_drawn(surface);
}

// Moves the cells of text rows 2-29 (counted from 1) up by one row, as the pixels move.
template <typename Cell>
void scroll_cells(Cell (&cells)[text_rows][text_columns]) {
    std::memmove(cells[0], cells[1], sizeof cells[0] * (scroll_rows - 1));
}

// Rows 1-29 move up one text row; row 30 stays where it is. Text cells move with their pixels,
// glyphs still waiting to be drawn included; the emptied row 29 holds no glyph.
void scroll_text(DrawingSurface& surface) {
    const size_t row_bytes = sizeof surface.pixels[0];
    std::memmove(surface.pixels[0], surface.pixels[glyph_height],
                 row_bytes * glyph_height * (scroll_rows - 1));
    std::memset(surface.pixels[glyph_height * (scroll_rows - 1)], surface.background_index,
                row_bytes * glyph_height);
    note_drawn(surface);
    TextCells& cells = surface.cells;
    scroll_cells(cells.glyph);
    scroll_cells(cells.colours);
    scroll_cells(cells.pending);
    scroll_cells(cells.shown);
    std::memset(cells.pending[scroll_rows - 1], 0, sizeof cells.pending[0]);
    std::memset(cells.shown[scroll_rows - 1], 0, sizeof cells.shown[0]);
    for (int row = 0; row < scroll_rows; ++row) ++cells.row_changes[row];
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
    const int row = surface.cursor_row - 1, column = surface.cursor_column - 1;
    if (surface.literal) {
        surface.cells.pending[row][column] = 0;
        surface.cells.shown[row][column] = 0;
        ++surface.cells.row_changes[row];
        draw_glyph(surface, row, column, byte, cell_colours(surface));
    } else {
        note_cell(surface, row, column, byte);
    }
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
    forget_all_cells(surface.cells);
    note_drawn(surface);
    surface.selected.store(true);
}

void clear_surface(DrawingSurface& surface) {
    if (blocked(surface)) return;
    std::memset(surface.pixels, surface.background_index, sizeof surface.pixels);
    note_drawn(surface);
    forget_all_cells(surface.cells);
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
    note_drawn(surface);
}

// set_pixel for a pixel that is not whole or not on the surface, or while a failure is pending.
void surface_detail::set_pixel_in_full(DrawingSurface& surface, float x, float y, int32_t colour) {
    if (blocked(surface)) return;
    const double px = nearest_even(x), py = nearest_even(y);
    // Written so that NaN fails the test too.
    if (!(px >= 0 && px <= max_x && py >= 0 && py <= max_y)) return;
    plot(surface, static_cast<int>(px), static_cast<int>(py), low_bits(colour));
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
    cover_cells(surface, x0, y0, x9, y9);
    for (int y = y0; y <= y9; ++y) std::memset(&surface.pixels[y][x0], index, x9 - x0 + 1);
    note_drawn(surface);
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
    const double quarter_steps = std::floor(2 * circle_pi * r / 4 + 0.5);
    if (quarter_steps > max_circle_steps) return;

    // Both are now within a few million of the surface, so they fit a long.
    const long px = nearest_half_away(centre_x);
    const long py = nearest_half_away(centre_y);
    const long n = static_cast<long>(quarter_steps);
    const uint8_t index = low_bits(colour);

    // The centre only moves the points of the shape, so a kept shape of this radius gives the
    // very pixels that stepping would.
    if (const CircleShape* shape = surface.literal ? nullptr : circle_shape(surface, r, n)) {
        touch_box(surface, px - shape->max_a, py - shape->max_c, px + shape->max_a, py + shape->max_c);
        const bool on_surface = px - shape->max_a >= 0 && px + shape->max_a <= max_x && py - shape->max_c >= 0 &&
                                py + shape->max_c <= max_y;
        for (int i = 0; i < shape->count; ++i) {
            const Offset point{shape->a[i], shape->c[i]};
            if (on_surface) plot_quadrants_on_surface(surface, px, py, point, index);
            else plot_quadrants(surface, px, py, point, index);
        }
        return;
    }
    // No point lies further than r + 1 from the centre in either direction (the carried cosine
    // and sine stay within a hair of 1).
    const long reach = static_cast<long>(r) + 2;
    touch_box(surface, px - reach, py - reach, px + reach, py + reach);
    trace_circle(r, n, [&](Offset point) { plot_quadrants(surface, px, py, point, index); });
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

// The text byte by byte, after the fit rule and the held cursor have had their say.
void surface_detail::print_in_full(DrawingSurface& surface, std::string_view text) {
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
    if (surface_detail::fits_as_run(surface, text)) {
        surface_detail::note_run(surface, text);
        return;
    }
    for (size_t i = 0; i < text.size(); ++i)
        put_byte(surface, static_cast<uint8_t>(text[i]), i + 1 == text.size());
}


bool surface_detail::has_control_byte(std::string_view text) {
    for (char c : text)
        if (is_control_byte(static_cast<uint8_t>(c))) return true;
    return false;
}

void flush_surface(DrawingSurface& surface) {
    TextCells& cells = surface.cells;
    if (!cells.any_pending) return;
    for (int row = 0; row < text_rows; ++row)
        for (int column = 0; column < text_columns; ++column)
            if (cells.pending[row][column]) draw_pending_cell(surface, row, column);
    cells.any_pending = false;
}
