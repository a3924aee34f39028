// The bar's highlight between the window thread, which sees the mouse, and the program's polls,
// which come about every 0.1 s: the item the left button is held on now, and each item's presses.
// A press stays seen (and shown) until a poll has read it, so a click quicker than the time
// between two polls, as a tap on a touchpad can be, still opens its file. The program opens an
// item's file when a poll finds it highlighted and the item's previous poll did not; so that a
// second press read by the poll right after the one that read the first opens its file too, that
// poll reads "not highlighted" and leaves the press to the next one. Presses that come between
// the same two polls are read as one.
#pragma once

#include <atomic>
#include <cstdint>

class BarHighlight {
public:
    // Window thread: the button is held on `item` now; -1 when it is on none or was let go.
    void hold(int item) {
        if (item == held_.load(std::memory_order_relaxed)) return;
        // Counted before it is held, so that a poll that sees it held sees the press too.
        if (item >= 0 && item < max_items) presses_[item].fetch_add(1, std::memory_order_release);
        held_.store(item, std::memory_order_release);
    }

    // Program thread: whether `item` reads highlighted at this poll: held now, or pressed since
    // the press its polls read last. `took_press` says whether this poll read a press (the bar
    // then shows the highlight no more, unless the item is still held).
    bool poll(int item, bool& took_press) {
        took_press = false;
        if (item < 0) return false;
        const bool held = held_.load(std::memory_order_acquire) == item;
        if (item >= max_items) return held;
        const uint32_t presses = presses_[item].load(std::memory_order_acquire);
        bool highlighted = held;
        if (presses != read_[item].load(std::memory_order_relaxed)) {
            highlighted = !answered_[item];  // after a "highlighted", one "not" first
            if (highlighted) {
                read_[item].store(presses, std::memory_order_release);
                took_press = true;
            }
        }
        answered_[item] = highlighted;
        return highlighted;
    }

    // Window thread: the item to show highlighted: the one held, else the first one pressed whose
    // press no poll has read yet; -1 for none.
    int shown() const {
        const int held = held_.load(std::memory_order_acquire);
        if (held >= 0) return held;
        for (int item = 0; item < max_items; ++item)
            if (presses_[item].load(std::memory_order_acquire) != read_[item].load(std::memory_order_acquire))
                return item;
        return -1;
    }

private:
    static constexpr int max_items = 8;  // the items whose presses are kept; the bar has two

    std::atomic<int> held_{-1};
    std::atomic<uint32_t> presses_[max_items] = {};  // written by the window thread
    std::atomic<uint32_t> read_[max_items] = {};     // the presses the polls have read; by the program thread
    bool answered_[max_items] = {};                  // each item's last poll's answer; the program thread's
};
