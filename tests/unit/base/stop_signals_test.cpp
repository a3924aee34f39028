// The held signals: a signal that comes while the program works is only noted, and taken at the
// next wait, which it then ends at once. Each case runs in a process of its own (a signal held or
// noted stays so for the rest of a process).
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <signal.h>

#include <cstdlib>

#include "base/stop_signals.h"

namespace {

// Each case's steps, in the child: the exit status is the first step that went wrong.
struct HeldSignalCase {
    const char* name;
    void (*steps)();
};

void stop_taken_at_the_wait() {
    hold_stop_signals();
    raise(SIGTERM);
    if (stop_asked()) std::_Exit(1);  // it cut into the work
    if (!stop_signal_within(600)) std::_Exit(2);
    if (!stop_asked()) std::_Exit(3);
    std::_Exit(0);
}

void interrupt_taken_even_by_a_wait_of_no_time() {
    hold_stop_signals();
    raise(SIGINT);
    if (!stop_signal_within(0)) std::_Exit(1);
    std::_Exit(0);
}

void counts_noted_beside_a_stop() {
    hold_stop_signals();
    hold_counts_signal();
    raise(SIGUSR1);
    raise(SIGTERM);
    if (take_counts_request()) std::_Exit(1);  // it cut into the work
    if (!stop_signal_within(600)) std::_Exit(2);
    if (!take_counts_request()) std::_Exit(3);
    if (take_counts_request()) std::_Exit(4);  // taken once
    std::_Exit(0);
}

void interrupt_ignored_from_the_start_stays_ignored() {
    signal(SIGINT, SIG_IGN);
    hold_stop_signals();
    raise(SIGINT);
    if (stop_signal_within(0.05)) std::_Exit(1);
    raise(SIGTERM);
    if (!stop_signal_within(600)) std::_Exit(2);
    std::_Exit(0);
}

const HeldSignalCase held_signal_cases[] = {
    {"a stop is taken at the wait", stop_taken_at_the_wait},
    {"SIGINT is taken even by a wait of no time", interrupt_taken_even_by_a_wait_of_no_time},
    {"the counts are noted beside a stop", counts_noted_beside_a_stop},
    {"a SIGINT ignored from the start stays ignored", interrupt_ignored_from_the_start_stays_ignored},
};

TEST(StopSignals, NotedWhileWorkingAndTakenAtTheWait) {
    // A fork, not a fresh start of the test binary: under qemu-user with no binfmt the binary can't
    // start itself again, and the children begin with no signal held either way. Each begins with
    // SIGINT as a terminal gives it: a shell passes it on ignored to what it starts in the
    // background, and the suite may run so.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const HeldSignalCase& held : held_signal_cases) {
        SCOPED_TRACE(held.name);
        EXPECT_EXIT(
            {
                signal(SIGINT, SIG_DFL);
                held.steps();
            },
            testing::ExitedWithCode(0), "");
    }
}

}  // namespace

#endif  // !_WIN32
