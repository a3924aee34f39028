// What the window's images are made for: the visual the program's windows use (visual_choice.h),
// its colormap and pixel format, and how images reach the X server. On an 8-bit PseudoColor screen
// the colours the windows show are given cells of the default colormap as they come, or of a
// colormap of the program's own once the default one is full.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "window_rules/pixel_format.h"

// How the images' pixels reach the server: a segment of memory passed to it by file descriptor
// (MIT-SHM 1.2, over the server's Unix socket: it cannot name anyone else's memory), a System V
// segment the server has been seen to read as ours, or in the requests over the connection (TCP,
// ssh -X, a server that shares no memory with us).
enum class SharedMemory { none, passed_segment, system_v };

struct ImageTarget {
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool own_colormap = false;  // made by the program (not the screen's default one)
    PixelFormat format;
    SharedMemory shared_memory = SharedMemory::none;
};

// The visual, colormap, pixel format and way of sharing for the display's default screen. False
// when none of its visuals fits the picture, with `why_not` saying that the display was opened and
// what its screen offers.
bool choose_image_target(Display* display, ImageTarget& target, std::string& why_not);

// On colormap cells, gives the colours that have none a cell each. Returns true when that took a
// colormap of the program's own (the default one is full): every pixel value changed, so whatever
// the windows show is to be converted again, and the windows are to take `target.colormap`.
bool give_colour_cells(Display* display, ImageTarget& target, const std::vector<Rgb>& colours);

// The program's windows take the target's colormap (and their black background's cell in it);
// where no window manager installs a window's colormap on the screen, the program installs it.
void use_colormap(Display* display, const ImageTarget& target, const std::vector<Window>& windows);

// Whether a window manager runs on the screen: it owns the selection WM_S<screen> (ICCCM) for as
// long as it runs, and the server lets it go when the manager ends, however it ends.
bool window_manager_running(Display* display);
