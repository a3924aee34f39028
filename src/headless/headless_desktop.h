// The desktop of hearmap-render: no window, keys, menu or waits. Failure reports go to standard
// error as one line each and are answered Yes until a limit, then No.
#pragma once

#include <cstdio>
#include <string>

#include "desktop/desktop.h"
#include "display/surface.h"

struct HeadlessDesktop {
    int max_failures = 100;  // reports answered Yes before one is answered No
    int failures_reported = 0;
    std::FILE* report_stream = stderr;
    int64_t now_ms = 0;  // advances when slept on; nothing really waits
    WindowLink link;
    Desktop desktop;

    HeadlessDesktop();
    HeadlessDesktop(const HeadlessDesktop&) = delete;
    HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;
};

// One line for a failure dialog: its title and the text's first two lines, e.g.
// "Unhandled Error #53 Line:152 File not found".
std::string failure_report_line(const std::string& title, const std::string& text);

// Writes the surface as a 640 x 480 indexed-colour PNG whose palette holds the 16 colours as the
// window shows them. Returns "" on success, else what went wrong.
std::string write_surface_png(const DrawingSurface& surface, const std::string& path);
