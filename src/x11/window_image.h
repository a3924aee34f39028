// Pictures in the window's pixel format, kept on our side and put on a window: through MIT-SHM
// (the X server reads the pixels from memory we share with it) when the server runs on this
// machine and offers the extension, else with plain XPutImage, which sends them over the
// connection (an X server reached over ssh or TCP). Also the connection's error handler, which
// lets the window thread try a request and hear whether the server refused it.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

#include "window_rules/pixel_format.h"

// What the images are made for: the visual the program's windows use and whether the server can
// share memory with us.
struct ImageTarget {
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    PixelFormat format;
    bool shared_memory = false;
};

struct WindowImage {
    XImage* image = nullptr;  // null until made
    XShmSegmentInfo segment{};
    bool shared = false;
    int width = 0, height = 0;
    uint8_t* row(int y) const {
        return reinterpret_cast<uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
    }
};

// The visual of a TrueColor screen (the default one when it is TrueColor, else one of 24 or 16
// bits), the pixel format its images take and whether images can be shared. False when the
// screen has no TrueColor visual.
bool choose_image_target(Display* display, ImageTarget& target);

// An image of the size, shared when the target allows it and the server accepts the segment,
// else in our own memory. Replaces what `image` held.
void make_window_image(Display* display, const ImageTarget& target, int width, int height, WindowImage& image);
void free_window_image(Display* display, WindowImage& image);

// Puts the rectangle (x, y, width, height) of the image on the window at (to_x, to_y). A shared
// image is read by the server after the call returns, so the call waits until it has been.
void put_window_image(Display* display, Window window, GC gc, const WindowImage& image, int x, int y, int to_x,
                      int to_y, int width, int height);

// The connection's error handler: requests that name one of our windows fail only when another
// program destroyed it (perhaps before we heard of it), and the server's refusal would otherwise
// end the process; they are dropped. Errors within a trap are noted for the one who set it.
void install_x_error_handler();
void note_own_window(Window window);
void begin_error_trap(Display* display);
// Waits until the server has answered everything sent so far; whether it refused any of it.
bool end_error_trap(Display* display);
