// The program's window as the main wires it, without Xlib's words: opened on the display, then
// run by the window thread's loop until the program ends the process.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/desktop.h"
#include "snapshot/surface_snapshot.h"
#include "x11/bar_highlight.h"
#include "x11/notices.h"
#include "x11/program_requests.h"
#include "x11/window_waker.h"

struct Presenter;

// The window on `display_name` (or $DISPLAY when null), shown; null when the display cannot be
// opened or cannot show the picture. The parts it shares with the other threads outlive it.
Presenter* open_program_window(const char* display_name, WindowLink& link, SnapshotExchange& snapshots,
                               ProgramRequests& requests, Notices& notices, const WindowWaker& waker,
                               BarHighlight& highlight);
// The display the window is on, for connections of our own; and the window's id there.
std::string window_display_name(const Presenter& presenter);
uint32_t program_window_id(const Presenter& presenter);
[[noreturn]] void run_window_loop(Presenter& presenter);
