// A scripted desktop for tests: a clock that advances only when slept on, dialogs answered from
// a list, keys and requests injected at chosen times, every title, dialog and command recorded,
// and a two-item menu bar whose highlight the test sets.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "desktop/desktop.h"

struct FakeDialog {
    std::string title;
    std::string text;
    DialogButtons buttons;
};

struct FakeMenuItem {
    std::string caption;
    uint32_t id = 0;
    uint32_t state = 0;  // MFS_HILITE while the test holds the item down
};

struct FakeDesktop {
    int64_t now_ms = 0;
    // Run once the clock reaches their time (checked after every sleep).
    std::multimap<int64_t, std::function<void()>> events;
    // Run after every sleep with the new time.
    std::function<void(int64_t now)> on_sleep;

    std::vector<std::string> titles;
    std::vector<FakeDialog> dialogs;
    std::deque<DialogAnswer> answers;  // answers to give; Yes (or OK) when empty
    std::function<void(const FakeDialog&)> on_dialog;
    std::vector<std::string> commands;

    bool has_user32 = true;
    std::set<std::string> missing_functions;  // menu functions the fake library lacks
    std::vector<std::string> looked_up;       // names asked for, in order
    bool window_exists = true;                // whether find_window finds the captioned window
    std::vector<FakeMenuItem> menu_items;
    void* menu_window = nullptr;  // the window the bar was set on
    int menus_created = 0;

    int end_calls = 0;
    WindowLink link;
    Desktop desktop;

    FakeDesktop();
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    // Keys in the PC BIOS form: character byte and scan byte.
    void type_key(uint8_t character, uint8_t scan) { push_key(link.keys, character, scan); }
    void at(int64_t time_ms, std::function<void()> event) { events.emplace(time_ms, std::move(event)); }
    void set_highlight(size_t item, bool highlighted);
};

// The fake window found by its caption.
extern char fake_main_window;
