// Step boundaries: the hook run after every step of the program thread. It honours pause and close
// requests and reports a pending failure together with the step number. The layers below the
// program call it through StepBoundary, so that they need not know the program.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/failure.h"

// The number a step that cannot fail passes to its boundary (any number would do; these pass 0).
constexpr uint32_t no_step = 0;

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
