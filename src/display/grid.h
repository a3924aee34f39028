// The surface's geometry: 640 x 480 pixels, with a text grid of 80 x 30 cells of 8 x 16 pixels
// laid over them. Cell (r, c), counted from 1, covers x 8(c-1) to 8c-1 and y 16(r-1) to 16r-1.
#pragma once

constexpr int surface_width = 640;
constexpr int surface_height = 480;
constexpr int text_columns = 80;
constexpr int text_rows = 30;
constexpr int scroll_rows = 29;  // rows 1-29 scroll; row 30 never moves
constexpr int glyph_width = 8;
constexpr int glyph_height = 16;
