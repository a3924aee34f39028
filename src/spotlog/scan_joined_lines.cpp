// Shortcuts of the scan's text lines: the latest-spot line printed as one text, and the label
// "Latest spot:" and the other-calls rows left as they are while they cannot have changed.
//
// Each leaves out or joins drawing steps that cannot fail, and only while the step boundaries
// between them would do nothing: no failure is pending, and the boundary hook runs only for a flag
// or a failure, and none is up (steps_ahead_quiet). A flag that another thread raises meanwhile is
// seen at the scan's next boundary, as if it had been raised a moment later.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/short_copy.h"
#include "display/frame.h"
#include "spotlog/scan.h"

namespace {

// A run of blanks printed at a place and then pieces printed one after the other from the same
// place, joined into one text.
struct LineOverBlanks {
    static constexpr size_t room = text_columns;  // as many as any row has from its column on
    char text[room];
    size_t length = 0;  // of the pieces
    size_t padded = 0;  // of the text printed: the pieces, then blanks up to the blanked cells
};

// The pieces joined over the blanks, when printing them as one text is exact: they hold no control
// byte and end in the row (at most 81 - column bytes). No piece but the last can then reach column
// 80, so the fit rule moves none and none finds the cursor held: piece by piece they fill the same
// cells with the same glyphs as the joined text, and leave the cursor where it does (in column 80
// and held when it ends there). The blanks only show where the pieces are shorter, so the text is
// padded with blanks to their number. False when it is not exact.
// (The pieces are a parameter pack so that the fixed ones are joined as the constants they are.)
template <typename... Pieces>
bool join_over_blanks(LineOverBlanks& line, TextPlace place, size_t blanked, bool glyphs_known,
                      const Pieces&... pieces) {
    const size_t fits = static_cast<size_t>(text_columns - place.column + 1);
    line.length = (std::string_view(pieces).size() + ...);
    line.padded = std::max(line.length, blanked);
    if (line.padded > fits) return false;
    char* end = line.text;
    ((copy_short(end, std::string_view(pieces).data(), std::string_view(pieces).size()),
      end += std::string_view(pieces).size()),
     ...);
    fill_short(end, ' ', line.padded - line.length);
    return glyphs_known || prints_as_glyphs(std::string_view(line.text, line.length));
}

// Prints a joined line at its place, leaving the cursor after its pieces.
void print_line_over_blanks(DrawingSurface& surface, TextPlace place, const LineOverBlanks& line) {
    locate_text(surface, place.row, place.column);
    print_glyphs(surface, std::string_view(line.text, line.padded));
    if (line.padded != line.length) locate_text(surface, place.row, place.column + static_cast<int32_t>(line.length));
}

// Whether "Latest spot:" stands in row 22 in the colours of the surface: the last line printed or held
// back there left it, in these colours, and nothing has changed the row since (its stamp).
bool latest_spot_label_shown(const ScanContext& scan) {
    const LatestSpotLabel& label = scan.state.kept.latest_spot_label;
    const DrawingSurface& surface = scan.surface;
    return label.known && label.stamp == text_row_stamp(surface, latest_spot_place.row) &&
           label.foreground_index == surface.text.foreground_index &&
           label.background_index == surface.text.background_index;
}

// How many of the held lines are longer than a line that covers `padded` cells (1 to 81), and so
// stay below it: the longer lines lie at the bottom of the stack. A byte of `paddeds` is at most 81,
// so adding 127 - padded to it sets its top bit exactly when it is longer, and carries into no other
// byte; the lines the new one covers, a number that varies from record to record, are then found
// without a branch for each.
size_t held_lines_longer(uint64_t paddeds, size_t padded) {
    constexpr uint64_t each_byte = 0x0101010101010101u;
    const uint64_t longer = (paddeds + each_byte * (127 - padded)) >> 7 & each_byte;
    return static_cast<size_t>((longer * each_byte) >> 56);  // the sum of the bytes
}

// Holds the line back. Why the picture comes out the same when the held lines are printed later:
// nothing looks at row 22 or changes it before then (the run holds lines back only in passes that
// draw nowhere near the row and cannot pause, and prints them before any other pass); every line
// covers the cells of a held line that is not longer than it, which is then never printed, and the
// label moves to the line that covers it (in the same colours, or it would be printed again anyway);
// each held line keeps its colours; and the cursor is left as printing the line would leave it.
bool hold_latest_spot(ScanContext& scan, const RecordView& record) {
    const size_t length = latest_spot_length(record.call, record.time_text, record.snr);
    const size_t fits = static_cast<size_t>(text_columns - latest_spot_place.column + 1);
    const size_t padded = std::max(length, latest_spot_blanks);
    if (!record.holds_no_control_byte || padded > fits || !steps_ahead_quiet(scan)) return false;
    HeldLatestSpots& held = scan.state.kept.held_latest_spots;
    DrawingSurface& surface = scan.surface;
    const bool label_shown = latest_spot_label_shown(scan);
    bool note_label = !label_shown;  // else the label noted is the one to note
    size_t below = held_lines_longer(held.paddeds, padded);
    if (below == std::size(held.lines)) {
        print_held_latest_spots(scan);
        below = 0;
        note_label = true;
    }
    const uint32_t lines_below = (uint32_t{1} << below) - 1;
    const bool label = !label_shown || (held.labels & ~lines_below) != 0;
    held.paddeds = (held.paddeds & ((uint64_t{1} << (8 * below)) - 1)) | static_cast<uint64_t>(padded) << (8 * below);
    held.labels = (held.labels & lines_below) | static_cast<uint32_t>(label) << below;
    held.count = below + 1;
    HeldLatestSpot& line = held.lines[below];
    line.call = record.call;
    line.time_text = record.time_text;
    line.snr = record.snr;
    line.foreground_index = surface.text.foreground_index;
    line.background_index = surface.text.background_index;
    if (note_label)
        scan.state.kept.latest_spot_label =
            LatestSpotLabel{true, text_row_stamp(surface, latest_spot_place.row), surface.text.foreground_index,
                            surface.text.background_index};
    // The cursor as print_line_over_blanks leaves it.
    surface.text.cursor_row = latest_spot_place.row;
    surface.text.cursor_held =
        padded == length && latest_spot_place.column + static_cast<int32_t>(padded) > text_columns;
    surface.text.cursor_column =
        surface.text.cursor_held ? text_columns : latest_spot_place.column + static_cast<int32_t>(length);
    return true;
}

}  // namespace

