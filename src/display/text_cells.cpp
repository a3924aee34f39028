/*
 * Stores printed glyphs as a byte and a colour per cell and draws them when their pixels are
 * needed. Printing sets a cell's kept mark and widens its row's column bounds; draw_kept_glyphs
 * uses the bounds to skip columns and the marks to decide what to draw.
 */
#include "display/text_cells.h"

#include <algorithm>
#include <cstring>

#include "base/short_copy.h"

#include "display/surface.h"
#include "display/surface_pixels.h"

namespace {

void draw_kept_glyph(DrawingSurface& surface, int row, int column) {
    TextCells& cells = surface.cells;
    // Cleared first, so that a look for kept glyphs during the drawing does not find this cell
    // again.
    cells.kept[row][column] = 0;
    draw_glyph(surface, row, column, cells.glyph[row][column], cells.colours[row][column]);
}

}  // namespace

bool print_run_as_cells(DrawingSurface& surface, std::string_view text) {
    return prints_as_glyphs(text) && print_glyph_run_as_cells(surface, text);
}

bool print_glyph_run_as_cells(DrawingSurface& surface, std::string_view text) {
    const size_t n = text.size(), first = static_cast<size_t>(surface.text.cursor_column - 1);
    // All refusals come before the first write, so the caller can still print the text another
    // way.
    if (surface.text.cursor_held || n == 0 || n > text_columns - first) return false;
    TextCells& cells = surface.cells;
    const int row = surface.text.cursor_row - 1;
    copy_short(&cells.glyph[row][first], text.data(), n);
    fill_short(&cells.colours[row][first], cell_colours(surface), n);
    fill_short(&cells.kept[row][first], 1, n);
    note_kept_columns(cells, row, static_cast<int>(first), static_cast<int>(first + n - 1));
    note_glyphs_written(surface, row, static_cast<int>(first), static_cast<int>(n));
    ++surface.row_stamps[row];
    surface.text.cursor_column += static_cast<int>(n);
    // With 80 columns, 3 glyphs from column 78 bring the cursor to 81; it goes back to 80 and is
    // held.
    if (surface.text.cursor_column > text_columns) {
        surface.text.cursor_column = text_columns;
        surface.text.cursor_held = true;
    }
    return true;
}

void keep_glyph(DrawingSurface& surface, int row, int column, uint8_t byte) {
    TextCells& cells = surface.cells;
    cells.glyph[row][column] = byte;
    cells.colours[row][column] = cell_colours(surface);
    cells.kept[row][column] = 1;
    note_kept_columns(cells, row, column, column);
    ++surface.row_stamps[row];
}

void draw_kept_glyphs(DrawingSurface& surface, int x0, int y0, int x1, int y1) {
    TextCells& cells = surface.cells;
    if (!cells.any_kept) return;
    const int first = x0 / glyph_width, last = x1 / glyph_width;
    for (int row = y0 / glyph_height; row <= y1 / glyph_height; ++row) {
        if (!kept_between(cells, row, first, last)) continue;
        // The bounds may span gaps: glyphs in columns 0 and 5 give 0 to 6, and the marks rule out
        // 1 to 4. Drawing does not narrow them.
        for (int column = std::max<int>(first, cells.kept_from[row]);
             column <= std::min<int>(last, cells.kept_end[row] - 1); ++column)
            if (cells.kept[row][column]) draw_kept_glyph(surface, row, column);
    }
}

void forget_kept_columns(TextCells& cells) {
    // An end of 0 is enough to empty a row, as the next note sets kept_from afresh. The kept marks
    // stay untouched, so one still set would count again once new bounds cover it.
    std::memset(cells.kept_end, 0, sizeof cells.kept_end);
    cells.any_kept = false;
}
