// The window's pixels as the X server's screen holds them: the picture's palette colours and the
// drawn bar's and message box's RGB turned into the visual's pixel values, each source pixel
// written as a square of `scale` x `scale` window pixels. On a TrueColor screen (24 or 32 bits,
// 30 with ten bits a channel, or 16 as on small boards' and some VNC servers' screens) a pixel
// holds the colour's channels; on an 8-bit PseudoColor screen it is the number of a colormap cell
// the window was given for the colour. Free of X11, so that the unit tests reach it.
#pragma once

#include <cstdint>
#include <vector>

#include "display/surface.h"
#include "window_rules/changed_areas.h"

// A colormap cell the window holds, and the colour in it.
struct ColourCell {
    Rgb colour;
    uint32_t pixel = 0;
};

struct PixelFormat {
    int bytes_per_pixel = 4;  // 1, 2, 3 or 4
    uint32_t red_mask = 0xFF0000, green_mask = 0x00FF00, blue_mask = 0x0000FF;
    bool big_endian = false;  // the image's byte order
    // A screen of colormap cells (PseudoColor): the masks are not used, and a colour's pixel is
    // its cell's, the nearest colour's where it has none.
    bool colour_cells = false;
    std::vector<ColourCell> cells;
};

// The pixel value of a colour: on TrueColor each channel's top bits, as many as its mask has, in
// the mask's place; on colormap cells the colour's cell.
uint32_t pixel_value(const PixelFormat& format, Rgb colour);

// The colours among `colours` that a format of colormap cells has no cell for yet, each once;
// none on TrueColor.
std::vector<Rgb> colours_without_cells(const PixelFormat& format, const std::vector<Rgb>& colours);

// The colours of a picture of RGBA bytes, each once (alpha ignored).
std::vector<Rgb> colours_of_rgba(const uint8_t* rgba, int width, int height);

// The area of a picture of palette indices (`width` to a row, the low four bits of each index a
// palette entry), each pixel as a square of `scale`, into the image `out` (whose rows are `stride`
// bytes apart; source pixel (x, y) lands at image pixel (x * scale, y * scale)).
void convert_indexed_area(const PixelFormat& format, const uint8_t* indices, int width, const Rgb palette[16],
                          const PixelRect& area, int scale, uint8_t* out, int stride);

// The same for a picture of RGBA bytes (top row first, alpha ignored).
void convert_rgba_area(const PixelFormat& format, const uint8_t* rgba, int width, const PixelRect& area, int scale,
                       uint8_t* out, int stride);
