// The position of the bar's item the mouse button is held on, -1 when none is: written by the
// window thread, read by the program's polls.
#pragma once

#include <atomic>

struct BarHighlight {
    std::atomic<int> item{-1};
};
