#include "desktop/x11/event_hooks.h"

// XESetWireToEvent; the header also defines min and max as macros, which nothing here wants.
#include <X11/Xlibint.h>
#undef min
#undef max

#include <vector>

namespace {

using Converter = Bool (*)(Display*, XEvent*, xEvent*);

using ErrorHandler = int (*)(Display*, XErrorEvent*);

struct HookRegistry {
    Presenter* presenter = nullptr;
    Display* display = nullptr;
    Atom wm_protocols = 0;
    Atom wm_delete_window = 0;
    Converter previous_key_converter = nullptr;
    Converter previous_client_message_converter = nullptr;
    Converter previous_destroy_converter = nullptr;
    ErrorHandler previous_error_handler = nullptr;
    std::vector<XID> forgotten;  // windows another program destroyed
};
HookRegistry registry;

// Key presses of our window are noted as they arrive from the server, in order, and translated
// outside Xlib's lock by the window loop.
Bool key_converter(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = registry.previous_key_converter(display, event, wire);
    Presenter* presenter = registry.presenter;
    if (keep && presenter && event->type == KeyPress && event->xkey.window == presenter->main_x_window)
        presenter->key_presses.push_back(RawKeyPress{event->xkey.keycode, event->xkey.state});
    return keep;
}

// The close box asks the program to end and leaves every window up; freeglut would destroy the
// window. The message box's close box is the message box's business (close_message_dialog).
Bool client_message_converter(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = registry.previous_client_message_converter(display, event, wire);
    Presenter* presenter = registry.presenter;
    if (!keep || !presenter || event->type != ClientMessage || event->xclient.message_type != registry.wm_protocols ||
        static_cast<Atom>(event->xclient.data.l[0]) != registry.wm_delete_window)
        return keep;
    if (event->xclient.window == presenter->main_x_window) request_close(presenter->link);
    else if (event->xclient.window == presenter->dialog.x_window) presenter->dialog_close_asked = true;
    return False;
}

Bool destroy_converter(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = registry.previous_destroy_converter(display, event, wire);
    if (keep && registry.presenter && event->type == DestroyNotify)
        registry.presenter->destroyed_windows.push_back(event->xdestroywindow.window);
    return keep;
}

int error_handler(Display* display, XErrorEvent* error) {
    for (const XID window : registry.forgotten)
        if (error->resourceid == window) return 0;
    return registry.previous_error_handler ? registry.previous_error_handler(display, error) : 0;
}

}  // namespace

void forget_window(Window window) { registry.forgotten.push_back(window); }

void install_event_hooks(Presenter& presenter) {
    remove_event_hooks();
    registry.presenter = &presenter;
    registry.display = presenter.display;
    registry.wm_protocols = XInternAtom(presenter.display, "WM_PROTOCOLS", False);
    registry.wm_delete_window = XInternAtom(presenter.display, "WM_DELETE_WINDOW", False);
    registry.previous_key_converter = XESetWireToEvent(presenter.display, KeyPress, key_converter);
    registry.previous_client_message_converter =
        XESetWireToEvent(presenter.display, ClientMessage, client_message_converter);
    registry.previous_destroy_converter = XESetWireToEvent(presenter.display, DestroyNotify, destroy_converter);
    registry.previous_error_handler = XSetErrorHandler(error_handler);
}

void remove_event_hooks() {
    if (registry.display) {
        XESetWireToEvent(registry.display, KeyPress, registry.previous_key_converter);
        XESetWireToEvent(registry.display, ClientMessage, registry.previous_client_message_converter);
        XESetWireToEvent(registry.display, DestroyNotify, registry.previous_destroy_converter);
        XSetErrorHandler(registry.previous_error_handler);
    }
    registry = HookRegistry{};
}
