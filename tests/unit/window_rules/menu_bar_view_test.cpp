// The drawn menu bar: where its items lie, how the left mouse button moves its highlight, and its
// pixels, compared whole against pictures built from the layout rules.
#include <gtest/gtest.h>

#include "app/menu_bar.h"
#include "fake/fake_desktop.h"
#include "window_rules/bar_highlight.h"
#include "window_rules/menu_bar_view.h"

namespace {

const std::vector<std::string> captions = {"Edit setup file", "Help"};

TEST(MenuBarView, ItemsStandSideBySideFromTheLeftAsWideAsTheirCaptionsAndPadding) {
    const MenuBarView view = lay_out_menu_bar(captions);
    ASSERT_EQ(view.items.size(), 2u);
    EXPECT_EQ(view.items[0].left, 0);
    EXPECT_EQ(view.items[0].right, 8 + 15 * 8 + 8);
    EXPECT_EQ(view.items[1].left, 136);
    EXPECT_EQ(view.items[1].right, 136 + 8 + 4 * 8 + 8);
    EXPECT_EQ(view.highlighted, -1);
    EXPECT_FALSE(view.tracking);

    // clang-format off
    const struct {
        int x, y, item;
    } points[] = {{0, 0, 0},     {135, 19, 0},  {60, 10, 0},  {136, 0, 1},  {183, 19, 1}, {184, 10, -1},
                  {639, 10, -1}, {60, -1, -1},  {60, 20, -1}, {160, 200, -1}, {-1, 10, -1}};
    // clang-format on
    for (const auto& p : points) EXPECT_EQ(menu_bar_item_at(view, p.x, p.y), p.item) << p.x << "," << p.y;
}

TEST(MenuBarView, TheHighlightFollowsAPressThatBeganOnAnItemUntilItsRelease) {
    enum Kind { down, move, up };
    struct Event {
        Kind kind;
        int x, y;
        int highlighted;  // after the event
        bool changed;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
    };
    // clang-format off
    const Case cases[] = {
        {"held on Help, released", {{down, 160, 10, 1, true}, {move, 170, 12, 1, false}, {up, 170, 12, -1, true}}},
        {"dragged from Edit setup file to Help",
         {{down, 60, 10, 0, true}, {move, 140, 5, 1, true}, {up, 140, 5, -1, true}}},
        {"dragged off the items and back",
         {{down, 60, 10, 0, true}, {move, 60, 300, -1, true}, {move, 400, 10, -1, false}, {move, 10, 19, 0, true},
          {up, 10, 19, -1, true}}},
        {"a press in the picture highlights nothing, even dragged onto the bar",
         {{down, 300, 200, -1, false}, {move, 60, 10, -1, false}, {up, 60, 10, -1, false}}},
        {"a press on the bar beside the items highlights nothing",
         {{down, 400, 10, -1, false}, {move, 160, 10, -1, false}, {up, 160, 10, -1, false}}},
        {"moving without a press highlights nothing", {{move, 60, 10, -1, false}, {move, 160, 10, -1, false}}},
        {"pressed again after a release", {{down, 60, 10, 0, true}, {up, 60, 10, -1, true}, {down, 60, 10, 0, true}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        MenuBarView view = lay_out_menu_bar(captions);
        for (size_t i = 0; i < c.events.size(); ++i) {
            const Event& e = c.events[i];
            bool changed = false;
            if (e.kind == down) changed = menu_bar_button_down(view, e.x, e.y);
            if (e.kind == move) changed = menu_bar_pointer_moved(view, e.x, e.y);
            if (e.kind == up) changed = menu_bar_button_up(view);
            EXPECT_EQ(view.highlighted, e.highlighted) << c.what << ", event " << i;
            EXPECT_EQ(changed, e.changed) << c.what << ", event " << i;
        }
    }
}

// The bar as its rules describe it: rows 0-18 of the face colour and row 19 of the edge colour;
// a highlighted item filled from row 1 to row 18; each caption's glyphs from 8 columns into its
// item and from row 2, in the text colour (white on the highlight).
std::vector<uint8_t> expected_bar(int width, int highlighted, int item_count = 2) {
    struct Item {
        std::string caption;
        int left, right;
    };
    const Item items[] = {{"Edit setup file", 0, 136}, {"Help", 136, 184}};
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * 20 * 4);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb colour = y == 19 ? Rgb{200, 200, 200} : Rgb{240, 240, 240};
            for (int i = 0; i < item_count; ++i) {
                const Item& item = items[i];
                if (x < item.left || x >= item.right) continue;
                const bool lit = i == highlighted;
                if (lit && y >= 1 && y <= 18) colour = Rgb{10, 36, 106};
                const int column = x - item.left - 8, row = y - 2;
                if (column >= 0 && column < static_cast<int>(item.caption.size()) * 8 && row >= 0 && row < 16) {
                    const uint8_t byte = static_cast<uint8_t>(item.caption[column / 8]);
                    if (vga_font_8x16[byte][row] & (0x80 >> (column % 8)))
                        colour = lit ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
                }
            }
            uint8_t* pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
            pixel[3] = 255;
        }
    }
    return rgba;
}

