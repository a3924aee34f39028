// A signal one thread gives another that sleeps until it comes, so that neither looks for work
// on a timer: an event that resets itself when a wait takes it. A signal given while nobody waits
// is kept for the next wait, so none is lost between a look at the shared state and the sleep
// that follows it. Platform-free: every desktop uses the same.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class Wakeup {
public:
    Wakeup() = default;
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void signal();
    // Sleeps until the signal comes or `milliseconds` have passed, whichever is first, and takes
    // the signal. Returns whether it came. 0 only takes a signal already given.
    bool wait_for(int64_t milliseconds);
    // Sleeps until the signal comes, and takes it.
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};
