// Whether the process can have two threads running at once: work handed to a second thread only
// pays where it does not just take turns with the first.
#pragma once

// True when the machine has at least two processors and the process may run on two of them (its
// processor affinity, as `taskset -c 0` sets it, allows more than one).
bool two_processors_usable();
