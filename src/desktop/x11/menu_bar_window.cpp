// The menu bar on the program's window: the bar the program attached, drawn across the top of the
// client area above the picture from a texture of its own, and worked by the left mouse button
// only. The bar is laid out when it is attached; while a message box is open the window takes no
// presses on it, as a window under a modal box takes none. All of this but the request runs on
// the GLUT thread.
#include <GL/glew.h>

#include <GL/freeglut.h>

#include "desktop/x11/x11_session.h"

namespace {

void show_bar(X11Session& session) {
    paint_menu_bar(session.bar_view, surface_width, session.bar_rgba);
    glutSetWindow(session.main_window);
    glBindTexture(GL_TEXTURE_2D, session.bar_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface_width, menu_bar_height, GL_RGBA, GL_UNSIGNED_BYTE,
                    session.bar_rgba.data());
    glutPostWindowRedisplay(session.main_window);
    session.glut_work_posted = true;
}

// Tells the program's polls which item is held down now.
void publish_highlight(X11Session& session) {
    session.highlighted_item.store(session.bar_view.highlighted, std::memory_order_release);
}

void attach(X11Session& session, const std::vector<std::string>& captions) {
    session.bar_view = lay_out_menu_bar(captions);
    publish_highlight(session);
    // A bar without items shows nothing.
    session.top_margin = captions.empty() ? 0 : menu_bar_height;
    if (session.bar_texture == 0) {
        glutSetWindow(session.main_window);
        session.bar_texture = make_pixel_texture(surface_width, menu_bar_height, nullptr);
    }
    show_bar(session);
    fit_window_to_picture(session);
}

void bar_mouse(int button, int state, int x, int y, void* data) {
    X11Session& session = *static_cast<X11Session*>(data);
    if (button != GLUT_LEFT_BUTTON || session.top_margin == 0) return;
    bool changed = false;
    if (state == GLUT_DOWN) {
        if (session.dialog.glut_window != 0) return;
        changed = menu_bar_button_down(session.bar_view, x, y);
    } else {
        changed = menu_bar_button_up(session.bar_view);
    }
    if (!changed) return;
    publish_highlight(session);
    show_bar(session);
}

void bar_motion(int x, int y, void* data) {
    X11Session& session = *static_cast<X11Session*>(data);
    if (session.top_margin == 0 || !menu_bar_pointer_moved(session.bar_view, x, y)) return;
    publish_highlight(session);
    show_bar(session);
}

}  // namespace

void attach_drawn_bar(X11Session& session, const std::vector<std::string>& item_captions) {
    std::unique_lock<std::mutex> lock(session.request_mutex);
    session.menu_request = item_captions;
    const uint64_t mine = ++session.menus_requested;
    wake_window_thread(session);
    session.request_done.wait(lock, [&] { return session.menus_done >= mine; });
}

bool serve_menu_request(X11Session& session) {
    std::optional<std::vector<std::string>> request;
    uint64_t requested = 0;
    {
        std::lock_guard<std::mutex> lock(session.request_mutex);
        request.swap(session.menu_request);
        requested = session.menus_requested;
    }
    if (!request) return false;
    attach(session, *request);
    {
        std::lock_guard<std::mutex> lock(session.request_mutex);
        session.menus_done = requested;
    }
    session.request_done.notify_all();
    return true;
}

void draw_menu_bar(X11Session& session) {
    if (session.top_margin == 0 || session.bar_texture == 0) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, session.bar_texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(surface_width, 0);
    glTexCoord2f(1, 1);
    glVertex2f(surface_width, menu_bar_height);
    glTexCoord2f(0, 1);
    glVertex2f(0, menu_bar_height);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void install_menu_bar_mouse(X11Session& session) {
    glutMouseFuncUcall(bar_mouse, &session);
    glutMotionFuncUcall(bar_motion, &session);
}
