#include "fake/fake_desktop.h"

#include <cstring>

char fake_main_window;

namespace {

FakeDesktop& fake(void* context) { return *static_cast<FakeDesktop*>(context); }

// The fake menu library: one bar at most, as the program builds.
thread_local FakeDesktop* menu_owner = nullptr;
char fake_menu;
char fake_library;

MenuHandle fake_create_menu() {
    menu_owner->menus_created++;
    return &fake_menu;
}
int fake_set_menu(WindowHandle window, MenuHandle) {
    menu_owner->menu_window = window;
    return window != nullptr;
}
int fake_insert_menu_item(MenuHandle, uint32_t position, int by_position, const MENUITEMINFOA* info) {
    if (!by_position || info->cbSize != 44 || position > menu_owner->menu_items.size()) return 0;
    FakeMenuItem item;
    item.caption = info->dwTypeData ? info->dwTypeData : "";
    item.id = info->wID;
    item.state = info->fState;
    menu_owner->menu_items.insert(menu_owner->menu_items.begin() + position, item);
    return 1;
}
int fake_get_menu_item_count(MenuHandle) { return static_cast<int>(menu_owner->menu_items.size()); }
int fake_get_menu_item_info(MenuHandle, uint32_t position, int by_position, MENUITEMINFOA* info) {
    if (!by_position || position >= menu_owner->menu_items.size()) return 0;
    const FakeMenuItem& item = menu_owner->menu_items[position];
    if (info->fMask & MIIM_STATE) info->fState = item.state;
    if (info->fMask & MIIM_ID) info->wID = item.id;
    if ((info->fMask & MIIM_TYPE) && info->dwTypeData && info->cch > 0) {
        std::strncpy(info->dwTypeData, item.caption.c_str(), info->cch - 1);
        info->dwTypeData[info->cch - 1] = '\0';
        info->cch = static_cast<uint32_t>(item.caption.size());
    }
    return 1;
}

void run_due_events(FakeDesktop& desktop) {
    while (!desktop.events.empty() && desktop.events.begin()->first <= desktop.now_ms) {
        auto event = std::move(desktop.events.begin()->second);
        desktop.events.erase(desktop.events.begin());
        event();
    }
}

}  // namespace

FakeDesktop::FakeDesktop() {
    menu_owner = this;
    desktop.context = this;
    desktop.link = &link;
    desktop.clock_ms = [](void* context) { return fake(context).now_ms; };
    desktop.sleep_ms = [](void* context, int64_t milliseconds) {
        FakeDesktop& self = fake(context);
        self.now_ms += milliseconds;
        run_due_events(self);
        if (self.on_sleep) self.on_sleep(self.now_ms);
    };
    desktop.set_window_title = [](void* context, const std::string& title) { fake(context).titles.push_back(title); };
    desktop.message_box = [](void* context, const std::string& title, const std::string& text,
                             DialogButtons buttons) {
        FakeDesktop& self = fake(context);
        self.dialogs.push_back({title, text, buttons});
        if (self.on_dialog) self.on_dialog(self.dialogs.back());
        if (self.answers.empty()) return buttons == DialogButtons::ok ? DialogAnswer::ok : DialogAnswer::yes;
        const DialogAnswer answer = self.answers.front();
        self.answers.pop_front();
        return answer;
    };
    desktop.load_library = [](void* context, const char* name) -> LibraryHandle {
        return fake(context).has_user32 && std::strcmp(name, "user32.dll") == 0 ? &fake_library : nullptr;
    };
    desktop.get_proc_address = [](void* context, LibraryHandle, const char* name) -> void* {
        FakeDesktop& self = fake(context);
        self.looked_up.push_back(name);
        if (self.missing_functions.count(name)) return nullptr;
        const std::string function = name;
        if (function == "CreateMenu") return reinterpret_cast<void*>(&fake_create_menu);
        if (function == "SetMenu") return reinterpret_cast<void*>(&fake_set_menu);
        if (function == "InsertMenuItemA") return reinterpret_cast<void*>(&fake_insert_menu_item);
        if (function == "GetMenuItemCount") return reinterpret_cast<void*>(&fake_get_menu_item_count);
        if (function == "GetMenuItemInfoA") return reinterpret_cast<void*>(&fake_get_menu_item_info);
        return nullptr;
    };
    desktop.find_window = [](void* context, const char*, const char* caption) -> WindowHandle {
        FakeDesktop& self = fake(context);
        const bool titled = !self.titles.empty() && self.titles.back() == caption;
        return self.window_exists && titled ? &fake_main_window : nullptr;
    };
    desktop.run_command = [](void* context, const std::string& line) { fake(context).commands.push_back(line); };
    desktop.end_program = [](void* context) { fake(context).end_calls++; };
}

void FakeDesktop::set_highlight(size_t item, bool highlighted) {
    if (item < menu_items.size()) menu_items[item].state = highlighted ? MFS_HILITE : 0;
}
