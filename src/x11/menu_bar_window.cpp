// The menu bar on the program's window: the bar the program attached, drawn across the top of the
// client area above the picture (at the window's scale, as the picture), and worked by the left
// mouse button only. The bar is laid out when it is attached; while a message box is open the
// window takes no presses on it, as a window under a modal box takes none.
#include "x11/app_window.h"

namespace {

// The bar as the program's polls see it: the item held, or one pressed that no poll has read yet.
void show_bar(AppWindow& app) {
    app.bar_lit = app.highlight.shown();
    if (app.main_window_gone || !app.bar.image) return;
    MenuBarView shown = app.bar_view;
    shown.highlighted = app.bar_lit;
    std::vector<uint8_t> rgba;
    paint_menu_bar(shown, surface_width, rgba);
    update_rgba_picture(app, app.bar, app.main_x_window, 0, 0, app.bar_shown, std::move(rgba), surface_width,
                        menu_bar_height);
}

// Tells the program's polls which item is held down now.
void publish_highlight(AppWindow& app) { app.highlight.hold(app.bar_view.highlighted); }

// The bar is laid out in the pixels of the picture; the window shows each as a square of `scale`.
int bar_pixel(const AppWindow& app, int window_coordinate) {
    // Rounded down, also left of and above the window (a drag may leave it).
    const int scale = app.scale;
    return window_coordinate >= 0 ? window_coordinate / scale : -((-window_coordinate + scale - 1) / scale);
}

}  // namespace

void handle_bar_mouse(AppWindow& app, const XEvent& event) {
    if (app.top_margin == 0) return;
    bool changed = false;
    if (event.type == MotionNotify) {
        changed =
            menu_bar_pointer_moved(app.bar_view, bar_pixel(app, event.xmotion.x), bar_pixel(app, event.xmotion.y));
    } else if (event.xbutton.button != Button1) {
        return;
    } else if (event.type == ButtonPress) {
        if (app.dialog.x_window != 0) return;
        changed = menu_bar_button_down(app.bar_view, bar_pixel(app, event.xbutton.x), bar_pixel(app, event.xbutton.y));
    } else {
        changed = menu_bar_button_up(app.bar_view);
    }
    if (!changed) return;
    publish_highlight(app);
    show_bar(app);
}

void attach_menu_bar_to_window(AppWindow& app, const std::vector<std::string>& item_captions) {
    app.bar_view = lay_out_menu_bar(item_captions);
    publish_highlight(app);
    // A bar without items shows nothing.
    app.top_margin = item_captions.empty() ? 0 : menu_bar_height * app.scale;
    if (app.main_window_gone) return;
    if (!app.bar.image && app.top_margin != 0)
        make_window_image(app.display, app.target, surface_width * app.scale, menu_bar_height * app.scale, app.bar);
    fit_window_to_picture(app);
    // Everything below the bar moved: the whole window is shown again as the server asks for it.
    XClearArea(app.display, app.main_x_window, 0, 0, 0, 0, True);
    show_bar(app);
}

bool show_polled_highlight(AppWindow& app) {
    if (app.highlight.shown() == app.bar_lit) return false;
    show_bar(app);
    return true;
}

void show_menu_bar_area(AppWindow& app, int x, int y, int width, int height) {
    if (app.main_window_gone || app.top_margin == 0 || !app.bar.image) return;
    const int bottom = std::min(y + height, app.top_margin);
    const int right = std::min(x + width, app.bar.width);
    if (y >= bottom || x >= right) return;
    show_image_area(app.display, app.main_x_window, app.gc, app.bar, x, y, x, y, right - x, bottom - y);
}
