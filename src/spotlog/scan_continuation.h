// Shortcut of the scan (scan_continuation.cpp): the log read from where an earlier refresh's scan
// stopped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/settings.h"
#include "base/step_boundary.h"
#include "display/surface.h"
#include "display/surface_overlay.h"
#include "items/content_hash.h"
#include "spotlog/spot_record.h"
#include "spotlog/substring_index.h"

struct ScanContext;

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
    TextState surface_at_start, surface_at_stop;
    SurfaceOverlay drawn;
    // The notes of the scan under way (kept here so that their memory is used again).
    SurfaceOverlay drawing;
};

// The continuation of one scan, opened by the scan before its first step. It watches the scan's
// step boundaries (it puts its own hook in front of the scan's), and the scan asks it twice: once
// the log is open, whether to take up the checkpoint of an earlier scan and go on from where that
// stopped; and at the end, to keep a checkpoint of this scan where its outcome allows one. While
// the scan's shortcuts leave it out, it does nothing and takes nothing up.
struct ScanContinuation {
    explicit ScanContinuation(ScanContext& scan);
    ~ScanContinuation();
    ScanContinuation(const ScanContinuation&) = delete;
    ScanContinuation& operator=(const ScanContinuation&) = delete;

    // Asked once the log has been opened: true when the checkpoint held and was taken up (ScanState,
    // the surface and the reader are as its scan left them, and `passes` its number of passes);
    // false when the scan is to read the log from its start. From here on it notes what the scan
    // draws.
    bool take_up_checkpoint(ScanContext& scan, size_t& passes);
    // Told after the first pass of a scan from the start.
    void first_pass_made(const ScanContext& scan);
    // Asked at the scan's end, with the passes the scan made in all.
    void keep_checkpoint(ScanContext& scan, size_t passes);

    // The first pass's echo test: whether it read the seconds from before the scan, the pass's own
    // seconds and whether its record was an echo.
    struct FirstPass {
        bool read_seconds = false;
        int32_t seconds = 0;
        bool echo = false;
    };

private:
    static void watch(void* context, uint32_t step_number);

    bool taken = false;    // the shortcut is taken in this scan
    StepBoundary watched;  // the scan's boundary before this one watched it
    bool acted = false;    // a boundary of this scan ran its hook (reported, held or ended)
    TextState at_start;    // the surface's text state when the scan began
    int32_t seconds_before = 0;
    bool may = false;      // all the checkpoint depends on, but the log, is as it was
    SubstringIndex index;  // the other-calls list's index, kept aside for the checkpoint's list
    FirstPass first_pass;
    DrawingSurface* noted = nullptr;  // the surface whose drawing is noted, while it is
};
