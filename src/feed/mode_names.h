// The mode characters with which WSJT-X, JTDX and jt9 mark a decode's mode, and their names; how
// long a period of each mode lasts.
#pragma once

#include <cstdint>
#include <string_view>

// The mode's name ("FT8" for '~'), or null for a character that marks no mode.
const char* mode_of_character(char mark);

// How long a period of the mode lasts, in milliseconds (FT8 15 s, FT4 7.5 s, JT65 a minute, ...):
// for the modes whose period can be chosen (Q65, FST4, FST4W, MSK144), a usual one; a minute for a
// mode this program does not know.
int64_t period_ms_of_mode(std::string_view mode);
