// The seam table of the Linux desktop: the services as the program thread calls them. Requests for
// the window (caption, message box, menu bar) go to the window thread through ProgramRequests; the
// bar's highlight comes back through BarHighlight. The menu bar is the window's own drawn bar, so
// there is nothing to bind; the editor is whatever xdg-open starts.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "desktop/desktop.h"
#include "x11/editor_launcher.h"
#include "window_rules/bar_highlight.h"
#include "x11/program_requests.h"
#include "x11/window_waker.h"

// What the program thread's services use. Set before the program thread starts and never changed.
struct X11Desktop {
    std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();
    std::string display_name;  // the X server the window is on, for connections of our own
    uint32_t main_window = 0;  // the program's window, once created
    WindowLink* link = nullptr;
    ProgramRequests* requests = nullptr;
    BarHighlight* highlight = nullptr;
    const WindowWaker* waker = nullptr;  // wakes the window thread to show what a poll changed
    EditorLauncher editor;               // its notices go to the window thread
};

Desktop make_x11_desktop(X11Desktop& context);
