// The window's pixel conversion: palette colours and RGB into the pixel values of 32-, 24- and
// 16-bit TrueColor screens of either byte order and of an 8-bit screen of colormap cells, each
// source pixel a square of `scale`, and only the area asked for written.
#include <gtest/gtest.h>

#include <vector>

#include "window_rules/pixel_format.h"

namespace {

// Two layers are tested: pixel_value, which turns one colour into a number, and the area
// converters, which spread those numbers over a byte buffer. The first tests hold pixel_value to
// written-out numbers. The later ones use it as their yardstick, decoding the buffer with
// read_pixel and comparing pixel by pixel, so a failure in the first tests should be settled
// before the later ones are read.
PixelFormat true_colour_format(int bytes, uint32_t red, uint32_t green, uint32_t blue, bool big_endian) {
    return PixelFormat{bytes, red, green, blue, big_endian, false, {}};
}
const PixelFormat rgb32 = true_colour_format(4, 0xFF0000, 0x00FF00, 0x0000FF, false);
const PixelFormat rgb24 = true_colour_format(3, 0xFF0000, 0x00FF00, 0x0000FF, false);
// The masks put red in the low byte, so {0x12, 0x34, 0x56} has the value 0x563412. Byte order
// leaves that value alone and matters only in memory, where it lies as 00 56 34 12.
const PixelFormat bgr32_big = true_colour_format(4, 0x0000FF, 0x00FF00, 0xFF0000, true);
const PixelFormat rgb565 = true_colour_format(2, 0xF800, 0x07E0, 0x001F, false);
const PixelFormat rgb565_big = true_colour_format(2, 0xF800, 0x07E0, 0x001F, true);
// Cells for the colours of the palette below, numbered from 200 down, and black.
PixelFormat cells_for(const Rgb palette[16]) {
    PixelFormat format{1, 0, 0, 0, false, true, {}};
    // Counting down from 200 to 185 keeps each cell's number different from its palette index, so
    // a converter that wrote the raw index would be caught.
    for (int i = 0; i < 16; ++i) format.cells.push_back(ColourCell{palette[i], static_cast<uint32_t>(200 - i)});
    format.cells.push_back(ColourCell{Rgb{0, 0, 0}, 0});
    return format;
}

// A channel narrower than 8 bits drops its low bits: 0x55 in 5-6-5 becomes 10, 21 and 10, together
// 0x52AA. A wider one must still reach full scale, so its top bits are repeated below: 0x80 in ten
// bits is 0x80 << 2 | 0x80 >> 6 = 0x202.
TEST(PixelFormat, EachChannelKeepsItsTopBitsInItsMasksPlace) {
    const struct {
        PixelFormat format;
        Rgb colour;
        uint32_t pixel;
    } cases[] = {
        {rgb32, {0x12, 0x34, 0x56}, 0x123456},
        {rgb32, {255, 255, 255}, 0xFFFFFF},
        {bgr32_big, {0x12, 0x34, 0x56}, 0x563412},
        {rgb565, {255, 255, 255}, 0xFFFF},
        {rgb565, {0x55, 0x55, 0x55}, (0x55u >> 3) << 11 | (0x55u >> 2) << 5 | 0x55u >> 3},
        {rgb565, {0xAA, 0, 0xFF}, (0xAAu >> 3) << 11 | 0x1F},
        {rgb565, {0x07, 0x03, 0x07}, 0},  // below each channel's smallest step: nothing
        {true_colour_format(2, 0x7C00, 0x03E0, 0x001F, false), {0xFF, 0x80, 0x08}, 0x7C00 | 0x10u << 5 | 0x01},
        {true_colour_format(4, 0x3FF00000, 0x000FFC00, 0x000003FF, false), {0xFF, 0x80, 0}, 0x3FF00000 | 0x202u << 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixel_value(c.format, c.colour), c.pixel)
            << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
}

TEST(PixelFormat, ColoursOnCellsTakeTheirCellsAndOthersTheNearestCell) {
    PixelFormat format{1, 0, 0, 0, false, true, {}};
    EXPECT_EQ(pixel_value(format, Rgb{1, 2, 3}), 0u);  // no cells yet
    format.cells = {{Rgb{0, 0, 0}, 7}, {Rgb{255, 255, 255}, 9}, {Rgb{170, 0, 0}, 12}};
    EXPECT_EQ(pixel_value(format, Rgb{0, 0, 0}), 7u);
    EXPECT_EQ(pixel_value(format, Rgb{255, 255, 255}), 9u);
    EXPECT_EQ(pixel_value(format, Rgb{170, 0, 0}), 12u);
    // The channels differ by 30, 10, 10 from the red cell, by 55, 245, 245 from white and by 200,
    // 10, 10 from black.
    EXPECT_EQ(pixel_value(format, Rgb{200, 10, 10}), 12u);
    EXPECT_EQ(pixel_value(format, Rgb{240, 240, 240}), 9u);

    // Which colours still want cells: each once, none that has one; none at all on TrueColor.
    const std::vector<Rgb> wanted = {{0, 0, 0}, {1, 1, 1}, {170, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    // {1, 1, 1} is close to the black cell yet still counts as missing, since only an exact match
    // has a cell. The result keeps the order in which colours were first wanted.
    const std::vector<Rgb> missing = colours_without_cells(format, wanted);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0], (Rgb{1, 1, 1}));
    EXPECT_EQ(missing[1], (Rgb{2, 2, 2}));
    EXPECT_TRUE(colours_without_cells(rgb32, wanted).empty());

    const std::vector<uint8_t> rgba = {9, 9, 9, 255, 9, 9, 9, 0,   1, 2, 3, 255,
                                       9, 9, 9, 255, 1, 2, 4, 255, 1, 2, 3, 255};
    const std::vector<Rgb> colours = colours_of_rgba(rgba.data(), 3, 2);
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], (Rgb{9, 9, 9}));
    EXPECT_EQ(colours[1], (Rgb{1, 2, 3}));
    EXPECT_EQ(colours[2], (Rgb{1, 2, 4}));
}

