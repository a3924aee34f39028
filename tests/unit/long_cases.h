#pragma once

#include <cstdint>
#include <cstdlib>

// The long randomized cases (many seeds, or thousands of operations) run whole unless
// HEARMAP_LONG_CASES_ONE_IN=N asks for one round in N. The runner asks it where the tests run
// emulated (the 32-bit Windows build under wine through qemu, some twenty times slower than the
// same code natively); natively, under the sanitizers and on 64-bit wine they run whole. The
// rounds taken are spread over the whole range, and each is checked as fully.
inline uint64_t long_cases_one_in() {
    static const uint64_t one_in = [] {
        const char* text = std::getenv("HEARMAP_LONG_CASES_ONE_IN");
        const long long n = text ? std::strtoll(text, nullptr, 10) : 1;
        return n > 1 ? static_cast<uint64_t>(n) : uint64_t{1};
    }();
    return one_in;
}

// Whether the round (a seed, a step count) is among those taken.
inline bool long_case_round_runs(uint64_t round) { return round % long_cases_one_in() == 0; }

// How many of a case's `full` operations in a row to run.
inline int long_case_operations(int full) {
    const uint64_t n = static_cast<uint64_t>(full) / long_cases_one_in();
    return n > 0 ? static_cast<int>(n) : 1;
}
