#include "window_rules/dialog_view.h"

#include <algorithm>

namespace {

constexpr int margin = 20;
constexpr int button_width = 88;
constexpr int button_height = 26;
constexpr int button_gap = 12;
constexpr int minimum_width = 260;
// The title strip drawn where no manager draws a title bar: the title with a little room around it.
constexpr int title_strip_height = glyph_height + 8;
constexpr int title_strip_indent = 8;
// Room a manager's title bar takes beside the title for its icon and buttons.
constexpr int title_bar_buttons_room = 72;

constexpr Rgb background{240, 240, 240};
constexpr Rgb text_colour{0, 0, 0};
constexpr Rgb button_face{225, 225, 225};
constexpr Rgb button_border{173, 173, 173};
constexpr Rgb focus_border{0, 120, 215};
constexpr Rgb pressed_face{204, 228, 247};
constexpr Rgb title_strip_face{0, 120, 215};
constexpr Rgb title_strip_text{255, 255, 255};

int text_width(const std::string& text) { return static_cast<int>(text.size()) * glyph_width; }

int title_strip(const DialogView& view) { return view.title_inside ? title_strip_height : 0; }

int buttons_top(const DialogView& view) {
    return title_strip(view) + margin + static_cast<int>(view.lines.size()) * glyph_height + margin;
}

int buttons_row_width(const DialogView& view) {
    return dialog_button_count(view) * button_width + (dialog_button_count(view) - 1) * button_gap;
}

int button_left(const DialogView& view, int index) {
    return (view.width - buttons_row_width(view)) / 2 + index * (button_width + button_gap);
}

const char* button_label(const DialogView& view, int index) {
    if (view.buttons == DialogButtons::ok) return "OK";
    return index == 0 ? "Yes" : "No";
}

// The canvas is kept top row first, as the window shows it; x and y count from the top left.
void fill(DialogView& view, int x, int y, int width, int height, Rgb colour) {
    for (int row = std::max(y, 0); row < std::min(y + height, view.height); ++row) {
        for (int column = std::max(x, 0); column < std::min(x + width, view.width); ++column) {
            uint8_t* pixel = &view.canvas[(static_cast<size_t>(row) * view.width + column) * 4];
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
            pixel[3] = 255;
        }
    }
}

void draw_text(DialogView& view, int x, int y, const std::string& text, Rgb colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = vga_font_8x16[static_cast<uint8_t>(text[i])];
        for (int row = 0; row < glyph_height; ++row)
            for (int bit = 0; bit < glyph_width; ++bit)
                if (glyph[row] & (0x80 >> bit))
                    fill(view, x + static_cast<int>(i) * glyph_width + bit, y + row, 1, 1, colour);
    }
}

}  // namespace

int dialog_button_count(const DialogView& view) { return view.buttons == DialogButtons::yes_no ? 2 : 1; }

DialogAnswer dialog_button_answer(const DialogView& view, int index) {
    if (view.buttons == DialogButtons::ok) return DialogAnswer::ok;
    return index == 0 ? DialogAnswer::yes : DialogAnswer::no;
}

int dialog_button_at(const DialogView& view, int x, int y) {
    const int top = buttons_top(view);
    if (y < top || y >= top + button_height) return -1;
    for (int i = 0; i < dialog_button_count(view); ++i) {
        const int left = button_left(view, i);
        if (x >= left && x < left + button_width) return i;
    }
    return -1;
}

DialogView lay_out_dialog(const std::string& title, const std::string& text, DialogButtons buttons, bool title_inside) {
    DialogView view;
    view.buttons = buttons;
    view.title = title;
    view.title_inside = title_inside;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        view.lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    int widest = 0;
    for (const std::string& line : view.lines) widest = std::max(widest, text_width(line));
    const int title_room = title_inside ? 2 * title_strip_indent + text_width(title)
                                        : 2 * margin + text_width(title) + title_bar_buttons_room;
    view.width = std::max({minimum_width, 2 * margin + widest, 2 * margin + buttons_row_width(view), title_room});
    view.height = buttons_top(view) + button_height + margin;
    paint_dialog(view);
    return view;
}

void paint_dialog(DialogView& view) {
    view.canvas.assign(static_cast<size_t>(view.width) * view.height * 4, 0);
    fill(view, 0, 0, view.width, view.height, background);
    if (view.title_inside) {
        fill(view, 0, 0, view.width, title_strip_height, title_strip_face);
        draw_text(view, title_strip_indent, (title_strip_height - glyph_height) / 2, view.title, title_strip_text);
    }
    for (size_t i = 0; i < view.lines.size(); ++i)
        draw_text(view, margin, title_strip(view) + margin + static_cast<int>(i) * glyph_height, view.lines[i],
                  text_colour);
    const int top = buttons_top(view);
    for (int i = 0; i < dialog_button_count(view); ++i) {
        const int left = button_left(view, i);
        const bool focused = i == view.focused;
        const bool pressed = i == view.pressed && view.pressed_inside;
        const int border = focused ? 2 : 1;
        fill(view, left, top, button_width, button_height, focused ? focus_border : button_border);
        fill(view, left + border, top + border, button_width - 2 * border, button_height - 2 * border,
             pressed ? pressed_face : button_face);
        const std::string label = button_label(view, i);
        draw_text(view, left + (button_width - text_width(label)) / 2, top + (button_height - glyph_height) / 2, label,
                  text_colour);
    }
}

Rgb dialog_pixel(const DialogView& view, int x, int y) {
    const uint8_t* pixel = &view.canvas[(static_cast<size_t>(y) * view.width + x) * 4];
    return Rgb{pixel[0], pixel[1], pixel[2]};
}
