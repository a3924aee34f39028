// Shortcut of the scan: the heard log read ahead on a second thread (scan_read_ahead.cpp).
#pragma once

struct ScanContext;

// Runs `scan_steps` (the scan) so that a reader running ahead, which the scan may start for the log
// (item_file_read_ahead.h), hands nothing on once a step boundary acts, and is stopped, its thread
// joined, when the scan ends or is left by an exception.
void scan_with_read_ahead(ScanContext& scan, void (*scan_steps)(ScanContext&));

// Starts the reader running ahead for a scan of the log from its start, where it is allowed and
// pays (item_file_read_ahead.h): the log has just been opened and nothing is pending.
void read_log_ahead(ScanContext& scan);
