// The spot log scan, as the rules state it: one pass of the record loop per record of the heard
// log, every step followed by its step boundary. The shortcuts that stand in for some of these
// steps live beside it (scan_*.h, one header each) and are each entered through one call below.
#include "spotlog/scan.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>

#include "base/rounding.h"
#include "base/short_copy.h"
#include "display/frame.h"
#include "spotlog/scan_read_ahead.h"

namespace {

// The per-record values that decide how a spot is drawn.
struct SpotMarks {
    int32_t marker_colour = text_colour;
    int32_t listed = 0;
    int32_t echo = 0;
};

// Slices by character position: a slice past the end is empty, one that reaches it stops there.
std::string_view first_characters(std::string_view text, size_t count) { return text.substr(0, count); }
std::string_view middle_characters(std::string_view text, size_t position, size_t count) {
    if (position < 1 || position > text.size()) return std::string_view();
    return text.substr(position - 1, count);
}
std::string_view last_characters(std::string_view text, size_t count) {
    return text.size() <= count ? text : text.substr(text.size() - count);
}

// Runs of blanks that clear the scan's text areas before they are written.
std::string_view blanks(size_t count) {
    static const std::string row(text_columns, ' ');
    return std::string_view(row).substr(0, count);
}

void print_piece(ScanContext& scan, std::string_view text) {
    print_text(scan.surface, text);
    step_boundary(scan.boundary, no_step);
}

void draw_ring(ScanContext& scan, int64_t x, int64_t y, double radius, int32_t colour) {
    draw_circle(scan.surface, static_cast<double>(x), static_cast<double>(y), radius, colour);
    step_boundary(scan.boundary, no_step);
}

// Six items, one step: once a failure is raised the reader does nothing, so the items after
// the failing one keep their values.
void read_record(ScanContext& scan) {
    SpotRecord& record = scan.state.current;
    read_items(scan.files, log_file,
               {{&record.call},
                {&record.match_text},
                {&record.time_text},
                {&record.item4},
                {nullptr, &record.snr},
                {&record.item6}});
}

// Only 22 cells are blanked: a shorter spot after a long one leaves the tail of the long one.
void show_latest_spot(ScanContext& scan, const RecordView& record) {
    if (scan.shortcuts.joined_latest_spot && show_latest_spot_joined(scan, record)) return;
    print_at(scan.surface, latest_spot_label_place, latest_spot_label, scan.boundary);
    print_at(scan.surface, latest_spot_place, blanks(latest_spot_blanks), scan.boundary);
    locate_text(scan.surface, latest_spot_place.row, latest_spot_place.column);
    step_boundary(scan.boundary, no_step);
    // One print per piece: the fit rule may move a later piece to the next row on its own.
    with_latest_spot_pieces(record.call, record.time_text, record.snr,
                            [&scan](const auto&... pieces) { (print_piece(scan, pieces), ...); });
}

// Every comparison is made, so the last match wins: a watched call that is also the own call is
// drawn as the own call.
SpotMarks classify(const ScanContext& scan, std::string_view call) {
    SpotMarks marks;
    if (scan.shortcuts.listed_filter && !may_be_listed(scan.state.kept.listed_call_filter, call)) return marks;
    for (int k = 1; k <= 6; ++k) {
        if (same_short(call, scan.settings.watch_calls[k])) {
            marks.marker_colour = watch_colours[k];
            marks.listed = 1;
        }
    }
    if (same_short(call, scan.settings.own_call)) {
        marks.marker_colour = own_colour;
        marks.listed = 1;
    }
    return marks;
}

// The call and match text are joined before the comparison, so where the item boundary falls
// does not count.
bool is_echo(const PassRecord& pass) {
    if (!same_joined_texts(pass.record.call, pass.record.match_text, pass.prev_call, pass.prev_match_text))
        return false;
    return within_echo_window(pass.numbers.seconds, pass.prev_seconds);
}

// An echo is announced on the echo line; with echo display off it is drawn as an unlisted call,
// even when its call is watched or is the own call.
void handle_echo(ScanContext& scan, std::string_view call, SpotMarks& marks) {
    marks.marker_colour = own_colour;
    marks.echo = 1;
    marks.listed = 1;
    set_text_colour(scan.surface, text_colour);
    step_boundary(scan.boundary, no_step);
    const bool display = echo_display_on(scan.settings);
    print_at(scan.surface, echo_line_place, blanks(echo_line_blanks), scan.boundary);
    if (display) {
        locate_text(scan.surface, echo_line_place.row, echo_line_place.column);
        step_boundary(scan.boundary, no_step);
        print_piece(scan, call);
        print_piece(scan, echo_suffix);
    } else {
        marks.echo = 0;
        marks.listed = 0;
    }
}

// The characters of the list that other-calls row `row` shows.
std::string_view other_calls_slice(const std::string& other_calls, int32_t row) {
    const size_t first = 1 + other_calls_row_width * static_cast<size_t>(row - first_other_calls_row);
    return middle_characters(other_calls, first, other_calls_row_width);
}

// The other-calls rows written again: each blanked, then its slice of the list. Whatever lies
// beyond the fourth row stays in the list but is never shown.
void rewrite_other_calls_rows(ScanContext& scan) {
    for (int32_t row = first_other_calls_row; row <= last_other_calls_row; ++row) {
        print_at(scan.surface, {row, other_calls_column}, blanks(other_calls_row_width), scan.boundary);
        print_at(scan.surface, {row, other_calls_column}, other_calls_slice(scan.state.other_calls, row),
                 scan.boundary);
    }
}

void show_other_calls(ScanContext& scan) {
    if (scan.shortcuts.unchanged_rows) {
        const size_t shown_length = std::min(scan.state.other_calls.size(), other_calls_shown);
        show_other_calls_unless_unchanged(scan, shown_length, rewrite_other_calls_rows);
        return;
    }
    rewrite_other_calls_rows(scan);
}

// Whether find_text(other_calls, call) is not 0: the call stands somewhere in the list, perhaps
// inside a longer call or across the blank between two.
bool in_other_calls(ScanContext& scan, std::string_view call) {
    ScanState& state = scan.state;
    if (scan.shortcuts.other_calls_index)
        return !state.other_calls.empty() && text_contains(state.kept.other_calls_index, state.other_calls, call);
    return find_text(state.other_calls, call) != 0;
}

// The rings of a listed spot, in the order they are drawn.
struct SpotRings {
    CircleRing rings[std::size(marker_ring_radii) + 2 * std::size(outer_ring_radii)];
    int count = 0;
};

SpotRings spot_rings(const SpotMarks& marks) {
    SpotRings spot;
    auto ring = [&spot](int32_t radius, int32_t colour) {
        spot.rings[spot.count++] = CircleRing{static_cast<double>(radius), colour};
    };
    for (int32_t radius : marker_ring_radii) ring(radius, marks.marker_colour);
    if (marks.marker_colour == own_colour) {
        for (int32_t radius : outer_ring_radii) ring(radius, own_ring_colour);
    }
    // An echo carries the own colour, so these rings cover the red ones just drawn.
    if (marks.echo == 1) {
        for (int32_t radius : outer_ring_radii) ring(radius, text_colour);
    }
    return spot;
}

void draw_spot(ScanContext& scan, std::string_view call, const SpotMarks& marks, const RecordNumbers& numbers) {
    const int64_t x = static_cast<int64_t>(scan.chart.chart_x0) + numbers.plot_x;
    const int64_t y = static_cast<int64_t>(scan.chart.chart_y0) - numbers.plot_y;

    if (marks.listed != 1) {
        set_pixel_whole(scan.surface, x, y, text_colour);
        step_boundary(scan.boundary, no_step);
        if (!in_other_calls(scan, call)) scan.state.other_calls.append(call).push_back(' ');
        show_other_calls(scan);
        return;
    }
    set_pixel_whole(scan.surface, x, y, marks.marker_colour);
    step_boundary(scan.boundary, no_step);
    const SpotRings rings = spot_rings(marks);
    // Shortcut (display/concentric_circles.cpp): the rings drawn at once, where the boundaries
    // between them would do nothing.
    if (scan.shortcuts.concentric_circles && steps_ahead_quiet(scan) &&
        draw_circles_at_once(scan.surface, static_cast<double>(x), static_cast<double>(y), rings.rings, rings.count))
        return;
    for (int i = 0; i < rings.count; ++i) draw_ring(scan, x, y, rings.rings[i].radius, rings.rings[i].colour);
}

// Empties the other-calls list (and its index) and drops what the shortcuts noted of the last scan:
// row stamps are compared within one scan only, as the surface may be another one next time.
void start_scan(ScanContext& scan) {
    ScanState& state = scan.state;
    state.other_calls.clear();
    clear_index(state.kept.other_calls_index);
    state.kept.other_calls_rows = OtherCallsRows{};
    state.kept.latest_spot_label = LatestSpotLabel{};
    state.kept.held_latest_spots = HeldLatestSpots{};
    state.kept.listed_call_filter = listed_call_filter(scan.settings);
}

// What a pass does once its record has been read: the record is shown on the latest-spot line,
// classified, tested for an echo against the one before it, and plotted. It reads the record and
// the one before it only from `pass`.
void show_and_plot(ScanContext& scan, const PassRecord& pass) {
    show_latest_spot(scan, pass.record);
    SpotMarks marks = classify(scan, pass.record.call);
    if (is_echo(pass)) handle_echo(scan, pass.record.call, marks);
    draw_spot(scan, pass.record.call, marks, pass.numbers);
}

// One pass of the record loop: the record after the current one is read, shown on the latest-spot
// line, classified, tested for an echo and plotted.
void scan_next_record(ScanContext& scan) {
    ScanState& state = scan.state;
    assign_short(state.prev_call, state.current.call.data(), state.current.call.size());
    assign_short(state.prev_match_text, state.current.match_text.data(), state.current.match_text.size());
    state.prev_seconds = state.seconds;
    read_record(scan);
    step_boundary(scan.boundary, step_next_record);
    // The seconds of the day and the spot's offsets are plain functions of the record, so they are
    // all worked out as soon as it has been read.
    const SpotRecord& current = state.current;
    const RecordView record{current.call, current.match_text, current.time_text, current.snr};
    const RecordNumbers numbers = record_numbers(record.time_text, record.snr, scan.shortcuts);
    state.seconds = numbers.seconds;
    show_and_plot(scan, PassRecord{record, state.prev_call, state.prev_match_text, state.prev_seconds, numbers});
}

// Opens the log on file number 1.
void open_log(ScanContext& scan) {
    open_for_items(scan.files, scan.settings.log_path, log_file);
    step_boundary(scan.boundary, step_open_log);
}

// The leading item, read and discarded, and the first record. The first record only serves as the
// previous record of the first pass: it is never shown or drawn, and gets no seconds of its own.
void read_first_records(ScanContext& scan) {
    // Shortcut (scan_read_ahead.cpp): the log read ahead on a second thread.
    if (scan.shortcuts.read_ahead) read_log_ahead(scan);
    std::string leading_item;
    read_text_item(scan.files, log_file, leading_item);
    step_boundary(scan.boundary, step_leading_item);
    read_record(scan);
    step_boundary(scan.boundary, step_first_record);
}

// The end test, then a pass unless the log is at its end; false at the end. The end test fails
// only when the log is not open, and then answers "at the end", so the scan ends after the report.
bool scan_one_pass(ScanContext& scan) {
    const bool at_end = at_end_of_file(scan.files, log_file);
    step_boundary(scan.boundary, step_end_test);
    if (at_end) return false;
    scan_next_record(scan);
    return true;
}

// The record loop, to the end of the log; returns how many passes it made.
size_t scan_records(ScanContext& scan) {
    size_t passes = 0;
    for (;;) {
        // Shortcut (scan_plain_records.cpp): plain records that lie whole in the read buffer are
        // passed straight from it, as long as nothing is pending.
        if (scan.shortcuts.plain_records) passes += scan_plain_records(scan, show_and_plot);
        if (!scan_one_pass(scan)) return passes;
        ++passes;
    }
}

}  // namespace

