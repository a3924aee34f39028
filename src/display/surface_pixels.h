// How the surface's operations and its shortcuts change pixels: every change of a pixel box is
// framed by these two calls, so that the kept text cells, the row stamps and the revision the
// window side looks at stay true. For the surface's own files.
#pragma once

#include "display/surface.h"

// Run before pixels of the box x0-x1, y0-y1 (on the surface, x0 <= x1, y0 <= y1) change: glyphs
// kept as cells there are drawn first, as the rules would have drawn them already.
inline void before_pixels_change(DrawingSurface& surface, int x0, int y0, int x1, int y1) {
    if (!surface.shortcuts.text_as_cells || !surface.cells.any_kept) return;
    // Coordinates on the surface are never negative: the divisions are shifts.
    const unsigned first = static_cast<unsigned>(x0) / glyph_width, last = static_cast<unsigned>(x1) / glyph_width;
    for (unsigned row = static_cast<unsigned>(y0) / glyph_height; row <= static_cast<unsigned>(y1) / glyph_height;
         ++row) {
        if (kept_between(surface.cells, static_cast<int>(row), static_cast<int>(first), static_cast<int>(last))) {
            draw_kept_glyphs(surface, x0, y0, x1, y1);
            return;
        }
    }
}

// What the operations write, noted while the surface's overlay is set (surface_overlay.h); the one
// pixel's note is in surface.h.
inline void note_box_written(DrawingSurface& surface, int x0, int y0, int x1, int y1, uint8_t colour) {
    if (surface.overlay) note_box(*surface.overlay, x0, y0, x1, y1, colour);
}
inline void note_glyphs_written(DrawingSurface& surface, int row, int first_column, int count) {
    if (surface.overlay) note_glyphs(*surface.overlay, row, first_column, count);
}
// A scroll reads pixels, a bell pauses, a palette change is not a pixel: drawing that does any of
// these is not what its notes say.
inline void note_not_an_overlay(DrawingSurface& surface) {
    if (surface.overlay) surface.overlay->exact = false;
}
