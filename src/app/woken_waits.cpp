#include "app/woken_waits.h"

#include "app/program.h"

namespace {

// A held pause looks again at least this often, in case a request changed without the wake-up.
constexpr int64_t held_look_ms = 1000;

bool requests_up(const WindowLink& link) { return link.pause_requested.load() || link.close_requested.load(); }

}  // namespace

// Each slice of a wait ends with a step boundary, and a boundary does nothing unless a pause or a
// close is asked for: no failure is pending inside a wait (the wait returns at once when one is,
// and nothing in it raises one). So while neither is asked for, the slices up to the end of the
// wait are only sleeps, and sleeping them in one piece that a request cuts short gives the same,
// except that the request is honoured when it comes instead of up to a slice later. The wait reads
// the clock again after the sleep, so it still lasts at least the time asked.
bool sleep_slices_in_one(Program& program, int64_t remaining) {
    Desktop& desktop = program.desktop;
    if (!desktop.sleep_until_woken || failure_pending(program.failures) || requests_up(*desktop.link)) return false;
    desktop.sleep_until_woken(desktop.context, remaining);
    return true;
}

// A held pause looks at the requests every 10 ms, and a look finds something new only after the
// window side changed a request, which it does with the wake-up; so sleeping until woken lets the
// pause go (or the program end) at the same look.
bool sleep_while_held(Program& program) {
    Desktop& desktop = program.desktop;
    if (!desktop.sleep_until_woken) return false;
    desktop.sleep_until_woken(desktop.context, held_look_ms);
    return true;
}
