#include "x11/window_image.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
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

XImage* shared_image_header(Display* display, const ImageTarget& target, int width, int height, WindowImage& image) {
    return XShmCreateImage(display, target.visual, static_cast<unsigned>(target.depth), ZPixmap, nullptr,
                           &image.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void drop_image_header(WindowImage& image) {
    image.image->data = nullptr;
    XDestroyImage(image.image);
    image.image = nullptr;
    image.segment = XShmSegmentInfo{};
}

// A segment of our own memory (memfd) that the server maps from the file descriptor we pass it:
// whatever namespace either side runs in, it is this memory and no other.
bool make_passed_segment(Display* display, const ImageTarget& target, int width, int height, WindowImage& image) {
    image.image = shared_image_header(display, target, width, height, image);
    if (!image.image) return false;
    const size_t bytes = static_cast<size_t>(image.image->bytes_per_line) * height;
    const int fd = memfd_create("hearmap-window", MFD_CLOEXEC);
    void* memory = MAP_FAILED;
    if (fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        if (fd >= 0) close(fd);
        drop_image_header(image);
        return false;
    }
    xcb_connection_t* connection = XGetXCBConnection(display);
    const uint32_t segment = xcb_generate_id(connection);
    // xcb closes the descriptor once it is sent; a server that was not given it (a proxy between
    // us that passes no descriptors) refuses the request.
    xcb_generic_error_t* refused = xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, fd, 1));
    if (refused) {
        std::free(refused);
        munmap(memory, bytes);
        drop_image_header(image);
        return false;
    }
    image.segment.shmseg = segment;
    image.segment.shmid = -1;
    image.segment.shmaddr = image.image->data = static_cast<char*>(memory);
    image.segment.readOnly = True;
    image.segment_bytes = bytes;
    image.shared = SharedMemory::passed_segment;
    return true;
}

// Whether the server reads this segment as we wrote it: a random pattern in its first row, put
// into a pixmap by the server and read back over the connection. A server in another IPC
// namespace (a container or sandbox that shares its socket but not its System V IPC) attaches the
// segment of our number in its own namespace, someone else's memory, without any error.
bool server_reads_segment(Display* display, const ImageTarget& target, const WindowImage& image) {
    const int width = std::min(image.width, 64);
    std::random_device seed;
    std::mt19937 random(seed());
    uint8_t* row = image.row(0);
    for (int i = 0; i < width * target.format.bytes_per_pixel; ++i) row[i] = static_cast<uint8_t>(random());
    begin_error_trap(display);
    const Pixmap probe = XCreatePixmap(display, DefaultRootWindow(display), static_cast<unsigned>(width), 1,
                                       static_cast<unsigned>(target.depth));
    GC gc = XCreateGC(display, probe, 0, nullptr);
    XShmPutImage(display, probe, gc, image.image, 0, 0, 0, 0, static_cast<unsigned>(width), 1, False);
    XImage* back = XGetImage(display, probe, 0, 0, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
    bool same = back != nullptr;
    const unsigned long planes = target.depth >= 32 ? 0xFFFFFFFFul : (1ul << target.depth) - 1;
    for (int x = 0; same && x < width; ++x)
        same = (XGetPixel(back, x, 0) & planes) == (XGetPixel(image.image, x, 0) & planes);
    if (back) XDestroyImage(back);
    XFreeGC(display, gc);
    XFreePixmap(display, probe);
    const bool refused = end_error_trap(display);
    std::memset(row, 0, static_cast<size_t>(width) * target.format.bytes_per_pixel);
    return same && !refused;
}

// A System V segment, used only once the server was seen to read it as ours.
bool make_system_v_segment(Display* display, const ImageTarget& target, int width, int height, WindowImage& image) {
    image.image = shared_image_header(display, target, width, height, image);
    if (!image.image) return false;
    image.segment.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image.image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (image.segment.shmid < 0) {
        drop_image_header(image);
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
    if (attached && server_reads_segment(display, target, image)) {
        image.shared = SharedMemory::system_v;
        return true;
    }
    if (attached) {
        XShmDetach(display, &image.segment);
        XSync(display, False);
    }
    if (image.segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(image.segment.shmaddr);
    drop_image_header(image);
    return false;
}

void make_pixmap(Display* display, const ImageTarget& target, WindowImage& image) {
    begin_error_trap(display);
    const Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), static_cast<unsigned>(image.width),
                                        static_cast<unsigned>(image.height), static_cast<unsigned>(target.depth));
    image.pixmap = end_error_trap(display) ? 0 : pixmap;
}

void put_image(Display* display, Drawable drawable, GC gc, const WindowImage& image, int x, int y, int to_x, int to_y,
               int width, int height) {
    if (image.shared != SharedMemory::none)
        XShmPutImage(display, drawable, gc, image.image, x, y, to_x, to_y, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), False);
    else
        XPutImage(display, drawable, gc, image.image, x, y, to_x, to_y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
}

}  // namespace

