// The processors the process may use, on Windows.
#if defined(_WIN32)

#include "base/processors.h"

#include <windows.h>

#include <bitset>
#include <thread>

bool two_processors_usable() {
    // An unknown count comes back as 0 and so gives false.
    if (std::thread::hardware_concurrency() < 2) return false;
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return true;
    // Each set bit is one allowed processor: 0b101 counts 2, giving true.
    return std::bitset<8 * sizeof(DWORD_PTR)>(process).count() >= 2;
}

#endif
