/*
 * Converts palette or RGBA pictures into the byte layout of the window's image. Both converters
 * hand write_area a function giving the pixel value at a source position; pixel_value computes it
 * from channel masks or from the held colormap cells, and store puts it in the image's byte order.
 * On colormap cells the caller should first collect the picture's colours, ask
 * colours_without_cells which are new and add cells for them, because a colour without one is
 * shown as its nearest.
 */
#include "window_rules/pixel_format.h"

#include <algorithm>
#include <cstring>

namespace {

// Finds the mask's lowest bit and its run of set bits, then fits the 8-bit value to that width.
// For mask 0xF800 the shift is 11 and the width 5, so 200 becomes 200 >> 3 = 25, placed as 0xC800.
// With 10 bits, 255 becomes 1020 | 3 = 1023.
uint32_t channel(uint8_t value, uint32_t mask) {
    // Without a set bit the search for the lowest one would never end.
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

// Squared distance is enough for comparing. Its largest value, 3 * 255 * 255 = 195075, fits an
// int.
int distance(Rgb a, Rgb b) {
    const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// An exact match wins at once; among equally near cells the earliest is kept. With no cells at all
// the value is 0.
uint32_t cell_pixel(const std::vector<ColourCell>& cells, Rgb colour) {
    const ColourCell* nearest = nullptr;
    for (const ColourCell& cell : cells) {
        if (cell.colour == colour) return cell.pixel;
        if (!nearest || distance(cell.colour, colour) < distance(nearest->colour, colour)) nearest = &cell;
    }
    return nearest ? nearest->pixel : 0;
}

// For three bytes, 0x0A1B2C is stored as 2C 1B 0A, or as 0A 1B 2C when big_endian is set.
void store(const PixelFormat& format, uint8_t* out, uint32_t pixel) {
    const int size = format.bytes_per_pixel;
    for (int i = 0; i < size; ++i) {
        const int byte = format.big_endian ? size - 1 - i : i;
        out[byte] = static_cast<uint8_t>(pixel >> (8 * i));
    }
}

// The area's source rows as pixel values, each row `scale` image rows: the first written pixel by
// pixel, the others copies of it.
template <typename PixelOf>
void write_area(const PixelFormat& format, const PixelRect& area, int scale, uint8_t* out, int stride,
                PixelOf pixel_of) {
    const int size = format.bytes_per_pixel;
    const size_t row_bytes = static_cast<size_t>(area.width) * scale * size;
    for (int y = area.y; y < area.y + area.height; ++y) {
        // Area coordinates are source pixels and stride is image bytes: x 2, y 1 at scale 2, with
        // 4-byte pixels and stride 64, starts at 128 + 16 = 144. Nothing is clipped, so the area
        // must lie within both pictures.
        uint8_t* first = out + static_cast<size_t>(y) * scale * stride + static_cast<size_t>(area.x) * scale * size;
        uint8_t* line = first;
        for (int x = area.x; x < area.x + area.width; ++x) {
            uint8_t bytes[4];
            store(format, bytes, pixel_of(x, y));
            for (int repeat = 0; repeat < scale; ++repeat) {
                std::memcpy(line, bytes, static_cast<size_t>(size));
                line += size;
            }
        }
        // Copies the area's own bytes only, not the whole stride, so the image beside the area is
        // left as it was.
        for (int repeat = 1; repeat < scale; ++repeat)
            std::memcpy(first + static_cast<size_t>(repeat) * stride, first, row_bytes);
    }
}

}  // namespace

uint32_t pixel_value(const PixelFormat& format, Rgb colour) {
    if (format.colour_cells) return cell_pixel(format.cells, colour);
    return channel(colour.red, format.red_mask) | channel(colour.green, format.green_mask) |
           channel(colour.blue, format.blue_mask);
}

std::vector<Rgb> colours_without_cells(const PixelFormat& format, const std::vector<Rgb>& colours) {
    std::vector<Rgb> missing;
    if (!format.colour_cells) return missing;
    for (const Rgb& colour : colours) {
        const bool held = std::any_of(format.cells.begin(), format.cells.end(),
                                      [&](const ColourCell& cell) { return cell.colour == colour; });
        if (!held && std::find(missing.begin(), missing.end(), colour) == missing.end()) missing.push_back(colour);
    }
    return missing;
}

std::vector<Rgb> colours_of_rgba(const uint8_t* rgba, int width, int height) {
    std::vector<Rgb> colours;
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const Rgb colour{rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]};
        // The bar and the box are runs of a few colours: most pixels are the colour of the one before.
        if (i > 0 && colour == Rgb{rgba[i * 4 - 4], rgba[i * 4 - 3], rgba[i * 4 - 2]}) continue;
        // Skipping a repeat above loses nothing, because the pixel before it has already put that
        // colour in the list.
        if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
    }
    return colours;
}

void convert_indexed_area(const PixelFormat& format, const uint8_t* indices, int width, const Rgb palette[16],
                          const PixelRect& area, int scale, uint8_t* out, int stride) {
    uint32_t values[16];
    // Converted once per palette entry rather than per pixel, which on colormap cells saves a
    // search each time.
    for (int i = 0; i < 16; ++i) values[i] = pixel_value(format, palette[i]);
    // The mask with 15 also keeps the lookup inside the 16 values, whatever the index byte holds.
    write_area(format, area, scale, out, stride,
               [&](int x, int y) { return values[indices[static_cast<size_t>(y) * width + x] & 15]; });
}

void convert_rgba_area(const PixelFormat& format, const uint8_t* rgba, int width, const PixelRect& area, int scale,
                       uint8_t* out, int stride) {
    write_area(format, area, scale, out, stride, [&](int x, int y) {
        const uint8_t* pixel = rgba + (static_cast<size_t>(y) * width + x) * 4;
        return pixel_value(format, Rgb{pixel[0], pixel[1], pixel[2]});
    });
}
