// hearmap on Linux: the window runs on the main thread, the program on a thread of its own. The
// working directory is the one the program was started in; the settings file "Hearmap.SET" there
// is the program's whole configuration.
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "app/program.h"
#include "desktop/x11/x11_session.h"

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

    XInitThreads();  // before any other Xlib call: the process runs several threads
    Display* probe = XOpenDisplay(display_name(argc, argv));
    if (!probe) {
        std::fprintf(stderr, "hearmap: cannot open the X display (is DISPLAY set?); "
                             "hearmap-render draws the chart into a PNG without one\n");
        return 1;
    }
    glutInit(&argc, argv);
    // Closed only now: an X server whose last client leaves resets itself and refuses
    // connections meanwhile.
    XCloseDisplay(probe);

    // Both live until the process ends: the program ends it with _exit from its own thread, so
    // nothing here is ever destroyed while another thread still uses it.
    auto* session = new X11Session;
    session->desktop = make_x11_desktop(*session);
    auto* program = new Program(session->desktop);
    session->surface = program->surface.get();

    create_app_window(*session);
    std::thread(run_housekeeping, std::ref(*session)).detach();
    std::thread([program] { run_program(*program); }).detach();
    run_window_loop(*session);
}
