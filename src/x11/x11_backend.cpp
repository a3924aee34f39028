// Who owns what: the window thread (the main thread) owns the AppWindow; the program thread owns
// the Program and calls the seam through X11Desktop; between them stand only the parts that say
// how they are shared: the WindowLink (key queue and requests), ProgramRequests (caption, dialog,
// bar: posted and waited for), Notices (messages nobody waits for), the SnapshotExchange
// (housekeeping to window), the BarHighlight (window to program) and the WindowWaker (anyone to
// window).
#include "x11/x11_backend.h"

#include <thread>

#include "x11/app_window.h"
#include "x11/housekeeping.h"
#include "x11/x11_desktop.h"

// All of it lives until the process ends: the program ends it with _exit from its own thread, so
// nothing here is ever destroyed while another thread still uses it.
struct X11Backend {
    WindowLink link;
    WindowWaker waker;
    SnapshotExchange snapshots;
    ProgramRequests requests{waker};
    Notices notices{waker};
    BarHighlight highlight;
    AppWindow* window = nullptr;
    X11Desktop seam;
    Desktop desktop;
};

X11Backend* open_x11_backend(const char* display_name, std::string& why_not) {
    auto* backend = new X11Backend;
    backend->window = open_program_window(display_name, backend->link, backend->snapshots, backend->requests,
                                          backend->notices, backend->waker, backend->highlight, why_not);
    if (!backend->window) {
        delete backend;
        return nullptr;
    }
    X11Desktop& seam = backend->seam;
    seam.display_name = window_display_name(*backend->window);
    seam.main_window = program_window_id(*backend->window);
    seam.link = &backend->link;
    seam.requests = &backend->requests;
    seam.highlight = &backend->highlight;
    seam.waker = &backend->waker;
    seam.editor = EditorLauncher{seam.display_name, &backend->notices};
    backend->desktop = make_x11_desktop(seam);
    return backend;
}

Desktop& desktop_of(X11Backend& backend) { return backend.desktop; }

void run_backend(X11Backend& backend, const DrawingSurface& surface, std::function<void()> program_thread) {
    std::thread(run_housekeeping, std::cref(surface), std::ref(backend.link.surface_changed),
                std::ref(backend.snapshots), std::cref(backend.waker))
        .detach();
    std::thread(std::move(program_thread)).detach();
    run_window_loop(*backend.window);
}
