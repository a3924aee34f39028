// Shortcut of the surface: printed text kept as cells, turned into pixels when they are needed.
//
// A glyph always overwrites its whole cell, so only the last glyph printed into a cell counts.
// With this shortcut print_text notes each glyph and its colours in its cell instead of drawing
// its 128 pixels; a kept glyph is drawn when the picture is needed (flush_surface), or just before
// any other operation changes a pixel of its cell, which is then exactly the pixel the rules would
// find there. A busy log prints the latest-spot row a million times in one refresh; only its last
// picture is drawn. Entered from print_text (print_run_as_cells) and, for texts it does not take,
// from the rules' glyph drawing (keep_glyph); the surface's other pixel operations draw the kept
// glyphs they reach first (draw_kept_glyphs).
#pragma once

#include <cstdint>
#include <string_view>

#include "display/grid.h"

struct DrawingSurface;

struct TextCells {
    uint8_t glyph[text_rows][text_columns] = {};
    uint8_t colours[text_rows][text_columns] = {};  // foreground | background << 4
    uint8_t kept[text_rows][text_columns] = {};     // 1 where a glyph waits to be drawn
    // Per row, the columns (from 0) from kept_from to before kept_end, outside which no glyph waits;
    // none waits in a row whose kept_end is 0.
    uint8_t kept_from[text_rows] = {};
    uint8_t kept_end[text_rows] = {};
    bool any_kept = false;
};

// A text that holds no control byte and ends in the cursor's row, with the cursor not held, as one
// run of kept cells: glyph by glyph the rules would put the same glyphs in the same cells and leave
// the cursor in the same place (column 80 and held when the text ends there). False, having done
// nothing, for any other text.
bool print_run_as_cells(DrawingSurface& surface, std::string_view text);

// The same for a text that the caller knows holds no control byte.
bool print_glyph_run_as_cells(DrawingSurface& surface, std::string_view text);

// Keeps the glyph for the cell (row and column from 0), in the surface's colours, instead of
// drawing it.
void keep_glyph(DrawingSurface& surface, int row, int column, uint8_t byte);

// Draws the glyphs kept in the cells that the pixel box x0-x1, y0-y1 reaches (on the surface,
// x0 <= x1, y0 <= y1): run before other pixels of the box change.
void draw_kept_glyphs(DrawingSurface& surface, int x0, int y0, int x1, int y1);

// Notes that glyphs may wait in columns `first` to `last` (from 0) of row `row`.
inline void note_kept_columns(TextCells& cells, int row, int first, int last) {
    if (cells.kept_end[row] == 0) {
        cells.kept_from[row] = static_cast<uint8_t>(first);
        cells.kept_end[row] = static_cast<uint8_t>(last + 1);
    } else {
        if (first < cells.kept_from[row]) cells.kept_from[row] = static_cast<uint8_t>(first);
        if (last >= cells.kept_end[row]) cells.kept_end[row] = static_cast<uint8_t>(last + 1);
    }
    cells.any_kept = true;
}

// Whether glyphs may wait in row `row` between columns `first` and `last` (from 0).
inline bool kept_between(const TextCells& cells, int row, int first, int last) {
    return cells.kept_end[row] > first && cells.kept_from[row] <= last;
}

// No glyph waits anywhere.
void forget_kept_columns(TextCells& cells);
