#include "window_rules/pixel_format.h"

#include <cstring>

namespace {

uint32_t channel(uint8_t value, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1) ++bits;
    // Wider channels (10 bits) repeat the value's top bits below it, so that 255 stays full.
    const uint32_t top = bits >= 8
                             ? static_cast<uint32_t>(value) << (bits - 8) | static_cast<uint32_t>(value) >> (16 - bits)
                             : static_cast<uint32_t>(value) >> (8 - bits);
    return (top << shift) & mask;
}

void store(const PixelFormat& format, uint8_t* out, uint32_t pixel) {
    const int size = format.bytes_per_pixel;
    for (int i = 0; i < size; ++i) {
        const int byte = format.big_endian ? size - 1 - i : i;
        out[byte] = static_cast<uint8_t>(pixel >> (8 * i));
    }
}

// One source row of pixel values as `scale` image rows: the first is written pixel by pixel, the
// others are copies of it.
template <typename PixelOf>
void write_row(const PixelFormat& format, int width, int scale, uint8_t* out, int stride, PixelOf pixel_of) {
    const int size = format.bytes_per_pixel;
    uint8_t* line = out;
    for (int x = 0; x < width; ++x) {
        uint8_t bytes[4];
        store(format, bytes, pixel_of(x));
        for (int repeat = 0; repeat < scale; ++repeat) {
            std::memcpy(line, bytes, static_cast<size_t>(size));
            line += size;
        }
    }
    const size_t row_bytes = static_cast<size_t>(width) * scale * size;
    for (int repeat = 1; repeat < scale; ++repeat)
        std::memcpy(out + static_cast<size_t>(repeat) * stride, out, row_bytes);
}

}  // namespace

uint32_t pixel_value(const PixelFormat& format, Rgb colour) {
    return channel(colour.red, format.red_mask) | channel(colour.green, format.green_mask) |
           channel(colour.blue, format.blue_mask);
}

void convert_indexed_rows(const PixelFormat& format, const uint8_t* indices, int width, const Rgb palette[16],
                          int first_row, int end_row, int scale, uint8_t* out, int stride) {
    uint32_t values[16];
    for (int i = 0; i < 16; ++i) values[i] = pixel_value(format, palette[i]);
    for (int row = first_row; row < end_row; ++row) {
        const uint8_t* source = indices + static_cast<size_t>(row) * width;
        write_row(format, width, scale, out + static_cast<size_t>(row) * scale * stride, stride,
                  [&](int x) { return values[source[x] & 15]; });
    }
}

void convert_rgba_rows(const PixelFormat& format, const uint8_t* rgba, int width, int first_row, int end_row, int scale,
                       uint8_t* out, int stride) {
    for (int row = first_row; row < end_row; ++row) {
        const uint8_t* source = rgba + static_cast<size_t>(row) * width * 4;
        write_row(format, width, scale, out + static_cast<size_t>(row) * scale * stride, stride, [&](int x) {
            const uint8_t* pixel = source + static_cast<size_t>(x) * 4;
            return pixel_value(format, Rgb{pixel[0], pixel[1], pixel[2]});
        });
    }
}
