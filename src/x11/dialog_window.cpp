// The message box: a window of its own, transient for the program's window, marked as a modal
// dialog kept above it. It shows the box of dialog_view.h at the window's scale and is answered
// only by one of its buttons (Yes and No, or OK), with the mouse or the keyboard: Enter and Space
// press the focused button (Yes or OK at first), Y and N answer Yes and No, Tab and the arrows
// move the focus, and Esc answers an OK box. It has the fixed size of a message box: a window
// manager offers neither to resize nor to maximise nor to minimise it, and gives only an OK box a
// close box, which answers OK.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>

#include "x11/app_window.h"

namespace {

// The box's own pixels (x, y) of a window point: the window shows each of them as a square of
// `scale` window pixels.
int own_pixel(const DialogWindow& dialog, int window_coordinate) { return window_coordinate / dialog.scale; }

void show(AppWindow& app, int x, int y, int width, int height) {
    DialogWindow& dialog = app.dialog;
    const int right = std::min(x + width, dialog.image.width), bottom = std::min(y + height, dialog.image.height);
    if (x >= right || y >= bottom) return;
    show_image_area(app.display, dialog.x_window, app.gc, dialog.image, x, y, x, y, right - x, bottom - y);
}

// The box painted again, and what changed in it shown.
void repaint(AppWindow& app) {
    DialogWindow& dialog = app.dialog;
    paint_dialog(dialog.view);
    update_rgba_picture(app, dialog.image, dialog.x_window, 0, 0, dialog.shown_canvas, dialog.view.canvas,
                        dialog.view.width, dialog.view.height);
}

void destroy_dialog_window(AppWindow& app) {
    DialogWindow& dialog = app.dialog;
    free_window_image(app.display, dialog.image);
    if (dialog.x_window != 0) XDestroyWindow(app.display, dialog.x_window);
    dialog.x_window = 0;
}

void answer(AppWindow& app, int index) {
    const DialogAnswer given = dialog_button_answer(app.dialog.view, index);
    const bool for_program = app.dialog.for_program;
    destroy_dialog_window(app);
    app.dialog = DialogWindow{};
    if (for_program) app.requests.serve(given);
}

// The answering keys act when they are let go, as a push button does, so that the key's release
// never reaches a window that is no longer there. Tab and the arrows move the focus at once.
void dialog_key(AppWindow& app, XKeyEvent& event, bool pressed) {
    DialogWindow& dialog = app.dialog;
    DialogView& view = dialog.view;
    KeySym key = NoSymbol;
    char text[8];
    XLookupString(&event, text, sizeof text, &key, nullptr);
    if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
    if (pressed) {
        switch (key) {
        case XK_Tab:
        case XK_ISO_Left_Tab: view.focused = (view.focused + 1) % dialog_button_count(view); break;
        case XK_Left:
        case XK_Up:
        case XK_KP_Left:
        case XK_KP_Up: view.focused = std::max(view.focused - 1, 0); break;
        case XK_Right:
        case XK_Down:
        case XK_KP_Right:
        case XK_KP_Down: view.focused = std::min(view.focused + 1, dialog_button_count(view) - 1); break;
        default: dialog.armed_key = key; return;
        }
        repaint(app);
        return;
    }
    if (key == NoSymbol || key != dialog.armed_key) return;
    dialog.armed_key = 0;
    const bool yes_no = dialog.request.buttons == DialogButtons::yes_no;
    if (key == XK_Return || key == XK_KP_Enter || key == XK_space) {
        answer(app, view.focused);
    } else if (yes_no && key == XK_y) {
        answer(app, 0);
    } else if (yes_no && key == XK_n) {
        answer(app, 1);
    } else if (!yes_no && key == XK_Escape) {
        answer(app, 0);
    }
}

// A button answers when the mouse goes down and comes up on it, as a push button does.
void dialog_button(AppWindow& app, const XButtonEvent& event, bool down) {
    DialogWindow& dialog = app.dialog;
    if (event.button != Button1) return;
    DialogView& view = dialog.view;
    const int under = dialog_button_at(view, own_pixel(dialog, event.x), own_pixel(dialog, event.y));
    if (down) {
        view.pressed = under;
        view.pressed_inside = under >= 0;
        if (under >= 0) view.focused = under;
        repaint(app);
        return;
    }
    const int pressed = view.pressed;
    view.pressed = -1;
    view.pressed_inside = false;
    if (pressed >= 0 && under == pressed) {
        answer(app, pressed);
        return;
    }
    repaint(app);
}

void dialog_motion(AppWindow& app, const XMotionEvent& event) {
    DialogWindow& dialog = app.dialog;
    DialogView& view = dialog.view;
    if (view.pressed < 0) return;
    const bool inside = dialog_button_at(view, own_pixel(dialog, event.x), own_pixel(dialog, event.y)) == view.pressed;
    if (inside == view.pressed_inside) return;
    view.pressed_inside = inside;
    repaint(app);
}

void set_atom_property(Display* display, Window window, const char* name, const std::vector<const char*>& values) {
    std::vector<Atom> atoms;
    for (const char* value : values) atoms.push_back(XInternAtom(display, value, False));
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

// The Motif hints, which window managers read for the functions they offer and the decorations they
// draw: moving (and closing, when asked), a border and a title with its menu; no resizing,
// minimising or maximising.
void set_motif_hints(Display* display, Window window, bool closable) {
    constexpr long functions_given = 1, decorations_given = 2;
    constexpr long move = 4, close = 32;
    constexpr long border = 2, title = 8, menu = 16;
    const long hints[5] = {functions_given | decorations_given, move | (closable ? close : 0), border | title | menu, 0,
                           0};
    const Atom property = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, property, property, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

}  // namespace

void handle_dialog_event(AppWindow& app, XEvent& event) {
    DialogWindow& dialog = app.dialog;
    switch (event.type) {
    case Expose: show(app, event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height); break;
    case ConfigureNotify:
        if (event.xconfigure.width != dialog.image.width || event.xconfigure.height != dialog.image.height)
            XResizeWindow(app.display, dialog.x_window, static_cast<unsigned>(dialog.image.width),
                          static_cast<unsigned>(dialog.image.height));
        break;
    case KeyPress:
    case KeyRelease: dialog_key(app, event.xkey, event.type == KeyPress); break;
    case ButtonPress:
    case ButtonRelease: dialog_button(app, event.xbutton, event.type == ButtonPress); break;
    case MotionNotify: dialog_motion(app, event.xmotion); break;
    case ClientMessage:
        if (event.xclient.message_type == app.wm_protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == app.wm_delete_window)
            close_message_dialog(app);
        break;
    case DestroyNotify:
        // Destroyed by another program: the same question comes back in a new window, since the
        // program waits for its answer.
        reopen_message_dialog(app);
        break;
    default: break;
    }
}

void close_message_dialog(AppWindow& app) {
    if (app.dialog.request.buttons == DialogButtons::ok) answer(app, 0);
}

void open_message_dialog(AppWindow& app, DialogRequest request, bool for_program) {
    DialogWindow& dialog = app.dialog;
    dialog = DialogWindow{};
    dialog.request = std::move(request);
    dialog.for_program = for_program;
    dialog.scale = app.scale;
    Display* display = app.display;
    // Without a window manager nothing draws a title bar: the box shows its title itself.
    dialog.view = lay_out_dialog(dialog.request.title, dialog.request.text, dialog.request.buttons,
                                 !window_manager_running(display));
    const int width = dialog.view.width * dialog.scale, height = dialog.view.height * dialog.scale;

    // Centred over the program's window, while there is one.
    int x = 0, y = 0;
    if (!app.main_window_gone) {
        window_position(display, app.main_x_window, x, y);
        x = std::max(0, x + (app.client_width - width) / 2);
        y = std::max(0, y + (app.client_height - height) / 2);
    }
    dialog.x_window = create_program_window(app, x, y, width, height, KeyReleaseMask);
    make_window_image(display, app.target, width, height, dialog.image);
    // Shown once the window is mapped and the server asks for it.
    repaint(app);

    char* title = const_cast<char*>(dialog.request.title.c_str());
    XTextProperty property{};
    if (XStringListToTextProperty(&title, 1, &property)) {
        XSetWMName(display, dialog.x_window, &property);
        XSetWMIconName(display, dialog.x_window, &property);
        XFree(property.value);
    }
    if (!app.main_window_gone) XSetTransientForHint(display, dialog.x_window, app.main_x_window);
    set_atom_property(display, dialog.x_window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"});
    set_atom_property(display, dialog.x_window, "_NET_WM_STATE", {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL"});
    set_fixed_size_hints(display, dialog.x_window, x, y, width, height);
    set_motif_hints(display, dialog.x_window, dialog.request.buttons == DialogButtons::ok);
    XMapRaised(display, dialog.x_window);
    XFlush(display);
}

void reopen_message_dialog(AppWindow& app) {
    DialogRequest request = std::move(app.dialog.request);
    const bool for_program = app.dialog.for_program;
    free_window_image(app.display, app.dialog.image);  // the server's window is gone already
    app.dialog = DialogWindow{};
    open_message_dialog(app, std::move(request), for_program);
}
