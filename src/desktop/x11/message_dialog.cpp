// The message box: a second freeglut window, transient for the program's window, marked as a
// modal dialog kept above it. It shows the text's lines in the 8 x 16 VGA font and is answered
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

#include "desktop/x11/presenter.h"

namespace {

constexpr int margin = 20;
constexpr int button_width = 88;
constexpr int button_height = 26;
constexpr int button_gap = 12;
constexpr int minimum_width = 260;

struct Colour {
    uint8_t red, green, blue;
};
constexpr Colour background{240, 240, 240};
constexpr Colour text_colour{0, 0, 0};
constexpr Colour button_face{225, 225, 225};
constexpr Colour button_border{173, 173, 173};
constexpr Colour focus_border{0, 120, 215};
constexpr Colour pressed_face{204, 228, 247};

int button_count(const DialogWindow& dialog) { return dialog.request.buttons == DialogButtons::yes_no ? 2 : 1; }

const char* button_label(const DialogWindow& dialog, int index) {
    if (dialog.request.buttons == DialogButtons::ok) return "OK";
    return index == 0 ? "Yes" : "No";
}

DialogAnswer button_answer(const DialogWindow& dialog, int index) {
    if (dialog.request.buttons == DialogButtons::ok) return DialogAnswer::ok;
    return index == 0 ? DialogAnswer::yes : DialogAnswer::no;
}

int buttons_top(const DialogWindow& dialog) {
    return margin + static_cast<int>(dialog.lines.size()) * glyph_height + margin;
}

int button_left(const DialogWindow& dialog, int index) {
    const int row_width = button_count(dialog) * button_width + (button_count(dialog) - 1) * button_gap;
    return (dialog.width - row_width) / 2 + index * (button_width + button_gap);
}

int button_at(const DialogWindow& dialog, int x, int y) {
    const int top = buttons_top(dialog);
    if (y < top || y >= top + button_height) return -1;
    for (int i = 0; i < button_count(dialog); ++i) {
        const int left = button_left(dialog, i);
        if (x >= left && x < left + button_width) return i;
    }
    return -1;
}

// The canvas is kept bottom row first, as glDrawPixels reads it; x and y count from the top left.
void fill(DialogWindow& dialog, int x, int y, int width, int height, Colour colour) {
    for (int row = std::max(y, 0); row < std::min(y + height, dialog.height); ++row) {
        for (int column = std::max(x, 0); column < std::min(x + width, dialog.width); ++column) {
            uint8_t* pixel = &dialog.canvas[(static_cast<size_t>(dialog.height - 1 - row) * dialog.width + column) * 4];
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
            pixel[3] = 255;
        }
    }
}

void draw_text(DialogWindow& dialog, int x, int y, const std::string& text, Colour colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = vga_font_8x16[static_cast<uint8_t>(text[i])];
        for (int row = 0; row < glyph_height; ++row) {
            for (int bit = 0; bit < glyph_width; ++bit) {
                if (glyph[row] & (0x80 >> bit)) fill(dialog, x + static_cast<int>(i) * glyph_width + bit, y + row, 1, 1, colour);
            }
        }
    }
}

void paint(DialogWindow& dialog) {
    dialog.canvas.assign(static_cast<size_t>(dialog.width) * dialog.height * 4, 0);
    fill(dialog, 0, 0, dialog.width, dialog.height, background);
    for (size_t i = 0; i < dialog.lines.size(); ++i)
        draw_text(dialog, margin, margin + static_cast<int>(i) * glyph_height, dialog.lines[i], text_colour);
    const int top = buttons_top(dialog);
    for (int i = 0; i < button_count(dialog); ++i) {
        const int left = button_left(dialog, i);
        const bool focused = i == dialog.focused;
        const bool pressed = i == dialog.pressed && dialog.pressed_inside;
        const int border = focused ? 2 : 1;
        fill(dialog, left, top, button_width, button_height, focused ? focus_border : button_border);
        fill(dialog, left + border, top + border, button_width - 2 * border, button_height - 2 * border,
             pressed ? pressed_face : button_face);
        const std::string label = button_label(dialog, i);
        const int label_x = left + (button_width - static_cast<int>(label.size()) * glyph_width) / 2;
        const int label_y = top + (button_height - glyph_height) / 2;
        draw_text(dialog, label_x, label_y, label, text_colour);
    }
}

