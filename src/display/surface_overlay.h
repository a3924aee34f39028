// What a stretch of drawing wrote, kept so that it can be laid over a surface again: for the
// continuation of scans (spotlog/scan_continuation.cpp), which lays over the surface what the scan
// up to its checkpoint drew instead of drawing it again.
//
// Drawing that reads no pixel (it does not scroll), does not pause (no bell) and leaves the palette
// alone gives every pixel it writes a value that depends only on its operations and on the colours
// and cursor it starts from, and leaves every other pixel as it was. What it leaves on any surface
// is therefore that surface with the pixels it wrote laid over it, each with the value it was last
// given. While a surface's `overlay` is set, its operations note here every pixel and every glyph's
// cell they write; a scroll, a bell or a palette change marks the notes as not exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/grid.h"

struct DrawingSurface;

struct SurfaceOverlay {
    static constexpr uint8_t unwritten = 0xFF;
    // Row by row, a palette index where the drawing wrote the pixel last, unwritten elsewhere.
    // Empty until the first notes begin.
    std::vector<uint8_t> pixels;
    // 1 where a glyph was printed. A glyph covers its whole cell, and while printed text is kept as
    // cells its pixels are only drawn later: settle_overlay takes such cells' pixels into `pixels`.
    uint8_t glyph_cells[text_rows][text_columns] = {};
    bool exact = true;  // false once the drawing scrolled, rang the bell or changed the palette
};

// Empties the notes: nothing written, exact.
void clear_overlay(SurfaceOverlay& overlay);

// The operations of `surface` note what they write in `overlay` from now on, going on from the notes
// that stand there, until stop_noting.
void begin_noting(DrawingSurface& surface, SurfaceOverlay& overlay);
void stop_noting(DrawingSurface& surface);

// Completes the notes of a surface that shows (once flushed) what was noted: the cells where glyphs
// were printed are taken whole into `pixels`.
void settle_overlay(DrawingSurface& surface, SurfaceOverlay& overlay);

// Lays the pixels of settled notes over the surface (flushed first), as the drawing noted would
// leave it.
void lay_overlay(DrawingSurface& surface, const SurfaceOverlay& overlay);

// ---- for the surface's own operations (surface_pixels.h) ----

inline void note_pixel(SurfaceOverlay& overlay, int x, int y, uint8_t colour) {
    overlay.pixels[static_cast<size_t>(y) * surface_width + static_cast<size_t>(x)] = colour;
}
void note_box(SurfaceOverlay& overlay, int x0, int y0, int x1, int y1, uint8_t colour);
inline void note_glyphs(SurfaceOverlay& overlay, int row, int first_column, int count) {
    std::memset(&overlay.glyph_cells[row][first_column], 1, static_cast<size_t>(count));
}
