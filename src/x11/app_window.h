// The program's window and its message box (AppWindow), owned by the window thread (the main
// thread). It presents the newest snapshot of the surface, draws the menu bar, turns key presses
// into the key queue and serves the program's requests. Every Xlib call of the program is made
// here, on the window thread, over its one connection. No other thread holds the AppWindow: the
// program thread reaches it through ProgramRequests, the housekeeping thread through the
// SnapshotExchange, and both wake it through the WindowWaker; the bar's highlight and the link's
// flags go the other way as atomics.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "snapshot/surface_snapshot.h"
#include "window_rules/bar_highlight.h"
#include "window_rules/dialog_view.h"
#include "window_rules/menu_bar_view.h"
#include "window_rules/pixel_format.h"
#include "x11/image_target.h"
#include "x11/notices.h"
#include "x11/program_requests.h"
#include "x11/window_image.h"
#include "x11/window_waker.h"

// The open message box.
struct DialogWindow {
    Window x_window = 0;  // 0 while no dialog is open
    DialogRequest request;
    bool for_program = false;  // the program waits for its answer; else a notice
    DialogView view;           // in its own pixels, each shown as a square of `scale` window pixels
    int scale = 1;
    WindowImage image;                  // the box at its scale, as the window shows it
    std::vector<uint8_t> shown_canvas;  // the view's canvas as `image` holds it
    KeySym armed_key = 0;               // the key pressed in the dialog, which answers when it is let go
};

struct AppWindow {
    AppWindow(WindowLink& link, SnapshotExchange& snapshots, ProgramRequests& requests, Notices& notices,
              const WindowWaker& waker, BarHighlight& highlight)
        : link(link), snapshots(snapshots), requests(requests), notices(notices), waker(waker), highlight(highlight) {}
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Shared with the other threads, each part guarded by its own lock or atomics.
    WindowLink& link;
    SnapshotExchange& snapshots;
    ProgramRequests& requests;
    Notices& notices;
    const WindowWaker& waker;
    BarHighlight& highlight;

    // The window thread's own.
    Display* display = nullptr;
    ImageTarget target;  // the visual, its pixel format, whether images may be shared
    GC gc = nullptr;
    Atom wm_protocols = 0, wm_delete_window = 0;
    Window main_x_window = 0;
    Snapshot shown;       // the snapshot in `picture`
    Snapshot incoming;    // the newest, taken from the exchange, before it is shown
    WindowImage picture;  // the surface at the window's scale
    // Window pixels per surface pixel, from the desktop's resolution (window_scale.h): the picture,
    // the bar and the message box are shown that many times larger, each pixel a square.
    int scale = 1;
    int client_width = surface_width;
    int client_height = 400;
    // Window rows above the picture kept free for a menu bar drawn across the top of the window.
    int top_margin = 0;
    MenuBarView bar_view;  // the bar the program attached; no items before it did
    int bar_lit = -1;      // the item the bar shows highlighted
    WindowImage bar;
    std::vector<uint8_t> bar_shown;  // the bar's RGBA as `bar` holds it
    bool main_window_gone = false;   // destroyed by another program: nothing is drawn on it
    DialogWindow dialog;
    // The program's dialog asked for while a notice was open; shown next.
    std::optional<DialogRequest> program_dialog_waiting;
};

// app_window.cpp: the window and the window thread's loop.
// The window on `display_name` (or $DISPLAY when null), shown; null when the display cannot be
// opened or cannot show the picture, and `why_not` says which. The parts it shares with the other
// threads outlive it.
AppWindow* open_program_window(const char* display_name, WindowLink& link, SnapshotExchange& snapshots,
                               ProgramRequests& requests, Notices& notices, const WindowWaker& waker,
                               BarHighlight& highlight, std::string& why_not);
// The display the window is on, for connections of our own; and the window's id there.
std::string window_display_name(const AppWindow& app);
uint32_t program_window_id(const AppWindow& app);
// The window thread's loop, until the program ends the process.
[[noreturn]] void run_window_loop(AppWindow& app);
// Opens the display (`display_name`, or $DISPLAY when null) and the program's window on it; false
// when the display cannot be opened or offers no visual the picture can be shown on (`why_not`).
bool create_app_window(AppWindow& app, const char* display_name, std::string& why_not);
// Shows a new RGBA picture (the bar, the message box) of `width` x `height` source pixels on a
// window at (to_x, to_y) through its image: what differs from `shown`, the picture the image holds
// (all of it when there is none yet), which then becomes the new one.
void update_rgba_picture(AppWindow& app, WindowImage& image, Window window, int to_x, int to_y,
                         std::vector<uint8_t>& shown, std::vector<uint8_t> rgba, int width, int height);
// The window class of the program's windows ("hearmap", "Hearmap").
void set_class_hint(Display* display, Window window);
// Gives the window the size of the picture and the bar above it again.
void fit_window_to_picture(AppWindow& app);
// Fixed-size hints (minimum = maximum) keep a window manager from offering to resize or maximise
// the window.
void set_fixed_size_hints(Display* display, Window window, int x, int y, int width, int height);
// A window of the program's visual and colormap, black behind, with the events the window
// thread handles selected and the close box asking (WM_DELETE_WINDOW) instead of killing.
Window create_program_window(AppWindow& app, int x, int y, int width, int height, long more_events);
// Where the window's client area stands on the screen.
void window_position(Display* display, Window window, int& x, int& y);

// dialog_window.cpp: opens the message box for the request; the program waits for the answer to
// its own (`for_program`), a notice's goes nowhere.
void open_message_dialog(AppWindow& app, DialogRequest request, bool for_program);
// Opens the open message box again, in a new window, after its window was destroyed.
void reopen_message_dialog(AppWindow& app);
// The message box's close box: an OK box is answered OK; Yes and No only by their buttons.
void close_message_dialog(AppWindow& app);
// The box's events: keys, the mouse, exposure and a size a manager gave it.
void handle_dialog_event(AppWindow& app, XEvent& event);

// menu_bar_window.cpp: the bar on the window.
void attach_menu_bar_to_window(AppWindow& app, const std::vector<std::string>& item_captions);
// Puts the part of the bar within the window rectangle on the window, when there is a bar.
void show_menu_bar_area(AppWindow& app, int x, int y, int width, int height);
// The left mouse button on the main window works the bar.
void handle_bar_mouse(AppWindow& app, const XEvent& event);
// Shows the bar again once a poll has read a press that was let go before it; whether it did.
bool show_polled_highlight(AppWindow& app);
