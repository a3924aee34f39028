// The window's pixels as the X server's screen holds them: the picture's palette colours and the
// drawn bar's and message box's RGB turned into the visual's pixel values (TrueColor of 24 or 32
// bits, or 16 as on small boards' and some VNC servers' screens), each source pixel written as a
// square of `scale` x `scale` window pixels. Free of X11, so that the unit tests reach it.
#pragma once

#include <cstdint>

#include "display/surface.h"

struct PixelFormat {
    int bytes_per_pixel = 4;  // 2, 3 or 4
    uint32_t red_mask = 0xFF0000, green_mask = 0x00FF00, blue_mask = 0x0000FF;
    bool big_endian = false;  // the image's byte order
};

// The pixel value of a colour: each channel's top bits, as many as its mask has, in the mask's place.
uint32_t pixel_value(const PixelFormat& format, Rgb colour);

// Rows [first_row, end_row) of a picture of palette indices (`width` to a row, the low four bits
// of each index a palette entry), each pixel as a square of `scale`, into the image `out` (whose
// rows are `stride` bytes apart; source row r starts at image row r * scale).
void convert_indexed_rows(const PixelFormat& format, const uint8_t* indices, int width, const Rgb palette[16],
                          int first_row, int end_row, int scale, uint8_t* out, int stride);

// The same for a picture of RGBA bytes (top row first, alpha ignored).
void convert_rgba_rows(const PixelFormat& format, const uint8_t* rgba, int width, int first_row, int end_row, int scale,
                       uint8_t* out, int stride);
