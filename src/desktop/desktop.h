// The seam between Hearmap's logic and the desktop it runs on, named for what the program needs
// of a desktop. The logic calls only these services; each platform (X11, the headless renderer,
// the scripted fake of the tests, Windows) fills one Desktop table and makes its own system calls
// behind it. Nothing here names a window system.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/key_queue.h"
#include "desktop/wakeup.h"

// What the window side shares with the program thread besides the surface: the key queue, the
// two requests the program honours at every step boundary, and a wake-up each way.
struct WindowLink {
    KeyQueue keys;
    std::atomic<bool> close_requested{false};
    std::atomic<bool> pause_requested{false};
    // Window side -> program thread: given with every key, pause and close request (the helpers
    // below and deliver_key_press give it), so that the program's waits can sleep until one comes
    // instead of looking every few milliseconds (Desktop::sleep_until_woken).
    Wakeup program_wakeup;
    // Program thread -> window side: given when the surface may show something new (a refresh
    // begins to draw; the program then waits, asks, holds or ends), so that the window side needs
    // to look at the surface only then.
    Wakeup surface_changed;
};

// Window side: the close box (or a destroyed window) asks the program to end.
inline void request_close(WindowLink& link) {
    link.close_requested.store(true);
    link.program_wakeup.signal();
}

enum class DialogButtons { yes_no, ok };
enum class DialogAnswer { yes, no, ok };

struct Desktop {
    void* context = nullptr;

    // Monotonic wall clock in whole milliseconds from the start of the program.
    int64_t (*clock_ms)(void* context) = nullptr;
    // Sleeps the calling thread; 0 only yields the processor.
    void (*sleep_ms)(void* context, int64_t milliseconds) = nullptr;
    // Sleeps up to `milliseconds`, less when the window side gives link->program_wakeup meanwhile
    // (or gave it since the last such sleep). Null where nothing can cut a sleep short; the
    // program then looks at the requests in slices of a few milliseconds.
    void (*sleep_until_woken)(void* context, int64_t milliseconds) = nullptr;

    // Sets the window's caption (the text up to its first NUL byte); the caption is in place when
    // this returns. Before the window exists, the window is created with it.
    void (*set_window_title)(void* context, const std::string& title) = nullptr;
    // A modal dialog with no owner, above every other window; waits for the answer.
    DialogAnswer (*show_dialog)(void* context, const std::string& title, const std::string& text,
                                DialogButtons buttons) = nullptr;

    // Makes the menu bar ready; the program's very first call. 0 when it is; otherwise the
    // failure that ends the program: 259 when the desktop's menu library cannot be loaded, 260
    // when one of the menu functions is missing from it.
    int32_t (*bind_menu)(void* context) = nullptr;
    // Finds the top-level window whose caption is exactly `window_caption` and gives it a menu
    // bar of the items `item_captions`, from left to right. When no window bears the caption, no
    // bar is shown and no item is ever highlighted; nothing is reported.
    void (*attach_menu_bar)(void* context, const std::string& window_caption,
                            const std::vector<std::string>& item_captions) = nullptr;
    // Whether the item at position `item` of the bar (0 leftmost) is highlighted now, that is
    // whether the user holds the mouse button down on it.
    bool (*menu_item_highlighted)(void* context, int item) = nullptr;

    // Opens the file in the desktop's text editor. A relative name resolves against the working
    // directory, without regard to letter case; a name with a blank is one name. Whether the
    // file exists is the editor's business. Returns without waiting for the editor; a launch that
    // cannot be made is dropped without a report to the program.
    void (*open_in_editor)(void* context, const std::string& file_name) = nullptr;

    // Ends the process with exit code 0; the program has closed its files. Never returns, except
    // on desktops that must not end the process (the test fake, the headless renderer): there the
    // program thread unwinds after it.
    void (*end_process)(void* context) = nullptr;

    WindowLink* link = nullptr;  // keys and requests shared with the window side
};

// The entries of a filled table that are not set, by name and separated by blanks: "" when every
// one is. sleep_until_woken may stay null (see above); every other entry must be set. Each backend's
// table is checked when the program is made and by a test of its filler.
inline std::string missing_desktop_entries(const Desktop& desktop) {
    // An entry added to Desktop changes its size: add it to the list below, and it is checked.
    static_assert(sizeof(Desktop) == 12 * sizeof(void*), "an entry of Desktop is missing from this check");
    std::string missing;
    auto require = [&missing](bool set, const char* name) {
        if (!set) missing += missing.empty() ? name : std::string(" ") + name;
    };
    require(desktop.clock_ms, "clock_ms");
    require(desktop.sleep_ms, "sleep_ms");
    require(desktop.set_window_title, "set_window_title");
    require(desktop.show_dialog, "show_dialog");
    require(desktop.bind_menu, "bind_menu");
    require(desktop.attach_menu_bar, "attach_menu_bar");
    require(desktop.menu_item_highlighted, "menu_item_highlighted");
    require(desktop.open_in_editor, "open_in_editor");
    require(desktop.end_process, "end_process");
    require(desktop.link, "link");
    return missing;
}
