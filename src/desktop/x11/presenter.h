// The presenter: the program's window and its message box, owned by the window thread (the main
// thread, which runs GLUT). It presents the newest snapshot of the surface, draws the menu bar,
// turns key presses into the key queue and serves the program's requests. Every GLUT, GL and Xlib
// call of the program is made here, on the window thread. No other thread holds a Presenter: the
// program thread reaches it through ProgramRequests, the housekeeping thread through the
// SnapshotExchange, and both wake it through the WindowWaker; the bar's highlight and the link's
// flags go the other way as atomics.
#pragma once

#include <X11/Xlib.h>

#include <GL/glew.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/surface_snapshot.h"
#include "desktop/x11/dialog_view.h"
#include "desktop/x11/menu_bar_view.h"
#include "desktop/x11/notices.h"
#include "desktop/x11/program_requests.h"
#include "desktop/x11/window_waker.h"

// The position of the bar's item the mouse button is held on, -1 when none is: written by the
// window thread, read by the program's polls.
struct BarHighlight {
    std::atomic<int> item{-1};
};

// The open message box.
struct DialogWindow {
    int glut_window = 0;  // 0 while no dialog is open
    Window x_window = 0;
    DialogRequest request;
    bool for_program = false;  // the program waits for its answer; else a notice
    DialogView view;           // in its own pixels, each shown as a square of `scale` window pixels
    int scale = 1;
    int armed_key = -1;  // the key pressed in the dialog, which answers when it is let go
};

// A key press as the X server reported it, waiting for translation.
struct RawKeyPress {
    unsigned int keycode = 0;
    unsigned int state = 0;
};

struct Presenter {
    Presenter(WindowLink& link, SnapshotExchange& snapshots, ProgramRequests& requests, Notices& notices,
              const WindowWaker& waker, BarHighlight& highlight)
        : link(link), snapshots(snapshots), requests(requests), notices(notices), waker(waker), highlight(highlight) {}
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Shared with the other threads, each part guarded by its own lock or atomics.
    WindowLink& link;
    SnapshotExchange& snapshots;
    ProgramRequests& requests;
    Notices& notices;
    const WindowWaker& waker;
    BarHighlight& highlight;

    // The window thread's own.
    Display* display = nullptr;
    int main_window = 0;
    Window main_x_window = 0;
    bool glut_work_posted = false;  // a redisplay or resize was asked of freeglut
    GLuint texture = 0;
    Snapshot shown;  // the snapshot in the texture
    std::vector<uint8_t> texture_rgba = std::vector<uint8_t>(surface_width * surface_height * 4);
    // Window pixels per surface pixel, from the desktop's resolution (window_scale.h): the picture,
    // the bar and the message box are shown that many times larger, each pixel a square.
    int scale = 1;
    int client_width = surface_width;
    int client_height = 400;
    // Window rows above the picture kept free for a menu bar drawn across the top of the window.
    int top_margin = 0;
    MenuBarView bar_view;  // the bar the program attached; no items before it did
    GLuint bar_texture = 0;
    std::vector<uint8_t> bar_rgba;
    std::deque<RawKeyPress> key_presses;  // noted by the key hook, in order
    std::vector<Window> destroyed_windows;  // noted by the destroy hook, ours or not
    bool main_window_gone = false;          // destroyed by another program: nothing is drawn on it
    bool dialog_close_asked = false;        // the message box's close box (or the manager's key)
    DialogWindow dialog;
    // The program's dialog asked for while a notice was open; shown next.
    std::optional<DialogRequest> program_dialog_waiting;
};

// app_window.cpp: the window and the window thread's loop.
void create_app_window(Presenter& presenter);
[[noreturn]] void run_window_loop(Presenter& presenter);
// The window class of the program's windows ("hearmap", "Hearmap").
void set_class_hint(Display* display, Window window);
// A texture of the current GL context whose texels map to window pixels one for one (nearest
// filtering, clamped edges), filled from `rgba` when it is given.
unsigned make_pixel_texture(int width, int height, const void* rgba);
// Gives the window the size of the picture and the bar above it again.
void fit_window_to_picture(Presenter& presenter);
// Fixed-size hints (minimum = maximum) keep a window manager from offering to resize or maximise
// the window.
void set_fixed_size_hints(Display* display, Window window, int x, int y, int width, int height);
// A window manager reads a window's hints when it takes the window on (openbox does not look at
// them again for its decorations), but freeglut shows a window as it makes it, and waits until it
// is shown, before the hints can be set. So once they are set, the window is withdrawn and shown
// again, and the manager takes it on anew with them (no resize grip; maximising and resizing not
// offered). A manager drops a withdrawn window's _NET_WM_STATE; `states` are asked of it again
// afterwards.
void show_again_with_hints(Display* display, Window window, const std::vector<const char*>& states = {});

// message_dialog.cpp: opens the message box for the request; the program waits for the answer to
// its own (`for_program`), a notice's goes nowhere.
void open_message_dialog(Presenter& presenter, DialogRequest request, bool for_program);
// Opens the open message box again, in a new window, after its window was destroyed.
void reopen_message_dialog(Presenter& presenter);
// The message box's close box: an OK box is answered OK; Yes and No only by their buttons.
void close_message_dialog(Presenter& presenter);

// x11_keys.cpp: an X key press in the platform-neutral form of bios_keys.h.
struct PressedKey;
PressedKey pressed_key_from_x(Display* display, unsigned int keycode, unsigned int state);

// menu_bar_window.cpp: the bar on the window.
void attach_menu_bar_to_window(Presenter& presenter, const std::vector<std::string>& item_captions);
// Draws the bar across the top of the client area, when there is one.
void draw_menu_bar(Presenter& presenter);
// Makes the left mouse button work the bar of the current (main) window.
void install_menu_bar_mouse(Presenter& presenter);
