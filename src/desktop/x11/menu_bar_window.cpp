// The menu bar on the program's window: the bar the program attached, drawn across the top of the
// client area above the picture from a texture of its own (at the window's scale, as the picture),
// and worked by the left mouse button only. The bar is laid out when it is attached; while a message box is open the window takes no
// presses on it, as a window under a modal box takes none.
#include <GL/glew.h>

#include <GL/freeglut.h>

#include "desktop/x11/presenter.h"

namespace {

void show_bar(Presenter& presenter) {
    if (presenter.main_window_gone) return;
    paint_menu_bar(presenter.bar_view, surface_width, presenter.bar_rgba);
    glutSetWindow(presenter.main_window);
    glBindTexture(GL_TEXTURE_2D, presenter.bar_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface_width, menu_bar_height, GL_RGBA, GL_UNSIGNED_BYTE,
                    presenter.bar_rgba.data());
    glutPostWindowRedisplay(presenter.main_window);
    presenter.glut_work_posted = true;
}

// Tells the program's polls which item is held down now.
void publish_highlight(Presenter& presenter) {
    presenter.highlight.item.store(presenter.bar_view.highlighted, std::memory_order_release);
}

// The bar is laid out in the pixels of the picture; the window shows each as a square of `scale`.
int bar_pixel(const Presenter& presenter, int window_coordinate) {
    // Rounded down, also left of and above the window (a drag may leave it).
    const int scale = presenter.scale;
    return window_coordinate >= 0 ? window_coordinate / scale : -((-window_coordinate + scale - 1) / scale);
}

void bar_mouse(int button, int state, int x, int y, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    if (button != GLUT_LEFT_BUTTON || presenter.top_margin == 0) return;
    bool changed = false;
    if (state == GLUT_DOWN) {
        if (presenter.dialog.glut_window != 0) return;
        changed = menu_bar_button_down(presenter.bar_view, bar_pixel(presenter, x), bar_pixel(presenter, y));
    } else {
        changed = menu_bar_button_up(presenter.bar_view);
    }
    if (!changed) return;
    publish_highlight(presenter);
    show_bar(presenter);
}

void bar_motion(int x, int y, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    if (presenter.top_margin == 0 ||
        !menu_bar_pointer_moved(presenter.bar_view, bar_pixel(presenter, x), bar_pixel(presenter, y)))
        return;
    publish_highlight(presenter);
    show_bar(presenter);
}

}  // namespace

void attach_menu_bar_to_window(Presenter& presenter, const std::vector<std::string>& item_captions) {
    presenter.bar_view = lay_out_menu_bar(item_captions);
    publish_highlight(presenter);
    // A bar without items shows nothing.
    presenter.top_margin = item_captions.empty() ? 0 : menu_bar_height * presenter.scale;
    if (presenter.bar_texture == 0) {
        glutSetWindow(presenter.main_window);
        presenter.bar_texture = make_pixel_texture(surface_width, menu_bar_height, nullptr);
    }
    show_bar(presenter);
    fit_window_to_picture(presenter);
}

void draw_menu_bar(Presenter& presenter) {
    if (presenter.top_margin == 0 || presenter.bar_texture == 0) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, presenter.bar_texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    const float width = static_cast<float>(surface_width * presenter.scale);
    const float height = static_cast<float>(presenter.top_margin);
    glTexCoord2f(1, 0);
    glVertex2f(width, 0);
    glTexCoord2f(1, 1);
    glVertex2f(width, height);
    glTexCoord2f(0, 1);
    glVertex2f(0, height);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void install_menu_bar_mouse(Presenter& presenter) {
    glutMouseFuncUcall(bar_mouse, &presenter);
    glutMotionFuncUcall(bar_motion, &presenter);
}
