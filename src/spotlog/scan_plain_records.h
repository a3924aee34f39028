// Shortcut of the scan (scan_plain_records.cpp): plain records passed straight from the read buffer.
#pragma once

#include <cstddef>

struct ScanContext;
struct PassRecord;

// Runs passes of the record loop, each for the plain record (scan_plain_records.cpp) that lies next
// in the read buffer, with `show_and_plot` (the rules' pass once its record is read), for as long as
// nothing is pending; ScanState then holds what those passes leave in it.
// Returns how many passes it ran.
size_t scan_plain_records(ScanContext& scan, void (*show_and_plot)(ScanContext&, const PassRecord&));
