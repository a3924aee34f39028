// The held signals on Windows, which has no signal masks: Ctrl+C, Ctrl+Break and SIGTERM are noted
// by a handler and looked at between pieces of work and in short steps of a wait. A program that
// runs hidden, with no console to press keys in (the feed beside Hearmap), is asked to stop by the
// event its starter handed it (stop_event_variable).
#if defined(_WIN32)

#include "base/stop_signals.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<bool> stop_noted{false};

extern "C" void note_stop(int) { stop_noted = true; }

}  // namespace

void hold_stop_signals() {
    std::signal(SIGINT, note_stop);
    std::signal(SIGTERM, note_stop);
#if defined(SIGBREAK)
    std::signal(SIGBREAK, note_stop);
#endif
    // The event's handle as its number; one that is no event (a stray variable) asks nothing.
    if (const char* number = std::getenv(stop_event_variable)) {
        const HANDLE event = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(number, nullptr, 10)));
        if (event)
            std::thread([event] {
                if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) stop_noted = true;
            }).detach();
    }
}

void hold_counts_signal() {}

bool stop_asked() { return stop_noted; }

bool take_counts_request() { return false; }

bool stop_signal_within(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stop_noted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return stop_noted;
}

#endif  // _WIN32
