/*
 * Keeps the first failure for later reporting, or hands a critical one straight to the installed
 * reporter without marking it pending, and gives codes their fixed texts.
 */
#include "base/failure.h"

void raise_error(FailureState& failures, int32_t code) {
    if ((code == 259 || code == 260) && failures.report_critical) {
        failures.report_critical(failures.critical_context, code);
        return;
    }
    if (failures.pending_failure != 0) return;  // the first failure of a step wins
    // A stored 0 would read as nothing pending, so a failure raised with code 0 is kept as 5 and
    // still counts.
    failures.pending_failure = code < 1 ? 5 : code;
}

const char* failure_message(int32_t code) {
    switch (code) {
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 55: return "File already open";
    case 62: return "Input past end of file";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 259: return "Cannot find dynamic library file";
    case 260: return "Sub/Function does not exist in dynamic library";
    default: return "Unprintable error";
    }
}
