// Shortcut of the scan: plain records passed straight from the read buffer.
//
// A pass of the record loop tests the end of the log, copies the current record's call, match text
// and seconds to the previous ones, reads the next record's six items into ScanState::current, and
// then shows and plots it. Nearly every record of a log lies plain in the read buffer (see
// PlainRecord), and then the rules' reading gives its items as they stand there. This shortcut runs
// such passes one after the other with the items looked at where they lie: the end test answers
// "not at the end" (the record's bytes are in the buffer, as the reader's own end-test shortcut
// answers), the read raises nothing, and the steps after it (show_and_plot, the rules' own) see the
// same record and the same record before it. Only ScanState's copies are left out while the run
// lasts: the current record, the previous call and match text and the two seconds are written into
// it once, when the run ends, as the last pass would have left them. Nothing reads them meanwhile:
// the steps are handed the record and the one before it, and the boundaries between the passes do
// nothing (the run goes on only while nothing is pending; a flag raised by another thread meanwhile
// is seen at the next boundary, as if it had been raised a moment later, and should a boundary's
// hook end the program, ScanState is still written first). A pass whose texts hold no control byte
// cannot pause (no bell), so its own boundaries are left out as well: nothing is pending when it
// begins and nothing it does raises a failure, so they too would do nothing.
#include <algorithm>
#include <utility>

#include "base/short_copy.h"
#include "items/item_file_from_buffer.h"
#include "spotlog/scan.h"

namespace {

// The records of a run as views: the buffer does not move while the run lasts (no read asks the
// system for bytes), and the record before the first is ScanState's own current record, which the
// run leaves alone until it ends. Two records take turns: each is read into the one that the pass
// before last read, so that the current record stays where it was read and is never copied (a read
// that finds no plain record leaves it alone too).
struct PlainRun {
    ScanContext& scan;
    ScanState& state;
    size_t passes = 0;
    PlainRecord records[2];
    PlainRecord* reading = &records[0];  // the record that the next pass reads into
    PlainRecord* current = &records[1];  // the record that the last pass read
    PassRecord pass;                     // the current pass: its record, the record before it and their numbers

    explicit PlainRun(ScanContext& scan_context) : scan(scan_context), state(scan_context.state) {
        pass.record.call = state.current.call;
        pass.record.match_text = state.current.match_text;
        pass.numbers.seconds = state.seconds;
    }
    PlainRun(const PlainRun&) = delete;
    PlainRun& operator=(const PlainRun&) = delete;

    // The latest-spot lines held back are printed while their texts are still in the buffer; then
    // what the passes left is written into ScanState: the previous call and match text first, as
    // they may be the current record's own texts.
    ~PlainRun() {
        state.kept.held_latest_spots.holding = false;
        print_held_latest_spots(scan);
        if (passes == 0) return;
        assign_short(state.prev_call, pass.prev_call.data(), pass.prev_call.size());
        assign_short(state.prev_match_text, pass.prev_match_text.data(), pass.prev_match_text.size());
        state.prev_seconds = pass.prev_seconds;
        state.seconds = pass.numbers.seconds;
        SpotRecord& record = state.current;
        for (auto [target, item] : {std::pair{&record.call, 0},
                                    {&record.match_text, 1},
                                    {&record.time_text, 2},
                                    {&record.item4, 3},
                                    {&record.item6, 5}})
            assign_short(*target, current->items[item].data(), current->items[item].size());
        record.snr = current->snr;
    }
};

}  // namespace

size_t scan_plain_records(ScanContext& scan, void (*show_and_plot)(ScanContext&, const PassRecord&)) {
    ItemFile* file = plain_record_file(scan.files, log_file);
    if (!file) return 0;
    PlainRun run(scan);
    // Each pass begins with nothing pending and raises nothing, so its boundaries would do nothing.
    // They are left out where the pass prints no control byte: then nothing in it (no bell) pauses
    // the program thread, during which a flag could be raised that the next boundary would see.
    ScanContext quiet = scan;
    quiet.boundary = StepBoundary{};
    quiet.quiet_pass = true;
    const std::string& other_calls = scan.state.other_calls;
    size_t shown_looked_at = 0;
    bool shown_glyphs_only = true;  // the part of the other-calls list that its rows show
    HeldLatestSpots& held = scan.state.kept.held_latest_spots;
    PassRecord& pass = run.pass;
    // Whether anything is pending is asked before the first pass, after every pass that ran its
    // boundaries, and otherwise once every 64 passes: a quiet pass raises nothing, so what can be up
    // since is a flag raised by another thread, seen a few records later as if raised a moment later.
    constexpr int quiet_passes_between_questions = 64;
    int quiet_passes_unasked = 0;
    for (;;) {
        if (quiet_passes_unasked == 0) {
            if (!steps_ahead_quiet(scan)) break;
            quiet_passes_unasked = quiet_passes_between_questions;
        }
        if (!plain_record_ahead(*file, *run.reading)) break;
        std::swap(run.reading, run.current);
        const PlainRecord& next = *run.current;
        pass_plain_record(*file, next);
        ++run.passes;
        pass.prev_call = pass.record.call;
        pass.prev_match_text = pass.record.match_text;
        pass.prev_seconds = pass.numbers.seconds;
        pass.record.call = next.items[0];
        pass.record.match_text = next.items[1];
        pass.record.time_text = next.items[2];
        pass.record.snr = next.snr;
        pass.record.holds_no_control_byte = next.items_above_comma;  // control bytes all lie below the comma
        // Worked out by the reader running ahead, where it found the record (scan_read_ahead.cpp).
        pass.numbers =
            next.worked_out ? *next.worked_out : record_numbers(pass.record.time_text, pass.record.snr, scan.shortcuts);
        if (shown_looked_at != std::min(other_calls.size(), other_calls_shown)) {
            shown_looked_at = std::min(other_calls.size(), other_calls_shown);
            shown_glyphs_only = prints_as_glyphs(std::string_view(other_calls).substr(0, shown_looked_at));
        }
        const bool quiet_pass = pass.record.holds_no_control_byte && shown_glyphs_only;
        // The latest-spot line is held back where nothing can see row 22 before the next pass or the
        // end of the run: a quiet pass whose spot (and its rings) lies well away from the row.
        const int32_t spot_y = scan.chart.chart_y0 - pass.numbers.plot_y;
        const int32_t row_top = (latest_spot_place.row - 1) * glyph_height, row_bottom = row_top + glyph_height - 1;
        held.holding = quiet_pass && scan.shortcuts.joined_latest_spot &&
                       (spot_y + max_ring_radius < row_top || spot_y - max_ring_radius > row_bottom);
        if (!held.holding) print_held_latest_spots(scan);
        show_and_plot(quiet_pass ? quiet : scan, pass);
        quiet_passes_unasked = quiet_pass ? quiet_passes_unasked - 1 : 0;
    }
    return run.passes;
}
