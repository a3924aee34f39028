/*
 * Fills a Desktop's service table with lambdas that capture nothing and find their FakeDesktop
 * again through the context pointer. The two sleep services move the clock, run the events that
 * have come due and then call on_sleep, so a test's scripted actions happen inside the program's
 * own sleeps. The other services record their calls and answer from state the test has set.
 */
#include "fake/fake_desktop.h"

#include <algorithm>

namespace {

FakeDesktop& fake(void* context) { return *static_cast<FakeDesktop*>(context); }

void note(FakeDesktop& self, const std::string& service) {
    self.journal.push_back(service + " @" + std::to_string(self.now_ms));
}

// What the window side can ask of the program: a woken sleep ends when it changes.
struct Requests {
    bool close, pause;
    uint32_t keys_written;
    bool operator!=(const Requests& other) const {
        return close != other.close || pause != other.pause || keys_written != other.keys_written;
    }
};
Requests requests_of(const WindowLink& link) {
    return {link.close_requested.load(), link.pause_requested.load(), link.keys.write_index.load()};
}

// Each event is taken out of the map before it runs, so it may schedule others. One scheduled for
// the present time or earlier still runs in this loop, so an event that always reschedules itself
// without delay would never let it end.
void run_due_events(FakeDesktop& desktop) {
    while (!desktop.events.empty() && desktop.events.begin()->first <= desktop.now_ms) {
        auto event = std::move(desktop.events.begin()->second);
        desktop.events.erase(desktop.events.begin());
        event();
    }
}

}  // namespace

FakeDesktop::FakeDesktop() {
    desktop.context = this;
    desktop.link = &link;
    desktop.clock_ms = [](void* context) { return fake(context).now_ms; };
    desktop.sleep_ms = [](void* context, int64_t milliseconds) {
        FakeDesktop& self = fake(context);
        // The clock jumps to the end before events run: in a sleep from 0 to 1000, an event set
        // for 300 sees now_ms as 1000.
        self.now_ms += milliseconds;
        run_due_events(self);
        if (self.on_sleep) self.on_sleep(self.now_ms);
    };
    desktop.set_window_title = [](void* context, const std::string& title) {
        note(fake(context), "set_window_title");
        fake(context).titles.push_back(title);
    };
    desktop.show_dialog = [](void* context, const std::string& title, const std::string& text, DialogButtons buttons) {
        FakeDesktop& self = fake(context);
        note(self, "show_dialog");
        self.dialogs.push_back({title, text, buttons});
        // Called before the answers are looked at, so the hook can queue the answer to this very
        // dialog; answer_yes_then_no relies on that.
        if (self.on_dialog) self.on_dialog(self.dialogs.back());
        if (self.answers.empty()) return buttons == DialogButtons::ok ? DialogAnswer::ok : DialogAnswer::yes;
        const DialogAnswer answer = self.answers.front();
        self.answers.pop_front();
        return answer;
    };
    desktop.bind_menu = [](void* context) {
        note(fake(context), "bind_menu");
        return fake(context).bind_menu_answer;
    };
    desktop.attach_menu_bar = [](void* context, const std::string& caption, const std::vector<std::string>& items) {
        FakeDesktop& self = fake(context);
        note(self, "attach_menu_bar");
        self.attached.push_back({caption, items});
        self.bar_shown = self.window_exists && !self.titles.empty() && self.titles.back() == caption;
        // Highlights set before the bar is attached are kept, up to the number of items.
        self.highlighted.resize(items.size());
    };
    desktop.menu_item_highlighted = [](void* context, int item) {
        FakeDesktop& self = fake(context);
        self.polled.push_back(item);
        return self.bar_shown && item >= 0 && static_cast<size_t>(item) < self.highlighted.size() &&
               self.highlighted[static_cast<size_t>(item)];
    };
    desktop.open_in_editor = [](void* context, const std::string& file_name) {
        note(fake(context), "open_in_editor");
        fake(context).opened.push_back(file_name);
    };
    desktop.end_process = [](void* context) {
        note(fake(context), "end_process");
        fake(context).end_calls++;
    };
}

void FakeDesktop::offer_woken_sleeps() {
    desktop.sleep_until_woken = [](void* context, int64_t milliseconds) {
        FakeDesktop& self = fake(context);
        self.woken_sleeps.push_back(milliseconds);
        const int64_t end = self.now_ms + milliseconds;
        while (!self.link.program_wakeup.wait_for(0) && self.now_ms < end) {
            const Requests before = requests_of(self.link);
            const int64_t next_event = self.events.empty() ? end : self.events.begin()->first;
            // Steps to the next event but at least 1 ms, so an overdue event cannot stall the
            // loop, and never past the end: from 100 with end 150, an event at 120 gives 120, one
            // at 400 gives 150.
            self.now_ms = std::min(end, std::max(next_event, self.now_ms + 1));
            run_due_events(self);
            // Only a change made by this step's events counts; a request already pending when the
            // sleep began does not end it.
            if (requests_of(self.link) != before) break;
        }
        if (self.on_sleep) self.on_sleep(self.now_ms);
    };
}

void FakeDesktop::set_highlight(size_t item, bool held) {
    if (item >= highlighted.size()) highlighted.resize(item + 1);
    highlighted[item] = held;
}

void FakeDesktop::answer_yes_then_no(int yes_count) {
    // The count lives in the stored closure. With yes_count 2, the first two Yes/No dialogs find
    // no queued answer and get the default Yes; the third queues its own No. Answers queued
    // beforehand would be used up first.
    on_dialog = [this, yes_count, reports = 0](const FakeDialog& dialog) mutable {
        if (dialog.buttons == DialogButtons::yes_no && ++reports > yes_count) answers.push_back(DialogAnswer::no);
    };
}
