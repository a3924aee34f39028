// Where the tests run emulated (the 32-bit Windows build under wine through qemu, some twenty
// times slower; the ARM builds under qemu's user emulator) the long randomized tests take one case
// in `emulated_share` of their seeds; each case taken is checked as fully.
#pragma once

#if (defined(_WIN32) && !defined(_WIN64)) || defined(HEARMAP_TESTS_EMULATED)
constexpr int emulated_share = 8;
#else
constexpr int emulated_share = 1;
#endif
