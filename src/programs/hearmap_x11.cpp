// hearmap on Linux: the window runs on the main thread, the program on a thread of its own, and a
// housekeeping thread takes the snapshots of the surface. The working directory is the one the
// program was started in; the settings file "Hearmap.SET" there is the program's whole
// configuration.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/program.h"
#include "x11/x11_backend.h"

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

    // The program ends the process from its own thread: nothing here is ever destroyed.
    std::string why_not;
    X11Backend* backend = open_x11_backend(display_name(argc, argv), why_not);
    if (!backend) {
        std::fprintf(stderr, "hearmap: %s; hearmap-render draws the chart into a PNG without one\n", why_not.c_str());
        return 1;
    }
    auto* program = new Program(desktop_of(*backend));
    run_backend(*backend, *program->surface, [program] { run_program(*program); });
}
