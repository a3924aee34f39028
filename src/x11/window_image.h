// Pictures a window shows, each kept twice: in an image of ours in the window's pixel format,
// which the picture is converted into, and at the X server in a Pixmap, which the window is
// painted from. A change goes to the Pixmap as the rectangles that changed (changed_areas.h), in
// the image's memory shared with the server where it can be (image_target.h), else in the
// requests; an Expose is a copy from the Pixmap, which sends no pixels again. Also the
// connection's error handler, which lets the window thread try a request and hear whether the
// server refused it.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <vector>

#include "window_rules/changed_areas.h"
#include "x11/image_target.h"

struct WindowImage {
    XImage* image = nullptr;  // null until made
    XShmSegmentInfo segment{};
    SharedMemory shared = SharedMemory::none;
    size_t segment_bytes = 0;  // of a passed segment, mapped here
    // The picture at the server; 0 where the server had no room for it, and then the window is
    // painted from the image.
    Pixmap pixmap = 0;
    int width = 0, height = 0;
    uint8_t* row(int y) const {
        return reinterpret_cast<uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
    }
};

// An image of the size, with its Pixmap: its memory shared with the server in the target's way,
// else our own. A way of sharing that fails here (the server cannot take the segment, or reads
// someone else's memory through it) is not tried again: `target` then names the next way.
// Replaces what `image` held.
void make_window_image(Display* display, ImageTarget& target, int width, int height, WindowImage& image);
void free_window_image(Display* display, WindowImage& image);

// Sends the areas of the image (in its own pixels) to its Pixmap, after they were converted. The
// server reads shared memory after the requests were sent, so this waits until it has.
void send_image_areas(Display* display, GC gc, const WindowImage& image, const std::vector<PixelRect>& areas);

// Paints the rectangle (x, y, width, height) of the picture onto the window at (to_x, to_y).
void show_image_area(Display* display, Window window, GC gc, const WindowImage& image, int x, int y, int to_x, int to_y,
                     int width, int height);

// The areas in window pixels, each source pixel a square of `scale`.
std::vector<PixelRect> scaled_areas(const std::vector<PixelRect>& areas, int scale);

// What a rectangle's requests cost beside its pixels (a PutImage and a CopyArea), in source
// pixels of the format at the scale: the overhead of changed_rectangles.
int rectangle_overhead(const PixelFormat& format, int scale);

// The connection's error handler: requests that name one of our windows fail only when another
// program destroyed it (perhaps before we heard of it), and the server's refusal would otherwise
// end the process; they are dropped. Errors within a trap are noted for the one who set it.
void install_x_error_handler();
void note_own_window(Window window);
void begin_error_trap(Display* display);
// Waits until the server has answered everything sent so far; whether it refused any of it.
bool end_error_trap(Display* display);
