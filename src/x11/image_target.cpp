#include "x11/image_target.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/socket.h>

#include <algorithm>

#include "window_rules/visual_choice.h"

namespace {

// Memory can be shared only with a server on this machine, reached over its Unix socket: one
// reached over TCP (ssh -X, a laptop's server, or this machine's as 127.0.0.1) is taken as having
// other memory, and a segment of the same number there would be someone else's.
bool over_unix_socket(Display* display) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
           address.ss_family == AF_UNIX;
}

SharedMemory sharing_offered(Display* display) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!over_unix_socket(display) || !XShmQueryVersion(display, &major, &minor, &pixmaps)) return SharedMemory::none;
    // 1.2 takes a segment passed as a file descriptor; older servers only System V segments.
    return major > 1 || (major == 1 && minor >= 2) ? SharedMemory::passed_segment : SharedMemory::system_v;
}

PixelFormat format_of(Display* display, const ImageTarget& target, bool colour_cells) {
    PixelFormat format;
    XImage* probe =
        XCreateImage(display, target.visual, static_cast<unsigned>(target.depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
    format.bytes_per_pixel = probe->bits_per_pixel / 8;
    format.big_endian = probe->byte_order == MSBFirst;
    format.colour_cells = colour_cells;
    if (!colour_cells) {
        format.red_mask = static_cast<uint32_t>(target.visual->red_mask);
        format.green_mask = static_cast<uint32_t>(target.visual->green_mask);
        format.blue_mask = static_cast<uint32_t>(target.visual->blue_mask);
    } else {
        format.red_mask = format.green_mask = format.blue_mask = 0;
    }
    XDestroyImage(probe);
    return format;
}

VisualClass visual_class_of(int c_class) { return static_cast<VisualClass>(c_class); }

// A cell of `colormap` for the colour; false when the colormap has no cell left for it.
bool allocate_cell(Display* display, Colormap colormap, Rgb colour, ColourCell& cell) {
    XColor wanted{};
    wanted.red = static_cast<unsigned short>(colour.red * 257);
    wanted.green = static_cast<unsigned short>(colour.green * 257);
    wanted.blue = static_cast<unsigned short>(colour.blue * 257);
    wanted.flags = DoRed | DoGreen | DoBlue;
    if (!XAllocColor(display, colormap, &wanted)) return false;
    cell = ColourCell{colour, static_cast<uint32_t>(wanted.pixel)};
    return true;
}

}  // namespace

bool choose_image_target(Display* display, ImageTarget& target, std::string& why_not) {
    const int screen = DefaultScreen(display);
    XVisualInfo wanted{};
    wanted.screen = screen;
    int count = 0;
    XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask, &wanted, &count);
    const VisualID default_id = XVisualIDFromVisual(DefaultVisual(display, screen));
    std::vector<VisualOffer> offers;
    for (int i = 0; i < count; ++i)
        offers.push_back(
            VisualOffer{visual_class_of(visuals[i].c_class), visuals[i].depth, visuals[i].visualid == default_id});
    const int chosen = choose_visual(offers);
    if (chosen < 0) {
        why_not = no_fitting_visual_message(DisplayString(display), offers);
        if (visuals) XFree(visuals);
        return false;
    }
    const XVisualInfo& info = visuals[chosen];
    target.visual = info.visual;
    target.depth = info.depth;
    const bool colour_cells = info.c_class == PseudoColor;
    if (info.visualid == default_id) {
        target.colormap = DefaultColormap(display, screen);
    } else {
        target.colormap = XCreateColormap(display, RootWindow(display, screen), info.visual, AllocNone);
        target.own_colormap = true;
    }
    XFree(visuals);
    target.format = format_of(display, target, colour_cells);
    target.shared_memory = sharing_offered(display);
    // The windows' background.
    give_colour_cells(display, target, {Rgb{0, 0, 0}});
    return true;
}

bool give_colour_cells(Display* display, ImageTarget& target, const std::vector<Rgb>& colours) {
    const std::vector<Rgb> missing = colours_without_cells(target.format, colours);
    if (missing.empty()) return false;
    size_t given = 0;
    for (; given < missing.size(); ++given) {
        ColourCell cell;
        if (!allocate_cell(display, target.colormap, missing[given], cell)) break;
        target.format.cells.push_back(cell);
    }
    if (given == missing.size() || target.own_colormap) return false;  // a full map of our own: the nearest colours
    // The default colormap is full: a colormap of our own, with every colour held so far and the
    // rest. Its cells are the only ones taken in it, so each colour finds one.
    const Colormap own = XCreateColormap(display, DefaultRootWindow(display), target.visual, AllocNone);
    std::vector<Rgb> all;
    for (const ColourCell& cell : target.format.cells) all.push_back(cell.colour);
    all.insert(all.end(), missing.begin() + static_cast<long>(given), missing.end());
    std::vector<ColourCell> cells;
    for (const Rgb& colour : all) {
        ColourCell cell;
        if (allocate_cell(display, own, colour, cell)) cells.push_back(cell);
    }
    std::vector<unsigned long> ours;
    for (const ColourCell& cell : target.format.cells) ours.push_back(cell.pixel);
    XFreeColors(display, target.colormap, ours.data(), static_cast<int>(ours.size()), 0);
    target.colormap = own;
    target.own_colormap = true;
    target.format.cells = std::move(cells);
    return true;
}

void use_colormap(Display* display, const ImageTarget& target, const std::vector<Window>& windows) {
    const unsigned long black = pixel_value(target.format, Rgb{0, 0, 0});
    for (const Window window : windows) {
        if (window == 0) continue;
        XSetWindowColormap(display, window, target.colormap);
        XSetWindowBackground(display, window, black);
    }
    if (target.own_colormap && target.format.colour_cells && !window_manager_running(display))
        XInstallColormap(display, target.colormap);
}

bool window_manager_running(Display* display) {
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}