TEST(MenuBarView, PaintsTheBarPixelForPixel) {
    for (const int width : {640, 150}) {  // 150 cuts "Help" off after its padding and one column
        for (const int highlighted : {-1, 0, 1}) {
            MenuBarView view = lay_out_menu_bar(captions);
            view.highlighted = highlighted;
            std::vector<uint8_t> rgba;
            paint_menu_bar(view, width, rgba);
            EXPECT_TRUE(rgba == expected_bar(width, highlighted)) << "width " << width << ", item " << highlighted;
        }
    }
}

TEST(MenuBarView, ABarWithoutItemsIsBlank) {
    const MenuBarView view = lay_out_menu_bar({});
    EXPECT_TRUE(view.items.empty());
    EXPECT_EQ(menu_bar_item_at(view, 0, 0), -1);
    std::vector<uint8_t> rgba;
    paint_menu_bar(view, 640, rgba);
    EXPECT_TRUE(rgba == expected_bar(640, -1, 0));
}

// The program's polls read the window's bar through BarHighlight: a press let go before the next
// poll is read by that poll, once, and shown until then; a second press right after the poll
// that read the first waits for the poll after. Scripts: E or H the button held on
// "Edit setup file" or "Help" (a drag moves it), - let go, | a poll of both items.
TEST(BarHighlight, APressLetGoBeforeTheNextPollIsReadByItOnce) {
    static BarHighlight* highlight = nullptr;
    const std::string E = "Hearmap.set", H = "Hearmap Help.txt";
    const struct {
        const char* script;
        std::vector<std::string> opened;
        std::string shown;  // the item shown highlighted after each step: E, H or .
    } cases[] = {
        {"| |", {}, ".."},
        {"E - | |", {E}, "EE.."},
        {"E | | - |", {E}, "EEE.."},
        {"E - E - | |", {E}, "EEEE.."},  // two clicks between the same two polls
        {"E - | E - | |", {E, E}, "EE.EEE."},
        {"E - | E | | |", {E, E}, "EE.EEEE"},
        {"E H - | |", {E, H}, "EHE.."},
        {"E | H - |", {E, H}, "EEHH."},
        {"H - E | - |", {E, H}, "HHEE.."},  // a poll asks "Edit setup file" first
    };
    for (const auto& c : cases) {
        BarHighlight bar;
        highlight = &bar;
        FakeDesktop fake;
        fake.desktop.menu_item_highlighted = [](void*, int item) {
            bool took_press = false;
            return highlight->poll(item, took_press);
        };
        MenuBar polls;
        std::string shown;
        for (const char step : std::string(c.script)) {
            if (step == ' ') continue;
            if (step == 'E' || step == 'H') bar.hold(step == 'E' ? 0 : 1);
            if (step == '-') bar.hold(-1);
            if (step == '|') poll_menu_bar(polls, fake.desktop);
            shown += bar.shown() == 0 ? 'E' : bar.shown() == 1 ? 'H' : '.';
        }
        EXPECT_EQ(fake.opened, c.opened) << c.script;
        EXPECT_EQ(shown, c.shown) << c.script;
    }
}

}  // namespace
