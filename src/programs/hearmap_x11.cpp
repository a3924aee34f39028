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
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/program.h"
#include "desktop/x11/housekeeping.h"
#include "desktop/x11/x11_desktop.h"
#include "desktop/x11/x11_window.h"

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

    // All of it lives until the process ends: the program ends it with _exit from its own thread,
    // so nothing here is ever destroyed while another thread still uses it.
    auto* link = new WindowLink;
    auto* waker = new WindowWaker;
    auto* snapshots = new SnapshotExchange;
    auto* requests = new ProgramRequests(*waker);
    auto* notices = new Notices(*waker);
    auto* highlight = new BarHighlight;
    Presenter* presenter =
        open_program_window(display_name(argc, argv), *link, *snapshots, *requests, *notices, *waker, *highlight);
    if (!presenter) {
        std::fprintf(stderr,
                     "hearmap: cannot open the X display (is DISPLAY set?); "
                     "hearmap-render draws the chart into a PNG without one\n");
        return 1;
    }

    auto* seam = new X11Desktop;
    seam->display_name = window_display_name(*presenter);
    seam->main_window = program_window_id(*presenter);
    seam->link = link;
    seam->requests = requests;
    seam->highlight = highlight;
    seam->waker = waker;
    seam->editor = EditorLauncher{seam->display_name, notices};
    auto* desktop = new Desktop(make_x11_desktop(*seam));
    auto* program = new Program(*desktop);

    std::thread(run_housekeeping, std::cref(*program->surface), std::ref(link->surface_changed), std::ref(*snapshots),
                std::cref(*waker))
        .detach();
    std::thread([program] { run_program(*program); }).detach();
    run_window_loop(*presenter);
}
