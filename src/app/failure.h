// Failures and step boundaries: the small shared vocabulary of every operation that can fail.
//
// An operation that fails raises a numbered failure; the step it belongs to runs on with its
// remaining operations doing nothing, and the failure is reported at the step's boundary. This
// header is the one piece of the application cycle that the spot log and display code see.
#pragma once

#include <atomic>
#include <cstdint>

struct FailureState {
    // Code of the failure raised and not yet reported; 0 when none is pending.
    int32_t pending_failure = 0;
    // Critical codes (259, 260) are reported at once and end the program from inside the
    // failing operation. The program installs this; when it is null a critical code is only
    // recorded as pending (tests of the lower layers never raise one).
    void (*report_critical)(void* context, int32_t code) = nullptr;
    void* critical_context = nullptr;
};

inline bool failure_pending(const FailureState& failures) { return failures.pending_failure != 0; }

// Raises a failure: a critical code is reported at once; otherwise the first failure of a step
// wins, and a code below 1 becomes 5 ("Illegal function call").
void raise_error(FailureState& failures, int32_t code);

// The fixed message of a failure code ("Unprintable error" for codes the program never raises).
const char* failure_message(int32_t code);

// The hook run after every step of the program thread. It honours pause and close requests and
// reports a pending failure together with the step number. Lower layers call it through this
// struct so that they need not know the program; a null `run` does nothing (for tests that only
// look at pictures).
struct StepBoundary {
    void (*run)(void* context, uint32_t step_number) = nullptr;
    void* context = nullptr;
    // Optional, all three or none: a hook with nothing to do unless one of the two flags is up or
    // a failure is pending gives them here, and the call is skipped while all is quiet (a scan
    // passes a few dozen boundaries per record of the log).
    const std::atomic<bool>* pause_requested = nullptr;
    const std::atomic<bool>* close_requested = nullptr;
    const FailureState* failures = nullptr;
};

inline void step_boundary(const StepBoundary& boundary, uint32_t step_number) {
    if (!boundary.run) return;
    if (boundary.failures && !failure_pending(*boundary.failures) && !boundary.pause_requested->load() &&
        !boundary.close_requested->load())
        return;
    boundary.run(boundary.context, step_number);
}
