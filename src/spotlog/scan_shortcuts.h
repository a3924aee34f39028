// The scan's shortcuts, each in a file of its own and entered through one call from the record
// pass in scan.cpp; here are those calls and what the shortcuts keep from record to record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "display/surface_overlay.h"
#include "spotlog/content_hash.h"
#include "spotlog/spot_record.h"
#include "spotlog/substring_index.h"

struct ScanContext;

// A record as a pass looks at it: the rules' pass at the strings of ScanState::current, the
// plain-records shortcut at the bytes of the read buffer.
struct RecordView {
    std::string_view call, match_text, time_text;
    int16_t snr = 0;
    bool holds_no_control_byte = false;  // true only where the call and time text are known to hold none
};

// ---- scan_whole_times.cpp: plot positions and seconds of whole time fields in integers ----

// The numbers of a record that the scan computes: the seconds of the day and the spot's offsets
// from the chart origin.
struct RecordNumbers {
    int32_t seconds = 0;
    int32_t plot_x = 0;
    int32_t plot_y = 0;
};

// The numbers of a record whose time text is hh:mm:ss with digits in its three fields, as the rules'
// extended-precision arithmetic gives them; false, having changed nothing, for any other time text.
bool whole_time_numbers(std::string_view time_text, int16_t snr, RecordNumbers& numbers);

// What a pass shows and plots once its record has been read: the record, the call, match text and
// seconds of the record before it, and the record's numbers.
struct PassRecord {
    RecordView record;
    std::string_view prev_call, prev_match_text;
    int32_t prev_seconds = 0;
    RecordNumbers numbers;
};

// ---- scan_listed_filter.cpp: calls that cannot be watched or the own call, told at once ----

// The first bytes and lengths of the watched calls and the own call, noted at the start of every
// scan.
struct ListedCallFilter {
    uint64_t lengths_by_first_byte[256] = {};  // bit n set: one of them has n bytes and begins with it
};

ListedCallFilter listed_call_filter(const Settings& settings);

// False when the call equals none of the watched calls and the own call, as every comparison of
// the classification would find; true when it may equal one of them.
bool may_be_listed(const ListedCallFilter& filter, std::string_view call);

// ---- scan_joined_lines.cpp: the latest-spot line printed as one text, unchanged rows left out ----

// The other-calls rows as their last full rewrite left them: how many characters of the list they
// show, in which colours, and the stamps (text_row_stamp) of rows 26-29 right after it. Kept only
// while those characters hold no control byte.
struct OtherCallsRows {
    bool known = false;
    size_t shown_length = 0;
    uint8_t foreground_index = 0;
    uint8_t background_index = 0;
    uint32_t stamps[4] = {};
};

// The label "Latest spot:" as the last latest-spot line printed at once left it: the stamp of row 22
// right after that line, and the colours of the label.
struct LatestSpotLabel {
    bool known = false;
    uint32_t stamp = 0;
    uint8_t foreground_index = 0;
    uint8_t background_index = 0;
};

// A latest-spot line not printed yet: a run of plain records holds back its lines while nothing can
// see row 22 (scan_plain_records.cpp), and only the last one, and the parts of longer ones that it
// leaves, are ever printed. Its texts lie in the read buffer, which does not move during the run.
struct HeldLatestSpot {
    std::string_view call, time_text;
    int16_t snr = 0;
    uint8_t foreground_index = 0, background_index = 0;
};

struct HeldLatestSpots {
    bool holding = false;  // set by the run for the passes whose lines may be held back
    HeldLatestSpot lines[8];  // each printed after the one below it, and shorter than it
    size_t count = 0;
    // Byte k and bit k for lines[k], 0 from `count` up: how many cells it covers (its text, then
    // blanks up to the blanked cells), and whether "Latest spot:" is printed before it. Apart from
    // the lines, so that a new line finds those it covers without a branch per line.
    uint64_t paddeds = 0;
    uint32_t labels = 0;
};

// Prints the latest-spot line of the record (its label, the blanks and the pieces) as one text, when
// that gives what printing piece by piece gives; or, while lines are held back, holds it back. False,
// having done nothing but print the held lines, otherwise.
bool show_latest_spot_joined(ScanContext& scan, const RecordView& record);

// Prints the latest-spot lines held back, as they would have been printed, and leaves the cursor
// and colours as they are.
void print_held_latest_spots(ScanContext& scan);

// Rewrites the other-calls rows with `rewrite` (the rules' rewrite) only where that could change
// them, showing the first `shown_length` characters of the list.
void show_other_calls_unless_unchanged(ScanContext& scan, size_t shown_length, void (*rewrite)(ScanContext&));

// Whether the step boundaries of the next few steps would do nothing, and every drawing operation
// among them would run: no failure is pending, and the boundary hook runs only for a flag or a
// failure, and none is up. The shortcuts that leave out or join steps ask this first.
bool steps_ahead_quiet(const ScanContext& scan);

// ---- scan_plain_records.cpp: plain records passed straight from the read buffer ----

// Runs passes of the record loop, each for the plain record (scan_plain_records.cpp) that lies next
// in the read buffer, with `show_and_plot` (the rules' pass once its record is read), for as long as
// nothing is pending; ScanState then holds what those passes leave in it.
// Returns how many passes it ran.
size_t scan_plain_records(ScanContext& scan, void (*show_and_plot)(ScanContext&, const PassRecord&));

// ---- scan_continuation.cpp: the log read from where an earlier refresh's scan stopped ----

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
    // ScanState as the scan left it, and how many passes of the record loop it made.
    SpotRecord current;
    std::string prev_call, prev_match_text;
    int32_t prev_seconds = 0, seconds = 0;
    std::string other_calls;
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

// ---- what the shortcuts keep ----

struct ScanShortcutState {
    // Where the last scans stopped (scan_continuation.cpp).
    ScanCheckpoint checkpoint;
    // Answers whether a call already stands in other_calls (substring_index.h); emptied with the
    // list at the start of every scan.
    SubstringIndex other_calls_index;
    ListedCallFilter listed_call_filter;
    // Both are dropped at the start of every scan: row stamps are compared within one scan only.
    OtherCallsRows other_calls_rows;
    LatestSpotLabel latest_spot_label;
    HeldLatestSpots held_latest_spots;
};
