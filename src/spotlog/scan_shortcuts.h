// The scan's shortcuts, each in a file of its own and entered through one call from the record
// pass in scan.cpp; here are those calls and what the shortcuts keep from record to record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "spotlog/substring_index.h"

struct ScanContext;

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
bool whole_time_numbers(const std::string& time_text, int16_t snr, RecordNumbers& numbers);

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

// Prints the latest-spot line of the current record (its label, the blanks and the pieces) as one
// text, when that gives what printing piece by piece gives. False, having done nothing, otherwise.
bool show_latest_spot_joined(ScanContext& scan, std::string_view snr_and_blank);

// Rewrites the other-calls rows with `rewrite` (the rules' rewrite) only where that could change
// them, showing the first `shown_length` characters of the list.
void show_other_calls_unless_unchanged(ScanContext& scan, size_t shown_length, void (*rewrite)(ScanContext&));

// ---- what the shortcuts keep ----

struct ScanShortcutState {
    // Answers whether a call already stands in other_calls (substring_index.h); emptied with the
    // list at the start of every scan.
    SubstringIndex other_calls_index;
    ListedCallFilter listed_call_filter;
    // Both are dropped at the start of every scan: row stamps are compared within one scan only.
    OtherCallsRows other_calls_rows;
    LatestSpotLabel latest_spot_label;
};
