// hearmap.exe: the window runs on the main thread, the program on a thread of its own, and a
// housekeeping thread hands the window each new picture of the surface. The working directory is
// the folder that holds hearmap.exe, set before the program's first step: the settings file
// "Hearmap.SET" and the help text are looked for there.
#include <windows.h>

#include "app/program.h"
#include "base/program_folder_win32.h"
#include "win32/win32_backend.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    work_in_program_folder();

    // The program ends the process from its own thread: nothing here is ever destroyed.
    Win32Backend* backend = open_win32_backend(instance);
    if (!backend) {
        say_window_cannot_be_created();
        return 1;
    }
    auto* program = new Program(desktop_of(*backend));
    run_backend(*backend, *program->surface, [program] { run_program(*program); });
}
