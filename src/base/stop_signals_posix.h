// What the POSIX waits outside base need of the held signals (the feed's ppoll).
#pragma once

#include <signal.h>

// The signal mask to wait under: the program's own with the held signals let through, so that
// they end a wait and never cut into anything else.
const sigset_t& mask_while_waiting();
