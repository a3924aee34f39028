// The program's window: the surface presented through a 640 x 480 texture drawn as one quad with
// nearest filtering, so that every surface pixel is one window pixel, or a square of 2 x 2 or 3 x 3
// on a desktop scaled to 200 % or 300 % (the window's scale, window_scale.h). The window thread runs its
// own event loop around glutMainLoopEvent and sleeps until there is something to do: an X event, a
// snapshot that differs from the one shown, or a request of the program thread. A picture that
// has not changed is never drawn again (except on expose), so an idle Hearmap costs almost
// nothing. Once the program attaches its menu, the bar takes the top rows of the client area and
// the picture stands whole below it.
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>

#include "desktop/bios_keys.h"
#include "desktop/x11/event_hooks.h"
#include "desktop/x11/presenter.h"
#include "desktop/x11/window_scale.h"

namespace {

constexpr int window_x = 40, window_y = 40;
constexpr int startup_height = 400;  // the blank 80 x 25 text screen before the surface exists

// One at a time: a translation may read from the server and so note further presses.
bool drain_key_presses(Presenter& presenter) {
    bool any = false;
    while (!presenter.key_presses.empty()) {
        const RawKeyPress raw = presenter.key_presses.front();
        presenter.key_presses.pop_front();
        deliver_key_press(presenter.link, pressed_key_from_x(presenter.display, raw.keycode, raw.state));
        any = true;
    }
    return any;
}

int wanted_width(const Presenter& presenter) { return surface_width * presenter.scale; }
int wanted_height(const Presenter& presenter) {
    return (presenter.shown.selected ? surface_height : startup_height) * presenter.scale + presenter.top_margin;
}

// The desktop's resolution as it tells its programs: the resource Xft.dpi that the desktop (or
// `xrdb`) puts on the root window; 96, the desktop's 100 %, where it gives none.
double desktop_dpi(Display* display) {
    double dpi = 96;
    const char* resources = XResourceManagerString(display);
    if (!resources) return dpi;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return dpi;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        char* end = nullptr;
        const double given = std::strtod(value.addr, &end);
        if (end != value.addr && given > 0 && given < 10000) dpi = given;
    }
    XrmDestroyDatabase(database);
    return dpi;
}

bool upload_snapshot(Presenter& presenter) {
    if (!presenter.snapshots.take_newer(presenter.shown)) return false;
    if (presenter.main_window_gone) return true;
    if (presenter.shown.selected) {
        uint8_t* out = presenter.texture_rgba.data();
        for (const uint8_t index : presenter.shown.pixels) {
            const Rgb& colour = presenter.shown.palette[index & 15];
            out[0] = colour.red;
            out[1] = colour.green;
            out[2] = colour.blue;
            out[3] = 255;
            out += 4;
        }
        glutSetWindow(presenter.main_window);
        glBindTexture(GL_TEXTURE_2D, presenter.texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface_width, surface_height, GL_RGBA, GL_UNSIGNED_BYTE,
                        presenter.texture_rgba.data());
    }
    fit_window_to_picture(presenter);
    glutPostWindowRedisplay(presenter.main_window);
    presenter.glut_work_posted = true;
    return true;
}

void set_caption(Presenter& presenter, const std::string& caption) {
    if (presenter.main_window_gone) return;
    glutSetWindow(presenter.main_window);
    glutSetWindowTitle(caption.c_str());
    XSync(presenter.display, False);  // in place at the server before the caller goes on
}

// The program's request, if one waits. A caption and a bar are served at once; a dialog when it is
// answered (message_dialog.cpp), and it waits while a notice is open.
bool serve_program_request(Presenter& presenter) {
    std::optional<ProgramRequest> request = presenter.requests.take();
    if (!request) return false;
    if (auto* title = std::get_if<TitleRequest>(&*request)) {
        set_caption(presenter, title->caption);
        presenter.requests.serve();
    } else if (auto* bar = std::get_if<BarRequest>(&*request)) {
        attach_menu_bar_to_window(presenter, bar->item_captions);
        presenter.requests.serve();
    } else {
        presenter.program_dialog_waiting = std::get<DialogRequest>(std::move(*request));
    }
    presenter.glut_work_posted = true;
    return true;
}

// One message box at a time: the program's dialog first, then the notices in turn.
bool open_next_dialog(Presenter& presenter) {
    if (presenter.dialog.glut_window != 0) return false;
    if (presenter.program_dialog_waiting) {
        DialogRequest request = std::move(*presenter.program_dialog_waiting);
        presenter.program_dialog_waiting.reset();
        open_message_dialog(presenter, std::move(request), true);
    } else if (std::optional<std::string> text = presenter.notices.take()) {
        open_message_dialog(presenter, DialogRequest{notice_title, std::move(*text), DialogButtons::ok}, false);
    } else {
        return false;
    }
    presenter.glut_work_posted = true;
    return true;
}

// Windows another program destroyed (freeglut takes no notice): the main window ends the program
// as its close box does, and nothing is drawn on it again; a message box comes back with the same
// question, since the program waits for its answer. Our own windows' ends are noted too and pass.
bool serve_destroyed_windows(Presenter& presenter) {
    if (presenter.destroyed_windows.empty()) return false;
    std::vector<Window> destroyed;
    destroyed.swap(presenter.destroyed_windows);
    for (const Window window : destroyed) {
        if (window == presenter.main_x_window && !presenter.main_window_gone) {
            presenter.main_window_gone = true;
            forget_window(window);
            request_close(presenter.link);
        } else if (presenter.dialog.glut_window != 0 && window == presenter.dialog.x_window) {
            forget_window(window);
            reopen_message_dialog(presenter);
        }
    }
    return true;
}

