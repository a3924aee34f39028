// The program's window on Windows: a fixed-size top-level window whose client area shows the
// drawing surface pixel for pixel (640 x 400 and black until the surface is selected, then
// 640 x 480) through an 8-bit palette DIB, redrawn when the picture changed; its key presses go
// to the key queue through the BIOS key table, its close box asks the program to end.
// On a screen scaled above 100 % (the program is system DPI aware), the client area and the
// picture are scaled by the same factor, each surface pixel repeated (nearest neighbour), so the
// picture stays sharp and as large, beside the other windows, as the user set.
//
// Threads: the window thread creates the window and runs its messages; the housekeeping thread
// looks at the surface when the program says it may have changed (about 30 times a second while
// something is drawn) and hands the window a new snapshot when the picture changed.
#pragma once

#include <windows.h>

#include "desktop/desktop.h"
#include "snapshot/surface_snapshot.h"

struct AppWindow {
    WindowLink* link = nullptr;
    const DrawingSurface* surface = nullptr;
    HWND window = nullptr;
    int dpi = 96;  // the screen's pixels per inch when the window was made: drawn at dpi / 96

    SnapshotExchange snapshots;  // the housekeeping thread's newest picture for the window thread
    Snapshot shown;              // the window thread's own: the picture the window shows
};

// The client area for a picture at 100 %: 640 x 480 once the surface is selected, 640 x 400 before.
int client_height_of(bool selected);

// Window thread: registers the class (with the program's icon, resource 1 of its .exe, where it
// has one) and creates the window, captioned "Untitled" and not yet shown. Returns null when the
// system refuses.
HWND create_app_window(AppWindow& app, HINSTANCE instance);
// Window thread: shows the window and runs its messages for the rest of the process.
[[noreturn]] void run_window_messages(AppWindow& app);
// Housekeeping thread: the snapshot loop every window shares, telling the window of each new
// picture with a message.
[[noreturn]] void run_housekeeping(AppWindow& app);
