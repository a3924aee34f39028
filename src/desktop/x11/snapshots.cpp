#include "desktop/x11/snapshots.h"

#include <sys/prctl.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr auto snapshot_interval = std::chrono::milliseconds(33);  // about 30 a second

// The copy made at the previous look, and the surface's revision then.
struct LastLook {
    Snapshot copy;
    uint32_t revision = 0;
    bool first = true;
};

enum class Look { untouched, same_picture, new_picture };

// What the surface shows now against the last look; `last` then holds the new picture. The
// surface is read while the program draws into it, without a lock: a snapshot taken in the middle
// of a refresh may show a partly drawn picture for a moment. A surface nobody has drawn on since
// the last look is not compared again.
Look look_at(const DrawingSurface& surface, LastLook& last) {
    const uint32_t revision = surface.revision.load(std::memory_order_acquire);
    const bool selected = surface.selected.load(std::memory_order_acquire);
    if (!last.first && selected == last.copy.selected && revision == last.revision) return Look::untouched;
    last.revision = revision;
    bool changed = last.first || selected != last.copy.selected;
    if (selected) {
        if (!changed)
            changed = std::memcmp(last.copy.pixels.data(), surface.pixels, last.copy.pixels.size()) != 0 ||
                      std::memcmp(last.copy.palette, surface.palette, sizeof last.copy.palette) != 0;
        if (changed) {
            std::memcpy(last.copy.pixels.data(), surface.pixels, last.copy.pixels.size());
            std::memcpy(last.copy.palette, surface.palette, sizeof last.copy.palette);
        }
    }
    if (!changed) return Look::same_picture;
    last.first = false;
    last.copy.selected = selected;
    return Look::new_picture;
}

}  // namespace

void SnapshotExchange::publish(const Snapshot& snapshot) {
    std::lock_guard<std::mutex> lock(mutex_);
    newest_.selected = snapshot.selected;
    newest_.pixels = snapshot.pixels;
    std::memcpy(newest_.palette, snapshot.palette, sizeof newest_.palette);
    ++published_;
}

bool SnapshotExchange::take_newer(Snapshot& shown) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (taken_ == published_) return false;
    taken_ = published_;
    shown.selected = newest_.selected;
    shown.pixels = newest_.pixels;
    std::memcpy(shown.palette, newest_.palette, sizeof shown.palette);
    return true;
}

// Idle, the thread sleeps until the program tells it that the surface may have changed; then it
// looks about 30 times a second for as long as someone draws (a refresh), and sleeps again after a
// look that finds the surface untouched. The first look after the word comes one interval later,
// so that a short refresh is seen finished: when it drew the picture that is shown already, as a
// refresh of an unchanged log does, there is nothing to present.
void run_housekeeping(const DrawingSurface& surface, Wakeup& surface_changed, SnapshotExchange& exchange,
                      const WindowWaker& waker) {
    // The snapshot's timer may fire a few milliseconds late, so the kernel can serve it with
    // another wake-up instead of waking the processor once more for it alone.
    prctl(PR_SET_TIMERSLACK, 4'000'000UL, 0, 0, 0);
    LastLook last;
    for (;;) {
        const Look look = look_at(surface, last);
        if (look == Look::new_picture) {
            exchange.publish(last.copy);
            waker.wake();
        }
        if (look == Look::untouched) surface_changed.wait();
        std::this_thread::sleep_for(snapshot_interval);
    }
}
