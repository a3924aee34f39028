// The message box: a second freeglut window, transient for the program's window, marked as a
// modal dialog kept above it. It shows the box of dialog_view.h at the window's scale and is answered
// only by one of its buttons (Yes and No, or OK), with the mouse or the keyboard: Enter and Space
// press the focused button (Yes or OK at first), Y and N answer Yes and No, Tab and the arrows
// move the focus, and Esc answers an OK box. It has the fixed size of a message box: a window
// manager offers neither to resize nor to maximise nor to minimise it, and gives only an OK box a
// close box, which answers OK.
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>

#include "desktop/x11/presenter.h"

namespace {

// The box's own pixels (x, y) of a window point: the window shows each of them as a square of
// `scale` window pixels.
int own_pixel(const DialogWindow& dialog, int window_coordinate) { return window_coordinate / dialog.scale; }

void repaint(Presenter& presenter) {
    paint_dialog(presenter.dialog.view);
    glutPostWindowRedisplay(presenter.dialog.glut_window);
    presenter.glut_work_posted = true;
}

void answer(Presenter& presenter, int index) {
    const DialogAnswer given = dialog_button_answer(presenter.dialog.view, index);
    const bool for_program = presenter.dialog.for_program;
    const int window = presenter.dialog.glut_window;
    presenter.dialog = DialogWindow{};
    glutDestroyWindow(window);
    presenter.glut_work_posted = true;
    if (for_program) presenter.requests.serve(given);
}

void draw_dialog(void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    const DialogWindow& dialog = presenter.dialog;
    if (dialog.glut_window == 0) return;
    const DialogView& view = dialog.view;
    glViewport(0, 0, view.width * dialog.scale, view.height * dialog.scale);
    glClearColor(240 / 255.0f, 240 / 255.0f, 240 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glWindowPos2i(0, 0);
    // A whole-number zoom repeats each pixel into a square: the box stays exact, only larger.
    glPixelZoom(static_cast<float>(dialog.scale), static_cast<float>(dialog.scale));
    glDrawPixels(view.width, view.height, GL_RGBA, GL_UNSIGNED_BYTE, view.canvas.data());
    glPixelZoom(1, 1);
    glutSwapBuffers();
}

void keep_size(int width, int height, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    const DialogWindow& dialog = presenter.dialog;
    if (dialog.glut_window == 0) return;
    const int wanted_width = dialog.view.width * dialog.scale, wanted_height = dialog.view.height * dialog.scale;
    if (width != wanted_width || height != wanted_height) glutReshapeWindow(wanted_width, wanted_height);
    glutPostRedisplay();
    presenter.glut_work_posted = true;
}

// The answering keys act when they are let go, as a push button does, so that the key's release
// never reaches a window that is no longer there. Tab moves the focus at once.
void dialog_keyboard(unsigned char key, int, int, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    DialogWindow& dialog = presenter.dialog;
    if (dialog.glut_window == 0) return;
    if (key == 9) {
        dialog.view.focused = (dialog.view.focused + 1) % dialog_button_count(dialog.view);
        repaint(presenter);
        return;
    }
    dialog.armed_key = key;
}

void dialog_keyboard_up(unsigned char key, int, int, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    DialogWindow& dialog = presenter.dialog;
    if (dialog.glut_window == 0 || key != dialog.armed_key) return;
    dialog.armed_key = -1;
    const bool yes_no = dialog.request.buttons == DialogButtons::yes_no;
    if (key == 13 || key == ' ') {
        answer(presenter, dialog.view.focused);
    } else if (yes_no && (key == 'y' || key == 'Y')) {
        answer(presenter, 0);
    } else if (yes_no && (key == 'n' || key == 'N')) {
        answer(presenter, 1);
    } else if (!yes_no && key == 27) {
        answer(presenter, 0);
    }
}

void dialog_special(int key, int, int, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    DialogWindow& dialog = presenter.dialog;
    if (dialog.glut_window == 0) return;
    DialogView& view = dialog.view;
    if (key == GLUT_KEY_LEFT || key == GLUT_KEY_UP) view.focused = std::max(view.focused - 1, 0);
    else if (key == GLUT_KEY_RIGHT || key == GLUT_KEY_DOWN) view.focused = std::min(view.focused + 1, dialog_button_count(view) - 1);
    else return;
    repaint(presenter);
}

// A button answers when the mouse goes down and comes up on it, as a push button does.
void dialog_mouse(int button, int state, int x, int y, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    DialogWindow& dialog = presenter.dialog;
    if (dialog.glut_window == 0 || button != GLUT_LEFT_BUTTON) return;
    DialogView& view = dialog.view;
    const int under = dialog_button_at(view, own_pixel(dialog, x), own_pixel(dialog, y));
    if (state == GLUT_DOWN) {
        view.pressed = under;
        view.pressed_inside = under >= 0;
        if (under >= 0) view.focused = under;
        repaint(presenter);
        return;
    }
    const int pressed = view.pressed;
    view.pressed = -1;
    view.pressed_inside = false;
    if (pressed >= 0 && under == pressed) {
        answer(presenter, pressed);
        return;
    }
    repaint(presenter);
}

void dialog_motion(int x, int y, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    DialogWindow& dialog = presenter.dialog;
    DialogView& view = dialog.view;
    if (dialog.glut_window == 0 || view.pressed < 0) return;
    const bool inside = dialog_button_at(view, own_pixel(dialog, x), own_pixel(dialog, y)) == view.pressed;
    if (inside == view.pressed_inside) return;
    view.pressed_inside = inside;
    repaint(presenter);
}

// Whether a window manager runs on the screen: it owns the selection WM_S<screen> (ICCCM) for as
// long as it runs, and the server lets it go when the manager ends, however it ends.
bool window_manager_running(Display* display) {
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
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
    const long hints[5] = {functions_given | decorations_given, move | (closable ? close : 0), border | title | menu, 0, 0};
    const Atom property = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, property, property, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

}  // namespace

void close_message_dialog(Presenter& presenter) {
    if (presenter.dialog.request.buttons == DialogButtons::ok) answer(presenter, 0);
}

void open_message_dialog(Presenter& presenter, DialogRequest request, bool for_program) {
    DialogWindow& dialog = presenter.dialog;
    dialog = DialogWindow{};
    dialog.request = std::move(request);
    dialog.for_program = for_program;
    dialog.scale = presenter.scale;
    // Without a window manager nothing draws a title bar: the box shows its title itself.
    dialog.view = lay_out_dialog(dialog.request.title, dialog.request.text, dialog.request.buttons,
                                 !window_manager_running(presenter.display));
    const int width = dialog.view.width * dialog.scale, height = dialog.view.height * dialog.scale;

    // Centred over the program's window, while there is one.
    int x = 0, y = 0;
    if (!presenter.main_window_gone) {
        glutSetWindow(presenter.main_window);
        x = std::max(0, glutGet(GLUT_WINDOW_X) + (presenter.client_width - width) / 2);
        y = std::max(0, glutGet(GLUT_WINDOW_Y) + (presenter.client_height - height) / 2);
    }
    glutInitWindowPosition(x, y);
    glutInitWindowSize(width, height);
    dialog.glut_window = glutCreateWindow(dialog.request.title.c_str());
    dialog.x_window = glXGetCurrentDrawable();

    Display* display = presenter.display;
    if (!presenter.main_window_gone) XSetTransientForHint(display, dialog.x_window, presenter.main_x_window);
    set_class_hint(display, dialog.x_window);
    set_atom_property(display, dialog.x_window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"});
    set_atom_property(display, dialog.x_window, "_NET_WM_STATE", {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL"});
    set_fixed_size_hints(display, dialog.x_window, x, y, width, height);
    set_motif_hints(display, dialog.x_window, dialog.request.buttons == DialogButtons::ok);
    show_again_with_hints(display, dialog.x_window, {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL"});

    glutDisplayFuncUcall(draw_dialog, &presenter);
    glutReshapeFuncUcall(keep_size, &presenter);
    glutKeyboardFuncUcall(dialog_keyboard, &presenter);
    glutKeyboardUpFuncUcall(dialog_keyboard_up, &presenter);
    glutSpecialFuncUcall(dialog_special, &presenter);
    glutMouseFuncUcall(dialog_mouse, &presenter);
    glutMotionFuncUcall(dialog_motion, &presenter);
    XFlush(display);
    if (!presenter.main_window_gone) glutSetWindow(presenter.main_window);
}

void reopen_message_dialog(Presenter& presenter) {
    DialogRequest request = std::move(presenter.dialog.request);
    const bool for_program = presenter.dialog.for_program;
    const int gone = presenter.dialog.glut_window;
    presenter.dialog = DialogWindow{};
    glutDestroyWindow(gone);  // freeglut's record of it; the server's window is gone already
    open_message_dialog(presenter, std::move(request), for_program);
}
