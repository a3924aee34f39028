// The Windows desktop as a main opens and runs it: the program's window, the Desktop table the
// program thread calls, and the threads around them.
#pragma once

#include <windows.h>

#include <functional>

#include "desktop/desktop.h"
#include "display/surface.h"

struct Win32Backend;

// Creates the program's window, not yet shown; null when the system refuses.
Win32Backend* open_win32_backend(HINSTANCE instance);
// Tells the user, in a message box, that the window could not be made (the program then ends).
void say_window_cannot_be_created();
// The desktop's services, for the Program.
Desktop& desktop_of(Win32Backend& backend);
// Starts the housekeeping thread, which hands the window each new picture of `surface`, and
// `program_thread` on a thread of its own, then shows the window and runs its messages on this
// thread until the program ends the process.
[[noreturn]] void run_backend(Win32Backend& backend, const DrawingSurface& surface,
                              std::function<void()> program_thread);
