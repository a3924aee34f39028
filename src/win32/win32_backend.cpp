#include "win32/win32_backend.h"

#include <thread>

#include "win32/app_window.h"
#include "win32/win32_desktop.h"

// All of it lives until the process ends: the program ends it from its own thread, so nothing
// here is ever destroyed while another thread still uses it.
struct Win32Backend {
    WindowLink link;
    Win32Desktop seam;
    Desktop desktop;
    AppWindow window;
};

Win32Backend* open_win32_backend(HINSTANCE instance) {
    auto* backend = new Win32Backend;
    backend->seam.link = &backend->link;
    backend->desktop = make_win32_desktop(backend->seam);
    backend->window.link = &backend->link;
    backend->seam.window = create_app_window(backend->window, instance);
    if (!backend->seam.window) {
        delete backend;
        return nullptr;
    }
    return backend;
}

void say_window_cannot_be_created() {
    MessageBoxA(nullptr, "The window cannot be created.", "Hearmap", MB_OK | MB_ICONERROR);
}

Desktop& desktop_of(Win32Backend& backend) { return backend.desktop; }

void run_backend(Win32Backend& backend, const DrawingSurface& surface, std::function<void()> program_thread) {
    backend.window.surface = &surface;
    AppWindow& window = backend.window;
    std::thread([&window] { run_housekeeping(window); }).detach();
    std::thread(std::move(program_thread)).detach();
    run_window_messages(window);
}
