// The mode characters with which WSJT-X, JTDX and jt9 mark a decode's mode, and their names.
#pragma once

// The mode's name ("FT8" for '~'), or null for a character that marks no mode.
const char* mode_of_character(char mark);
