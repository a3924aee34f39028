// Shortcut of the scan: the heard log read ahead on a second thread (scan_read_ahead.cpp).
#pragma once

#include "base/step_boundary.h"

struct ScanContext;
struct ItemFiles;

// The reader running ahead, for one scan, opened by the scan before its first step: it puts its own
// hook in front of the scan's step boundaries, so that a reader the scan starts (read_log_ahead)
// hands nothing on once a boundary acts, and when the scan ends or is left by an exception it stops
// that reader and joins its thread. While the scan's shortcuts leave it out, it does nothing.
struct ScanReadAhead {
    explicit ScanReadAhead(ScanContext& scan);
    ~ScanReadAhead();
    ScanReadAhead(const ScanReadAhead&) = delete;
    ScanReadAhead& operator=(const ScanReadAhead&) = delete;

private:
    static void stop_then_run(void* context, uint32_t step_number);

    ItemFiles* files = nullptr;  // set while the shortcut is taken
    StepBoundary given;          // the scan's boundary before this one stood in front of it
};

// Starts the reader running ahead for a scan of the log from its start, where it is allowed and
// pays (item_file_read_ahead.h): the log has just been opened and nothing is pending.
void read_log_ahead(ScanContext& scan);
