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

int wanted_width(const AppWindow& presenter) { return surface_width * presenter.scale; }
int wanted_height(const AppWindow& presenter) {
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

// Paints the part of the picture within the window rectangle on the window.
void show_picture_area(AppWindow& presenter, int x, int y, int width, int height) {
    if (presenter.main_window_gone || !presenter.shown.selected || !presenter.picture.image) return;
    const int top = std::max(y, presenter.top_margin);
    const int bottom = std::min(y + height, presenter.top_margin + presenter.picture.height);
    const int right = std::min(x + width, presenter.picture.width);
    if (top >= bottom || x >= right) return;
    show_image_area(presenter.display, presenter.main_x_window, presenter.gc, presenter.picture, x,
                    top - presenter.top_margin, x, top, right - x, bottom - top);
}

bool same_palette(const Snapshot& a, const Snapshot& b) {
    return std::equal(std::begin(a.palette), std::end(a.palette), std::begin(b.palette));
}

const PixelRect whole_surface{0, 0, surface_width, surface_height};

// The areas of the snapshot into the picture's image and its Pixmap.
void send_snapshot_areas(AppWindow& presenter, const Snapshot& snapshot, const std::vector<PixelRect>& areas) {
    for (const PixelRect& area : areas)
        convert_indexed_area(presenter.target.format, snapshot.pixels.data(), surface_width, snapshot.palette, area,
                             presenter.scale, presenter.picture.row(0), presenter.picture.image->bytes_per_line);
    send_image_areas(presenter.display, presenter.gc, presenter.picture, scaled_areas(areas, presenter.scale));
}

void show_picture_areas(AppWindow& presenter, const std::vector<PixelRect>& areas) {
    for (const PixelRect& area : scaled_areas(areas, presenter.scale))
        show_picture_area(presenter, area.x, presenter.top_margin + area.y, area.width, area.height);
}

// Everything the windows show, converted and sent again: their pixel values changed with the
// colormap.
void repaint_everything(AppWindow& presenter) {
    if (presenter.shown.selected && presenter.picture.image) {
        send_snapshot_areas(presenter, presenter.shown, {whole_surface});
        show_picture_areas(presenter, {whole_surface});
    }
    if (presenter.bar.image && !presenter.bar_shown.empty()) {
        std::vector<uint8_t> bar = std::move(presenter.bar_shown);
        presenter.bar_shown.clear();
        update_rgba_picture(presenter, presenter.bar, presenter.main_x_window, 0, 0, presenter.bar_shown,
                            std::move(bar), surface_width, menu_bar_height);
    }
    DialogWindow& dialog = presenter.dialog;
    if (dialog.x_window != 0 && !dialog.shown_canvas.empty()) {
        std::vector<uint8_t> canvas = std::move(dialog.shown_canvas);
        dialog.shown_canvas.clear();
        update_rgba_picture(presenter, dialog.image, dialog.x_window, 0, 0, dialog.shown_canvas, std::move(canvas),
                            dialog.view.width, dialog.view.height);
    }
}

// On colormap cells: the colours are given cells before anything is converted with them.
void give_colours(AppWindow& presenter, const std::vector<Rgb>& colours) {
    if (!give_colour_cells(presenter.display, presenter.target, colours)) return;
    use_colormap(presenter.display, presenter.target,
                 {presenter.main_window_gone ? 0 : presenter.main_x_window, presenter.dialog.x_window});
    repaint_everything(presenter);
}

bool present_snapshot(AppWindow& presenter) {
    if (!presenter.snapshots.take_newer(presenter.incoming)) return false;
    if (presenter.main_window_gone) return true;
    std::vector<PixelRect> areas;
    if (presenter.incoming.selected) {
        const bool new_image = !presenter.picture.image;
        if (new_image)
            make_window_image(presenter.display, presenter.target, wanted_width(presenter),
                              surface_height * presenter.scale, presenter.picture);
        give_colours(presenter,
                     std::vector<Rgb>(std::begin(presenter.incoming.palette), std::end(presenter.incoming.palette)));
        if (new_image || !presenter.shown.selected || !same_palette(presenter.shown, presenter.incoming))
            areas = {whole_surface};
        else
            areas = changed_rectangles(presenter.shown.pixels.data(), presenter.incoming.pixels.data(), surface_width,
                                       surface_height, 1, rectangle_overhead(presenter.target.format, presenter.scale));
        send_snapshot_areas(presenter, presenter.incoming, areas);
    }
    std::swap(presenter.shown, presenter.incoming);
    fit_window_to_picture(presenter);
    show_picture_areas(presenter, areas);
    return true;
}

void set_caption(AppWindow& presenter, const std::string& caption) {
    if (presenter.main_window_gone) return;
    char* text = const_cast<char*>(caption.c_str());
    XTextProperty property{};
    if (XStringListToTextProperty(&text, 1, &property)) {
        XSetWMName(presenter.display, presenter.main_x_window, &property);
        XSetWMIconName(presenter.display, presenter.main_x_window, &property);
        XFree(property.value);
    }
    XSync(presenter.display, False);  // in place at the server before the caller goes on
}

// The program's request, if one waits. A caption and a bar are served at once; a dialog when it is
// answered (dialog_window.cpp), and it waits while a notice is open.
bool serve_program_request(AppWindow& presenter) {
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
    return true;
}

// One message box at a time: the program's dialog first, then the notices in turn.
bool open_next_dialog(AppWindow& presenter) {
    if (presenter.dialog.x_window != 0) return false;
    if (presenter.program_dialog_waiting) {
        DialogRequest request = std::move(*presenter.program_dialog_waiting);
        presenter.program_dialog_waiting.reset();
        open_message_dialog(presenter, std::move(request), true);
    } else if (std::optional<std::string> text = presenter.notices.take()) {
        open_message_dialog(presenter, DialogRequest{notice_title, std::move(*text), DialogButtons::ok}, false);
    } else {
        return false;
    }
    return true;
}

// Everything the window thread does besides handling X events. Returns whether it did anything
// (which may have read further events).
bool serve(AppWindow& presenter) {
    bool any = serve_program_request(presenter);
    any |= open_next_dialog(presenter);
    any |= present_snapshot(presenter);
    any |= show_polled_highlight(presenter);
    return any;
}

bool is_close_box(const AppWindow& presenter, const XEvent& event) {
    return event.xclient.message_type == presenter.wm_protocols && event.xclient.format == 32 &&
           static_cast<Atom>(event.xclient.data.l[0]) == presenter.wm_delete_window;
}

void handle_main_event(AppWindow& presenter, XEvent& event) {
    switch (event.type) {
    case Expose:
        show_menu_bar_area(presenter, event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
        show_picture_area(presenter, event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
        break;
    case ConfigureNotify:
        // A size the user (or a window manager) gives the window is undone at once.
        presenter.client_width = event.xconfigure.width;
        presenter.client_height = event.xconfigure.height;
        if (presenter.client_width != wanted_width(presenter) || presenter.client_height != wanted_height(presenter))
            XResizeWindow(presenter.display, presenter.main_x_window, static_cast<unsigned>(wanted_width(presenter)),
                          static_cast<unsigned>(wanted_height(presenter)));
        break;
    case KeyPress:
        deliver_key_press(presenter.link, pressed_key_of(presenter.display, event.xkey.keycode, event.xkey.state));
        break;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify: handle_bar_mouse(presenter, event); break;
    case ClientMessage:
        // The close box asks the program to end and leaves every window up.
        if (is_close_box(presenter, event)) request_close(presenter.link);
        break;
    case DestroyNotify:
        // Destroyed by another program: that ends the program as the close box does, and nothing
        // is drawn on the window again.
        if (!presenter.main_window_gone) {
            presenter.main_window_gone = true;
            request_close(presenter.link);
        }
        break;
    default: break;
    }
}

void handle_event(AppWindow& presenter, XEvent& event) {
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    const Window window = event.xany.window;
    if (window == presenter.main_x_window && window != 0) handle_main_event(presenter, event);
    else if (presenter.dialog.x_window != 0 && window == presenter.dialog.x_window)
        handle_dialog_event(presenter, event);
}

}  // namespace

void fit_window_to_picture(AppWindow& presenter) {
    if (presenter.main_window_gone) return;
    const int height = wanted_height(presenter);
    const int width = wanted_width(presenter);
    if (presenter.client_height == height && presenter.client_width == width) return;
    int x = window_x, y = window_y;
    window_position(presenter.display, presenter.main_x_window, x, y);
    set_fixed_size_hints(presenter.display, presenter.main_x_window, x, y, width, height);
    XResizeWindow(presenter.display, presenter.main_x_window, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    // Taken as given until the server says otherwise, so that a second call asks nothing again.
    presenter.client_width = width;
    presenter.client_height = height;
}

void update_rgba_picture(AppWindow& presenter, WindowImage& image, Window window, int to_x, int to_y,
                         std::vector<uint8_t>& shown, std::vector<uint8_t> rgba, int width, int height) {
    if (!image.image) return;
    give_colours(presenter, colours_of_rgba(rgba.data(), width, height));
    const std::vector<PixelRect> areas =
        shown.size() == rgba.size() ? changed_rectangles(shown.data(), rgba.data(), width, height, 4,
                                                         rectangle_overhead(presenter.target.format, presenter.scale))
                                    : std::vector<PixelRect>{PixelRect{0, 0, width, height}};
    for (const PixelRect& area : areas)
        convert_rgba_area(presenter.target.format, rgba.data(), width, area, presenter.scale, image.row(0),
                          image.image->bytes_per_line);
    const std::vector<PixelRect> scaled = scaled_areas(areas, presenter.scale);
    send_image_areas(presenter.display, presenter.gc, image, scaled);
    shown = std::move(rgba);
    for (const PixelRect& area : scaled)
        show_image_area(presenter.display, window, presenter.gc, image, area.x, area.y, to_x + area.x, to_y + area.y,
                        area.width, area.height);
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

Window create_program_window(AppWindow& presenter, int x, int y, int width, int height, long more_events) {
    Display* display = presenter.display;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = pixel_value(presenter.target.format, Rgb{0, 0, 0});
    attributes.border_pixel = 0;
    attributes.colormap = presenter.target.colormap;
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                            Button1MotionMask | more_events;
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, presenter.target.depth, InputOutput, presenter.target.visual,
                      CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    note_own_window(window);
    XSetWMProtocols(display, window, &presenter.wm_delete_window, 1);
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

bool create_app_window(AppWindow& presenter, const char* display_name, std::string& why_not) {
    Display* display = XOpenDisplay(display_name);
    if (!display) {
        why_not = "cannot open the X display (is DISPLAY set?)";
        return false;
    }
    presenter.display = display;
    install_x_error_handler();
    if (!choose_image_target(display, presenter.target, why_not)) return false;
    presenter.wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    presenter.wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);

    const int screen = DefaultScreen(display);
    presenter.scale = window_scale_for(desktop_dpi(display), surface_width, surface_height + menu_bar_height,
                                       DisplayWidth(display, screen), DisplayHeight(display, screen));
    presenter.client_width = wanted_width(presenter);
    presenter.client_height = wanted_height(presenter);
    presenter.main_x_window =
        create_program_window(presenter, window_x, window_y, presenter.client_width, presenter.client_height, 0);
    // Copies from a Pixmap never leave parts to be drawn again: no events for them.
    XGCValues values{};
    values.graphics_exposures = False;
    presenter.gc = XCreateGC(display, presenter.main_x_window, GCGraphicsExposures, &values);
    // The hints are in place before the window manager takes the window on: it offers neither to
    // resize nor to maximise it.
    set_fixed_size_hints(display, presenter.main_x_window, window_x, window_y, presenter.client_width,
                         presenter.client_height);
    set_caption(presenter, "Untitled");
    XMapWindow(display, presenter.main_x_window);
    XSync(display, False);
    return true;
}

void run_window_loop(AppWindow& presenter) {
    Display* display = presenter.display;
    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {presenter.waker.fd(), POLLIN, 0}};
    for (;;) {
        while (XPending(display) > 0) {  // flushes our requests, reads what has come
            XEvent event;
            XNextEvent(display, &event);
            handle_event(presenter, event);
        }
        if (serve(presenter)) continue;
        if (XPending(display) > 0) continue;
        poll(watched, 2, -1);
        presenter.waker.clear();
    }
}

AppWindow* open_program_window(const char* display_name, WindowLink& link, SnapshotExchange& snapshots,
                               ProgramRequests& requests, Notices& notices, const WindowWaker& waker,
                               BarHighlight& highlight, std::string& why_not) {
    auto* presenter = new AppWindow(link, snapshots, requests, notices, waker, highlight);
    if (create_app_window(*presenter, display_name, why_not)) return presenter;
    if (presenter->display) XCloseDisplay(presenter->display);
    delete presenter;
    return nullptr;
}

std::string window_display_name(const AppWindow& presenter) { return DisplayString(presenter.display); }
uint32_t program_window_id(const AppWindow& presenter) { return static_cast<uint32_t>(presenter.main_x_window); }
