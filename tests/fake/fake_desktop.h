// A scripted desktop for tests: a clock that advances only when slept on, dialogs answered from
// a list, keys and requests injected at chosen times, every title, dialog, menu bar and editor
// launch recorded, and a menu bar whose items' highlight the test sets.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop/desktop.h"

struct FakeDialog {
    std::string title;
    std::string text;
    DialogButtons buttons;
    bool operator==(const FakeDialog& other) const {
        return title == other.title && text == other.text && buttons == other.buttons;
    }
    bool operator!=(const FakeDialog& other) const { return !(*this == other); }
};

struct FakeMenuBar {
    std::string window_caption;  // the caption the window was looked up by
    std::vector<std::string> items;
};

struct FakeDesktop {
    int64_t now_ms = 0;
    // Run once the clock reaches their time (checked after every sleep).
    std::multimap<int64_t, std::function<void()>> events;
    // Run after every sleep with the new time.
    std::function<void(int64_t now)> on_sleep;

    // The services that show the user something, in the order called, each with the time:
    // "bind_menu @0", "set_window_title @0", "attach_menu_bar @1000", "show_dialog @...",
    // "open_in_editor @...", "end_process @...".
    std::vector<std::string> journal;

    std::vector<std::string> titles;
    std::vector<FakeDialog> dialogs;
    std::deque<DialogAnswer> answers;  // answers to give; Yes (or OK) when empty
    std::function<void(const FakeDialog&)> on_dialog;

    int32_t bind_menu_answer = 0;  // 259: no menu library; 260: a menu function missing
    // Whether a window bears the caption attach_menu_bar looks for: the last title set, unless
    // the test takes the window away.
    bool window_exists = true;
    std::vector<FakeMenuBar> attached;  // every attach_menu_bar call
    bool bar_shown = false;             // a bar was attached to the captioned window
    std::vector<bool> highlighted;      // per item; read only while the bar is shown
    std::vector<int> polled;            // the items asked about, in order
    std::vector<std::string> opened;    // the files given to open_in_editor

    // The times asked of sleep_until_woken, which the fake offers only after offer_woken_sleeps().
    std::vector<int64_t> woken_sleeps;

    int end_calls = 0;
    WindowLink link;
    Desktop desktop;

    FakeDesktop();
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    // Keys in the PC BIOS form: character byte and scan byte.
    void type_key(uint8_t character, uint8_t scan) { push_key(link.keys, character, scan); }
    void at(int64_t time_ms, std::function<void()> event) { events.emplace(time_ms, std::move(event)); }
    // The user holds the mouse button on the item (true) or lets go of it (false).
    void set_highlight(size_t item, bool held);
    // Answers the first `yes_count` failure reports (Yes/No dialogs) Yes and every one after them No,
    // as the renderer's limit does; takes on_dialog for it.
    void answer_yes_then_no(int yes_count);
    // Offers sleep_until_woken, as the real desktops do: the clock runs to the end of the sleep
    // unless an event meanwhile gives the link's wake-up or changes a request or the key queue.
    void offer_woken_sleeps();
};
