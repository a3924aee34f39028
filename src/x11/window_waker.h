// Wakes the window thread from any thread: an eventfd that the window thread polls beside its X
// connection, so that it sleeps until there is something to do.
#pragma once

class WindowWaker {
public:
    WindowWaker();
    WindowWaker(const WindowWaker&) = delete;
    WindowWaker& operator=(const WindowWaker&) = delete;

    // Any thread.
    void wake() const;
    // Window thread: what to poll, and taking the wake-ups noted so far after the poll.
    int fd() const { return fd_; }
    void clear() const;

private:
    int fd_ = -1;
};