// The label is printed again only when row 22 may have changed since the last line printed this way
// (its stamp moved) or the colours differ; otherwise its cells hold it already.
bool show_latest_spot_joined(ScanContext& scan, const RecordView& record) {
    if (scan.state.kept.held_latest_spots.holding) {
        if (hold_latest_spot(scan, record)) return true;
        print_held_latest_spots(scan);
    }
    LineOverBlanks line;
    // The SNR's text and the fixed pieces are glyphs, so only the call and the time text may hold a
    // control byte.
    const bool joined = with_latest_spot_pieces(record.call, record.time_text, record.snr, [&](const auto&... pieces) {
        return join_over_blanks(line, latest_spot_place, latest_spot_blanks, record.holds_no_control_byte, pieces...);
    });
    if (!joined || !steps_ahead_quiet(scan)) return false;
    DrawingSurface& surface = scan.surface;
    if (!latest_spot_label_shown(scan)) {
        locate_text(surface, latest_spot_label_place.row, latest_spot_label_place.column);
        print_text(surface, latest_spot_label);
    }
    print_line_over_blanks(surface, latest_spot_place, line);
    scan.state.kept.latest_spot_label = LatestSpotLabel{true, text_row_stamp(surface, latest_spot_place.row),
                                                        surface.text.foreground_index, surface.text.background_index};
    return true;
}

