// Shortcut of the scan (scan_continuation.cpp): the log read from where an earlier refresh's scan
// stopped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/settings.h"
#include "display/surface_overlay.h"
#include "spotlog/content_hash.h"
#include "spotlog/spot_record.h"

struct ScanContext;

// The steps of the rules' scan, in their order, for the continuation to run.
struct ScanSteps {
    void (*start)(ScanContext&);               // other_calls emptied, the shortcuts' notes dropped
    void (*open_log)(ScanContext&);            // the open, with its boundary
    void (*read_first_records)(ScanContext&);  // the leading item and the first record
    bool (*one_pass)(ScanContext&);            // the end test, then one pass unless at the end
    size_t (*record_loop)(ScanContext&);       // passes to the end of the log; their number
};

// What the cursor and colours of the surface are.
struct SurfaceTextState {
    int cursor_row = 1, cursor_column = 1;
    bool cursor_held = false;
    uint8_t foreground_index = 15, background_index = 0;
    bool operator==(const SurfaceTextState& other) const {
        return cursor_row == other.cursor_row && cursor_column == other.cursor_column &&
               cursor_held == other.cursor_held && foreground_index == other.foreground_index &&
               background_index == other.background_index;
    }
};

// Where a scan stopped and everything the outcome of the scan up to there depends on, kept for the
// next scans (see scan_continuation.cpp for why these are all). A plain value; a fresh one holds no
// checkpoint.
struct ScanCheckpoint {
    bool taken = false;
    uint64_t scans_continued = 0;  // how many scans went on from a checkpoint (the tests look)
    // What the scan was given: the nine settings and the chart's origin.
    Settings settings;
    int32_t chart_x0 = 0, chart_y0 = 0;
    // The log: the reading stopped at `position`, having read the bytes before `bytes_read`, whose
    // hash is `digest`; whether the file was flagged at its end there, and the line break partner
    // the last read looked for at the end of the file (0 when no read met the end of the file).
    uint64_t position = 0;
    uint64_t bytes_read = 0;
    ContentDigest digest;
    bool at_end_flag = false;
    int partner_sought = 0;
    // The values of ScanState as the scan left them, and how many passes of the record loop it made.
    ScanValues values;
    size_t passes = 0;
    // The first pass's echo test, the one step that read a value from before the scan (the
    // previous scan's last seconds): whether it came that far, the first pass's seconds and whether
    // the record was an echo.
    bool first_pass_read_seconds = false;
    int32_t first_pass_seconds = 0;
    bool first_pass_echo = false;
    // The surface: its cursor and colours at the start of the scan and where it stopped, and what the
    // scan drew, as an overlay.
    SurfaceTextState surface_at_start, surface_at_stop;
    SurfaceOverlay drawn;
    // The notes of the scan under way (kept here so that their memory is used again).
    SurfaceOverlay drawing;
};

// The scan, by the steps of the rules, from the checkpoint of an earlier scan where it holds, else
// from the start; it leaves a new checkpoint where its outcome allows one.
void scan_continuing(ScanContext& scan, const ScanSteps& steps);
