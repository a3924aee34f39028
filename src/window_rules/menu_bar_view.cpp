/*
 * Keeps the state of a drawn menu bar and turns it into pixels. lay_out_menu_bar fixes the item
 * columns, and hit testing and painting both read them, so the lit box matches the one under the
 * pointer. The mouse functions change only tracking and highlighted; their result tells the caller
 * whether the bar looks different and needs painting again.
 */
#include "window_rules/menu_bar_view.h"

#include <algorithm>

namespace {

// Right and bottom are one past the last pixel. The clipping here lets the callers pass items that
// run beyond the width; rgba must already hold the whole bar.
void fill(std::vector<uint8_t>& rgba, int width, int left, int top, int right, int bottom, Rgb colour) {
    left = std::max(left, 0);
    right = std::min(right, width);
    for (int y = std::max(top, 0); y < std::min(bottom, menu_bar_height); ++y) {
        for (int x = left; x < right; ++x) {
            uint8_t* pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
            pixel[3] = 255;
        }
    }
}

// Paints only the set bits, a row's top bit leftmost, so the face or highlight beneath shows
// through.
void draw_caption(std::vector<uint8_t>& rgba, int width, int x, const std::string& caption, Rgb colour) {
    for (const unsigned char byte : caption) {
        const uint8_t* glyph = vga_font_8x16[byte];
        for (int row = 0; row < glyph_height; ++row)
            for (int bit = 0; bit < glyph_width; ++bit)
                if (glyph[row] & (0x80 >> bit))
                    fill(rgba, width, x + bit, menu_bar_text_top + row, x + bit + 1, menu_bar_text_top + row + 1,
                         colour);
        x += glyph_width;
    }
}

bool highlight(MenuBarView& view, int item) {
    const bool changed = view.highlighted != item;
    view.highlighted = item;
    return changed;
}

}  // namespace

MenuBarView lay_out_menu_bar(const std::vector<std::string>& captions) {
    MenuBarView view;
    int left = 0;
    for (const std::string& caption : captions) {
        // With glyphs 8 columns wide, a four-letter caption takes 2 * 8 + 4 * 8 = 48 columns, so a
        // first item covers 0 to 47.
        const int width = 2 * menu_bar_item_padding + static_cast<int>(caption.size()) * glyph_width;
        view.items.push_back(MenuBarItemBox{caption, left, left + width});
        left += width;
    }
    return view;
}

int menu_bar_item_at(const MenuBarView& view, int x, int y) {
    if (y < 0 || y >= menu_bar_height) return -1;
    for (size_t i = 0; i < view.items.size(); ++i)
        if (x >= view.items[i].left && x < view.items[i].right) return static_cast<int>(i);
    return -1;
}

bool menu_bar_button_down(MenuBarView& view, int x, int y) {
    const int item = menu_bar_item_at(view, x, y);
    // A press off the items leaves tracking off, so dragging onto an item afterwards lights
    // nothing.
    view.tracking = item >= 0;
    return highlight(view, item);
}

bool menu_bar_pointer_moved(MenuBarView& view, int x, int y) {
    if (!view.tracking) return false;
    // The item may be -1 here, but tracking stays on, so coming back to an item lights it again.
    return highlight(view, menu_bar_item_at(view, x, y));
}

bool menu_bar_button_up(MenuBarView& view) {
    view.tracking = false;
    return highlight(view, -1);
}

void paint_menu_bar(const MenuBarView& view, int width, std::vector<uint8_t>& rgba) {
    rgba.assign(static_cast<size_t>(width) * menu_bar_height * 4, 0);
    fill(rgba, width, 0, 0, width, menu_bar_height - 1, menu_bar_face);
    fill(rgba, width, 0, menu_bar_height - 1, width, menu_bar_height, menu_bar_edge);
    for (size_t i = 0; i < view.items.size(); ++i) {
        const MenuBarItemBox& item = view.items[i];
        const bool lit = static_cast<int>(i) == view.highlighted;
        // The highlight leaves one row of the bar's face above and below it.
        if (lit) fill(rgba, width, item.left, 1, item.right, menu_bar_height - 1, menu_bar_highlight_face);
        draw_caption(rgba, width, item.left + menu_bar_item_padding, item.caption,
                     lit ? menu_bar_highlight_text : menu_bar_text);
    }
}
