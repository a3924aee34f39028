// Failures: the numbered codes an operation raises, their messages, and the one pending failure.
//
// An operation that fails raises a numbered failure; the step it belongs to runs on with its
// remaining operations doing nothing, and the failure is reported at the step's boundary.
#pragma once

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
