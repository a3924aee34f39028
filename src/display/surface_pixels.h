// How the surface's operations and its shortcuts change pixels: every change of a pixel box is
// framed by these two calls, so that the kept text cells, the row stamps and the revision the
// window side looks at stay true. For the surface's own files.
#pragma once

#include "display/surface.h"

// Run before pixels of the box x0-x1, y0-y1 (on the surface, x0 <= x1, y0 <= y1) change: glyphs
// kept as cells there are drawn first, as the rules would have drawn them already.
inline void before_pixels_change(DrawingSurface& surface, int x0, int y0, int x1, int y1) {
    if (!surface.shortcuts.text_as_cells) return;
    for (int row = y0 / glyph_height; row <= y1 / glyph_height; ++row) {
        if (surface.cells.row_kept[row]) {
            draw_kept_glyphs(surface, x0, y0, x1, y1);
            return;
        }
    }
}

// The same for the one pixel (x, y).
inline void before_pixel_change(DrawingSurface& surface, int x, int y) {
    if (surface.shortcuts.text_as_cells && surface.cells.kept[y / glyph_height][x / glyph_width])
        draw_kept_glyphs(surface, x, y, x, y);
}

// Run after pixels of rows y0 to y1 changed: the stamps of their text rows move, and the revision.
inline void after_pixels_change(DrawingSurface& surface, int y0, int y1) {
    for (int row = y0 / glyph_height; row <= y1 / glyph_height; ++row) ++surface.row_stamps[row];
    surface.revision.store(surface.revision.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// Run after the palette or a glyph's cell changed: the revision only.
inline void after_drawing(DrawingSurface& surface) {
    surface.revision.store(surface.revision.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}
