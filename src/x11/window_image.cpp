#include "x11/window_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Xlib's error handler is a plain function without a context, so its state is this one record;
// only the window thread makes requests.
struct ErrorState {
    XErrorHandler previous = nullptr;
    std::vector<XID> own_windows;
    bool trapping = false;
    bool trapped = false;
};
ErrorState errors;

int error_handler(Display* display, XErrorEvent* error) {
    if (errors.trapping) {
        errors.trapped = true;
        return 0;
    }
    for (const XID window : errors.own_windows)
        if (error->resourceid == window) return 0;
    return errors.previous ? errors.previous(display, error) : 0;
}

// Shared memory is worth trying only where the server is on this machine: a connection over its
// Unix socket. A display reached over TCP (ssh -X, a laptop's server) has other memory, and a
// segment of the same number there would be someone else's.
bool server_is_local(Display* display) {
    const std::string name = DisplayString(display);
    return name.rfind(':', 0) == 0 || name.rfind("unix:", 0) == 0 || name.rfind('/', 0) == 0;
}

PixelFormat format_of(Display* display, const ImageTarget& target) {
    PixelFormat format;
    XImage* probe =
        XCreateImage(display, target.visual, static_cast<unsigned>(target.depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
    format.bytes_per_pixel = probe->bits_per_pixel / 8;
    format.big_endian = probe->byte_order == MSBFirst;
    format.red_mask = static_cast<uint32_t>(target.visual->red_mask);
    format.green_mask = static_cast<uint32_t>(target.visual->green_mask);
    format.blue_mask = static_cast<uint32_t>(target.visual->blue_mask);
    XDestroyImage(probe);
    return format;
}

bool make_shared(Display* display, const ImageTarget& target, int width, int height, WindowImage& image) {
    image.image = XShmCreateImage(display, target.visual, static_cast<unsigned>(target.depth), ZPixmap, nullptr,
                                  &image.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image.image) return false;
    image.segment.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image.image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (image.segment.shmid < 0) {
        XDestroyImage(image.image);
        image.image = nullptr;
        return false;
    }
    image.segment.shmaddr = image.image->data = static_cast<char*>(shmat(image.segment.shmid, nullptr, 0));
    image.segment.readOnly = True;
    bool attached = false;
    if (image.segment.shmaddr != reinterpret_cast<char*>(-1)) {
        begin_error_trap(display);
        XShmAttach(display, &image.segment);
        attached = !end_error_trap(display);
    }
    // Marked for removal at once: it goes when both sides have let it go, however we end.
    shmctl(image.segment.shmid, IPC_RMID, nullptr);
    if (attached) {
        image.shared = true;
        return true;
    }
    if (image.segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(image.segment.shmaddr);
    image.image->data = nullptr;
    XDestroyImage(image.image);
    image.image = nullptr;
    image.segment = XShmSegmentInfo{};
    return false;
}

}  // namespace

bool choose_image_target(Display* display, ImageTarget& target) {
    const int screen = DefaultScreen(display);
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screen));
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    const bool default_fits = found && count > 0 && found->c_class == TrueColor;
    if (found) XFree(found);
    if (default_fits) {
        target.visual = DefaultVisual(display, screen);
        target.depth = DefaultDepth(display, screen);
        target.colormap = DefaultColormap(display, screen);
    } else {
        XVisualInfo info{};
        if (!XMatchVisualInfo(display, screen, 24, TrueColor, &info) &&
            !XMatchVisualInfo(display, screen, 16, TrueColor, &info))
            return false;
        target.visual = info.visual;
        target.depth = info.depth;
        target.colormap = XCreateColormap(display, RootWindow(display, screen), info.visual, AllocNone);
    }
    target.format = format_of(display, target);
    target.shared_memory = server_is_local(display) && XShmQueryExtension(display);
    return true;
}

void make_window_image(Display* display, const ImageTarget& target, int width, int height, WindowImage& image) {
    free_window_image(display, image);
    image.width = width;
    image.height = height;
    if (target.shared_memory && make_shared(display, target, width, height, image)) return;
    image.image = XCreateImage(display, target.visual, static_cast<unsigned>(target.depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    image.image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image.image->bytes_per_line), height));
}

void free_window_image(Display* display, WindowImage& image) {
    if (!image.image) return;
    if (image.shared) {
        XShmDetach(display, &image.segment);
        XSync(display, False);
        shmdt(image.segment.shmaddr);
        image.image->data = nullptr;
    }
    XDestroyImage(image.image);  // frees our own memory with it
    image = WindowImage{};
}

void put_window_image(Display* display, Window window, GC gc, const WindowImage& image, int x, int y, int to_x,
                      int to_y, int width, int height) {
    if (!image.image || width <= 0 || height <= 0) return;
    if (image.shared) {
        XShmPutImage(display, window, gc, image.image, x, y, to_x, to_y, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), False);
        XSync(display, False);
    } else {
        XPutImage(display, window, gc, image.image, x, y, to_x, to_y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    }
}

void install_x_error_handler() {
    const XErrorHandler previous = XSetErrorHandler(error_handler);
    if (previous != error_handler) errors.previous = previous;
}

void note_own_window(Window window) { errors.own_windows.push_back(window); }

void begin_error_trap(Display* display) {
    XSync(display, False);
    errors.trapped = false;
    errors.trapping = true;
}

bool end_error_trap(Display* display) {
    XSync(display, False);
    errors.trapping = false;
    return errors.trapped;
}
