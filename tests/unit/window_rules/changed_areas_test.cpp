// The rectangles a window sends after a change: every changed pixel covered, nothing outside the
// picture, nothing when nothing changed, and neighbours joined where one rectangle costs less.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "window_rules/changed_areas.h"

namespace {

// Pixels lie row after row without padding, with the bytes of one pixel side by side. The vector
// starts zeroed, so two new pictures of one size are equal until a test writes to one.
struct Picture {
    int width, height, pixel_bytes;
    std::vector<uint8_t> bytes;
    Picture(int width, int height, int pixel_bytes = 1)
        : width(width),
          height(height),
          pixel_bytes(pixel_bytes),
          bytes(static_cast<size_t>(width) * height * pixel_bytes) {}
    uint8_t& at(int x, int y, int byte = 0) {
        // No bounds check here: callers keep x, y and byte in range. In a picture 40 wide with 4
        // bytes a pixel, (33, 17) byte 3 is (17 * 40 + 33) * 4 + 3 = 2855.
        return bytes[(static_cast<size_t>(y) * width + x) * pixel_bytes + static_cast<size_t>(byte)];
    }
};

// Only the size of `before` is passed on, so both pictures must have the same width, height and
// pixel size. `overhead` is the price of sending one more rectangle, counted in pixels.
std::vector<PixelRect> changes(const Picture& before, const Picture& after, int overhead = 16) {
    return changed_rectangles(before.bytes.data(), after.bytes.data(), before.width, before.height, before.pixel_bytes,
                              overhead);
}

TEST(ChangedAreas, RectanglesOfTypicalChanges) {
    using Pixels = std::vector<std::pair<int, int>>;
    const struct {
        const char* what;
        int width, height;
        Pixels changed;
        // Compared as a whole vector, so the order of the rectangles matters too. At overhead 16,
        // joining two neighbours costs 2 + 16 = 18 against 34 apart, while joining (0, 0) and
        // (100, 0) would cost 101 + 16 = 117 against 34.
        std::vector<PixelRect> expected;
    } cases[] = {
        {"nothing changed", 64, 48, {}, {}},
        {"one pixel", 64, 48, {{5, 7}}, {{5, 7, 1, 1}}},
        {"the last pixel of a picture not made of whole tiles", 20, 21, {{19, 20}}, {{19, 20, 1, 1}}},
        {"two neighbours in two tiles are one", 64, 48, {{15, 3}, {16, 3}}, {{15, 3, 2, 1}}},
        {"two pixels far apart stay two", 128, 48, {{0, 0}, {100, 0}}, {{0, 0, 1, 1}, {100, 0, 1, 1}}},
        {"neighbours across two bands of tiles are one", 64, 48, {{0, 15}, {0, 16}}, {{0, 15, 1, 2}}},
        {"a dot in each of three bands, far apart",
         64,
         96,
         {{0, 0}, {40, 40}, {5, 90}},
         {{0, 0, 1, 1}, {40, 40, 1, 1}, {5, 90, 1, 1}}},
        {"a tile's changes as tight as they are", 64, 48, {{3, 2}, {9, 2}, {6, 11}}, {{3, 2, 7, 10}}},
    };
    for (const auto& c : cases) {
        Picture before(c.width, c.height), after(c.width, c.height);
        for (const auto& [x, y] : c.changed) after.at(x, y) = 1;
        EXPECT_EQ(changes(before, after), c.expected) << c.what;
    }
}

TEST(ChangedAreas, ALineOfTextAndAWholeNewPictureAreOneRectangleEach) {
    // A text row of a 640-pixel picture: glyph pixels in rows 34 to 45, in every column.
    Picture before(640, 480), after(640, 480);
    // 5 and 12 share no factor, so any 12 columns in a row touch all 12 rows, though each column
    // has a single changed pixel.
    for (int x = 0; x < 640; ++x) after.at(x, 34 + x * 5 % 12) = 7;
    EXPECT_EQ(changes(before, after), (std::vector<PixelRect>{{0, 34, 640, 12}}));
    // Every pixel changed (a palette change looks so).
    for (uint8_t& byte : after.bytes) byte = 3;
    EXPECT_EQ(changes(before, after), (std::vector<PixelRect>{{0, 0, 640, 480}}));
    // The larger the overhead, the more is joined.
    Picture scattered(640, 480);
    // One dot in every 16 columns, each 37 rows below the last and wrapping at 480. Joining the
    // first two takes a 17 x 38 box: 646 + 1 is dearer than 2 * (1 + 1), but 646 + 4096 is cheaper
    // than 2 * (1 + 4096).
    for (int i = 0; i < 40; ++i) scattered.at(i * 16 + 3, (i * 37) % 480) = 1;
    EXPECT_GT(changes(before, scattered, 1).size(), changes(before, scattered, 4096).size());
}

TEST(ChangedAreas, EveryByteOfAPixelCounts) {
    Picture before(40, 20, 4), after(40, 20, 4);
    after.at(33, 17, 3) = 9;  // the fourth byte (the alpha of an RGBA picture) alone
    EXPECT_EQ(changes(before, after), (std::vector<PixelRect>{{33, 17, 1, 1}}));
}

// Random changes, from single pixels to blocks, on pictures of sizes that are and are not whole
// tiles: the rectangles cover exactly what the rule promises and cost no more than one rectangle
// a changed tile would.
TEST(ChangedAreas, RandomChangesAreCoveredWithinThePictureAndNoDearerThanTheTiles) {
    // The seed is fixed, so the round number in a failure message leads back to the same case when
    // the test is run again.
    std::mt19937 random(4391);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + static_cast<int>(random() % 90), height = 1 + static_cast<int>(random() % 70);
        const int pixel_bytes = round % 3 == 0 ? 4 : 1;
        const int overhead = static_cast<int>(random() % 64);
        Picture before(width, height, pixel_bytes), after(width, height, pixel_bytes);
        for (uint8_t& byte : before.bytes) byte = static_cast<uint8_t>(random() % 4);
        after.bytes = before.bytes;
        // Zero blots is possible and leaves both pictures equal, which exercises the empty result
        // checked at the end of the round.
        const int blots = static_cast<int>(random() % 12);
        for (int blot = 0; blot < blots; ++blot) {
            const int x = static_cast<int>(random() % width), y = static_cast<int>(random() % height);
            // About half the blots are one pixel wide, the rest 1 to 20; the height is drawn the
            // same way on its own, so thin lines occur as well as blocks.
            const int w = 1 + static_cast<int>(random() % (random() % 2 ? 1 : 20));
            const int h = 1 + static_cast<int>(random() % (random() % 2 ? 1 : 20));
            // Blots are cut at the picture's edges. Flipping the lowest bit always changes the
            // byte, but an overlapping blot can flip it back, so the changed pixels are found
            // below by comparing the pictures.
            for (int yy = y; yy < std::min(height, y + h); ++yy)
                for (int xx = x; xx < std::min(width, x + w); ++xx)
                    after.at(xx, yy, static_cast<int>(random() % pixel_bytes)) ^= 1;
        }
        const std::vector<PixelRect> rects = changes(before, after, overhead);
        std::vector<char> covered(static_cast<size_t>(width) * height, 0);
        long long cost = 0;
        for (const PixelRect& rect : rects) {
            ASSERT_GT(rect.width, 0);
            ASSERT_GT(rect.height, 0);
            // Must stay fatal and ahead of the marking loop, which would otherwise write outside
            // `covered`.
            ASSERT_TRUE(rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= width && rect.y + rect.height <= height)
                << "round " << round;
            cost += static_cast<long long>(rect.width) * rect.height + overhead;
            for (int y = rect.y; y < rect.y + rect.height; ++y)
                for (int x = rect.x; x < rect.x + rect.width; ++x) covered[static_cast<size_t>(y) * width + x] = 1;
        }
        long long tiles_cost = 0;
        for (int top = 0; top < height; top += changed_tile_height)
            for (int left = 0; left < width; left += changed_tile_width) {
                // An inverted box: x1 stays -1 until a changed pixel is met, which marks an
                // unchanged tile.
                int x0 = width, y0 = height, x1 = -1, y1 = -1;
                for (int y = top; y < std::min(height, top + changed_tile_height); ++y)
                    for (int x = left; x < std::min(width, left + changed_tile_width); ++x) {
                        bool differs = false;
                        for (int b = 0; b < pixel_bytes; ++b) differs |= before.at(x, y, b) != after.at(x, y, b);
                        if (!differs) continue;
                        ASSERT_TRUE(covered[static_cast<size_t>(y) * width + x])
                            << "round " << round << ": (" << x << ", " << y << ") changed but not sent";
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    }
                // Both corners are inclusive, hence the + 1: a lone changed pixel costs 1 +
                // overhead.
                if (x1 >= 0) tiles_cost += static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) + overhead;
            }
        EXPECT_LE(cost, tiles_cost) << "round " << round;
        // A changed tile adds at least 1 even when overhead is 0, so a zero sum means that no
        // pixel differs.
        if (tiles_cost == 0) {
            EXPECT_TRUE(rects.empty());
        }
    }
}

}  // namespace
