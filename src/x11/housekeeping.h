// The housekeeping thread on Linux: the snapshot loop every window shares, waking the window
// thread through the WindowWaker.
#pragma once

#include "snapshot/surface_snapshot.h"
#include "x11/window_waker.h"

[[noreturn]] void run_housekeeping(const DrawingSurface& surface, Wakeup& surface_changed, SnapshotExchange& exchange,
                                   const WindowWaker& waker);
