// The program's window: the surface presented through a 640 x 480 texture drawn as one quad with
// nearest filtering, so that every surface pixel is one window pixel. The GLUT thread runs its own
// event loop around glutMainLoopEvent and sleeps until there is something to do: an X event, a
// snapshot that differs from the one shown, or a request of the program thread. A picture that
// has not changed is never drawn again (except on expose), so an idle Hearmap costs almost
// nothing. Once the program attaches its menu, the bar takes the top rows of the client area and
// the picture stands whole below it.
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "desktop/bios_keys.h"
#include "desktop/x11/x11_session.h"

// XESetWireToEvent; the header also defines min and max as macros, which nothing here wants.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

constexpr int window_x = 40, window_y = 40;
constexpr int startup_height = 400;  // the blank 80 x 25 text screen before the surface exists
constexpr auto snapshot_interval = std::chrono::milliseconds(33);  // about 30 a second

// Xlib's event converters carry no context of their own: the hooks find the session here. Set
// once, on the GLUT thread, before the hooks are installed; the hooks run on the GLUT thread.
X11Session* hooked_session = nullptr;
Atom wm_protocols_atom = 0;
Atom wm_delete_window_atom = 0;
Bool (*previous_key_converter)(Display*, XEvent*, xEvent*) = nullptr;
Bool (*previous_client_message_converter)(Display*, XEvent*, xEvent*) = nullptr;

// Key presses of our window are noted as they arrive from the server, in order, and translated
// outside Xlib's lock by drain_key_presses. freeglut never reports Pause or Break; this way they
// arrive like every other key.
Bool key_converter(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = previous_key_converter(display, event, wire);
    if (keep && event->type == KeyPress && hooked_session &&
        event->xkey.window == hooked_session->main_x_window) {
        hooked_session->key_presses.push_back(RawKeyPress{event->xkey.keycode, event->xkey.state});
    }
    return keep;
}

// The close box asks the program to end and leaves every window up; freeglut would destroy the
// window. The message box's close box does nothing: it is answered only by its buttons.
Bool client_message_converter(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = previous_client_message_converter(display, event, wire);
    if (keep && event->type == ClientMessage && event->xclient.message_type == wm_protocols_atom &&
        static_cast<Atom>(event->xclient.data.l[0]) == wm_delete_window_atom) {
        if (hooked_session && event->xclient.window == hooked_session->main_x_window)
            hooked_session->link.close_requested.store(true);
        return False;
    }
    return keep;
}

bool drain_key_presses(X11Session& session) {
    bool any = false;
    // One at a time: a translation may read from the server and so note further presses.
    while (!session.key_presses.empty()) {
        const RawKeyPress raw = session.key_presses.front();
        session.key_presses.pop_front();
        deliver_key_press(session.link, pressed_key_from_x(session.display, raw.keycode, raw.state));
        any = true;
    }
    return any;
}

int wanted_height(const X11Session& session) {
    return (session.shown.selected ? surface_height : startup_height) + session.top_margin;
}

// Fixed-size hints (minimum = maximum) keep a window manager from offering to resize the window.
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

bool upload_snapshot(X11Session& session) {
    {
        std::lock_guard<std::mutex> lock(session.snapshot_mutex);
        if (session.newest_generation == session.shown_generation) return false;
        session.shown_generation = session.newest_generation;
        session.shown.selected = session.newest.selected;
        session.shown.pixels = session.newest.pixels;
        std::memcpy(session.shown.palette, session.newest.palette, sizeof session.shown.palette);
    }
    if (session.shown.selected) {
        uint8_t* out = session.texture_rgba.data();
        for (const uint8_t index : session.shown.pixels) {
            const Rgb& colour = session.shown.palette[index & 15];
            out[0] = colour.red;
            out[1] = colour.green;
            out[2] = colour.blue;
            out[3] = 255;
            out += 4;
        }
        glutSetWindow(session.main_window);
        glBindTexture(GL_TEXTURE_2D, session.texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface_width, surface_height, GL_RGBA, GL_UNSIGNED_BYTE,
                        session.texture_rgba.data());
    }
    fit_window_to_picture(session);
    glutPostWindowRedisplay(session.main_window);
    session.glut_work_posted = true;
    return true;
}

bool serve_title_request(X11Session& session) {
    std::optional<std::string> title;
    uint64_t requested = 0;
    {
        std::lock_guard<std::mutex> lock(session.request_mutex);
        title.swap(session.title_request);
        requested = session.titles_requested;
    }
    if (!title) return false;
    glutSetWindow(session.main_window);
    glutSetWindowTitle(title->c_str());
    XSync(session.display, False);  // in place at the server before the caller goes on
    {
        std::lock_guard<std::mutex> lock(session.request_mutex);
        session.titles_done = requested;
    }
    session.request_done.notify_all();
    return true;
}

bool serve_dialog_request(X11Session& session) {
    if (session.dialog.glut_window != 0) return false;
    std::optional<DialogRequest> request;
    {
        std::lock_guard<std::mutex> lock(session.request_mutex);
        request.swap(session.dialog_request);
    }
    if (!request) return false;
    open_message_dialog(session, std::move(*request));
    session.glut_work_posted = true;
    return true;
}

// Everything the GLUT thread does besides freeglut's own event handling. Returns whether it did
// anything (which may have given freeglut work or read further events).
bool serve(X11Session& session) {
    bool any = drain_key_presses(session);
    any |= serve_title_request(session);
    any |= serve_dialog_request(session);
    any |= serve_menu_request(session);
    any |= upload_snapshot(session);
    return any;
}

