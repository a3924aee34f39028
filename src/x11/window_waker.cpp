/*
 * Wakes add up in an eventfd counter that one read resets, so three wakes need one clear;
 * non-blocking, neither call stalls.
 */
#include "x11/window_waker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

WindowWaker::WindowWaker() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WindowWaker::wake() const {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

void WindowWaker::clear() const {
    uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t read_bytes = read(fd_, &wakes, sizeof wakes);
}