void print_held_latest_spots(ScanContext& scan) {
    HeldLatestSpots& held = scan.state.kept.held_latest_spots;
    if (held.count == 0) return;
    DrawingSurface& surface = scan.surface;
    const int cursor_row = surface.text.cursor_row, cursor_column = surface.text.cursor_column;
    const bool cursor_held = surface.text.cursor_held;
    const uint8_t foreground = surface.text.foreground_index, background = surface.text.background_index;
    for (size_t k = 0; k < held.count; ++k) {
        const HeldLatestSpot& spot = held.lines[k];
        surface.text.foreground_index = spot.foreground_index;
        surface.text.background_index = spot.background_index;
        if (held.labels >> k & 1) {
            locate_text(surface, latest_spot_label_place.row, latest_spot_label_place.column);
            print_text(surface, latest_spot_label);
        }
        LineOverBlanks line;
        with_latest_spot_pieces(spot.call, spot.time_text, spot.snr, [&line](const auto&... pieces) {
            return join_over_blanks(line, latest_spot_place, latest_spot_blanks, true, pieces...);
        });
        print_line_over_blanks(surface, latest_spot_place, line);
    }
    const HeldLatestSpot& last = held.lines[held.count - 1];
    scan.state.kept.latest_spot_label = LatestSpotLabel{true, text_row_stamp(surface, latest_spot_place.row),
                                                        last.foreground_index, last.background_index};
    held.count = 0;
    held.paddeds = 0;
    held.labels = 0;
    surface.text.cursor_row = cursor_row;
    surface.text.cursor_column = cursor_column;
    surface.text.cursor_held = cursor_held;
    surface.text.foreground_index = foreground;
    surface.text.background_index = background;
}

// Rewriting the other-calls rows leaves them as they are when they are to show as many characters
// of the list as after their last full rewrite (the list only grows during a scan, so these are the
// same characters), in the same colours, and no cell or pixel of them has changed since (their
// stamps are those taken right after it): every print then puts into each cell the glyph that is
// there. Those characters hold no control byte, so the prints do nothing else, and the rewrite ends
// with the cursor after the last slice, in row 29 and not held.
void show_other_calls_unless_unchanged(ScanContext& scan, size_t shown_length, void (*rewrite)(ScanContext&)) {
    OtherCallsRows& rows = scan.state.kept.other_calls_rows;
    DrawingSurface& surface = scan.surface;
    auto stamps_unchanged = [&rows, &surface] {
        static_assert(std::size(decltype(rows.stamps){}) == last_other_calls_row - first_other_calls_row + 1);
        return std::memcmp(rows.stamps, &surface.row_stamps[first_other_calls_row - 1], sizeof rows.stamps) == 0;
    };
    if (rows.known && rows.shown_length == shown_length && rows.foreground_index == surface.text.foreground_index &&
        rows.background_index == surface.text.background_index && stamps_unchanged() && steps_ahead_quiet(scan)) {
        const size_t last_slice =
            shown_length > 3 * other_calls_row_width ? shown_length - 3 * other_calls_row_width : 0;
        locate_text(surface, last_other_calls_row, other_calls_column + static_cast<int32_t>(last_slice));
        return;
    }
    const bool quiet_from_start = steps_ahead_quiet(scan);
    rewrite(scan);
    rows.known = false;
    // What a full rewrite that began and ended with nothing pending left in the rows. A hook run on
    // the way for a flag holds the program (flushing, which changes no stamp) or ends it; it draws
    // nothing.
    if (!quiet_from_start || !steps_ahead_quiet(scan)) return;
    rows.known = prints_as_glyphs(std::string_view(scan.state.other_calls).substr(0, shown_length));
    rows.shown_length = shown_length;
    rows.foreground_index = surface.text.foreground_index;
    rows.background_index = surface.text.background_index;
    for (int32_t row = first_other_calls_row; row <= last_other_calls_row; ++row)
        rows.stamps[row - first_other_calls_row] = text_row_stamp(surface, row);
}
