// The spot log scan: at every refresh the whole heard log is read again from its start and each
// record is shown on the latest-spot line, classified, tested for an echo and plotted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "base/short_copy.h"
#include "base/shortcuts.h"
#include "base/step_boundary.h"
#include "base/text_numbers.h"
#include "display/chart_layout.h"
#include "display/surface.h"
#include "items/item_file.h"
#include "items/record_numbers.h"
#include "spotlog/scan_continuation.h"
#include "spotlog/scan_joined_lines.h"
#include "spotlog/scan_listed_filter.h"
#include "spotlog/scan_plain_records.h"
#include "spotlog/scan_whole_times.h"
#include "spotlog/spot_record.h"
#include "spotlog/substring_index.h"

// The heard log is read on file number 1.
constexpr int32_t log_file = 1;

// Whether a followed directly by b is the same text as c followed directly by d: the echo test's
// comparison, made for every record.
inline bool same_joined_texts(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
    // The lengths and the first bytes are compared together first: most records follow another
    // call, often as long as theirs, so that a test of the lengths alone would go either way
    // unforeseeably, while both together mostly fail.
    auto first_byte = [](std::string_view first, std::string_view second) {
        const std::string_view from = first.empty() ? second : first;
        return from.empty() ? 256u : static_cast<unsigned>(static_cast<uint8_t>(from[0]));
    };
    const bool lengths_differ = a.size() + b.size() != c.size() + d.size();
    const bool first_bytes_differ = first_byte(a, b) != first_byte(c, d);
    if (lengths_differ | first_bytes_differ) return false;
    if (a.size() == c.size()) return same_short(a, c) && same_short(b, d);
    auto joined = [](std::string_view first, std::string_view second, size_t i) {
        return i < first.size() ? first[i] : second[i - first.size()];
    };
    for (size_t i = 0; i < a.size() + b.size(); ++i)
        if (joined(a, b, i) != joined(c, d, i)) return false;
    return true;
}

// The time test of an echo: the record comes less than 20 seconds after the one before it,
// compared without wrapping at the 32-bit limit.
inline bool within_echo_window(int32_t seconds, int32_t prev_seconds) {
    return static_cast<int64_t>(seconds) < static_cast<int64_t>(prev_seconds) + 20;
}

// The latest-spot line after its blanks, printed from latest_spot_place: the call, a blank, the time
// text, a blank, the SNR's number text with its blank, and latest_spot_end. Calls `use` with the
// pieces in that order and returns what it returns.
template <typename Use>
auto with_latest_spot_pieces(std::string_view call, std::string_view time_text, int16_t snr, Use&& use) {
    char number[8];
    return use(call, " ", time_text, " ", number_text_and_blank(snr, number), latest_spot_end);
}
// The length of those pieces together, found without making the SNR's text.
inline size_t latest_spot_length(std::string_view call, std::string_view time_text, int16_t snr) {
    return call.size() + 1 + time_text.size() + 1 + number_text_and_blank_length(snr) + latest_spot_end.size();
}

// A record as a pass looks at it: the rules' pass at the strings of ScanState::current, the
// plain-records shortcut at the bytes of the read buffer.
struct RecordView {
    std::string_view call, match_text, time_text;
    int16_t snr = 0;
    bool holds_no_control_byte = false;  // true only where the call and time text are known to hold none
};

// What a pass shows and plots once its record has been read: the record, the call, match text and
// seconds of the record before it, and the record's numbers.
struct PassRecord {
    RecordView record;
    std::string_view prev_call, prev_match_text;
    int32_t prev_seconds = 0;
    RecordNumbers numbers;
};

// What the shortcuts keep from record to record, each in the shortcut's own type.
struct ScanShortcutState {
    // Where the last scans stopped (scan_continuation.h).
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

// What the scan keeps; it lives for the whole run, not for one scan: the values the rules define
// (spot_record.h), and what the shortcuts keep beside them.
struct ScanState : ScanValues {
    ScanShortcutState kept;
};

// Everything one scan reads and writes.
struct ScanContext {
    const Settings& settings;
    const ChartConstants& chart;
    ScanState& state;
    ItemFiles& files;
    DrawingSurface& surface;
    StepBoundary boundary;
    Shortcuts shortcuts = Shortcuts::all();
    // Set by the plain-records run for its passes that begin with nothing pending and raise
    // nothing (scan_plain_records.cpp): the shortcuts need not ask again.
    bool quiet_pass = false;
};

// Whether the step boundaries of the next few steps would do nothing, and every drawing operation
// among them would run: no failure is pending, and the boundary hook runs only for a flag or a
// failure, and none is up. The shortcuts that leave out or join steps ask this first.
inline bool steps_ahead_quiet(const ScanContext& scan) {
    if (scan.quiet_pass) return true;
    if (scan.surface.failures && failure_pending(*scan.surface.failures)) return false;
    return nothing_pending(scan.boundary);
}

// Reads the log named by the settings on file number 1 and plots it. Leaves file 1 open.
void scan_spot_log(ScanContext& scan);

// round(h x 3600 + m x 60 + s) of the time text's hours (characters 1-2), minutes (4-5) and
// seconds (the last two), read with text_value, in extended precision.
int32_t seconds_of_day(std::string_view time_text);
// The spot's offsets from the chart origin: round(h x 24 + m / 2.5) of the time text's hours and
// minutes, and round(snr x 6.4 + 65), in extended precision.
int32_t plot_x_of(std::string_view time_text);
int32_t plot_y_of(int16_t snr);
// The numbers the scan works out for a record: seconds_of_day and plot_x_of of its time text and
// plot_y_of its SNR, by the whole-times shortcut where it is taken and applies.
inline RecordNumbers record_numbers(std::string_view time_text, int16_t snr, const Shortcuts& shortcuts) {
    RecordNumbers numbers;
    if (shortcuts.whole_times && whole_time_numbers(time_text, snr, numbers)) return numbers;
    return RecordNumbers{seconds_of_day(time_text), plot_x_of(time_text), plot_y_of(snr)};
}
// 1-based position of the first occurrence of needle in haystack, 0 when absent.
int32_t find_text(std::string_view haystack, std::string_view needle);