// The steps in the rules' order. The shortcuts that stand beside the whole scan rather than beside
// one step are objects the scan opens first and asks on the way: the reader running ahead, and the
// continuation from an earlier scan's checkpoint. Both put their hooks in front of the scan's step
// boundaries, so `scan` is a copy of what the caller gave.
void scan_spot_log(ScanContext& given) {
    ScanContext scan = given;
    // Shortcut (scan_read_ahead.cpp): a reader that the scan starts to read the log ahead on a
    // second thread is stopped when a boundary acts and when the scan ends.
    ScanReadAhead read_ahead(scan);
    // Shortcut (scan_continuation.cpp): the log read on from where the scan of an earlier refresh
    // stopped, when its part before that is unchanged and everything else the earlier scan depended
    // on is the same.
    ScanContinuation continuation(scan);

    start_scan(scan);
    open_log(scan);
    size_t passes = 0;
    if (!continuation.take_up_checkpoint(scan, passes)) {
        read_first_records(scan);
        if (scan_one_pass(scan)) {
            passes = 1;
            continuation.first_pass_made(scan);
        }
    }
    if (passes > 0) passes += scan_records(scan);
    continuation.keep_checkpoint(scan, passes);
}

int32_t seconds_of_day(std::string_view time_text) {
    const long double hours = text_value(first_characters(time_text, 2));
    const long double minutes = text_value(middle_characters(time_text, 4, 2));
    const long double seconds = text_value(last_characters(time_text, 2));
    return saturated_int32(round_half_even(hours * 3600.0L + minutes * 60.0L + seconds));
}

// 24 pixels per hour and 0.4 per minute across.
int32_t plot_x_of(std::string_view time_text) {
    const long double hours = text_value(first_characters(time_text, 2));
    const long double minutes = text_value(middle_characters(time_text, 4, 2));
    return saturated_int32(round_half_even(hours * 24.0L + minutes / 2.5L));
}

// 6.4 pixels per dB up (6.4 taken as the nearest double), 0 dB 65 above the base line.
int32_t plot_y_of(int16_t snr) {
    return saturated_int32(round_half_even(static_cast<long double>(snr) * static_cast<long double>(6.4) + 65.0L));
}

int32_t find_text(std::string_view haystack, std::string_view needle) {
    if (haystack.empty()) return 0;
    if (needle.empty()) return 1;
    const size_t found = haystack.find(needle);
    if (found == std::string_view::npos) return 0;
    // Positions beyond the 32-bit range (a list of over 2 GB) are reported as its largest value.
    if (found >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(found + 1);
}
