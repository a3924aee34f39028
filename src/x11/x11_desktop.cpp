#include "x11/x11_desktop.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "x11/editor_launcher.h"
#include "x11/window_lookup.h"

namespace {

X11Desktop& seam_of(void* context) { return *static_cast<X11Desktop*>(context); }

int64_t clock_ms(void* context) {
    const auto elapsed = std::chrono::steady_clock::now() - seam_of(context).start_time;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void sleep_ms(void*, int64_t milliseconds) {
    if (milliseconds <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The program's waits sleep until the window side wakes them with a request.
void sleep_until_woken(void* context, int64_t milliseconds) {
    seam_of(context).link->program_wakeup.wait_for(milliseconds);
}

// A caption is a C string for the window system: it ends at the first NUL byte.
std::string c_string(const std::string& text) { return std::string(text.c_str()); }

void set_window_title(void* context, const std::string& title) {
    seam_of(context).requests->post_and_wait(TitleRequest{c_string(title)});
}

DialogAnswer show_dialog(void* context, const std::string& title, const std::string& text, DialogButtons buttons) {
    return seam_of(context).requests->post_and_wait(DialogRequest{c_string(title), text, buttons});
}

// The window's bar is drawn by this program: there is no menu library that could be missing.
int32_t bind_menu(void*) { return 0; }

// The window bearing the caption gets the bar when it is the program's own; the bar cannot be
// drawn on another program's window (one that bears the same caption and is found first), and then
// no bar is shown, as when no window bears the caption.
void attach_menu_bar(void* context, const std::string& window_caption, const std::vector<std::string>& item_captions) {
    X11Desktop& seam = seam_of(context);
    const uint32_t window = find_window_by_caption(seam.display_name, c_string(window_caption));
    if (window == 0 || window != seam.main_window) return;
    seam.requests->post_and_wait(BarRequest{item_captions});
}

// A press let go before this poll reads highlighted once; the bar then shows it no more.
bool menu_item_highlighted(void* context, int item) {
    X11Desktop& seam = seam_of(context);
    bool took_press = false;
    const bool highlighted = seam.highlight->poll(item, took_press);
    if (took_press && seam.waker) seam.waker->wake();
    return highlighted;
}

// Returns as soon as the launcher is started; what cannot be opened is told in a message box that
// nobody waits for.
void open_in_editor(void* context, const std::string& file_name) {
    open_file_in_editor(seam_of(context).editor, file_name);
}

// The program has closed its files. The process ends here, on the program thread, without
// running destructors that the window thread might still be using.
void end_process(void*) {
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace

Desktop make_x11_desktop(X11Desktop& context) {
    Desktop desktop;
    desktop.context = &context;
    desktop.clock_ms = clock_ms;
    desktop.sleep_ms = sleep_ms;
    desktop.sleep_until_woken = sleep_until_woken;
    desktop.set_window_title = set_window_title;
    desktop.show_dialog = show_dialog;
    desktop.bind_menu = bind_menu;
    desktop.attach_menu_bar = attach_menu_bar;
    desktop.menu_item_highlighted = menu_item_highlighted;
    desktop.open_in_editor = open_in_editor;
    desktop.end_process = end_process;
    desktop.link = context.link;
    return desktop;
}