void make_window_image(Display* display, ImageTarget& target, int width, int height, WindowImage& image) {
    free_window_image(display, image);
    image.width = width;
    image.height = height;
    bool made = false;
    if (target.shared_memory == SharedMemory::passed_segment) {
        made = make_passed_segment(display, target, width, height, image);
        if (!made) target.shared_memory = SharedMemory::system_v;
    }
    if (!made && target.shared_memory == SharedMemory::system_v) {
        made = make_system_v_segment(display, target, width, height, image);
        if (!made) target.shared_memory = SharedMemory::none;
    }
    if (!made) {
        image.image = XCreateImage(display, target.visual, static_cast<unsigned>(target.depth), ZPixmap, 0, nullptr,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        image.image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image.image->bytes_per_line), height));
    }
    make_pixmap(display, target, image);
}

void free_window_image(Display* display, WindowImage& image) {
    if (!image.image) return;
    if (image.pixmap) XFreePixmap(display, image.pixmap);
    if (image.shared != SharedMemory::none) {
        XShmDetach(display, &image.segment);
        XSync(display, False);
        if (image.shared == SharedMemory::passed_segment) munmap(image.segment.shmaddr, image.segment_bytes);
        else shmdt(image.segment.shmaddr);
        image.image->data = nullptr;
    }
    XDestroyImage(image.image);  // frees our own memory with it
    image = WindowImage{};
}

void send_image_areas(Display* display, GC gc, const WindowImage& image, const std::vector<PixelRect>& areas) {
    if (!image.image || !image.pixmap || areas.empty()) return;
    for (const PixelRect& area : areas)
        put_image(display, image.pixmap, gc, image, area.x, area.y, area.x, area.y, area.width, area.height);
    if (image.shared != SharedMemory::none) XSync(display, False);
}

void show_image_area(Display* display, Window window, GC gc, const WindowImage& image, int x, int y, int to_x, int to_y,
                     int width, int height) {
    if (!image.image || width <= 0 || height <= 0) return;
    if (image.pixmap) {
        XCopyArea(display, image.pixmap, window, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                  to_x, to_y);
        return;
    }
    put_image(display, window, gc, image, x, y, to_x, to_y, width, height);
    if (image.shared != SharedMemory::none) XSync(display, False);
}

std::vector<PixelRect> scaled_areas(const std::vector<PixelRect>& areas, int scale) {
    std::vector<PixelRect> scaled;
    for (const PixelRect& area : areas)
        scaled.push_back(PixelRect{area.x * scale, area.y * scale, area.width * scale, area.height * scale});
    return scaled;
}

int rectangle_overhead(const PixelFormat& format, int scale) {
    constexpr int request_bytes = 24 + 28;  // PutImage's header and a CopyArea
    return std::max(1, request_bytes / (format.bytes_per_pixel * scale * scale));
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
