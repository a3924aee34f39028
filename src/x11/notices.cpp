/*
 * Queues messages first in, first out under a mutex and wakes the window thread.
 */
#include "x11/notices.h"

void Notices::post(std::string text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(std::move(text));
    }
    // Outside the lock, so the woken thread need not wait for it.
    waker_.wake();
}

std::optional<std::string> Notices::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.empty()) return std::nullopt;
    std::string text = std::move(waiting_.front());
    waiting_.pop_front();
    return text;
}
