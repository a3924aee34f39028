// The Linux desktop as a main opens and runs it, without Xlib's words: the program's window on an
// X display, the Desktop table the program thread calls, and the threads around them.
#pragma once

#include <functional>
#include <string>

#include "desktop/desktop.h"
#include "display/surface.h"

struct X11Backend;

// Opens the display `display_name` (or $DISPLAY when null) and shows the program's window on it;
// null when the display cannot be opened or cannot show the picture, and `why_not` says which, in
// words for the user.
X11Backend* open_x11_backend(const char* display_name, std::string& why_not);
// The desktop's services, for the Program.
Desktop& desktop_of(X11Backend& backend);
// Starts the housekeeping thread, which hands the window each new picture of `surface`, and
// `program_thread` on a thread of its own, then runs the window on this thread until the program
// ends the process.
[[noreturn]] void run_backend(X11Backend& backend, const DrawingSurface& surface, std::function<void()> program_thread);
