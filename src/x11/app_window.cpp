// The program's window: the surface converted into the screen's pixel format at the window's
// scale (window_scale.h), every surface pixel one window pixel or a square of 2 x 2 or 3 x 3 on a
// desktop scaled to 200 % or 300 %, and shown through an image and its Pixmap at the server
// (window_image.h). The window thread runs its own event loop over the X connection and the
// WindowWaker and sleeps until there is something to do: an X event, a snapshot that differs from
// the one shown, or a request of the program thread. A new snapshot is compared with the one
// shown and only the rectangles that changed are converted and sent (changed_areas.h); the window
// is painted again from the Pixmap when the server asks (Expose), so an idle Hearmap sends
// nothing, and a refresh over ssh -X only its few changed pixels. Once the program attaches its
// menu, the bar takes the top rows of the client area and the picture stands whole below it.
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "desktop/bios_keys.h"
#include "x11/app_window.h"
#include "x11/window_keys.h"
#include "window_rules/window_scale.h"

namespace {

constexpr int window_x = 40, window_y = 40;
constexpr int startup_height = 400;  // the blank 80 x 25 text screen before the surface exists

int wanted_width(const AppWindow& app) { return surface_width * app.scale; }
int wanted_height(const AppWindow& app) {
    return (app.shown.selected ? surface_height : startup_height) * app.scale + app.top_margin;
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

// Paints the part of the picture within the window rectangle on the window.
void show_picture_area(AppWindow& app, int x, int y, int width, int height) {
    if (app.main_window_gone || !app.shown.selected || !app.picture.image) return;
    const int top = std::max(y, app.top_margin);
    const int bottom = std::min(y + height, app.top_margin + app.picture.height);
    const int right = std::min(x + width, app.picture.width);
    if (top >= bottom || x >= right) return;
    show_image_area(app.display, app.main_x_window, app.gc, app.picture, x, top - app.top_margin, x, top, right - x,
                    bottom - top);
}

bool same_palette(const Snapshot& a, const Snapshot& b) {
    return std::equal(std::begin(a.palette), std::end(a.palette), std::begin(b.palette));
}

const PixelRect whole_surface{0, 0, surface_width, surface_height};

// The areas of the snapshot into the picture's image and its Pixmap.
void send_snapshot_areas(AppWindow& app, const Snapshot& snapshot, const std::vector<PixelRect>& areas) {
    for (const PixelRect& area : areas)
        convert_indexed_area(app.target.format, snapshot.pixels.data(), surface_width, snapshot.palette, area,
                             app.scale, app.picture.row(0), app.picture.image->bytes_per_line);
    send_image_areas(app.display, app.gc, app.picture, scaled_areas(areas, app.scale));
}

void show_picture_areas(AppWindow& app, const std::vector<PixelRect>& areas) {
    for (const PixelRect& area : scaled_areas(areas, app.scale))
        show_picture_area(app, area.x, app.top_margin + area.y, area.width, area.height);
}

// Everything the windows show, converted and sent again: their pixel values changed with the
// colormap.
void repaint_everything(AppWindow& app) {
    if (app.shown.selected && app.picture.image) {
        send_snapshot_areas(app, app.shown, {whole_surface});
        show_picture_areas(app, {whole_surface});
    }
    if (app.bar.image && !app.bar_shown.empty()) {
        std::vector<uint8_t> bar = std::move(app.bar_shown);
        app.bar_shown.clear();
        update_rgba_picture(app, app.bar, app.main_x_window, 0, 0, app.bar_shown, std::move(bar), surface_width,
                            menu_bar_height);
    }
    DialogWindow& dialog = app.dialog;
    if (dialog.x_window != 0 && !dialog.shown_canvas.empty()) {
        std::vector<uint8_t> canvas = std::move(dialog.shown_canvas);
        dialog.shown_canvas.clear();
        update_rgba_picture(app, dialog.image, dialog.x_window, 0, 0, dialog.shown_canvas, std::move(canvas),
                            dialog.view.width, dialog.view.height);
    }
}

// On colormap cells: the colours are given cells before anything is converted with them.
void give_colours(AppWindow& app, const std::vector<Rgb>& colours) {
    if (!give_colour_cells(app.display, app.target, colours)) return;
    use_colormap(app.display, app.target, {app.main_window_gone ? 0 : app.main_x_window, app.dialog.x_window});
    repaint_everything(app);
}

bool present_snapshot(AppWindow& app) {
    if (!app.snapshots.take_newer(app.incoming)) return false;
    if (app.main_window_gone) return true;
    std::vector<PixelRect> areas;
    if (app.incoming.selected) {
        const bool new_image = !app.picture.image;
        if (new_image)
            make_window_image(app.display, app.target, wanted_width(app), surface_height * app.scale, app.picture);
        give_colours(app, std::vector<Rgb>(std::begin(app.incoming.palette), std::end(app.incoming.palette)));
        if (new_image || !app.shown.selected || !same_palette(app.shown, app.incoming)) areas = {whole_surface};
        else
            areas = changed_rectangles(app.shown.pixels.data(), app.incoming.pixels.data(), surface_width,
                                       surface_height, 1, rectangle_overhead(app.target.format, app.scale));
        send_snapshot_areas(app, app.incoming, areas);
    }
    std::swap(app.shown, app.incoming);
    fit_window_to_picture(app);
    show_picture_areas(app, areas);
    return true;
}

void set_caption(AppWindow& app, const std::string& caption) {
    if (app.main_window_gone) return;
    char* text = const_cast<char*>(caption.c_str());
    XTextProperty property{};
    if (XStringListToTextProperty(&text, 1, &property)) {
        XSetWMName(app.display, app.main_x_window, &property);
        XSetWMIconName(app.display, app.main_x_window, &property);
        XFree(property.value);
    }
    XSync(app.display, False);  // in place at the server before the caller goes on
}

// The program's request, if one waits. A caption and a bar are served at once; a dialog when it is
// answered (dialog_window.cpp), and it waits while a notice is open.
bool serve_program_request(AppWindow& app) {
    std::optional<ProgramRequest> request = app.requests.take();
    if (!request) return false;
    if (auto* title = std::get_if<TitleRequest>(&*request)) {
        set_caption(app, title->caption);
        app.requests.serve();
    } else if (auto* bar = std::get_if<BarRequest>(&*request)) {
        attach_menu_bar_to_window(app, bar->item_captions);
        app.requests.serve();
    } else {
        app.program_dialog_waiting = std::get<DialogRequest>(std::move(*request));
    }
    return true;
}

// One message box at a time: the program's dialog first, then the notices in turn.
bool open_next_dialog(AppWindow& app) {
    if (app.dialog.x_window != 0) return false;
    if (app.program_dialog_waiting) {
        DialogRequest request = std::move(*app.program_dialog_waiting);
        app.program_dialog_waiting.reset();
        open_message_dialog(app, std::move(request), true);
    } else if (std::optional<std::string> text = app.notices.take()) {
        open_message_dialog(app, DialogRequest{notice_title, std::move(*text), DialogButtons::ok}, false);
    } else {
        return false;
    }
    return true;
}

// Everything the window thread does besides handling X events. Returns whether it did anything
// (which may have read further events).
bool serve(AppWindow& app) {
    bool any = serve_program_request(app);
    any |= open_next_dialog(app);
    any |= present_snapshot(app);
    any |= show_polled_highlight(app);
    return any;
}

bool is_close_box(const AppWindow& app, const XEvent& event) {
    return event.xclient.message_type == app.wm_protocols && event.xclient.format == 32 &&
           static_cast<Atom>(event.xclient.data.l[0]) == app.wm_delete_window;
}

void handle_main_event(AppWindow& app, XEvent& event) {
    switch (event.type) {
    case Expose:
        show_menu_bar_area(app, event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
        show_picture_area(app, event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
        break;
    case ConfigureNotify:
        // A size the user (or a window manager) gives the window is undone at once.
        app.client_width = event.xconfigure.width;
        app.client_height = event.xconfigure.height;
        if (app.client_width != wanted_width(app) || app.client_height != wanted_height(app))
            XResizeWindow(app.display, app.main_x_window, static_cast<unsigned>(wanted_width(app)),
                          static_cast<unsigned>(wanted_height(app)));
        break;
    case KeyPress:
        deliver_key_press(app.link, pressed_key_of(app.display, event.xkey.keycode, event.xkey.state));
        break;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify: handle_bar_mouse(app, event); break;
    case ClientMessage:
        // The close box asks the program to end and leaves every window up.
        if (is_close_box(app, event)) request_close(app.link);
        break;
    case DestroyNotify:
        // Destroyed by another program: that ends the program as the close box does, and nothing
        // is drawn on the window again.
        if (!app.main_window_gone) {
            app.main_window_gone = true;
            request_close(app.link);
        }
        break;
    default: break;
    }
}

void handle_event(AppWindow& app, XEvent& event) {
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    const Window window = event.xany.window;
    if (window == app.main_x_window && window != 0) handle_main_event(app, event);
    else if (app.dialog.x_window != 0 && window == app.dialog.x_window) handle_dialog_event(app, event);
}

}  // namespace

void fit_window_to_picture(AppWindow& app) {
    if (app.main_window_gone) return;
    const int height = wanted_height(app);
    const int width = wanted_width(app);
    if (app.client_height == height && app.client_width == width) return;
    int x = window_x, y = window_y;
    window_position(app.display, app.main_x_window, x, y);
    set_fixed_size_hints(app.display, app.main_x_window, x, y, width, height);
    XResizeWindow(app.display, app.main_x_window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Taken as given until the server says otherwise, so that a second call asks nothing again.
    app.client_width = width;
    app.client_height = height;
}

void update_rgba_picture(AppWindow& app, WindowImage& image, Window window, int to_x, int to_y,
                         std::vector<uint8_t>& shown, std::vector<uint8_t> rgba, int width, int height) {
    if (!image.image) return;
    give_colours(app, colours_of_rgba(rgba.data(), width, height));
    const std::vector<PixelRect> areas = shown.size() == rgba.size()
                                             ? changed_rectangles(shown.data(), rgba.data(), width, height, 4,
                                                                  rectangle_overhead(app.target.format, app.scale))
                                             : std::vector<PixelRect>{PixelRect{0, 0, width, height}};
    for (const PixelRect& area : areas)
        convert_rgba_area(app.target.format, rgba.data(), width, area, app.scale, image.row(0),
                          image.image->bytes_per_line);
    const std::vector<PixelRect> scaled = scaled_areas(areas, app.scale);
    send_image_areas(app.display, app.gc, image, scaled);
    shown = std::move(rgba);
    for (const PixelRect& area : scaled)
        show_image_area(app.display, window, app.gc, image, area.x, area.y, to_x + area.x, to_y + area.y, area.width,
                        area.height);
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

void set_class_hint(Display* display, Window window) {
    char name[] = "hearmap";
    char class_name[] = "Hearmap";
    XClassHint hint{name, class_name};
    XSetClassHint(display, window, &hint);
}

void window_position(Display* display, Window window, int& x, int& y) {
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

Window create_program_window(AppWindow& app, int x, int y, int width, int height, long more_events) {
    Display* display = app.display;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = pixel_value(app.target.format, Rgb{0, 0, 0});
    attributes.border_pixel = 0;
    attributes.colormap = app.target.colormap;
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                            Button1MotionMask | more_events;
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, app.target.depth, InputOutput, app.target.visual,
                      CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    note_own_window(window);
    XSetWMProtocols(display, window, &app.wm_delete_window, 1);
    // Who runs the window, for managers and tools that ask (the process and its machine).
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* name = host;
        XTextProperty property{};
        if (XStringListToTextProperty(&name, 1, &property)) {
            XSetWMClientMachine(display, window, &property);
            XFree(property.value);
        }
    }
    set_class_hint(display, window);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(display, window, hints);
    XFree(hints);
    return window;
}

bool create_app_window(AppWindow& app, const char* display_name, std::string& why_not) {
    Display* display = XOpenDisplay(display_name);
    if (!display) {
        why_not = "cannot open the X display (is DISPLAY set?)";
        return false;
    }
    app.display = display;
    install_x_error_handler();
    if (!choose_image_target(display, app.target, why_not)) return false;
    app.wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    app.wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);

    const int screen = DefaultScreen(display);
    app.scale = window_scale_for(desktop_dpi(display), surface_width, surface_height + menu_bar_height,
                                 DisplayWidth(display, screen), DisplayHeight(display, screen));
    app.client_width = wanted_width(app);
    app.client_height = wanted_height(app);
    app.main_x_window = create_program_window(app, window_x, window_y, app.client_width, app.client_height, 0);
    // Copies from a Pixmap never leave parts to be drawn again: no events for them.
    XGCValues values{};
    values.graphics_exposures = False;
    app.gc = XCreateGC(display, app.main_x_window, GCGraphicsExposures, &values);
    // The hints are in place before the window manager takes the window on: it offers neither to
    // resize nor to maximise it.
    set_fixed_size_hints(display, app.main_x_window, window_x, window_y, app.client_width, app.client_height);
    set_caption(app, "Untitled");
    XMapWindow(display, app.main_x_window);
    XSync(display, False);
    return true;
}

void run_window_loop(AppWindow& app) {
    Display* display = app.display;
    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {app.waker.fd(), POLLIN, 0}};
    for (;;) {
        while (XPending(display) > 0) {  // flushes our requests, reads what has come
            XEvent event;
            XNextEvent(display, &event);
            handle_event(app, event);
        }
        if (serve(app)) continue;
        if (XPending(display) > 0) continue;
        poll(watched, 2, -1);
        app.waker.clear();
    }
}

AppWindow* open_program_window(const char* display_name, WindowLink& link, SnapshotExchange& snapshots,
                               ProgramRequests& requests, Notices& notices, const WindowWaker& waker,
                               BarHighlight& highlight, std::string& why_not) {
    auto* app = new AppWindow(link, snapshots, requests, notices, waker, highlight);
    if (create_app_window(*app, display_name, why_not)) return app;
    if (app->display) XCloseDisplay(app->display);
    delete app;
    return nullptr;
}

std::string window_display_name(const AppWindow& app) { return DisplayString(app.display); }
uint32_t program_window_id(const AppWindow& app) { return static_cast<uint32_t>(app.main_x_window); }
