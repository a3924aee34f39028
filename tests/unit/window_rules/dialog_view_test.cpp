// The Linux message box as drawn: wide enough for its title, with the title shown in the box where
// no window manager draws a title bar; its buttons where the mouse finds them; and the window's
// scale for the desktop's resolution.
#include <gtest/gtest.h>

#include "window_rules/dialog_view.h"
#include "window_rules/window_scale.h"

namespace {

const std::string failure_text = "Line:263\nInput past end of file\nContinue?";

// Whether the 8 x 16 glyphs of `text` stand at (x, y) in `ink` on `paper`.
bool shows_text(const DialogView& view, int x, int y, const std::string& text, Rgb ink, Rgb paper) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = vga_font_8x16[static_cast<uint8_t>(text[i])];
        for (int row = 0; row < glyph_height; ++row)
            for (int bit = 0; bit < glyph_width; ++bit) {
                const Rgb expected = (glyph[row] & (0x80 >> bit)) ? ink : paper;
                if (!(dialog_pixel(view, x + static_cast<int>(i) * glyph_width + bit, y + row) == expected))
                    return false;
            }
    }
    return true;
}

TEST(DialogView, TheTitleIsShownInTheBoxOnlyWhereNoManagerDrawsATitleBar) {
    const Rgb black{0, 0, 0}, white{255, 255, 255}, face{240, 240, 240}, strip{0, 120, 215};
    const DialogView managed = lay_out_dialog("Unhandled Error #62", failure_text, DialogButtons::yes_no, false);
    const DialogView bare = lay_out_dialog("Unhandled Error #62", failure_text, DialogButtons::yes_no, true);
    EXPECT_TRUE(shows_text(managed, 20, 20, "Line:263", black, face));
    EXPECT_TRUE(shows_text(managed, 20, 52, "Continue?", black, face));
    // Bare: the title strip first, in white on blue, and the text below it.
    EXPECT_TRUE(shows_text(bare, 8, 4, "Unhandled Error #62", white, strip));
    EXPECT_TRUE(shows_text(bare, 20, 24 + 20, "Line:263", black, face));
    EXPECT_EQ(bare.height, managed.height + 24);
    // The buttons moved down with the text: Yes answers where it is drawn now.
    EXPECT_EQ(dialog_button_at(managed, bare.width / 2 - 20, 20 + 48 + 20 + 5), 0);
    EXPECT_EQ(dialog_button_at(bare, bare.width / 2 - 20, 20 + 48 + 20 + 5), -1);
    EXPECT_EQ(dialog_button_at(bare, bare.width / 2 - 20, 24 + 20 + 48 + 20 + 5), 0);
    EXPECT_EQ(dialog_button_at(bare, bare.width / 2 + 20, 24 + 20 + 48 + 20 + 5), 1);
}

TEST(DialogView, WideEnoughForItsTitleTextAndButtons) {
    const struct {
        std::string title, text;
        bool title_inside;
        int width;
    } cases[] = {
        // The title with the room a manager's title bar takes for its buttons.
        {"Unhandled Error #62", failure_text, false, 20 + 19 * 8 + 72 + 20},
        {"Unhandled Error #62", failure_text, true, 260},  // the strip needs less than the smallest box
        {std::string(40, 'T'), "x", true, 8 + 40 * 8 + 8},
        {"T", std::string(50, 'x'), false, 20 + 50 * 8 + 20},
        {"T", "x", false, 260},
    };
    for (const auto& c : cases) {
        const DialogView view = lay_out_dialog(c.title, c.text, DialogButtons::ok, c.title_inside);
        EXPECT_EQ(view.width, c.width) << c.title << " / " << c.text;
    }
}

TEST(WindowScale, WholeNumbersFromTheDesktopsResolution) {
    const struct {
        double dpi;
        int scale;
    } cases[] = {{0, 1}, {96, 1}, {120, 1}, {143.9, 1}, {144, 2}, {192, 2}, {239, 2}, {240, 3}, {288, 3}, {600, 3}};
    for (const auto& c : cases) EXPECT_EQ(window_scale_for_dpi(c.dpi), c.scale) << c.dpi;
}

TEST(WindowScale, NoLargerThanTheScreenHolds) {
    const struct {
        double dpi;
        int screen_width, screen_height, scale;
    } cases[] = {{192, 3840, 2160, 2}, {288, 3840, 2160, 3}, {288, 2560, 1440, 2}, {192, 1366, 768, 1},
                 {192, 1280, 1000, 2}, {192, 1279, 1000, 1}, {192, 1280, 999, 1},  {96, 100, 100, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(window_scale_for(c.dpi, 640, 500, c.screen_width, c.screen_height), c.scale)
            << c.dpi << " " << c.screen_width << "x" << c.screen_height;
}

}  // namespace
