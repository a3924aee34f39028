// Shortcuts of the scan (scan_joined_lines.cpp): the latest-spot line printed as one text, and the
// label "Latest spot:" and the other-calls rows left as they are while they cannot have changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct ScanContext;
struct RecordView;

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
    bool holding = false;     // set by the run for the passes whose lines may be held back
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
