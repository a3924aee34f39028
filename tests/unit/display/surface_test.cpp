// The drawing surface, checked to the pixel. Every expected picture is built by hand from the
// drawing rules (expected_picture.h: rectangles, pixel lists, circle offset tables and glyph bits
// straight from the font table), never from the surface code's own output.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "display/surface.h"
#include "unit/expected_picture.h"
#include "unit/long_cases.h"

namespace {

// Pixels, lines and boxes are tested with float arguments and circles with double ones, so both
// kinds of NaN and infinity are needed.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();
constexpr double nan_d = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_d = std::numeric_limits<double>::infinity();

// The letters run on after Z, so the expected tail of a long text can be worked out: letters(31)
// ends in E, and letters(82) ends in CD, the two letters that wrap past column 80.
std::string letters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
    return text;
}

// Written out here rather than taken from default_palette, so that a wrong entry in that table
// shows: the init test compares both the surface's palette and default_palette with these values.
const Rgb vga_colours[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                             {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                             {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                             {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

// Each test gets its own initialised surface, wired to a failure state and a sleep hook that the
// test can read. The member order matters: surface is a reference bound to *owned, and members are
// initialised in the order of declaration, so owned has to stay above it.
struct SurfaceTest : ::testing::Test {
    std::unique_ptr<DrawingSurface> owned = std::make_unique<DrawingSurface>();
    DrawingSurface& surface = *owned;
    FailureState failures;
    // Collects the pauses asked for, in milliseconds and in order. Nothing really sleeps, so tests
    // that print byte 7 take no extra time and can check how often and how long it paused.
    std::vector<int64_t> sleeps;

    void SetUp() override {
        surface.failures = &failures;
        surface.sleep_context = this;
        // The lambda captures nothing and finds the fixture again through the context argument. It
        // therefore depends on sleep_context being this same SurfaceTest, since the cast back from
        // void* is unchecked.
        surface.sleep_ms = [](void* context, int64_t ms) { static_cast<SurfaceTest*>(context)->sleeps.push_back(ms); };
        init_surface(surface);
    }
    // held tells apart two states that share row and column. After a character is printed in
    // column 80 the cursor stays there held, and the next text starts with a line break; after
    // locate_text to column 80 it is not held, and the next character goes into that column.
    void expect_cursor(int row, int column, bool held) {
        EXPECT_EQ(surface.text.cursor_row, row);
        EXPECT_EQ(surface.text.cursor_column, column);
        EXPECT_EQ(surface.text.cursor_held, held);
    }
};

// Everything an operation could change, for "changes nothing" checks (pixels as flushed).
struct State {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
    int row, column, fg, bg;
    bool held, selected;
    // The comma expression flushes the surface before its pixels are copied. As pixels is the
    // first member, the flush also comes before the palette and the text state are read. The
    // failure code, the revision and the recorded sleeps are not part of the copy, so tests that
    // care about them check them separately.
    explicit State(DrawingSurface& s)
        : pixels((flush_surface(s), &s.pixels[0][0]), &s.pixels[0][0] + sizeof s.pixels),
          palette(&s.palette[0].red, &s.palette[0].red + sizeof s.palette),
          row(s.text.cursor_row),
          column(s.text.cursor_column),
          fg(s.text.foreground_index),
          bg(s.text.background_index),
          held(s.text.cursor_held),
          selected(s.selected.load()) {}
    // Compares whole copies, so a failed check says that something moved but not what. A field
    // added to the struct must be added here as well, or a change in it goes unnoticed.
    bool operator==(const State& o) const {
        return pixels == o.pixels && palette == o.palette && row == o.row && column == o.column && fg == o.fg &&
               bg == o.bg && held == o.held && selected == o.selected;
    }
};

// ---- init, clear and palette ----

TEST_F(SurfaceTest, InitSurfaceResetsEverythingAndSelectsTheScreen) {
    auto fresh = std::make_unique<DrawingSurface>();
    EXPECT_FALSE(fresh->selected.load());
    init_surface(*fresh);
    EXPECT_TRUE(fresh->selected.load());

    // Puts every part that init has to reset into a different state first: pixels, a palette
    // entry, the text colour, the background and the cursor. The 31 letters from column 50 end
    // exactly in column 80, which leaves the cursor held, so the hold must be dropped too.
    fill_box(surface, 0, 0, 639, 479, 9);
    set_palette_entry(surface, 3, 0x3F);
    set_text_colour(surface, 4);
    locate_text(surface, 12, 50);
    print_text(surface, letters(31));
    surface.text.background_index = 2;
    init_surface(surface);

    EXPECT_EQ(surface_difference(surface, ExpectedPicture{}), "");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(surface.palette[i], vga_colours[i]) << i;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(default_palette[i], vga_colours[i]) << i;
    EXPECT_EQ(surface.text.foreground_index, 15);
    EXPECT_EQ(surface.text.background_index, 0);
    expect_cursor(1, 1, false);
}

TEST_F(SurfaceTest, ClearSurfaceFillsWithBackgroundAndHomesTheCursorOnly) {
    locate_text(surface, 10, 50);
    print_text(surface, letters(31));  // leaves the cursor held
    fill_box(surface, 0, 0, 100, 100, 7);
    set_text_colour(surface, 4);
    set_palette_entry(surface, 2, 1);
    // The background index is set directly in the text state. The clear must fill all the pixels
    // with this index 3, not with 0.
    surface.text.background_index = 3;
    clear_surface(surface);

    ExpectedPicture expected;
    expected.fill(0, 0, 639, 479, 3);
    EXPECT_EQ(surface_difference(surface, expected), "");
    // Only the position goes home. The hold left by the 31 letters outlives the clear, unlike
    // init_surface, which ends with it off. Text colour and palette stay as well: value 1 is red
    // level 1, stored as 4.
    expect_cursor(1, 1, true);
    EXPECT_EQ(surface.text.foreground_index, 4);
    EXPECT_EQ(surface.palette[2], (Rgb{4, 0, 0}));
}

TEST_F(SurfaceTest, PaletteChangeRecoloursClearedSurface) {
    clear_surface(surface);
    // The value packs three levels, red in the lowest byte: 3358271 = 63 + 256 * 62 + 65536 * 51.
    // The levels 63, 62 and 51 become 255, 251 and 207. The pixels keep index 0, and only the
    // colour looked up for it changes.
    set_palette_entry(surface, 0, 3358271);
    EXPECT_EQ(surface_difference(surface, ExpectedPicture{}), "");
    for (int y = 0; y < surface_height; ++y)
        for (int x = 0; x < surface_width; ++x) ASSERT_EQ(surface.palette[surface.pixels[y][x]], (Rgb{255, 251, 207}));
    EXPECT_EQ(failures.pending_failure, 0);
}

TEST_F(SurfaceTest, PaletteEntries) {
    // A case either changes exactly one entry or fails with code 5 and changes nothing. entry and
    // colour are read only when fails is false, so the failing cases just fill them in.
    struct Case {
        int32_t index;
        uint32_t value;
        bool fails;
        int entry;
        Rgb colour;
    };
    // Each of the three levels may be at most 63, and any bit outside those three 6-bit fields is
    // refused, even in the top byte. The index is reduced modulo 256 before the check against 16:
    // 259 becomes 3 and -249 becomes 7, both accepted, while -1 becomes 255 and fails.
    const Case cases[] = {
        {0, 3358271, false, 0, {255, 251, 207}},
        {14, 4144959, false, 14, {255, 255, 255}},
        {15, 0, false, 15, {0, 0, 0}},
        {256 + 3, 63, false, 3, {255, 0, 0}},  // index taken modulo 256
        {5, 1 + 256 * 32 + 65536 * 63, false, 5, {4, 130, 255}},
        {-256 + 7, 16 * 256, false, 7, {0, 65, 0}},
        {3, 64, true, 0, {}},  // red level of 64
        {3, 0x80, true, 0, {}},
        {3, 0x4000, true, 0, {}},
        {3, 0x400000, true, 0, {}},
        {3, 0x80000000u, true, 0, {}},
        {16, 0, true, 0, {}},
        {255, 0, true, 0, {}},
        {-1, 0, true, 0, {}},  // -1 modulo 256 is 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
        init_surface(surface);
        failures.pending_failure = 0;
        const State before(surface);
        set_palette_entry(surface, c.index, c.value);
        if (c.fails) {
            EXPECT_EQ(failures.pending_failure, 5);
            EXPECT_TRUE(State(surface) == before);
        } else {
            EXPECT_EQ(failures.pending_failure, 0);
            // Checks all 16 entries, so that a write that also touched a neighbouring entry would
            // show.
            for (int i = 0; i < 16; ++i) EXPECT_EQ(surface.palette[i], i == c.entry ? c.colour : vga_colours[i]) << i;
        }
    }
    // Without a failure state the error is dropped, and still nothing changes.
    surface.failures = nullptr;
    init_surface(surface);
    set_palette_entry(surface, 16, 0);
    set_palette_entry(surface, 1, 64);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(surface.palette[i], vga_colours[i]) << i;
}

TEST(PaletteLevel, ConvertsSixBitLevels) {
    // The expected values equal level * 4 + level / 16 in whole numbers, which maps 0 to 0 and 63
    // to 255. The pairs 15/16, 31/32 and 47/48 sit where the second term grows: 15 gives 60 + 0,
    // 16 gives 64 + 1. Plain scaling by 255 / 63 would differ: cut down to a whole number, it
    // gives 64 for level 16.
    const std::pair<uint32_t, int> table[] = {{0, 0},    {1, 4},    {15, 60},  {16, 65},  {31, 125}, {32, 130},
                                              {47, 190}, {48, 195}, {51, 207}, {62, 251}, {63, 255}};
    for (auto [level, expected] : table) EXPECT_EQ(palette_level(level), expected) << level;
}

// ---- pixels, lines, boxes ----

TEST_F(SurfaceTest, SetPixelRoundsHalvesToEvenAndIgnoresPixelsOffTheSurface) {
    struct Case {
        float x, y;
        int px, py;  // -1: nothing set
    };
    // Rounding comes before the check against the edges. So -0.5 becomes 0 and is drawn in the
    // first column, 639.4 becomes 639 and is drawn, but 639.5 goes to the even 640 and is dropped.
    // NaN, infinities and values far beyond the range of an int must be dropped too.
    const Case cases[] = {
        {10, 10, 10, 10},    {2.5f, 7, 2, 7},      {3.5f, 7, 4, 7},      {5, 8.5f, 5, 8},
        {5, 9.5f, 5, 10},    {2.4f, 6.6f, 2, 7},   {-0.5f, 10, 0, 10},   {639.4f, 479.4f, 639, 479},
        {-1, 10, -1, -1},    {640, 10, -1, -1},    {639.5f, 10, -1, -1}, {10, -1, -1, -1},
        {10, 480, -1, -1},   {10, 479.5f, -1, -1}, {nan_f, 10, -1, -1},  {10, nan_f, -1, -1},
        {inf_f, 10, -1, -1}, {-inf_f, 10, -1, -1}, {1e30f, 10, -1, -1},  {10, -1e30f, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        init_surface(surface);
        // Colour 21 has the low four bits 5, so each case also shows that the higher bits are cut
        // off.
        set_pixel(surface, c.x, c.y, 16 + 5);
        ExpectedPicture expected;
        if (c.px >= 0) expected.pixel(c.px, c.py, 5);
        EXPECT_EQ(surface_difference(surface, expected), "");
    }
}

TEST_F(SurfaceTest, SetPixelWholeSetsWhatSetPixelSetsAtTheSameFloats) {
    // Above 2^24 a float no longer holds every whole number: big + 1 turns into big. The extremes
    // would catch a whole-number version that narrows its arguments too early, because INT64_MIN
    // cut to 32 bits is 0 and would set a pixel in the first column.
    const int64_t big = int64_t{1} << 24;
    const int64_t coordinates[] = {INT64_MIN, -big - 1, -big, -1,  0,   1,   7,       15,
                                   16,        479,      480,  639, 640, big, big + 1, INT64_MAX};
    DrawingSurface by_floats;
    for (int64_t x : coordinates) {
        for (int64_t y : coordinates) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            init_surface(surface);
            init_surface(by_floats);
            // The two surfaces may have reached different stamp values, so the test compares how
            // far each stamp moved, not the stamps themselves. Text cells are 16 pixels high, and
            // the y values 15 and 16 lie on either side of the border between text rows 1 and 2.
            const uint32_t stamps_before = text_row_stamp(surface, 1),
                           floats_stamps_before = text_row_stamp(by_floats, 1);
            set_pixel_whole(surface, x, y, 16 + 5);
            set_pixel(by_floats, static_cast<float>(x), static_cast<float>(y), 16 + 5);
            ASSERT_EQ(0, std::memcmp(surface.pixels, by_floats.pixels, sizeof surface.pixels));
            ASSERT_EQ(text_row_stamp(surface, 1) - stamps_before, text_row_stamp(by_floats, 1) - floats_stamps_before);
        }
    }
}

TEST_F(SurfaceTest, DrawLineStepsTheMajorAxis) {
    using Pixels = std::vector<std::pair<int, int>>;
    // The line walks one pixel at a time along its longer axis and rounds the other coordinate,
    // halves away from zero. It is the position that is rounded, not the distance from the start:
    // from (0, 6) to (8, 0), y is 4.5 at x = 2 and gives 5, whereas rounding the offset -1.5 to -2
    // would give 4.
    struct Case {
        float x1, y1, x2, y2;
        Pixels pixels;
    };
    const Case cases[] = {
        // y grows by 0.5 a step, rounded half away from zero
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
        // 0.75 a step: 4.5 rounds to 5, not to the even 4
        {0, 0, 8, 6, {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 5}, {8, 6}}},
        {0, 6, 8, 0, {{0, 6}, {1, 5}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 2}, {7, 1}, {8, 0}}},
        // steep: x steps by 0.5 per row
        {10, 10, 12, 14, {{10, 10}, {11, 11}, {11, 12}, {12, 13}, {12, 14}}},
        {12, 14, 10, 10, {{12, 14}, {12, 13}, {11, 12}, {11, 11}, {10, 10}}},
        // exact diagonal steps y
        {5, 5, 8, 2, {{5, 5}, {6, 4}, {7, 3}, {8, 2}}},
        {20, 20, 20, 20, {{20, 20}}},
        // end points rounded halves to even: 2.5 -> 2, 5.5 -> 6, 5.5 -> 6
        {2.5f, 5.5f, 5.5f, 5.5f, {{2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}},
        {32, 301, 32, 304, {{32, 301}, {32, 302}, {32, 303}, {32, 304}}},
        // cut at the edges
        {-10, -10, 10, 10, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}}},
        {635, 477, 645, 487, {{635, 477}, {636, 478}, {637, 479}}},
        {700, 10, 800, 10, {}},
        {-5, 490, 700, 490, {}},
        {-10, 0, 0, -10, {}},
        {nan_f, 10, 20, 10, {}},
        {10, 10, 20, inf_f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
        init_surface(surface);
        draw_line(surface, c.x1, c.y1, c.x2, c.y2, 3);
        ExpectedPicture expected;
        for (auto [x, y] : c.pixels) expected.pixel(x, y, 3);
        EXPECT_EQ(surface_difference(surface, expected), "");
    }
}

TEST_F(SurfaceTest, LongLinesAcrossAndBeyondTheSurface) {
    struct Case {
        float x1, y1, x2, y2;
        int ex1, ey1, ex2, ey2;  // expected horizontal or vertical run
    };
    // End points this far out must be cut to the surface, because walking to them pixel by pixel
    // would not end in any useful time. From -3e38 to 3e38 even the difference is too large for a
    // float, so the arithmetic must not overflow on the way.
    const Case cases[] = {
        {27, 279, 612, 279, 27, 279, 612, 279}, {-10, 5, 700, 5, 0, 5, 639, 5},
        {-1e30f, 5, 1e30f, 5, 0, 5, 639, 5},    {100, -3e38f, 100, 3e38f, 100, 0, 100, 479},
        {639, 500, 639, -20, 639, 0, 639, 479},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
        init_surface(surface);
        draw_line(surface, c.x1, c.y1, c.x2, c.y2, 7);
        ExpectedPicture expected;
        expected.fill(c.ex1, c.ey1, c.ex2, c.ey2, 7);
        EXPECT_EQ(surface_difference(surface, expected), "");
    }
}

TEST_F(SurfaceTest, DrawBoxDrawsTheFourSides) {
    // The same box given from three different pairs of corners, since the corners may come in any
    // order.
    for (auto corners : {std::vector<float>{388, 333, 610, 352}, std::vector<float>{610, 352, 388, 333},
                         std::vector<float>{388, 352, 610, 333}}) {
        init_surface(surface);
        draw_box(surface, corners[0], corners[1], corners[2], corners[3], 8);
        ExpectedPicture expected;
        expected.fill(388, 333, 610, 333, 8);
        expected.fill(388, 352, 610, 352, 8);
        expected.fill(388, 333, 388, 352, 8);
        expected.fill(610, 333, 610, 352, 8);
        EXPECT_EQ(surface_difference(surface, expected), "");
    }
    // Counts the top side straight from the surface, without the expected picture. Both ends
    // belong to the side, so it has 610 - 388 + 1 = 223 pixels.
    int top_row = 0;
    for (int x = 0; x < surface_width; ++x) top_row += surface.pixels[333][x] == 8;
    EXPECT_EQ(top_row, 223);
}

TEST_F(SurfaceTest, FillBoxRoundsOrdersAndCuts) {
    struct Case {
        float x1, y1, x2, y2;
        int ex1, ey1, ex2, ey2;  // -1: nothing
    };
    // Corners are rounded halves to even, put in order and then cut: 0.5, 1.5, 2.5, 3.5 become 0,
    // 2, 2, 4. An infinite corner is cut to the edge, whereas draw_line draws nothing for an
    // infinite end point. NaN draws nothing in either of them.
    const Case cases[] = {
        {30, 300, 612, 23, 30, 23, 612, 300},
        {612, 23, 30, 300, 30, 23, 612, 300},
        {0.5f, 1.5f, 2.5f, 3.5f, 0, 2, 2, 4},
        {-100, -100, 5, 7, 0, 0, 5, 7},
        {600, 470, 1000, 1000, 600, 470, 639, 479},
        {-inf_f, 5, inf_f, 6, 0, 5, 639, 6},
        {-1e30f, -1e30f, 1e30f, 1e30f, 0, 0, 639, 479},
        {7, 7, 7, 7, 7, 7, 7, 7},
        {-10, -10, -1, -1, -1, -1, -1, -1},
        {640, 0, 700, 10, -1, -1, -1, -1},
        {0, 479.5f, 10, 600, -1, -1, -1, -1},
        {nan_f, 0, 10, 10, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
        init_surface(surface);
        fill_box(surface, c.x1, c.y1, c.x2, c.y2, 14);
        ExpectedPicture expected;
        if (c.ex1 >= 0) expected.fill(c.ex1, c.ey1, c.ex2, c.ey2, 14);
        EXPECT_EQ(surface_difference(surface, expected), "");
    }
    init_surface(surface);
    fill_box(surface, 30, 300, 612, 23, 14);
    int filled = 0;
    for (int y = 0; y < surface_height; ++y)
        for (int x = 0; x < surface_width; ++x) filled += surface.pixels[y][x] == 14;
    // Both edges count: 612 - 30 + 1 = 583 columns and 300 - 23 + 1 = 278 rows.
    EXPECT_EQ(filled, 583 * 278);
}

TEST_F(SurfaceTest, OnlyTheLowFourBitsOfAColourAreStored) {
    // Each drawing call gets a colour outside 0 to 15: 0x7A leaves 10, 21 leaves 5, 18 leaves 2,
    // and both -1 and 31 leave 15. set_text_colour differs, as it refuses such values with code 5.
    set_pixel(surface, 1, 1, 0x7A);
    draw_line(surface, 10, 2, 12, 2, 21);
    draw_box(surface, 20, 20, 22, 22, 18);
    fill_box(surface, 30, 30, 31, 31, -1);
    draw_circle(surface, 50, 50, 1, 31);
    ExpectedPicture expected;
    expected.pixel(1, 1, 10);
    expected.fill(10, 2, 12, 2, 5);
    expected.fill(20, 20, 22, 22, 2);
    // The box is 3 by 3 pixels, so it is expected as a full square with its one inner pixel put
    // back to the background.
    expected.pixel(21, 21, 0);
    expected.fill(30, 30, 31, 31, 15);
    expected.ring(50, 50, 1, 15);
    EXPECT_EQ(surface_difference(surface, expected), "");
}

// ---- circles ----

TEST_F(SurfaceTest, CirclePixelSetsOfTheMarkerRadii) {
    struct Case {
        double radius;
        int table_radius;  // the radius of the offset table that applies
        size_t pixels;
    };
    // A negative radius draws the same circle as its absolute value, so -3 uses the offsets for 3.
    const Case cases[] = {{1, 1, 4}, {2, 2, 12}, {3, 3, 16}, {5, 5, 28}, {6, 6, 36}, {-3, 3, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius);
        init_surface(surface);
        draw_circle(surface, 320, 240, c.radius, 9);
        ExpectedPicture expected;
        expected.ring(320, 240, c.table_radius, 9);
        EXPECT_EQ(surface_difference(surface, expected), "");
        // Counts the pixels of the expected picture, not of the surface. This checks the offset
        // table itself: a wrong table and an equally wrong circle would otherwise agree.
        size_t count = 0;
        for (uint8_t v : expected.pixels) count += v == 9;
        EXPECT_EQ(count, c.pixels);
        EXPECT_EQ(surface.pixels[240][320], 0);
    }
}

TEST_F(SurfaceTest, CircleAtTheFirstLegendMarker) {
    draw_circle(surface, 78, 360, 1, 2);
    ExpectedPicture expected;
    // Radius 1 is just the four direct neighbours; the centre and the diagonal neighbours stay as
    // they were.
    for (auto [x, y] : {std::pair{77, 360}, {79, 360}, {78, 359}, {78, 361}}) expected.pixel(x, y, 2);
    EXPECT_EQ(surface_difference(surface, expected), "");
}

TEST_F(SurfaceTest, CirclesAtTheEdgesSetOnlyPixelsOnTheSurface) {
    struct Case {
        double cx, cy;
        int px, py;  // centre pixel the offsets are taken from
    };
    // With radius 6 a centre at x = -6 reaches column 0 and one at -7 reaches nothing; likewise a
    // centre at y = 486 has its top at 480, just below the last row. Centre halves go away from
    // zero, so -0.5 becomes -1, while set_pixel rounds the same value to 0.
    const Case cases[] = {
        {3, 200, 3, 200},                            // only x >= 0
        {-6, 100, -6, 100},                          // only the column x = 0
        {645, 479, 645, 479}, {2.5, 100.5, 3, 101},  // centre halves go away from zero
        {-0.5, 50, -1, 50},   {-7, 100, -7, 100},    // wholly off
        {100, 486, 100, 486}, {1e300, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre (" << c.cx << ", " << c.cy << ")");
        init_surface(surface);
        draw_circle(surface, c.cx, c.cy, 6, 4);
        ExpectedPicture expected;
        // For the centre at 1e300 no ring is added, so an empty picture is expected, and px and py
        // of that case are not used.
        if (c.cx < 1e6) expected.ring(c.px, c.py, 6, 4);
        EXPECT_EQ(surface_difference(surface, expected), "");
    }
}

TEST_F(SurfaceTest, CircleArgumentsThatDrawNothing) {
    struct Case {
        double cx, cy, radius;
    };
    // Radii below one half round to 0 and draw nothing, not even the centre. The huge cases must
    // give up without drawing or overflowing. A circle around x = 1e30 with radius 1e30 would
    // touch x = 0 on paper, and it is expected to draw nothing as well.
    const Case cases[] = {
        {320, 240, 0},     {320, 240, 0.3},  {320, 240, 0.49},        {nan_d, 240, 5},   {320, nan_d, 5},
        {320, 240, nan_d}, {inf_d, 240, 5},  {320, -inf_d, 5},        {320, 240, inf_d}, {320, 240, -inf_d},
        {1e30, 240, 1e30}, {320, 240, 1e30}, {-1e300, -1e300, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << ", " << c.cy << ", r " << c.radius);
        init_surface(surface);
        draw_circle(surface, c.cx, c.cy, c.radius, 4);
        EXPECT_EQ(surface_difference(surface, ExpectedPicture{}), "");
    }
}

TEST_F(SurfaceTest, LargeCircleCrossingTheSurfaceFollowsItsRadius) {
    // Centre below the surface: only the top of the circle shows, as one thin arc across the
    // whole width (never steeper than 1 here), one pixel in each column.
    const double r = 1000;
    // The top of the circle is at y = 1240 - 1000 = 240. At x = 0 the arc is about sqrt(1000 *
    // 1000 - 320 * 320) = 947 above the centre, so near y = 293. The whole visible arc therefore
    // fits on the surface, and no column may be empty or hold two pixels.
    draw_circle(surface, 320, 1240, r, 6);
    EXPECT_EQ(surface.pixels[240][320], 6);
    for (int x = 0; x < surface_width; ++x) {
        int in_column = 0;
        for (int y = 0; y < surface_height; ++y)
            if (surface.pixels[y][x]) {
                ++in_column;
                EXPECT_NEAR(std::hypot(x - 320, y - 1240), r, 1.0) << x << "," << y;
            }
        EXPECT_EQ(in_column, 1) << x;
    }
}

// ---- text ----

TEST_F(SurfaceTest, GlyphCellsComeFromTheFontTableAndAreOpaque) {
    // A grey ground makes the cells' background visible: a glyph that set only its lit pixels
    // would leave grey between them.
    fill_box(surface, 0, 0, 639, 479, 7);
    print_text(surface, "A");
    set_text_colour(surface, 2);
    locate_text(surface, 5, 10);
    print_text(surface, "g \xDB");
    locate_text(surface, 30, 80);
    print_text(surface, "\x01");

    ExpectedPicture expected;
    expected.fill(0, 0, 639, 479, 7);
    // One glyph is spelled out bit by bit, with the top bit of each byte at the left, so that the
    // test does not rest on cell() alone.
    for (int line = 0; line < 16; ++line)
        for (int bit = 0; bit < 8; ++bit)
            expected.pixel(bit, line, (vga_font_8x16['A'][line] & (0x80 >> bit)) ? 15 : 0);
    expected.cell(5, 10, 'g', 2);
    expected.fill(8 * 10, 16 * 4, 8 * 10 + 7, 16 * 4 + 15, 0);  // the space clears its cell
    expected.fill(8 * 11, 16 * 4, 8 * 11 + 7, 16 * 4 + 15, 2);  // 219 is the full block
    expected.cell(30, 80, 1, 2);
    EXPECT_EQ(surface_difference(surface, expected), "");
    // A character in the very last cell leaves the cursor held there and does not scroll.
    // Otherwise the expected picture would have moved up.
    expect_cursor(30, 80, true);
}

TEST_F(SurfaceTest, FitRule) {
    struct Case {
        int row, column, length;
        int start_row, start_column;
        int end_row, end_column;
        bool held;
    };
    // A text that starts right of column 1 and does not fit, that is column - 1 + length > 80,
    // starts on the next row instead. From column 50, 31 bytes give 80 and stay, 32 give 81 and
    // move. Ending in column 79 leaves the cursor in 80 but not held; ending in column 80 leaves
    // it held.
    const Case cases[] = {
        {10, 50, 31, 10, 50, 10, 80, true}, {10, 50, 32, 11, 1, 11, 33, false}, {10, 50, 40, 11, 1, 11, 41, false},
        {20, 4, 76, 20, 4, 20, 80, false},  {20, 4, 77, 20, 4, 20, 80, true},   {20, 4, 78, 21, 1, 21, 79, false},
        {10, 1, 80, 10, 1, 10, 80, true},   {10, 1, 85, 10, 1, 11, 6, false},  // column 1: no fit rule, the text wraps
        {10, 80, 1, 10, 80, 10, 80, true},  {10, 80, 2, 11, 1, 11, 3, false},   {30, 1, 3, 30, 1, 30, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column << " length " << c.length);
        init_surface(surface);
        locate_text(surface, c.row, c.column);
        print_text(surface, letters(c.length));
        ExpectedPicture expected;
        expected.text(c.start_row, c.start_column, letters(c.length));
        EXPECT_EQ(surface_difference(surface, expected), "");
        expect_cursor(c.end_row, c.end_column, c.held);
    }
}

TEST_F(SurfaceTest, HeldCursorBreaksBeforeTheNextText) {
    locate_text(surface, 10, 50);
    print_text(surface, letters(31));
    expect_cursor(10, 80, true);
    // An empty text must not use up the hold. The line break is made only when there is something
    // to print.
    print_text(surface, "");
    expect_cursor(10, 80, true);
    print_text(surface, "xy");

    ExpectedPicture expected;
    expected.text(10, 50, letters(31));
    expected.text(11, 1, "xy");
    EXPECT_EQ(surface_difference(surface, expected), "");
    expect_cursor(11, 3, false);

    // locate_text in between clears the hold
    locate_text(surface, 12, 50);
    print_text(surface, letters(31));
    locate_text(surface, 12, 80);
    expect_cursor(12, 80, false);
    print_text(surface, "z");
    // Only 30 of the 31 letters are expected, because z overwrites the last one in column 80. Had
    // the hold survived locate_text, z would have gone to row 13.
    expected.text(12, 50, letters(30));
    expected.text(12, 80, "z");
    EXPECT_EQ(surface_difference(surface, expected), "");
    expect_cursor(12, 80, true);
}

TEST_F(SurfaceTest, EmptyTextChangesNothing) {
    locate_text(surface, 7, 79);
    const State before(surface);
    print_text(surface, "");
    EXPECT_TRUE(State(surface) == before);
}

// Every pixel row gets its own colour, so any move shows.
void stripes(DrawingSurface& surface, ExpectedPicture& expected) {
    // The colours 1 to 15 leave out 0, so an area cleared to the default background stands out.
    // They repeat every 15 rows on purpose: a scroll moves by 16 rows, which shifts each colour by
    // one, whereas a cycle of 16 would look the same after the scroll.
    for (int y = 0; y < surface_height; ++y) {
        draw_line(surface, 0, y, 639, y, 1 + y % 15);
        expected.fill(0, y, 639, y, 1 + y % 15);
    }
}

TEST_F(SurfaceTest, LineBreakOnRow29ScrollsRows1To29AndKeepsRow30) {
    ExpectedPicture striped;
    stripes(surface, striped);
    surface.text.background_index = 3;
    locate_text(surface, 29, 1);
    print_text(surface, "A\nB");

    ExpectedPicture expected;
    // Text rows 1 to 29 are the pixel rows 0 to 463. Each takes the content from 16 rows below,
    // and the freed rows 448 to 463 are filled with the text background 3. Rows 464 to 479, text
    // row 30, must not move.
    for (int y = 0; y < 448; ++y)
        for (int x = 0; x < 640; ++x) expected.pixel(x, y, striped.at(x, y + 16));
    expected.cell(28, 1, 'A', 15, 3);  // drawn on row 29, then moved up
    expected.fill(0, 448, 639, 463, 3);
    expected.cell(29, 1, 'B', 15, 3);
    for (int y = 464; y < 480; ++y)
        for (int x = 0; x < 640; ++x) expected.pixel(x, y, striped.at(x, y));
    EXPECT_EQ(surface_difference(surface, expected), "");
    expect_cursor(29, 2, false);
}

TEST_F(SurfaceTest, LineBreakFromRow30AlsoScrollsAndGoesOnAtRow29) {
    ExpectedPicture striped;
    stripes(surface, striped);
    locate_text(surface, 30, 1);
    print_text(surface, "C\rD");

    ExpectedPicture expected;
    for (int y = 0; y < 448; ++y)
        for (int x = 0; x < 640; ++x) expected.pixel(x, y, striped.at(x, y + 16));
    expected.fill(0, 448, 639, 463, 0);
    expected.cell(29, 1, 'D');
    for (int y = 464; y < 480; ++y)
        for (int x = 0; x < 640; ++x) expected.pixel(x, y, striped.at(x, y));
    // C was drawn on row 30, which does not scroll, so it stays there while D goes to row 29. It
    // must be added after the loop above, which would otherwise cover it with stripes.
    expected.cell(30, 1, 'C');
    EXPECT_EQ(surface_difference(surface, expected), "");
    expect_cursor(29, 2, false);
}

TEST_F(SurfaceTest, WrapPastColumn80OnRow29Scrolls) {
    locate_text(surface, 29, 1);
    print_text(surface, letters(82));
    ExpectedPicture expected;
    // The first 80 letters fill row 29. The wrap scrolls them up to row 28, and the remaining two
    // start row 29, which leaves the cursor in column 3.
    expected.text(28, 1, letters(80));
    expected.text(29, 1, letters(82).substr(80));
    EXPECT_EQ(surface_difference(surface, expected), "");
    expect_cursor(29, 3, false);
}

TEST_F(SurfaceTest, ControlBytes) {
    struct Cell {
        int row, column;
        char byte;
    };
    struct Case {
        int row, column;
        std::string text;
        int end_row, end_column;
        bool held;
        std::vector<Cell> cells;  // spaces included: they erase the grey background
        bool cleared = false;     // byte 12 wiped the grey background first
    };
    // Cursor moves draw nothing and do not scroll: byte 28 at the end of a row goes on to the next
    // one, but on rows 29 and 30 it stops in column 80, and byte 31 stops on row 29. Byte 11 only
    // sends the cursor home, while byte 12 also wipes the picture, including the A printed before
    // it.
    const Case cases[] = {
        // tab: spaces up to the next multiple of 8
        {5,
         1,
         "\tX",
         5,
         10,
         false,
         {{5, 1, ' '},
          {5, 2, ' '},
          {5, 3, ' '},
          {5, 4, ' '},
          {5, 5, ' '},
          {5, 6, ' '},
          {5, 7, ' '},
          {5, 8, ' '},
          {5, 9, 'X'}}},
        {5, 8, "\tX", 5, 10, false, {{5, 8, ' '}, {5, 9, 'X'}}},
        {5,
         9,
         "\tX",
         5,
         18,
         false,
         {{5, 9, ' '},
          {5, 10, ' '},
          {5, 11, ' '},
          {5, 12, ' '},
          {5, 13, ' '},
          {5, 14, ' '},
          {5, 15, ' '},
          {5, 16, ' '},
          {5, 17, 'X'}}},
        {5, 70, "\tX", 5, 74, false, {{5, 70, ' '}, {5, 71, ' '}, {5, 72, ' '}, {5, 73, 'X'}}},
        {5,
         73,
         "\tX",
         6,
         2,
         false,
         {{5, 73, ' '},
          {5, 74, ' '},
          {5, 75, ' '},
          {5, 76, ' '},
          {5, 77, ' '},
          {5, 78, ' '},
          {5, 79, ' '},
          {5, 80, ' '},
          {6, 1, 'X'}}},
        {5, 78, "\t", 5, 80, true, {{5, 78, ' '}, {5, 79, ' '}, {5, 80, ' '}}},
        // line breaks and home
        {5, 5, "A\nB", 6, 2, false, {{5, 5, 'A'}, {6, 1, 'B'}}},
        {5, 5, "A\rB", 6, 2, false, {{5, 5, 'A'}, {6, 1, 'B'}}},
        {5, 5, "A\vB", 1, 2, false, {{5, 5, 'A'}, {1, 1, 'B'}}},
        {30, 5, "\v", 1, 1, false, {}},
        {5, 5, "A\fB", 1, 2, false, {{1, 1, 'B'}}, true},
        // 28: right
        {5, 10, "\x1cX", 5, 12, false, {{5, 11, 'X'}}},
        {5, 80, "\x1c", 6, 1, false, {}},
        {28, 80, "\x1c", 29, 1, false, {}},
        {29, 80, "\x1c", 29, 80, false, {}},
        {29, 79, "\x1c", 29, 80, false, {}},
        {30, 10, "\x1c", 30, 11, false, {}},
        {30, 80, "\x1c", 30, 80, false, {}},
        // 29: left
        {1, 1, "\x1d", 1, 1, false, {}},
        {30, 1, "\x1d", 30, 1, false, {}},
        {1, 5, "\x1d", 1, 4, false, {}},
        {5, 1, "\x1d", 4, 80, false, {}},
        {30, 5, "\x1dX", 30, 5, false, {{30, 4, 'X'}}},
        // control bytes count for the fit rule: 78 + 3 > 80 breaks first, then two steps left
        {5, 79, "\x1d\x1dX", 5, 80, false, {{5, 79, 'X'}}},
        // 30: up, 31: down, within rows 1-29
        {2, 5, "\x1e", 1, 5, false, {}},
        {1, 5, "\x1e", 1, 5, false, {}},
        {29, 5, "\x1e", 28, 5, false, {}},
        {30, 5, "\x1e", 30, 5, false, {}},
        {1, 5, "\x1f", 2, 5, false, {}},
        {28, 5, "\x1f", 29, 5, false, {}},
        {29, 5, "\x1f", 29, 5, false, {}},
        {30, 5, "\x1f", 30, 5, false, {}},
        // 7 pauses and draws nothing; other low bytes are glyphs
        {5, 5, "A\aB", 5, 7, false, {{5, 5, 'A'}, {5, 6, 'B'}}},
        {5, 5, std::string("\0\x08\x1b", 3), 5, 8, false, {{5, 5, '\0'}, {5, 6, '\x08'}, {5, 7, '\x1b'}}},
    };
    for (const Case& c : cases) {
        // The first byte is shown as a number because most of the texts begin with a control byte
        // that would not be readable.
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column << " text of " << c.text.size()
                                        << " bytes starting " << int(c.text[0]));
        init_surface(surface);
        fill_box(surface, 0, 0, 639, 479, 7);
        locate_text(surface, c.row, c.column);
        print_text(surface, c.text);
        ExpectedPicture expected;
        // After byte 12 the surface holds the background index 0, which is what a new
        // ExpectedPicture starts with, so the grey ground is left out.
        if (!c.cleared) expected.fill(0, 0, 639, 479, 7);
        for (const Cell& cell : c.cells) expected.cell(cell.row, cell.column, static_cast<uint8_t>(cell.byte));
        EXPECT_EQ(surface_difference(surface, expected), "");
        expect_cursor(c.end_row, c.end_column, c.held);
    }
}

TEST_F(SurfaceTest, BellPausesThroughTheSleepHook) {
    print_text(surface, "\a\a");
    // Two bells in one text are two separate pauses of 250 ms, not one of 500.
    EXPECT_EQ(sleeps, (std::vector<int64_t>{250, 250}));
    // Without a hook the bell is passed over and printing goes on. A lands in row 1, column 1,
    // because none of the three bells moved the cursor.
    surface.sleep_ms = nullptr;
    print_text(surface, "\aA");
    ExpectedPicture expected;
    expected.cell(1, 1, 'A');
    EXPECT_EQ(surface_difference(surface, expected), "");
    EXPECT_EQ(sleeps.size(), 2u);
}

TEST_F(SurfaceTest, InvalidRowsColumnsAndColoursFailWithCode5) {
    // Values just outside each limit, and some further out. The accepted limits themselves, rows 1
    // to 30, columns 1 to 80 and colours 0 to 15, are tried after the loop.
    const std::function<void()> calls[] = {
        [&] { locate_text(surface, 0, 1); },   [&] { locate_text(surface, 31, 1); },
        [&] { locate_text(surface, -5, 5); },  [&] { locate_text(surface, 1, 0); },
        [&] { locate_text(surface, 1, 81); },  [&] { locate_text(surface, 10, -1); },
        [&] { set_text_colour(surface, 16); }, [&] { set_text_colour(surface, -1); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        init_surface(surface);
        failures.pending_failure = 0;
        // The state differs from the one after init in colour, position and hold, so a refused
        // call that reset any of them would show. In particular, a refused locate_text must keep
        // the hold, although an accepted one clears it.
        set_text_colour(surface, 4);
        locate_text(surface, 10, 50);
        print_text(surface, letters(31));
        const State before(surface);
        calls[i]();
        EXPECT_EQ(failures.pending_failure, 5);
        EXPECT_TRUE(State(surface) == before);
    }
    failures.pending_failure = 0;
    locate_text(surface, 30, 80);
    expect_cursor(30, 80, false);
    locate_text(surface, 1, 1);
    expect_cursor(1, 1, false);
    set_text_colour(surface, 0);
    set_text_colour(surface, 15);
    EXPECT_EQ(surface.text.foreground_index, 15);
    EXPECT_EQ(failures.pending_failure, 0);
}

// The window compares a snapshot again only when the revision count has moved: any change of
// pixels or palette that does not move it would leave the window showing an old picture.
TEST_F(SurfaceTest, EveryChangeOfPixelsOrPaletteMovesTheRevision) {
    // The fixed seed makes the steps the same on every run of one build, so a failing step number
    // can be reached again. Plain modulo is used because the results of the standard distributions
    // may differ between library implementations.
    std::mt19937 random(7);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Gives -100 to limit + 99, so shapes lie inside, across and outside the surface. About one
    // value in four gets an added half, to reach the rounding as well.
    auto coordinate = [&](int limit) {
        return static_cast<float>(below(limit + 200) - 100) + (below(4) == 0 ? 0.5f : 0.0f);
    };
    const std::string bytes = "AB CD\a\t\n\r\f\x0b\x1c\x1d\x1e\x1f\x7f\xff";
    // The arguments for palette, colour and cursor are kept valid, so these calls do their work
    // instead of failing. flush_surface is a step of its own: if pixels change only when they are
    // flushed, the revision must move in that step too.
    const std::function<void()> operations[] = {
        [&] { set_pixel(surface, coordinate(640), coordinate(480), below(16)); },
        [&] { draw_line(surface, coordinate(640), coordinate(480), coordinate(640), coordinate(480), below(16)); },
        [&] { draw_box(surface, coordinate(640), coordinate(480), coordinate(640), coordinate(480), below(16)); },
        [&] { fill_box(surface, coordinate(640), coordinate(480), coordinate(640), coordinate(480), below(16)); },
        [&] { draw_circle(surface, coordinate(640), coordinate(480), below(3) ? below(8) : below(400), below(16)); },
        [&] { set_palette_entry(surface, below(16), static_cast<uint32_t>(below(64) * 0x010101)); },
        [&] { set_text_colour(surface, below(16)); },
        [&] { locate_text(surface, 1 + below(30), 1 + below(80)); },
        [&] {
            std::string text;
            // Up to 89 bytes, more than a row holds, so texts also wrap, move to the next row and
            // scroll.
            for (int n = below(90); n > 0; --n) text += bytes[below(static_cast<int>(bytes.size()))];
            print_text(surface, text);
        },
        [&] {  // a bare scroll of rows 1-29
            locate_text(surface, 29 + below(2), 1 + below(80));
            print_text(surface, "\n");
        },
        [&] { flush_surface(surface); },
        [&] { clear_surface(surface); },
        [&] { init_surface(surface); },
    };
    // One copy of the pixels and palette, kept across the steps and compared in place: a fresh
    // copy before and after every step cost more than the drawing itself.
    const uint8_t* const pixels = &surface.pixels[0][0];
    const uint8_t* const palette = &surface.palette[0].red;
    std::vector<uint8_t> before(sizeof surface.pixels + sizeof surface.palette);
    // Looks at the stored bytes without flushing, unlike State. A flush here would change the
    // surface between the steps and could hide a flush that fails to move the revision.
    auto changed = [&] {
        return std::memcmp(before.data(), pixels, sizeof surface.pixels) != 0 ||
               std::memcmp(before.data() + sizeof surface.pixels, palette, sizeof surface.palette) != 0;
    };
    for (int i = 0, steps = long_case_operations(3000); i < steps; ++i) {
        const int which = below(static_cast<int>(std::size(operations)));
        std::memcpy(before.data(), pixels, sizeof surface.pixels);
        std::memcpy(before.data() + sizeof surface.pixels, palette, sizeof surface.palette);
        const uint32_t revision = surface.revision.load();
        operations[which]();
        // Needed because the drawing calls do nothing while a failure is pending: one left
        // standing would turn all later steps into empty ones, and the test would pass without
        // testing anything.
        failures.pending_failure = 0;  // a bad argument fails with 5; drawing goes on
        // The check goes one way only. A revision that moves without a change is accepted, since
        // it costs the window no more than a needless comparison.
        if (changed()) {
            ASSERT_NE(surface.revision.load(), revision) << "step " << i << ", operation " << which;
        }
    }
}

TEST_F(SurfaceTest, EveryOperationDoesNothingWhileAFailureIsPending) {
    locate_text(surface, 10, 50);
    print_text(surface, letters(31));
    failures.pending_failure = 62;
    // Some calls carry arguments that would fail with 5 by themselves. With 62 already pending
    // they must not report it, so the first failure is kept until it is dealt with.
    const std::function<void()> calls[] = {
        [&] { init_surface(surface); },
        [&] { clear_surface(surface); },
        [&] { set_palette_entry(surface, 1, 63); },
        [&] { set_palette_entry(surface, 99, 0); },
        [&] { set_pixel(surface, 1, 1, 4); },
        [&] { draw_line(surface, 0, 0, 100, 100, 4); },
        [&] { draw_box(surface, 0, 0, 100, 100, 4); },
        [&] { fill_box(surface, 0, 0, 100, 100, 4); },
        [&] { draw_circle(surface, 50, 50, 5, 4); },
        [&] { set_text_colour(surface, 4); },
        [&] { set_text_colour(surface, 99); },
        [&] { locate_text(surface, 3, 3); },
        [&] { locate_text(surface, 0, 0); },
        [&] { print_text(surface, "A\a\f\n"); },
    };
    const State before(surface);
    for (size_t i = 0; i < std::size(calls); ++i) {
        calls[i]();
        EXPECT_TRUE(State(surface) == before) << i;
        EXPECT_EQ(failures.pending_failure, 62) << i;
    }
    // The printed text contains byte 7, so this shows that the pause is skipped along with the
    // drawing.
    EXPECT_TRUE(sleeps.empty());

    // A surface that was already initialised could not show whether init_surface selected it
    // again. On a new one, with the failure state attached before the call, selected must stay
    // false.
    auto fresh = std::make_unique<DrawingSurface>();
    fresh->failures = &failures;
    init_surface(*fresh);
    EXPECT_FALSE(fresh->selected.load());
}

}  // namespace