bool serve_dialog_close(Presenter& presenter) {
    if (!presenter.dialog_close_asked) return false;
    presenter.dialog_close_asked = false;
    if (presenter.dialog.glut_window != 0) close_message_dialog(presenter);
    return true;
}

// Everything the window thread does besides freeglut's own event handling. Returns whether it did
// anything (which may have given freeglut work or read further events).
bool serve(Presenter& presenter) {
    bool any = drain_key_presses(presenter);
    any |= serve_destroyed_windows(presenter);
    any |= serve_dialog_close(presenter);
    any |= serve_program_request(presenter);
    any |= open_next_dialog(presenter);
    any |= upload_snapshot(presenter);
    return any;
}

void display(void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    if (presenter.main_window_gone) return;
    glViewport(0, 0, presenter.client_width, presenter.client_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, presenter.client_width, presenter.client_height, 0, -1, 1);  // window pixels, y down
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (presenter.shown.selected) {
        const float top = static_cast<float>(presenter.top_margin);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, presenter.texture);
        glBegin(GL_QUADS);
        const float width = static_cast<float>(surface_width * presenter.scale);
        const float height = static_cast<float>(surface_height * presenter.scale);
        glTexCoord2f(0, 0);
        glVertex2f(0, top);
        glTexCoord2f(1, 0);
        glVertex2f(width, top);
        glTexCoord2f(1, 1);
        glVertex2f(width, top + height);
        glTexCoord2f(0, 1);
        glVertex2f(0, top + height);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    draw_menu_bar(presenter);
    glutSwapBuffers();
}

// A size the user (or a window manager) gives the window is undone at once.
void reshape(int width, int height, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    if (presenter.main_window_gone) return;
    presenter.client_width = width;
    presenter.client_height = height;
    if (width != wanted_width(presenter) || height != wanted_height(presenter))
        glutReshapeWindow(wanted_width(presenter), wanted_height(presenter));
    glutPostRedisplay();
    presenter.glut_work_posted = true;
}

}  // namespace

void fit_window_to_picture(Presenter& presenter) {
    const int height = wanted_height(presenter);
    if (presenter.main_window_gone) return;
    const int width = wanted_width(presenter);
    if (presenter.client_height == height && presenter.client_width == width) return;
    glutSetWindow(presenter.main_window);
    set_fixed_size_hints(presenter.display, presenter.main_x_window, glutGet(GLUT_WINDOW_X),
                         glutGet(GLUT_WINDOW_Y), width, height);
    glutReshapeWindow(width, height);
    presenter.glut_work_posted = true;
}

void set_fixed_size_hints(Display* display, Window window, int x, int y, int width, int height) {
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | USSize | PMinSize | PMaxSize;
    hints->x = x;
    hints->y = y;
    hints->width = hints->min_width = hints->max_width = width;
    hints->height = hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

void show_again_with_hints(Display* display, Window window, const std::vector<const char*>& states) {
    XWithdrawWindow(display, window, DefaultScreen(display));
    XMapWindow(display, window);
    // Asked as a client asks for the state of a shown window: a message to the root window, which
    // the manager handles after it has taken the window on again.
    const Atom net_wm_state = XInternAtom(display, "_NET_WM_STATE", False);
    for (const char* state : states) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = net_wm_state;
        message.xclient.format = 32;
        message.xclient.data.l[0] = 1;  // add
        message.xclient.data.l[1] = static_cast<long>(XInternAtom(display, state, False));
        message.xclient.data.l[3] = 1;  // from an application
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &message);
    }
}

void set_class_hint(Display* display, Window window) {
    char name[] = "hearmap";
    char class_name[] = "Hearmap";
    XClassHint hint{name, class_name};
    XSetClassHint(display, window, &hint);
}

unsigned make_pixel_texture(int width, int height, const void* rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return texture;
}

void create_app_window(Presenter& presenter) {
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowPosition(window_x, window_y);
    glutInitWindowSize(surface_width, startup_height);
    presenter.main_window = glutCreateWindow("Untitled");
    presenter.display = glXGetCurrentDisplay();
    presenter.main_x_window = glXGetCurrentDrawable();
    // The display is known only once freeglut has made a window; it is sized for the scale before
    // the window manager takes it on (below).
    const int screen = DefaultScreen(presenter.display);
    presenter.scale = window_scale_for(desktop_dpi(presenter.display), surface_width, surface_height + menu_bar_height,
                                       DisplayWidth(presenter.display, screen), DisplayHeight(presenter.display, screen));
    if (presenter.scale != 1) glutReshapeWindow(wanted_width(presenter), wanted_height(presenter));
    set_fixed_size_hints(presenter.display, presenter.main_x_window, window_x, window_y, wanted_width(presenter),
                         wanted_height(presenter));
    set_class_hint(presenter.display, presenter.main_x_window);
    show_again_with_hints(presenter.display, presenter.main_x_window);

    glewInit();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    presenter.texture = make_pixel_texture(surface_width, surface_height, presenter.texture_rgba.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    install_event_hooks(presenter);
    glutDisplayFuncUcall(display, &presenter);
    glutReshapeFuncUcall(reshape, &presenter);
    install_menu_bar_mouse(presenter);
    XSync(presenter.display, False);
}

void run_window_loop(Presenter& presenter) {
    pollfd watched[2] = {{ConnectionNumber(presenter.display), POLLIN, 0}, {presenter.waker.fd(), POLLIN, 0}};
    for (;;) {
        presenter.glut_work_posted = false;
        glutMainLoopEvent();  // every queued X event, then the redisplays and resizes asked for
        if (serve(presenter) || presenter.glut_work_posted) continue;
        if (XPending(presenter.display) > 0) continue;  // flushes our requests, reads what has come
        poll(watched, 2, -1);
        presenter.waker.clear();
    }
}
