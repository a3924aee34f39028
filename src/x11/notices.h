// Short messages for the user that nobody waits for: a file the editor cannot be given, a launcher
// that is missing or failed. Any thread posts them; the window thread shows them one after the
// other, each in a message box with one OK button, while the program goes on. The lock is taken
// only inside the two functions.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "x11/window_waker.h"

// The message box's title.
inline const std::string notice_title = "Hearmap";

class Notices {
public:
    explicit Notices(const WindowWaker& waker) : waker_(waker) {}
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;

    // Any thread.
    void post(std::string text);
    // Window thread: the oldest message not yet shown.
    std::optional<std::string> take();

private:
    const WindowWaker& waker_;
    std::mutex mutex_;
    std::deque<std::string> waiting_;
};
