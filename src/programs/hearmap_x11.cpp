// hearmap on Linux: the window runs on the main thread, the program on a thread of its own, and a
// housekeeping thread takes the snapshots of the surface. The working directory is the one the
// program was started in; the settings file "Hearmap.SET" there is the program's whole
// configuration.
//
// Who owns what: the window thread owns the Presenter; the program thread owns the Program and
// calls the seam through X11Desktop; between them stand only the parts that say how they are
// shared: the WindowLink (key queue and requests), ProgramRequests (caption, dialog, bar: posted and
// waited for), Notices (messages nobody waits for), the SnapshotExchange (housekeeping to window),
// the BarHighlight (window to program) and the WindowWaker (anyone to window).
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "app/program.h"
#include "desktop/x11/housekeeping.h"
#include "desktop/x11/presenter.h"
#include "desktop/x11/x11_desktop.h"

namespace {

void print_usage() {
    std::printf(
        "Usage: hearmap [--version | --help]\n"
        "Shows the chart of the heard log named in Hearmap.SET in the current directory.\n"
        "Esc ends the program (after a key press), Pause holds it until the next key.\n");
}

// The display to open: -display NAME as X programs take it, else $DISPLAY.
const char* display_name(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-display") == 0) return argv[i + 1];
    return nullptr;
}

bool window_gone = false;
int note_gone_window(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow) window_gone = true;
    return 0;
}

// A window manager that ended without clearing up (killed, crashed) leaves its check window named
// on the root window. freeglut asks that window for its properties at start and ends the program
// when it is gone, so a stale name is taken away first; a manager that starts later names its
// own again.
void clear_stale_window_manager_check(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return;
    const Window root = DefaultRootWindow(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return;
    const Window named = count == 1 && format == 32 ? *reinterpret_cast<Window*>(data) : None;
    XFree(data);
    if (named == None) return;
    window_gone = false;
    XSync(display, False);
    const XErrorHandler previous = XSetErrorHandler(note_gone_window);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, named, &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (window_gone) {
        XDeleteProperty(display, root, check);
        XSync(display, False);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("hearmap %s\n", HEARMAP_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            print_usage();
            return 0;
        }
    }

    XInitThreads();  // before any other Xlib call: the process runs several threads
    Display* probe = XOpenDisplay(display_name(argc, argv));
    if (!probe) {
        std::fprintf(stderr, "hearmap: cannot open the X display (is DISPLAY set?); "
                             "hearmap-render draws the chart into a PNG without one\n");
        return 1;
    }
    clear_stale_window_manager_check(probe);
    glutInit(&argc, argv);
    // Closed only now: an X server whose last client leaves resets itself and refuses
    // connections meanwhile.
    XCloseDisplay(probe);

    // All of it lives until the process ends: the program ends it with _exit from its own thread,
    // so nothing here is ever destroyed while another thread still uses it.
    auto* link = new WindowLink;
    auto* waker = new WindowWaker;
    auto* snapshots = new SnapshotExchange;
    auto* requests = new ProgramRequests(*waker);
    auto* notices = new Notices(*waker);
    auto* highlight = new BarHighlight;
    auto* presenter = new Presenter(*link, *snapshots, *requests, *notices, *waker, *highlight);
    create_app_window(*presenter);

    auto* seam = new X11Desktop;
    seam->display_name = DisplayString(presenter->display);
    seam->main_window = static_cast<uint32_t>(presenter->main_x_window);
    seam->link = link;
    seam->requests = requests;
    seam->highlight = highlight;
    seam->editor = EditorLauncher{seam->display_name, notices};
    auto* desktop = new Desktop(make_x11_desktop(*seam));
    auto* program = new Program(*desktop);

    std::thread(run_housekeeping, std::cref(*program->surface), std::ref(link->surface_changed), std::ref(*snapshots),
                std::cref(*waker))
        .detach();
    std::thread([program] { run_program(*program); }).detach();
    run_window_loop(*presenter);
}
