// The processors the process may use, on POSIX systems (Linux).
#if !defined(_WIN32)

#include "base/processors.h"

#include <sched.h>

#include <thread>

bool two_processors_usable() {
    if (std::thread::hardware_concurrency() < 2) return false;
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // A machine with more processors than the set holds fails the call; it has two, whatever the mask.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed) >= 2;
#endif
    return true;
}

#endif