void display(void* data) {
    X11Session& session = *static_cast<X11Session*>(data);
    glViewport(0, 0, session.client_width, session.client_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, session.client_width, session.client_height, 0, -1, 1);  // window pixels, y down
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (session.shown.selected) {
        const float top = static_cast<float>(session.top_margin);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, session.texture);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, top);
        glTexCoord2f(1, 0);
        glVertex2f(surface_width, top);
        glTexCoord2f(1, 1);
        glVertex2f(surface_width, top + surface_height);
        glTexCoord2f(0, 1);
        glVertex2f(0, top + surface_height);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    draw_menu_bar(session);
    glutSwapBuffers();
}

// A size the user (or a window manager) gives the window is undone at once.
void reshape(int width, int height, void* data) {
    X11Session& session = *static_cast<X11Session*>(data);
    session.client_width = width;
    session.client_height = height;
    if (width != surface_width || height != wanted_height(session))
        glutReshapeWindow(surface_width, wanted_height(session));
    glutPostRedisplay();
    session.glut_work_posted = true;
}

void take_snapshot(X11Session& session, Snapshot& last, uint32_t& last_revision, bool& first) {
    // The surface is read while the program draws into it, without a lock: a snapshot taken in
    // the middle of a refresh may show a partly drawn picture for a moment. A surface nobody has
    // drawn on since the last look is not compared again, which is what an idle program costs.
    const DrawingSurface& surface = *session.surface;
    const uint32_t revision = surface.revision.load(std::memory_order_acquire);
    const bool selected = surface.selected.load(std::memory_order_acquire);
    if (!first && selected == last.selected && revision == last_revision) return;
    last_revision = revision;
    bool changed = first || selected != last.selected;
    if (selected) {
        if (!changed)
            changed = std::memcmp(last.pixels.data(), surface.pixels, last.pixels.size()) != 0 ||
                      std::memcmp(last.palette, surface.palette, sizeof last.palette) != 0;
        if (changed) {
            std::memcpy(last.pixels.data(), surface.pixels, last.pixels.size());
            std::memcpy(last.palette, surface.palette, sizeof last.palette);
        }
    }
    if (!changed) return;
    first = false;
    last.selected = selected;
    {
        std::lock_guard<std::mutex> lock(session.snapshot_mutex);
        session.newest.selected = last.selected;
        session.newest.pixels = last.pixels;
        std::memcpy(session.newest.palette, last.palette, sizeof last.palette);
        ++session.newest_generation;
    }
    wake_window_thread(session);
}

}  // namespace

void fit_window_to_picture(X11Session& session) {
    const int height = wanted_height(session);
    if (session.client_height == height && session.client_width == surface_width) return;
    glutSetWindow(session.main_window);
    set_fixed_size_hints(session.display, session.main_x_window, glutGet(GLUT_WINDOW_X),
                         glutGet(GLUT_WINDOW_Y), surface_width, height);
    glutReshapeWindow(surface_width, height);
    session.glut_work_posted = true;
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

void wake_window_thread(X11Session& session) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(session.wake_fd, &one, sizeof one);
}

void create_app_window(X11Session& session) {
    session.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowPosition(window_x, window_y);
    glutInitWindowSize(surface_width, startup_height);
    session.main_window = glutCreateWindow("Untitled");
    session.display = glXGetCurrentDisplay();
    session.main_x_window = glXGetCurrentDrawable();
    set_fixed_size_hints(session.display, session.main_x_window, window_x, window_y, surface_width,
                         startup_height);
    set_class_hint(session.display, session.main_x_window);

    glewInit();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    session.texture = make_pixel_texture(surface_width, surface_height, session.texture_rgba.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    wm_protocols_atom = XInternAtom(session.display, "WM_PROTOCOLS", False);
    wm_delete_window_atom = XInternAtom(session.display, "WM_DELETE_WINDOW", False);
    hooked_session = &session;
    previous_key_converter = XESetWireToEvent(session.display, KeyPress, key_converter);
    previous_client_message_converter = XESetWireToEvent(session.display, ClientMessage, client_message_converter);

    glutDisplayFuncUcall(display, &session);
    glutReshapeFuncUcall(reshape, &session);
    install_menu_bar_mouse(session);
    XSync(session.display, False);
}

void run_window_loop(X11Session& session) {
    pollfd watched[2] = {{ConnectionNumber(session.display), POLLIN, 0}, {session.wake_fd, POLLIN, 0}};
    for (;;) {
        session.glut_work_posted = false;
        glutMainLoopEvent();  // every queued X event, then the redisplays and resizes asked for
        if (serve(session) || session.glut_work_posted) continue;
        if (XPending(session.display) > 0) continue;  // flushes our requests, reads what has come
        poll(watched, 2, -1);
        uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t read_bytes = read(session.wake_fd, &wakes, sizeof wakes);
    }
}

void run_housekeeping(X11Session& session) {
    // The snapshot's timer may fire a few milliseconds late, so the kernel can serve it with the
    // program thread's next wake-up instead of waking the processor once more for it alone.
    prctl(PR_SET_TIMERSLACK, 4'000'000UL, 0, 0, 0);
    Snapshot last;
    uint32_t last_revision = 0;
    bool first = true;
    for (;;) {
        take_snapshot(session, last, last_revision, first);
        std::this_thread::sleep_for(snapshot_interval);
    }
}