void repaint(Presenter& presenter) {
    paint(presenter.dialog);
    glutPostWindowRedisplay(presenter.dialog.glut_window);
    presenter.glut_work_posted = true;
}

void answer(Presenter& presenter, int index) {
    const DialogAnswer given = button_answer(presenter.dialog, index);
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
    glViewport(0, 0, dialog.width, dialog.height);
    glClearColor(background.red / 255.0f, background.green / 255.0f, background.blue / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glWindowPos2i(0, 0);
    glDrawPixels(dialog.width, dialog.height, GL_RGBA, GL_UNSIGNED_BYTE, dialog.canvas.data());
    glutSwapBuffers();
}

void keep_size(int width, int height, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    if (presenter.dialog.glut_window == 0) return;
    if (width != presenter.dialog.width || height != presenter.dialog.height)
        glutReshapeWindow(presenter.dialog.width, presenter.dialog.height);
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
        dialog.focused = (dialog.focused + 1) % button_count(dialog);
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
        answer(presenter, dialog.focused);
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
    if (key == GLUT_KEY_LEFT || key == GLUT_KEY_UP) dialog.focused = std::max(dialog.focused - 1, 0);
    else if (key == GLUT_KEY_RIGHT || key == GLUT_KEY_DOWN) dialog.focused = std::min(dialog.focused + 1, button_count(dialog) - 1);
    else return;
    repaint(presenter);
}

// A button answers when the mouse goes down and comes up on it, as a push button does.
void dialog_mouse(int button, int state, int x, int y, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    DialogWindow& dialog = presenter.dialog;
    if (dialog.glut_window == 0 || button != GLUT_LEFT_BUTTON) return;
    const int under = button_at(dialog, x, y);
    if (state == GLUT_DOWN) {
        dialog.pressed = under;
        dialog.pressed_inside = under >= 0;
        if (under >= 0) dialog.focused = under;
        repaint(presenter);
        return;
    }
    const int pressed = dialog.pressed;
    dialog.pressed = -1;
    dialog.pressed_inside = false;
    if (pressed >= 0 && under == pressed) {
        answer(presenter, pressed);
        return;
    }
    repaint(presenter);
}

void dialog_motion(int x, int y, void* data) {
    Presenter& presenter = *static_cast<Presenter*>(data);
    DialogWindow& dialog = presenter.dialog;
    if (dialog.glut_window == 0 || dialog.pressed < 0) return;
    const bool inside = button_at(dialog, x, y) == dialog.pressed;
    if (inside == dialog.pressed_inside) return;
    dialog.pressed_inside = inside;
    repaint(presenter);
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
    size_t start = 0;
    for (;;) {
        const size_t end = dialog.request.text.find('\n', start);
        dialog.lines.push_back(dialog.request.text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    size_t longest = 0;
    for (const std::string& line : dialog.lines) longest = std::max(longest, line.size());
    const int buttons_width = button_count(dialog) * button_width + (button_count(dialog) - 1) * button_gap;
    dialog.width = std::max({minimum_width, 2 * margin + static_cast<int>(longest) * glyph_width, 2 * margin + buttons_width});
    dialog.height = buttons_top(dialog) + button_height + margin;
    paint(dialog);

    // Centred over the program's window, while there is one.
    int x = 0, y = 0;
    if (!presenter.main_window_gone) {
        glutSetWindow(presenter.main_window);
        x = std::max(0, glutGet(GLUT_WINDOW_X) + (presenter.client_width - dialog.width) / 2);
        y = std::max(0, glutGet(GLUT_WINDOW_Y) + (presenter.client_height - dialog.height) / 2);
    }
    glutInitWindowPosition(x, y);
    glutInitWindowSize(dialog.width, dialog.height);
    dialog.glut_window = glutCreateWindow(dialog.request.title.c_str());
    dialog.x_window = glXGetCurrentDrawable();

    Display* display = presenter.display;
    if (!presenter.main_window_gone) XSetTransientForHint(display, dialog.x_window, presenter.main_x_window);
    set_class_hint(display, dialog.x_window);
    set_atom_property(display, dialog.x_window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"});
    set_atom_property(display, dialog.x_window, "_NET_WM_STATE", {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL"});
    set_fixed_size_hints(display, dialog.x_window, x, y, dialog.width, dialog.height);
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
