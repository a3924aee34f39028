// Shortcuts for the program thread's waits, taken where the desktop can cut a sleep short
// (Desktop::sleep_until_woken): instead of looking at the requests every few milliseconds, the
// program sleeps until the window side wakes it with one. Each gives what the rule it stands in
// for gives (the reasons are in woken_waits.cpp) and answers false where it cannot be taken; the
// caller then does the rule's own step.
#pragma once

#include <cstdint>

struct Program;

// wait_seconds: sleeps the slices of a wait that are `remaining` ms from its end in one piece.
bool sleep_slices_in_one(Program& program, int64_t remaining);
// step_boundary: sleeps a held pause until a request changes, instead of one 10 ms look.
bool sleep_while_held(Program& program);
