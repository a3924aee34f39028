// The Linux desktop: one freeglut window that presents the drawing surface, a housekeeping thread
// that takes snapshots of it, and the seam functions the program thread calls. Everything the
// three threads share lives in one X11Session, created by main and kept until the process ends.
//
// Threads:
//   GLUT thread (main): the event loop, every GLUT and GL call, key presses, dialogs, titles. It
//     sleeps until the X server, a new snapshot or a posted request wakes it.
//   housekeeping thread: snapshots of the surface about 30 times a second.
//   program thread: run_program; reaches the GLUT thread only through posted requests.
#pragma once

#include <X11/Xlib.h>

#include <GL/glew.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/menu_bar_view.h"
#include "display/surface.h"

// What the window shows: the blank 640 x 400 start-up screen until the surface is selected, then
// the surface's palette indices and palette.
struct Snapshot {
    bool selected = false;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(surface_width * surface_height);
    Rgb palette[16] = {};
};

struct DialogRequest {
    std::string title;
    std::string text;
    DialogButtons buttons = DialogButtons::ok;
};

// The open message box (GLUT thread only).
struct DialogWindow {
    int glut_window = 0;  // 0 while no dialog is open
    Window x_window = 0;
    DialogRequest request;
    std::vector<std::string> lines;
    int width = 0, height = 0;
    int focused = 0;   // the button Enter and Space press; 0 is the default (Yes or OK)
    int pressed = -1;  // the button the mouse went down on, -1 when none
    bool pressed_inside = false;
    int armed_key = -1;  // the key pressed in the dialog, which answers when it is let go
    std::vector<uint8_t> canvas;  // RGBA, bottom row first, as glDrawPixels takes it
};

// A key press as the X server reported it, waiting for translation on the GLUT thread.
struct RawKeyPress {
    unsigned int keycode = 0;
    unsigned int state = 0;
};

struct X11Session {
    // Set once before any thread starts.
    DrawingSurface* surface = nullptr;
    WindowLink link;
    Desktop desktop;
    std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();

    // GLUT thread only.
    Display* display = nullptr;
    int main_window = 0;
    bool glut_work_posted = false;  // a redisplay or resize was asked of freeglut
    Window main_x_window = 0;
    GLuint texture = 0;
    Snapshot shown;  // the snapshot in the texture
    std::vector<uint8_t> texture_rgba = std::vector<uint8_t>(surface_width * surface_height * 4);
    uint64_t shown_generation = 0;
    int client_width = surface_width;
    int client_height = 400;
    // Rows above the picture kept free for a menu bar drawn across the top of the window.
    int top_margin = 0;
    MenuBarView bar_view;  // the bar the program attached; no items before it did
    GLuint bar_texture = 0;
    std::vector<uint8_t> bar_rgba;
    std::deque<RawKeyPress> key_presses;
    DialogWindow dialog;

    // Written by any thread to wake the GLUT thread (an eventfd).
    int wake_fd = -1;

    // Housekeeping thread -> GLUT thread: the newest snapshot, counted by generation.
    std::mutex snapshot_mutex;
    Snapshot newest;
    uint64_t newest_generation = 0;

    // Program thread -> GLUT thread: posted requests and their completion.
    std::mutex request_mutex;
    std::condition_variable request_done;
    std::optional<std::string> title_request;
    uint64_t titles_requested = 0;
    uint64_t titles_done = 0;
    std::optional<DialogRequest> dialog_request;
    std::optional<DialogAnswer> dialog_answer;
    std::optional<std::vector<std::string>> menu_request;  // the captions of the bar to attach
    uint64_t menus_requested = 0;
    uint64_t menus_done = 0;

    // GLUT thread -> program thread: the position of the bar's item the mouse button is held on,
    // -1 when none is; the program's polls read it.
    std::atomic<int> highlighted_item{-1};
};

// app_window.cpp: the presenting window, its event loop and the housekeeping thread.
void create_app_window(X11Session& session);
[[noreturn]] void run_window_loop(X11Session& session);
[[noreturn]] void run_housekeeping(X11Session& session);
// The window class of the program's windows ("hearmap", "Hearmap").
void set_class_hint(Display* display, Window window);
// A texture of the current GL context whose texels map to window pixels one for one (nearest
// filtering, clamped edges), filled from `rgba` when it is given.
unsigned make_pixel_texture(int width, int height, const void* rgba);
// Any thread: makes the GLUT thread look at snapshots and posted requests now.
void wake_window_thread(X11Session& session);

// message_dialog.cpp: the message box window (GLUT thread).
void open_message_dialog(X11Session& session, DialogRequest request);

// x11_keys.cpp: an X key press in the platform-neutral form of bios_keys.h (GLUT thread).
struct PressedKey;
PressedKey pressed_key_from_x(Display* display, unsigned int keycode, unsigned int state);

// menu_bar_window.cpp: the bar on the window. Program thread: attaches a bar of these items and
// returns once the GLUT thread has laid it out and asked for the window's new size.
void attach_drawn_bar(X11Session& session, const std::vector<std::string>& item_captions);
// GLUT thread: attaches the bar the program asked for; returns whether there was one.
bool serve_menu_request(X11Session& session);
// Draws the bar across the top of the client area, when there is one.
void draw_menu_bar(X11Session& session);
// Makes the left mouse button work the bar of the current (main) window.
void install_menu_bar_mouse(X11Session& session);

// editor_launcher.cpp: opens the file in the desktop's text editor with xdg-open, without waiting
// for the editor; a launch that cannot be made is reported on standard error.
void open_file_in_editor(const std::string& file_name);

// app_window.cpp: gives the window the size of the picture and the bar above it again.
void fit_window_to_picture(X11Session& session);

// x11_desktop.cpp: the seam table of this desktop.
Desktop make_x11_desktop(X11Session& session);
