#include "snapshot/surface_snapshot.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr auto snapshot_interval = std::chrono::milliseconds(33);  // about 30 a second

}  // namespace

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

void SnapshotExchange::publish(const Snapshot& snapshot) {
    std::lock_guard<std::mutex> lock(mutex_);
    newest_ = snapshot;  // the pixels' storage is used again
    ++published_;
}

bool SnapshotExchange::take_newer(Snapshot& shown) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (taken_ == published_) return false;
    taken_ = published_;
    shown = newest_;
    return true;
}

// Idle, the thread sleeps until the program tells it that the surface may have changed; then it
// looks about 30 times a second for as long as someone draws (a refresh), and sleeps again after a
// look that finds the surface untouched. The first look after the word comes one interval later,
// so that a short refresh is seen finished: when it drew the picture that is shown already, as a
// refresh of an unchanged log does, there is nothing to present.
void run_snapshot_loop(const DrawingSurface& surface, Wakeup& surface_changed, SnapshotExchange& exchange,
                       const std::function<void()>& wake_window) {
    LastLook last;
    for (;;) {
        const Look look = look_at(surface, last);
        if (look == Look::new_picture) {
            exchange.publish(last.copy);
            wake_window();
        }
        if (look == Look::untouched) surface_changed.wait();
        std::this_thread::sleep_for(snapshot_interval);
    }
}
