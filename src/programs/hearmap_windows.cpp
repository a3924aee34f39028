// hearmap.exe: the window runs on the main thread, the program on a thread of its own, and a
// housekeeping thread hands the window each new picture of the surface. The working directory is
// the folder that holds hearmap.exe, set before the program's first step: the settings file
// "Hearmap.SET" and the help text are looked for there.
#include <windows.h>

#include <thread>

#include "app/program.h"
#include "win32/app_window.h"
#include "win32/win32_desktop.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    work_in_program_folder();

    // All of it lives until the process ends: the program ends it from its own thread, so nothing
    // here is ever destroyed while another thread still uses it.
    auto* link = new WindowLink;
    auto* seam = new Win32Desktop;
    seam->link = link;
    auto* desktop = new Desktop(make_win32_desktop(*seam));
    auto* program = new Program(*desktop);
    auto* app = new AppWindow;
    app->link = link;
    app->surface = program->surface.get();
    seam->window = create_app_window(*app, instance);
    if (!seam->window) {
        say_window_cannot_be_created();
        return 1;
    }

    std::thread([app] { run_housekeeping(*app); }).detach();
    std::thread([program] { run_program(*program); }).detach();
    run_window_messages(*app);
}