// The value of an image pixel as the format stores it.
uint32_t read_pixel(const PixelFormat& format, const std::vector<uint8_t>& image, int stride, int x, int y) {
    const uint8_t* at = &image[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * format.bytes_per_pixel];
    uint32_t value = 0;
    for (int i = 0; i < format.bytes_per_pixel; ++i) {
        // i runs from the value's lowest byte upward. For the big-endian bytes 52 AA, i = 0 takes
        // at[1] and i = 1 takes at[0] shifted by 8, giving 0x52AA.
        const int byte = format.big_endian ? format.bytes_per_pixel - 1 - i : i;
        value |= static_cast<uint32_t>(at[byte]) << (8 * i);
    }
    return value;
}

TEST(PixelFormat, IndexedAreasBecomeSquaresOfTheScaleAndNothingElseIsWritten) {
    constexpr int width = 5, height = 4;
    Rgb palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = Rgb{static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i * 16), static_cast<uint8_t>(i * 5)};
    std::vector<uint8_t> indices(width * height);
    // The low four bits are 7i mod 16, and as 7 is odd the first sixteen pixels use every palette
    // entry. Pixel 4 holds 28 + 16 = 44, or 0x2C, which must be read as entry 12.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint8_t>(i * 7 + 16 * (i % 3));  // high bits set too
    // As x, y, width, height: two full rows, three full columns, the bottom-right pixel alone, and
    // the whole picture.
    const PixelRect areas[] = {{0, 1, width, 2}, {1, 0, 3, 4}, {4, 3, 1, 1}, {0, 0, width, height}};
    for (const PixelFormat& format : {rgb32, rgb24, bgr32_big, rgb565, rgb565_big, cells_for(palette)}) {
        for (const PixelRect& area : areas) {
            for (const int scale : {1, 2, 3}) {
                // For 3-byte pixels at scale 3 a row is 45 bytes of pixels plus 4, so a converter
                // that took rows as packed would drift by 4 bytes a row.
                const int stride = width * scale * format.bytes_per_pixel + 4;  // padded rows, as X images have
                std::vector<uint8_t> image(static_cast<size_t>(stride) * height * scale, 0xEE);
                convert_indexed_area(format, indices.data(), width, palette, area, scale, image.data(), stride);
                for (int y = 0; y < height * scale; ++y) {
                    const int row = y / scale;
                    for (int x = 0; x < width * scale; ++x) {
                        const int column = x / scale;
                        const uint8_t* at =
                            &image[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * format.bytes_per_pixel];
                        // The area is in source pixels and its far edges are excluded: {1, 0, 3,
                        // 4} covers columns 1 to 3, which at scale 2 is image x from 2 to 7.
                        if (row < area.y || row >= area.y + area.height || column < area.x ||
                            column >= area.x + area.width) {
                            for (int b = 0; b < format.bytes_per_pixel; ++b) ASSERT_EQ(at[b], 0xEE) << x << "," << y;
                            continue;
                        }
                        const Rgb colour = palette[indices[row * width + column] & 15];
                        ASSERT_EQ(read_pixel(format, image, stride, x, y), pixel_value(format, colour))
                            << "scale " << scale << " bytes " << format.bytes_per_pixel << " at " << x << "," << y;
                    }
                    // The padding at each row's end is left alone.
                    for (int b = width * scale * format.bytes_per_pixel; b < stride; ++b)
                        ASSERT_EQ(image[static_cast<size_t>(y) * stride + b], 0xEE);
                }
            }
        }
    }
    // On cells each palette colour is its own cell's number.
    const PixelFormat cells = cells_for(palette);
    // The loops above take their expected values from pixel_value itself, so here its answers for
    // cells are pinned to known numbers.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pixel_value(cells, palette[i]), static_cast<uint32_t>(200 - i));
}

