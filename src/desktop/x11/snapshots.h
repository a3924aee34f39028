// The snapshot hand-over. The housekeeping thread copies the drawing surface, without a lock, while
// the program draws into it, and publishes a copy whenever what the surface shows has changed; the
// window thread takes the newest copy and presents it. The exchange's lock is taken only inside
// its two functions.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "desktop/wakeup.h"
#include "desktop/x11/window_waker.h"
#include "display/surface.h"

// What the window shows: the blank 640 x 400 start-up screen until the surface is selected, then
// the surface's palette indices and palette.
struct Snapshot {
    bool selected = false;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(surface_width * surface_height);
    Rgb palette[16] = {};
};

class SnapshotExchange {
public:
    // Housekeeping thread: `snapshot` becomes the newest.
    void publish(const Snapshot& snapshot);
    // Window thread: copies the newest snapshot into `shown` when it was published after the one
    // taken last; returns whether it was.
    bool take_newer(Snapshot& shown);

private:
    std::mutex mutex_;
    Snapshot newest_;
    uint64_t published_ = 0;
    uint64_t taken_ = 0;
};

// The housekeeping thread: looks at the surface when the program says it may have changed
// (`surface_changed`), at most about 30 times a second, publishes a snapshot whenever the picture
// changed and wakes the window thread to present it.
[[noreturn]] void run_housekeeping(const DrawingSurface& surface, Wakeup& surface_changed,
                                   SnapshotExchange& exchange, const WindowWaker& waker);
