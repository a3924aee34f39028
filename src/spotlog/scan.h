// The spot log scan: at every refresh the whole heard log is read again from its start and each
// record is shown on the latest-spot line, classified, tested for an echo and plotted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/step_boundary.h"
#include "base/settings.h"
#include "display/frame.h"
#include "display/surface.h"
#include "spotlog/item_file.h"
#include "spotlog/substring_index.h"

// One record of the heard log, fields in file order.
struct SpotRecord {
    std::string call;
    std::string match_text;  // joined after the call for the echo test
    std::string time_text;   // hh:mm:ss by character positions
    std::string item4;       // read, not used
    int16_t snr = 0;
    std::string item6;       // read, not used
};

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

// The first bytes and lengths of the watched calls and the own call, noted at the start of every
// scan: a call of 1 to 63 bytes can equal one of them only if one of them begins with the same byte
// and is as long, so most calls of a log need no comparison at all.
struct ListedCallFilter {
    uint64_t lengths_by_first_byte[256] = {};  // bit n set: one of them has n bytes and begins with it
};

// What the scan keeps; it lives for the whole run, not for one scan.
struct ScanState {
    SpotRecord current;
    std::string prev_call;
    std::string prev_match_text;
    int32_t prev_seconds = 0;
    int32_t seconds = 0;
    std::string other_calls;  // every unlisted call of this scan, each followed by one blank

    // Answers whether a call already stands in other_calls without searching the whole list; it
    // is emptied with the list at the start of every scan.
    SubstringIndex other_calls_index;
    ListedCallFilter listed_call_filter;
    // Set to search other_calls with find_text, and to compare every call with every watched call
    // and the own call, at every record instead: the reference that tests compare the index and the
    // filter with.
    bool literal_search = false;

    // Let a record leave out the prints that would change nothing; both are dropped at the start
    // of every scan.
    OtherCallsRows other_calls_rows;
    LatestSpotLabel latest_spot_label;
    // Set to take every step of the rules at every record, none left out or joined: the latest-spot
    // line printed piece by piece, the other-calls rows rewritten for every unlisted call, the red
    // rings of an echo drawn before the white ones cover them. The reference that tests compare the
    // shortcuts with.
    bool literal_steps = false;
};

// Everything one scan reads and writes.
struct ScanContext {
    const Settings& settings;
    const ChartConstants& chart;
    ScanState& state;
    ItemFiles& files;
    DrawingSurface& surface;
    StepBoundary boundary;
};

// Reads the log named by the settings on file number 1 and plots it. Leaves file 1 open.
void scan_spot_log(ScanContext& scan);

int32_t seconds_of_day(const std::string& time_text);
// The spot's offsets from the chart origin: round(h x 24 + m / 2.5) of the time text's hours and
// minutes, and round(snr x 6.4 + 65).
int32_t plot_x_of(const std::string& time_text);
int32_t plot_y_of(int16_t snr);
long double text_value(std::string_view text);
std::string number_text(int16_t n);
// 1-based position of the first occurrence of needle in haystack, 0 when absent.
int32_t find_text(const std::string& haystack, const std::string& needle);