TEST(PixelFormat, RgbaAreasTopRowFirstWithAlphaIgnored) {
    constexpr int width = 3, height = 2, scale = 2;
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0,   255, 0,   0,   0,  0,  255, 17,
                                       1,   2, 3, 255, 240, 240, 240, 255, 10, 36, 106, 255};
    for (const PixelFormat& format : {rgb32, rgb565_big}) {
        const int stride = width * scale * format.bytes_per_pixel;
        std::vector<uint8_t> image(static_cast<size_t>(stride) * height * scale);
        convert_rgba_area(format, rgba.data(), width, PixelRect{0, 0, width, height}, scale, image.data(), stride);
        for (int y = 0; y < height * scale; ++y)
            for (int x = 0; x < width * scale; ++x) {
                // Image pixel (5, 3) belongs to source pixel (2, 1), which starts at byte (1 * 3 +
                // 2) * 4 = 20 and is {10, 36, 106}.
                const uint8_t* source = &rgba[(static_cast<size_t>(y / scale) * width + x / scale) * 4];
                EXPECT_EQ(read_pixel(format, image, stride, x, y),
                          pixel_value(format, Rgb{source[0], source[1], source[2]}))
                    << x << "," << y;
            }
        // An area of one pixel writes its square alone.
        std::vector<uint8_t> one(image.size(), 0xEE);
        // The area keeps its place in the image: source pixel (2, 1) lands at x 4 to 5 and y 2 to
        // 3, not at the start of the buffer.
        convert_rgba_area(format, rgba.data(), width, PixelRect{2, 1, 1, 1}, scale, one.data(), stride);
        for (int y = 0; y < height * scale; ++y)
            for (int x = 0; x < width * scale; ++x) {
                const bool inside = x / scale == 2 && y / scale == 1;
                if (inside) EXPECT_EQ(read_pixel(format, one, stride, x, y), pixel_value(format, Rgb{10, 36, 106}));
                else
                    EXPECT_EQ(one[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * format.bytes_per_pixel],
                              0xEE);
            }
    }
}

}  // namespace
