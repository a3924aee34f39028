// Step boundaries: the hook run after every step of the program thread. It honours pause and close
// requests and reports a pending failure together with the step number. The layers below the
// program call it through StepBoundary, so that they need not know the program.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/failure.h"

// The numbers of the steps that can fail, which the failure dialog shows after "Line:". A step
// that cannot fail passes no_step (any number would do; these pass 0).
constexpr uint32_t no_step = 0;
// Reading the settings file "Hearmap.SET": the open, its nine items, the close.
constexpr uint32_t step_open_settings = 152;
constexpr uint32_t step_settings_item[10] = {0, 153, 154, 155, 156, 157, 158, 159, 160, 161};  // items 1-9
constexpr uint32_t step_close_settings = 162;
// Scanning the heard log: the open, the leading item, the first record, the end test, each later
// record.
constexpr uint32_t step_open_log = 261;
constexpr uint32_t step_leading_item = 262;
constexpr uint32_t step_first_record = 263;
constexpr uint32_t step_end_test = 264;
constexpr uint32_t step_next_record = 266;

struct StepBoundary {
    // The hook; a null `run` does nothing (for tests that only look at pictures).
    void (*run)(void* context, uint32_t step_number) = nullptr;
    void* context = nullptr;
    // Optional, all three or none: a hook with nothing to do unless one of the two flags is up or
    // a failure is pending gives them here, and the call is skipped while all is quiet (a scan
    // passes a few dozen boundaries per record of the log).
    const std::atomic<bool>* pause_requested = nullptr;
    const std::atomic<bool>* close_requested = nullptr;
    const FailureState* failures = nullptr;
};

// Whether a boundary passed now would do nothing: there is no hook, or one that acts only on a
// flag or a pending failure, and none is up.
inline bool nothing_pending(const StepBoundary& boundary) {
    if (!boundary.run) return true;
    return boundary.failures && !failure_pending(*boundary.failures) && !boundary.pause_requested->load() &&
           !boundary.close_requested->load();
}

inline void step_boundary(const StepBoundary& boundary, uint32_t step_number) {
    if (!nothing_pending(boundary)) boundary.run(boundary.context, step_number);
}
