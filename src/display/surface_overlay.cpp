/*
 * Collects what drawing writes to a surface and copies it onto a surface later. begin_noting
 * attaches the notes, and until stop_noting the surface's operations put colours in `pixels` and
 * marks in `glyph_cells`. settle_overlay must run before lay_overlay, which reads `pixels` alone
 * and would miss glyphs that are only marked.
 */
#include "display/surface_overlay.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "display/surface.h"
#include "display/surface_pixels.h"

namespace {
constexpr size_t pixel_count = static_cast<size_t>(surface_width) * surface_height;
}  // namespace

void clear_overlay(SurfaceOverlay& overlay) {
    overlay.pixels.assign(pixel_count, SurfaceOverlay::unwritten);
    std::memset(overlay.glyph_cells, 0, sizeof overlay.glyph_cells);
    overlay.exact = true;
}

void begin_noting(DrawingSurface& surface, SurfaceOverlay& overlay) {
    // note_box and note_pixel index `pixels` without checking its size, so it must have full size
    // first; notes already that size are continued, not emptied.
    if (overlay.pixels.size() != pixel_count) clear_overlay(overlay);
    surface.overlay = &overlay;
}

void stop_noting(DrawingSurface& surface) { surface.overlay = nullptr; }

void note_box(SurfaceOverlay& overlay, int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = y0; y <= y1; ++y)
        std::memset(&overlay.pixels[static_cast<size_t>(y) * surface_width + static_cast<size_t>(x0)], colour,
                    static_cast<size_t>(x1 - x0 + 1));
}

void settle_overlay(DrawingSurface& surface, SurfaceOverlay& overlay) {
    // The copy below reads glyphs from the surface's pixels, so those still kept as cells must be
    // drawn first.
    flush_surface(surface);
    for (int row = 0; row < text_rows; ++row) {
        for (int column = 0; column < text_columns; ++column) {
            if (!overlay.glyph_cells[row][column]) continue;
            for (int line = 0; line < glyph_height; ++line) {
                const int y = row * glyph_height + line, x = column * glyph_width;
                std::memcpy(&overlay.pixels[static_cast<size_t>(y) * surface_width + static_cast<size_t>(x)],
                            &surface.pixels[y][x], glyph_width);
            }
            // With the mark gone, settling again does not replace these pixels with whatever the
            // surface shows by then.
            overlay.glyph_cells[row][column] = 0;
        }
    }
}

void lay_overlay(DrawingSurface& surface, const SurfaceOverlay& overlay) {
    flush_surface(surface);  // glyphs kept as cells are drawn now, under what is laid over them
    before_pixels_change(surface, 0, 0, surface_width - 1, surface_height - 1);
    const uint8_t* over = overlay.pixels.data();
    uint8_t* under = &surface.pixels[0][0];
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i none = _mm_set1_epi8(static_cast<char>(SurfaceOverlay::unwritten));
    for (; i + 16 <= pixel_count; i += 16) {
        const __m128i written = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
        // A byte of `kept` is 0xFF where nothing was written and 0 elsewhere: over 0xFF and under
        // 7 leaves 7, over 3 and under 7 gives 3.
        const __m128i kept = _mm_cmpeq_epi8(written, none);
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(under + i),
                         _mm_or_si128(_mm_and_si128(kept, old), _mm_andnot_si128(kept, written)));
    }
#endif
    // Takes the last pixels that fill no block of 16, or all of them without SSE2.
    for (; i < pixel_count; ++i)
        if (over[i] != SurfaceOverlay::unwritten) under[i] = over[i];
    after_pixels_change(surface, 0, surface_height - 1);
}
