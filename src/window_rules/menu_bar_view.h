// The menu bar as Hearmap draws it where the window system has none of its own: a light grey strip
// across the top of the window, ending in a darker line, with the items' captions in the 8 x 16
// font, side by side from the left. An item is highlighted while the left mouse button is held down on it; a press dragged onto
// another item moves the highlight there, off the items it shows none, and the release clears it.
// A press that does not land on an item highlights nothing. Only the mouse reaches the bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/surface.h"

constexpr int menu_bar_height = 20;       // pixel rows above the picture
constexpr int menu_bar_item_padding = 8;  // blank columns left and right of a caption
constexpr int menu_bar_text_top = 2;      // first pixel row of the captions
constexpr Rgb menu_bar_face{240, 240, 240};
constexpr Rgb menu_bar_edge{200, 200, 200};  // the bar's last row, a line between it and the picture
constexpr Rgb menu_bar_text{0, 0, 0};
constexpr Rgb menu_bar_highlight_face{10, 36, 106};
constexpr Rgb menu_bar_highlight_text{255, 255, 255};

struct MenuBarItemBox {
    std::string caption;
    int left = 0;   // first column of the item
    int right = 0;  // one past its last column
};

struct MenuBarView {
    std::vector<MenuBarItemBox> items;
    bool tracking = false;  // the left button went down on an item and is still held
    int highlighted = -1;   // position of the highlighted item; -1 when none is
};

// The items side by side from column 0, each as wide as its caption and the padding on both sides.
MenuBarView lay_out_menu_bar(const std::vector<std::string>& captions);

// The position of the item under (x, y) in window pixels, -1 when there is none.
int menu_bar_item_at(const MenuBarView& view, int x, int y);

// The left mouse button as the window reports it. Each returns whether the highlight changed.
bool menu_bar_button_down(MenuBarView& view, int x, int y);
bool menu_bar_pointer_moved(MenuBarView& view, int x, int y);
bool menu_bar_button_up(MenuBarView& view);

// The bar's pixels, `width` x menu_bar_height, top row first, four bytes (red, green, blue, 255)
// per pixel. An item beyond the width is cut off.
void paint_menu_bar(const MenuBarView& view, int width, std::vector<uint8_t>& rgba);
