#include "display/text_cells.h"

#include <cstring>

#include "base/short_copy.h"

#include "display/surface.h"

namespace {

void draw_kept_glyph(DrawingSurface& surface, int row, int column) {
    TextCells& cells = surface.cells;
    cells.kept[row][column] = 0;
    draw_glyph(surface, row, column, cells.glyph[row][column], cells.colours[row][column]);
}

}  // namespace

bool print_run_as_cells(DrawingSurface& surface, std::string_view text) {
    const size_t n = text.size(), first = static_cast<size_t>(surface.cursor_column - 1);
    if (surface.cursor_held || n == 0 || n > text_columns - first || !prints_as_glyphs(text)) return false;
    TextCells& cells = surface.cells;
    const int row = surface.cursor_row - 1;
    copy_short(&cells.glyph[row][first], text.data(), n);
    fill_short(&cells.colours[row][first], cell_colours(surface), n);
    fill_short(&cells.kept[row][first], 1, n);
    cells.row_kept[row] = true;
    cells.any_kept = true;
    ++surface.row_stamps[row];
    surface.cursor_column += static_cast<int>(n);
    if (surface.cursor_column > text_columns) {
        surface.cursor_column = text_columns;
        surface.cursor_held = true;
    }
    return true;
}

void keep_glyph(DrawingSurface& surface, int row, int column, uint8_t byte) {
    TextCells& cells = surface.cells;
    cells.glyph[row][column] = byte;
    cells.colours[row][column] = cell_colours(surface);
    cells.kept[row][column] = 1;
    cells.row_kept[row] = true;
    cells.any_kept = true;
    ++surface.row_stamps[row];
}

void draw_kept_glyphs(DrawingSurface& surface, int x0, int y0, int x1, int y1) {
    TextCells& cells = surface.cells;
    if (!cells.any_kept) return;
    for (int row = y0 / glyph_height; row <= y1 / glyph_height; ++row) {
        if (!cells.row_kept[row]) continue;
        for (int column = x0 / glyph_width; column <= x1 / glyph_width; ++column)
            if (cells.kept[row][column]) draw_kept_glyph(surface, row, column);
    }
}
