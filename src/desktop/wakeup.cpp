/*
 * Keeps one flag under a mutex: signal sets it and wakes a waiter, and both waits clear it before
 * returning, so several signals given before a wait count as one.
 */
#include "desktop/wakeup.h"

#include <chrono>

void Wakeup::signal() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_one();
}

bool Wakeup::wait_for(int64_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (milliseconds > 0) changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return signalled_; });
    const bool came = signalled_;
    signalled_ = false;
    return came;
}

void Wakeup::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return signalled_; });
    signalled_ = false;
}
