#include "win32/win32_desktop.h"

#include <cstdio>

namespace {

Win32Desktop& seam_of(void* context) { return *static_cast<Win32Desktop*>(context); }

int64_t clock_ms(void* context) {
    const auto elapsed = std::chrono::steady_clock::now() - seam_of(context).start_time;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void sleep_ms(void*, int64_t milliseconds) { Sleep(milliseconds <= 0 ? 0 : static_cast<DWORD>(milliseconds)); }

void sleep_until_woken(void* context, int64_t milliseconds) {
    seam_of(context).link->program_wakeup.wait_for(milliseconds);
}

// The window thread runs its messages, so the caption is in place when this returns (the call
// waits for the window thread to take it).
void set_window_title(void* context, const std::string& title) {
    SetWindowTextA(seam_of(context).window, title.c_str());
}

// No owner window, above all others, no icon; Yes is the default button.
DialogAnswer show_dialog(void*, const std::string& title, const std::string& text, DialogButtons buttons) {
    if (buttons == DialogButtons::ok) {
        MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK | MB_SYSTEMMODAL);
        return DialogAnswer::ok;
    }
    return MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_YESNO | MB_SYSTEMMODAL) == IDYES ? DialogAnswer::yes
                                                                                                 : DialogAnswer::no;
}

int32_t bind_menu(void* context) { return bind_menu_functions(seam_of(context).menu_bar); }

void attach_bar(void* context, const std::string& window_caption, const std::vector<std::string>& item_captions) {
    attach_menu_bar(seam_of(context).menu_bar, window_caption, item_captions);
}

bool item_highlighted(void* context, int item) { return menu_item_highlighted(seam_of(context).menu_bar, item); }

// The interpreter's "start" hands the file to notepad and ends at once: the program waits only for
// the interpreter (and not for long), never for the editor.
void open_in_editor(void* context, const std::string& file_name) {
    run_command(seam_of(context).launcher, editor_prefix + file_name);
}

// The program has closed its files. The process ends here, from the program thread, while the
// window thread still runs.
void end_process(void*) {
    std::fflush(nullptr);
    ExitProcess(0);
}

}  // namespace

Desktop make_win32_desktop(Win32Desktop& context) {
    Desktop desktop;
    desktop.context = &context;
    desktop.clock_ms = clock_ms;
    desktop.sleep_ms = sleep_ms;
    desktop.sleep_until_woken = sleep_until_woken;
    desktop.set_window_title = set_window_title;
    desktop.show_dialog = show_dialog;
    desktop.bind_menu = bind_menu;
    desktop.attach_menu_bar = attach_bar;
    desktop.menu_item_highlighted = item_highlighted;
    desktop.open_in_editor = open_in_editor;
    desktop.end_process = end_process;
    desktop.link = context.link;
    context.launcher.link = context.link;
    return desktop;
}
