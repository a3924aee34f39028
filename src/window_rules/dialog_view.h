// The message box as Hearmap draws it on Linux: the text's lines in the 8 x 16 VGA font above a row
// of push buttons (Yes and No, or OK), laid out and painted in its own pixels (the window shows
// them at the window's scale). Where no window manager gives it a title bar, the box shows its
// title itself, in a strip across its top, so that the failure code is never hidden; and it is
// always wide enough for its title, so that a manager's title bar need not cut it short.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "display/surface.h"

struct DialogView {
    DialogButtons buttons = DialogButtons::ok;
    std::string title;
    bool title_inside = false;       // the title strip is drawn (no window manager draws a title bar)
    std::vector<std::string> lines;  // the text, split at its line feeds
    int width = 0, height = 0;       // in the box's own pixels
    int focused = 0;                 // the button Enter and Space press; 0 is the default (Yes or OK)
    int pressed = -1;                // the button the mouse went down on, -1 when none
    bool pressed_inside = false;
    std::vector<uint8_t> canvas;  // RGBA, top row first
};

// The box for a title, a text and its buttons, laid out and painted.
DialogView lay_out_dialog(const std::string& title, const std::string& text, DialogButtons buttons, bool title_inside);

int dialog_button_count(const DialogView& view);
DialogAnswer dialog_button_answer(const DialogView& view, int index);
// The button under (x, y) in the box's own pixels, -1 when none is.
int dialog_button_at(const DialogView& view, int x, int y);
// Paints the canvas again, after the focus or the pressed button changed.
void paint_dialog(DialogView& view);
// The colour of the box's pixel (x, y), counted from its top left.
Rgb dialog_pixel(const DialogView& view, int x, int y);
