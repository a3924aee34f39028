// The snapshot hand-over every window shares. A housekeeping thread looks at the drawing surface,
// without a lock, while the program draws into it, and publishes a copy whenever what the surface
// shows has changed; the window thread takes the newest copy and presents it. The exchange's lock
// is taken only inside its two functions. How the window thread is woken for a new snapshot is
// each platform's own.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "desktop/wakeup.h"
#include "display/surface.h"

// What the window shows: the blank 640 x 400 start-up screen until the surface is selected, then
// the surface's palette indices and palette.
struct Snapshot {
    bool selected = false;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(surface_width * surface_height);
    Rgb palette[16] = {};
};

// What a look at the surface found: nobody drew on it since the last look; it was drawn on but
// shows the picture it showed then; it shows another picture.
enum class Look { untouched, same_picture, new_picture };

// The copy made at the previous look, and the surface's revision then.
struct LastLook {
    Snapshot copy;
    uint32_t revision = 0;
    bool first = true;
};

// What the surface shows now against the last look; `last` then holds the new picture. The
// surface is read while the program draws into it, without a lock: a snapshot taken in the middle
// of a refresh may show a partly drawn picture for a moment. A surface nobody has drawn on since
// the last look is not compared again.
Look look_at(const DrawingSurface& surface, LastLook& last);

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

// The housekeeping thread's loop: looks at the surface when the program says it may have changed
// (`surface_changed`), at most about 30 times a second, publishes a snapshot whenever the picture
// changed and then calls `wake_window`, which tells the window thread to take it.
[[noreturn]] void run_snapshot_loop(const DrawingSurface& surface, Wakeup& surface_changed, SnapshotExchange& exchange,
                                    const std::function<void()>& wake_window);
