#include "x11/housekeeping.h"

#include <sys/prctl.h>

void run_housekeeping(const DrawingSurface& surface, Wakeup& surface_changed, SnapshotExchange& exchange,
                      const WindowWaker& waker) {
    // The snapshot's timer may fire a few milliseconds late, so the kernel can serve it with
    // another wake-up instead of waking the processor once more for it alone.
    prctl(PR_SET_TIMERSLACK, 4'000'000UL, 0, 0, 0);
    run_snapshot_loop(surface, surface_changed, exchange, [&waker] { waker.wake(); });
}
