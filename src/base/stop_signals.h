// The requests a program that runs until told to stop (hearmap-render --watch, hearmap-feed) takes
// from outside: SIGINT and SIGTERM (Ctrl+C and Ctrl+Break on Windows) ask it to stop, and on POSIX
// systems SIGUSR1 asks the feed for its counts. Once held, a request is only noted; the program
// looks at it between pieces of work, so that the refresh or the record under way always finishes.
// In stop_signals_posix.cpp and stop_signals_win32.cpp.
#pragma once

// From here on SIGINT and SIGTERM (Ctrl+C, Ctrl+Break) are noted as a stop. A SIGINT that was
// ignored from the start (a background job of a shell script) stays ignored. On Windows also the
// event whose inherited handle the environment variable stop_event_variable gives (a number) is
// noted as a stop when it is set.
void hold_stop_signals();
constexpr const char* stop_event_variable = "HEARMAP_STOP_EVENT";

// From here on SIGUSR1 is noted as a request for the counts (nothing on Windows, which has none).
void hold_counts_signal();

// A stop has been asked for.
bool stop_asked();

// Whether the counts were asked for since the last call.
bool take_counts_request();

// Waits up to `seconds` for a stop. True when one has been asked for, now or before.
bool stop_signal_within(double seconds);
