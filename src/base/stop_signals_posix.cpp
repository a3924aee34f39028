// The held signals on POSIX systems: blocked except while the program waits (ppoll, or the
// feed's wait under mask_while_waiting), noted by a handler.
#if !defined(_WIN32)

#include "base/stop_signals.h"
#include "base/stop_signals_posix.h"

#include <poll.h>

#include <cerrno>
#include <ctime>
#include <initializer_list>

namespace {

volatile sig_atomic_t stop_noted = 0;
volatile sig_atomic_t counts_noted = 0;
bool holding = false;
sigset_t waiting_mask;  // the mask from before the first hold, less every signal held since

extern "C" void note_signal(int signal_number) {
    if (signal_number == SIGUSR1) counts_noted = 1;
    else stop_noted = 1;
}

void hold(sigset_t& signals) {
    sigset_t before;
    sigprocmask(SIG_BLOCK, &signals, &before);
    if (!holding) waiting_mask = before;
    holding = true;
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM, SIGUSR1}) {
        if (sigismember(&signals, signal_number) != 1) continue;
        sigaction(signal_number, &action, nullptr);
        sigdelset(&waiting_mask, signal_number);
    }
}

double monotonic_seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

void hold_stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    struct sigaction interrupt {};
    if (sigaction(SIGINT, nullptr, &interrupt) == 0 && interrupt.sa_handler != SIG_IGN) sigaddset(&signals, SIGINT);
    hold(signals);
}

void hold_counts_signal() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    hold(signals);
}

bool stop_asked() { return stop_noted != 0; }

bool take_counts_request() {
    const bool asked = counts_noted != 0;
    counts_noted = 0;
    return asked;
}

const sigset_t& mask_while_waiting() { return waiting_mask; }

bool stop_signal_within(double seconds) {
    // The held signals come through only here: one that came during a refresh is taken at once.
    // At least one look, however short the wait, so that a signal held meanwhile is taken.
    const double deadline = monotonic_seconds() + seconds;
    double left = seconds;
    while (!stop_noted) {
        if (left < 0) left = 0;
        timespec timeout{};
        timeout.tv_sec = static_cast<time_t>(left);
        timeout.tv_nsec = static_cast<long>((left - static_cast<double>(timeout.tv_sec)) * 1e9);
        ppoll(nullptr, 0, &timeout, &waiting_mask);  // ended early by a signal (EINTR), or the time is up
        left = deadline - monotonic_seconds();
        if (left <= 0) break;
    }
    return stop_noted != 0;
}

#endif  // !_WIN32
