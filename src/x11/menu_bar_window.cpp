// The menu bar on the program's window: the bar the program attached, drawn across the top of the
// client area above the picture (at the window's scale, as the picture), and worked by the left
// mouse button only. The bar is laid out when it is attached; while a message box is open the
// window takes no presses on it, as a window under a modal box takes none.
#include "x11/app_window.h"

namespace {

// The bar as the program's polls see it: the item held, or one pressed that no poll has read yet.
void show_bar(AppWindow& presenter) {
    presenter.bar_lit = presenter.highlight.shown();
    if (presenter.main_window_gone || !presenter.bar.image) return;
    MenuBarView shown = presenter.bar_view;
    shown.highlighted = presenter.bar_lit;
    std::vector<uint8_t> rgba;
    paint_menu_bar(shown, surface_width, rgba);
    update_rgba_picture(presenter, presenter.bar, presenter.main_x_window, 0, 0, presenter.bar_shown, std::move(rgba),
                        surface_width, menu_bar_height);
}

// Tells the program's polls which item is held down now.
void publish_highlight(AppWindow& presenter) { presenter.highlight.hold(presenter.bar_view.highlighted); }

// The bar is laid out in the pixels of the picture; the window shows each as a square of `scale`.
int bar_pixel(const AppWindow& presenter, int window_coordinate) {
    // Rounded down, also left of and above the window (a drag may leave it).
    const int scale = presenter.scale;
    return window_coordinate >= 0 ? window_coordinate / scale : -((-window_coordinate + scale - 1) / scale);
}

}  // namespace

void handle_bar_mouse(AppWindow& presenter, const XEvent& event) {
    if (presenter.top_margin == 0) return;
    bool changed = false;
    if (event.type == MotionNotify) {
        changed = menu_bar_pointer_moved(presenter.bar_view, bar_pixel(presenter, event.xmotion.x),
                                         bar_pixel(presenter, event.xmotion.y));
    } else if (event.xbutton.button != Button1) {
        return;
    } else if (event.type == ButtonPress) {
        if (presenter.dialog.x_window != 0) return;
        changed = menu_bar_button_down(presenter.bar_view, bar_pixel(presenter, event.xbutton.x),
                                       bar_pixel(presenter, event.xbutton.y));
    } else {
        changed = menu_bar_button_up(presenter.bar_view);
    }
    if (!changed) return;
    publish_highlight(presenter);
    show_bar(presenter);
}

void attach_menu_bar_to_window(AppWindow& presenter, const std::vector<std::string>& item_captions) {
    presenter.bar_view = lay_out_menu_bar(item_captions);
    publish_highlight(presenter);
    // A bar without items shows nothing.
    presenter.top_margin = item_captions.empty() ? 0 : menu_bar_height * presenter.scale;
    if (presenter.main_window_gone) return;
    if (!presenter.bar.image && presenter.top_margin != 0)
        make_window_image(presenter.display, presenter.target, surface_width * presenter.scale,
                          menu_bar_height * presenter.scale, presenter.bar);
    fit_window_to_picture(presenter);
    // Everything below the bar moved: the whole window is shown again as the server asks for it.
    XClearArea(presenter.display, presenter.main_x_window, 0, 0, 0, 0, True);
    show_bar(presenter);
}

bool show_polled_highlight(AppWindow& presenter) {
    if (presenter.highlight.shown() == presenter.bar_lit) return false;
    show_bar(presenter);
    return true;
}

void show_menu_bar_area(AppWindow& presenter, int x, int y, int width, int height) {
    if (presenter.main_window_gone || presenter.top_margin == 0 || !presenter.bar.image) return;
    const int bottom = std::min(y + height, presenter.top_margin);
    const int right = std::min(x + width, presenter.bar.width);
    if (y >= bottom || x >= right) return;
    show_image_area(presenter.display, presenter.main_x_window, presenter.gc, presenter.bar, x, y, x, y, right - x,
                    bottom - y);
}
