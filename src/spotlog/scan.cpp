#include "spotlog/scan.h"

#include "base/short_copy.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>

namespace {

// Step numbers shown in failure reports for the scan's file operations. Drawing and text calls
// cannot fail and pass 0.
constexpr uint32_t step_open_log = 261;
constexpr uint32_t step_leading_item = 262;
constexpr uint32_t step_first_record = 263;
constexpr uint32_t step_end_test = 264;
constexpr uint32_t step_next_record = 266;

constexpr int32_t log_file = 1;
constexpr int32_t scan_text_colour = 15;  // every text of the scan, unlisted spots and echo rings
constexpr int32_t own_ring_colour = 12;   // the two outer rings of an own-call spot
constexpr int64_t echo_window_seconds = 20;
constexpr size_t other_calls_row_width = 56;
constexpr int32_t first_other_calls_row = 26;
constexpr int32_t last_other_calls_row = 29;
constexpr int32_t other_calls_column = 19;
constexpr size_t other_calls_shown = 224;  // four rows of 56
constexpr int32_t latest_spot_row = 22;
constexpr int32_t latest_spot_column = 50;

// The per-record values that decide how a spot is drawn.
struct SpotMarks {
    int32_t marker_colour = scan_text_colour;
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

// to = from; a text as long as the one it replaces is written over in place.
void copy_text(std::string& to, const std::string& from) {
    if (to.size() == from.size() && from.size() < 32) copy_short(&to[0], from.data(), from.size());
    else to = from;
}

// Runs of blanks that clear the scan's text areas before they are written.
constexpr std::string_view blanks = "                                                        ";  // 56
std::string_view blank_cells(size_t count) { return blanks.substr(0, count); }

// Rounds to the nearest whole number with halves to even, whatever rounding mode the floating
// environment is in, and stores the result as a 32-bit signed value. Values beyond the 32-bit
// range saturate at its ends and NaN gives 0; the scan's own values never come near either,
// because the time fields it reads are at most two characters long.
int32_t round_to_int32(long double value) {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__)) && LDBL_MANT_DIG == 64
    // Three values per record are rounded. floor() and the conversion to an integer each switch
    // the x87 unit's rounding mode and back, which costs more than the rest of the arithmetic;
    // with the unit in its usual state (extended precision, rounding to nearest, halves to even)
    // adding 1.5 x 2^63 rounds the value to a whole number the same way and leaves it in the low
    // bits of the significand, from where it is read as it stands.
    uint16_t control;
    __asm__("fnstcw %0" : "=m"(control));
    if ((control & 0x0F00) == 0x0300 && value > -1e18L && value < 1e18L) {
        const long double shifted = value + 0x1.8p63L;
        uint64_t significand;
        std::memcpy(&significand, &shifted, sizeof significand);
        const int64_t whole = static_cast<int64_t>(significand - 0xC000000000000000u);
        if (whole >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        if (whole <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(whole);
    }
#endif
    if (std::isnan(value)) return 0;
    long double whole = std::floor(value);
    const long double fraction = value - whole;  // exact for a binary floating-point value
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L)) whole += 1.0L;
    if (whole >= 2147483647.0L) return std::numeric_limits<int32_t>::max();
    if (whole <= -2147483648.0L) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

// Whether the step boundaries of the next few steps would do nothing and every drawing operation
// among them would run: no failure is pending, and there is no hook or one that runs only while a
// flag is up, and none is. The drawing steps that the shortcuts below leave out or join cannot
// raise a failure, so the boundaries between them and the one after the last of them would do
// nothing and are left out too; a flag that another thread raises meanwhile is seen at the next
// boundary of the scan, as if it had been raised a moment later.
bool quiet_steps_ahead(const ScanContext& scan) {
    if (scan.surface.failures && failure_pending(*scan.surface.failures)) return false;
    return nothing_pending(scan.boundary);
}

void print_at(ScanContext& scan, int32_t row, int32_t column, std::string_view text) {
    locate_text(scan.surface, row, column);
    step_boundary(scan.boundary, no_step);
    print_text(scan.surface, text);
    step_boundary(scan.boundary, no_step);
}

void print_piece(ScanContext& scan, std::string_view text) {
    print_text(scan.surface, text);
    step_boundary(scan.boundary, no_step);
}

void draw_ring(ScanContext& scan, int64_t x, int64_t y, int radius, int32_t colour) {
    draw_circle(scan.surface, static_cast<double>(x), static_cast<double>(y), radius, colour);
    step_boundary(scan.boundary, no_step);
}

// Six items, one step: once a failure is raised the reader does nothing, so the items after
// the failing one keep their values.
void read_record(ScanContext& scan) {
    SpotRecord& record = scan.state.current;
    read_items(scan.files, log_file,
               {{&record.call}, {&record.match_text}, {&record.time_text}, {&record.item4}, {nullptr, &record.snr},
                {&record.item6}});
}

// number_text(n) followed by one blank, written into `out`.
std::string_view number_text_and_blank(int16_t n, char (&out)[8]) {
    // Most SNRs have one or two digits.
    if (n > -100 && n < 100) {
        const int magnitude = n < 0 ? -n : n;
        const char tens = static_cast<char>('0' + magnitude / 10), ones = static_cast<char>('0' + magnitude % 10);
        const bool one_digit = magnitude < 10;
        out[0] = n < 0 ? '-' : ' ';
        out[1] = one_digit ? ones : tens;
        out[2] = one_digit ? ' ' : ones;
        out[3] = ' ';
        return std::string_view(out, one_digit ? 3 : 4);
    }
    // At most a sign or blank, five digits and the blank.
    char digits[5];
    int count = 0;
    int32_t rest = n < 0 ? -static_cast<int32_t>(n) : n;
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    size_t length = 0;
    out[length++] = n < 0 ? '-' : ' ';
    while (count > 0) out[length++] = digits[--count];
    out[length++] = ' ';
    return std::string_view(out, length);
}

// A run of blanks printed at a place and then pieces printed one after the other from the same
// place (the latest-spot line, the echo line), joined into one text where that is exact.
struct LineOverBlanks {
    static constexpr size_t room = 48;  // more than any row has from its column on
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
bool join_over_blanks(LineOverBlanks& line, int32_t column, size_t blanked, const Pieces&... pieces) {
    const size_t fits = static_cast<size_t>(text_columns - column + 1);
    std::memset(line.text, ' ', sizeof line.text);
    line.length = 0;
    auto join = [&line, fits](std::string_view piece) {
        if (piece.size() > fits - line.length) return false;
        copy_short(line.text + line.length, piece.data(), piece.size());
        line.length += piece.size();
        return true;
    };
    if (!(join(pieces) && ...)) return false;
    line.padded = std::max(line.length, blanked);
    return line.padded <= fits && prints_as_glyphs(std::string_view(line.text, line.length));
}

// Prints a joined line (join_over_blanks) at the place, leaving the cursor after its pieces.
void print_line_over_blanks(DrawingSurface& surface, int32_t row, int32_t column, const LineOverBlanks& line) {
    locate_text(surface, row, column);
    print_text(surface, std::string_view(line.text, line.padded));
    if (line.padded != line.length) locate_text(surface, row, column + static_cast<int32_t>(line.length));
}

// The latest-spot line in one print where that is exact (join_over_blanks), its boundaries left
// out (quiet_steps_ahead). The label is printed again only when row 22 may have changed since the
// last line printed this way (its stamp moved) or the colours differ; otherwise its cells hold it
// already. Returns false, having done nothing, when it is not exact.
template <typename... Pieces>
bool show_latest_spot_at_once(ScanContext& scan, const Pieces&... pieces) {
    LineOverBlanks line;
    if (scan.state.literal_steps || !join_over_blanks(line, latest_spot_column, 22, pieces...) ||
        !quiet_steps_ahead(scan))
        return false;
    DrawingSurface& surface = scan.surface;
    LatestSpotLabel& label = scan.state.latest_spot_label;
    const bool label_shown = label.known && label.stamp == text_row_stamp(surface, latest_spot_row) &&
                             label.foreground_index == surface.foreground_index &&
                             label.background_index == surface.background_index;
    if (!label_shown) {
        locate_text(surface, latest_spot_row, 35);
        print_text(surface, "Latest spot:");
    }
    print_line_over_blanks(surface, latest_spot_row, latest_spot_column, line);
    label = LatestSpotLabel{true, text_row_stamp(surface, latest_spot_row), surface.foreground_index,
                            surface.background_index};
    return true;
}

// Only 22 cells are blanked: a shorter spot after a long one leaves the tail of the long one.
void show_latest_spot(ScanContext& scan) {
    const SpotRecord& record = scan.state.current;
    char number[8];
    const std::string_view snr_and_blank = number_text_and_blank(record.snr, number);
    if (show_latest_spot_at_once(scan, record.call, " ", record.time_text, " ", snr_and_blank, "dB    ")) return;
    print_at(scan, latest_spot_row, 35, "Latest spot:");
    print_at(scan, latest_spot_row, latest_spot_column, blank_cells(22));
    locate_text(scan.surface, latest_spot_row, latest_spot_column);
    step_boundary(scan.boundary, no_step);
    // One print per piece: the fit rule may move a later piece to the next row on its own.
    print_piece(scan, record.call);
    print_piece(scan, " ");
    print_piece(scan, record.time_text);
    print_piece(scan, " ");
    print_piece(scan, snr_and_blank);
    print_piece(scan, "dB    ");
}

ListedCallFilter listed_call_filter(const Settings& settings) {
    ListedCallFilter filter;
    for (int k = 1; k <= 7; ++k) {
        const std::string& listed = k <= 6 ? settings.watch_calls[k] : settings.own_call;
        if (!listed.empty() && listed.size() < 64)
            filter.lengths_by_first_byte[static_cast<uint8_t>(listed[0])] |= uint64_t{1} << listed.size();
    }
    return filter;
}

// Whether the call may equal a watched call or the own call (see ListedCallFilter).
bool may_be_listed(const ListedCallFilter& filter, std::string_view call) {
    if (call.empty() || call.size() >= 64) return true;
    return (filter.lengths_by_first_byte[static_cast<uint8_t>(call[0])] >> call.size() & 1) != 0;
}

// Every comparison is made, so the last match wins: a watched call that is also the own call is
// drawn as the own call.
SpotMarks classify(const ScanContext& scan) {
    const std::string& call = scan.state.current.call;
    SpotMarks marks;
    if (!scan.state.literal_search && !may_be_listed(scan.state.listed_call_filter, call)) return marks;
    for (int k = 1; k <= 6; ++k) {
        if (call == scan.settings.watch_calls[k]) {
            marks.marker_colour = watch_colours[k];
            marks.listed = 1;
        }
    }
    if (call == scan.settings.own_call) {
        marks.marker_colour = own_colour;
        marks.listed = 1;
    }
    return marks;
}

// Whether a followed directly by b is the same text as c followed directly by d.
bool same_joined(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
    if (a.size() + b.size() != c.size() + d.size()) return false;
    auto joined = [](std::string_view first, std::string_view second, size_t i) {
        return i < first.size() ? first[i] : second[i - first.size()];
    };
    for (size_t i = 0; i < a.size() + b.size(); ++i)
        if (joined(a, b, i) != joined(c, d, i)) return false;
    return true;
}

// The call and match text are joined before the comparison, so where the item boundary falls
// does not count. The window is compared without wrapping at the 32-bit limit.
bool is_echo(const ScanState& state) {
    const SpotRecord& record = state.current;
    if (!same_joined(record.call, record.match_text, state.prev_call, state.prev_match_text)) return false;
    return static_cast<int64_t>(state.seconds) < static_cast<int64_t>(state.prev_seconds) + echo_window_seconds;
}

// An echo is announced on the echo line; with echo display off it is drawn as an unlisted call,
// even when its call is watched or is the own call.
void handle_echo(ScanContext& scan, SpotMarks& marks) {
    marks.marker_colour = own_colour;
    marks.echo = 1;
    marks.listed = 1;
    set_text_colour(scan.surface, scan_text_colour);
    step_boundary(scan.boundary, no_step);
    const bool display = scan.settings.echo_display == "Y";
    LineOverBlanks line;
    if (display && !scan.state.literal_steps && join_over_blanks(line, 38, 25, scan.state.current.call, " (LDE)") &&
        quiet_steps_ahead(scan)) {
        // The blanks and the announcement in one print (join_over_blanks).
        print_line_over_blanks(scan.surface, 24, 38, line);
        return;
    }
    print_at(scan, 24, 38, blank_cells(25));
    if (display) {
        locate_text(scan.surface, 24, 38);
        step_boundary(scan.boundary, no_step);
        print_piece(scan, scan.state.current.call);
        print_piece(scan, " (LDE)");
    } else {
        marks.echo = 0;
        marks.listed = 0;
    }
}

std::string_view other_calls_slice(const std::string& other_calls, int32_t row) {
    const size_t first = 1 + other_calls_row_width * static_cast<size_t>(row - first_other_calls_row);
    return middle_characters(other_calls, first, other_calls_row_width);
}

// Whether rewriting the other-calls rows would leave them as they are, so that it can be left out.
// It would when they are to show as many characters of the list as after their last full rewrite
// (the list only grows during a scan, so these are the same characters), in the same colours, and
// no cell or pixel of them has changed since (their stamps are those taken right after it): every
// print then puts into each cell the glyph that is there. Those characters hold no control byte, so
// the prints do nothing else, and the rewrite ends with the cursor after the last slice, in row 29
// and not held. Its boundaries are left out with it (quiet_steps_ahead).
bool other_calls_rows_unchanged(const ScanContext& scan, size_t shown_length) {
    const OtherCallsRows& rows = scan.state.other_calls_rows;
    if (!rows.known || rows.shown_length != shown_length || scan.state.literal_steps) return false;
    const DrawingSurface& surface = scan.surface;
    if (rows.foreground_index != surface.foreground_index || rows.background_index != surface.background_index)
        return false;
    for (int32_t row = first_other_calls_row; row <= last_other_calls_row; ++row)
        if (text_row_stamp(surface, row) != rows.stamps[row - first_other_calls_row]) return false;
    return quiet_steps_ahead(scan);
}

// Notes what a full rewrite that began and ended with nothing pending left in the rows. A hook run
// on the way for a flag holds the program (flushing, which changes no stamp) or ends it; it draws
// nothing.
void remember_other_calls_rows(ScanContext& scan, size_t shown_length) {
    OtherCallsRows& rows = scan.state.other_calls_rows;
    rows.known = prints_as_glyphs(std::string_view(scan.state.other_calls).substr(0, shown_length));
    rows.shown_length = shown_length;
    rows.foreground_index = scan.surface.foreground_index;
    rows.background_index = scan.surface.background_index;
    for (int32_t row = first_other_calls_row; row <= last_other_calls_row; ++row)
        rows.stamps[row - first_other_calls_row] = text_row_stamp(scan.surface, row);
}

// The list of unlisted calls: four rows of 56 characters; whatever lies beyond stays in the
// text but is never shown.
void show_other_calls(ScanContext& scan) {
    const std::string& other_calls = scan.state.other_calls;
    const size_t shown_length = std::min(other_calls.size(), other_calls_shown);
    if (other_calls_rows_unchanged(scan, shown_length)) {
        const size_t last_slice = other_calls_slice(other_calls, last_other_calls_row).size();
        locate_text(scan.surface, last_other_calls_row, other_calls_column + static_cast<int32_t>(last_slice));
        return;
    }
    const bool quiet_from_start = !scan.state.literal_steps && quiet_steps_ahead(scan);
    for (int32_t row = first_other_calls_row; row <= last_other_calls_row; ++row) {
        print_at(scan, row, other_calls_column, blank_cells(other_calls_row_width));
        print_at(scan, row, other_calls_column, other_calls_slice(other_calls, row));
    }
    scan.state.other_calls_rows.known = false;
    if (quiet_from_start && quiet_steps_ahead(scan)) remember_other_calls_rows(scan, shown_length);
}

// Empties the other-calls list, and its index with it.
void empty_other_calls(ScanState& state) {
    state.other_calls.clear();
    clear_index(state.other_calls_index);
    state.other_calls_rows = OtherCallsRows{};
}

// Whether find_text(other_calls, call) is not 0: the call stands somewhere in the list, perhaps
// inside a longer call or across the blank between two.
bool in_other_calls(ScanState& state, const std::string& call) {
    if (state.literal_search) return find_text(state.other_calls, call) != 0;
    if (state.other_calls.empty()) return false;  // find_text gives 0 for an empty haystack
    return text_contains(state.other_calls_index, state.other_calls, call);
}

// Whether the red rings of an own-colour spot can be left out: an echo draws white rings of the
// same radii at the same centre right after them, which set the same pixels in the same cells, so
// the red ones never show. The boundaries between are left out with them (quiet_steps_ahead).
bool red_rings_covered(const ScanContext& scan, const SpotMarks& marks) {
    return marks.echo == 1 && !scan.state.literal_steps && quiet_steps_ahead(scan);
}

void draw_spot(ScanContext& scan, const SpotMarks& marks) {
    const SpotRecord& record = scan.state.current;
    const int64_t x = static_cast<int64_t>(scan.chart.chart_x0) + plot_x_of(record.time_text);
    const int64_t y = static_cast<int64_t>(scan.chart.chart_y0) - plot_y_of(record.snr);

    if (marks.listed != 1) {
        set_pixel(scan.surface, static_cast<float>(x), static_cast<float>(y), scan_text_colour);
        step_boundary(scan.boundary, no_step);
        if (!in_other_calls(scan.state, record.call)) scan.state.other_calls += record.call + " ";
        show_other_calls(scan);
        return;
    }
    set_pixel(scan.surface, static_cast<float>(x), static_cast<float>(y), marks.marker_colour);
    step_boundary(scan.boundary, no_step);
    for (int radius : {3, 2, 1}) draw_ring(scan, x, y, radius, marks.marker_colour);
    if (marks.marker_colour == own_colour && !red_rings_covered(scan, marks)) {
        for (int radius : {5, 6}) draw_ring(scan, x, y, radius, own_ring_colour);
    }
    // An echo carries the own colour, so these rings cover the red ones just drawn.
    if (marks.echo == 1) {
        for (int radius : {5, 6}) draw_ring(scan, x, y, radius, scan_text_colour);
    }
}

// Digits of a number text, collected with the decimal point and exponent taken apart.
struct DecimalParts {
    std::string digits;        // mantissa digits, the decimal point left out
    int64_t point_shift = 0;   // how many of them stand after the decimal point
    int64_t exponent = 0;
};

// A power of ten beyond this overflows or underflows a long double whatever the digits, so the
// text handed to the conversion never needs a larger one.
constexpr int64_t exponent_limit = 1000000;
// Exponent digits are counted exactly up to here; this keeps the sums below far from the
// 64-bit limit however long the text is.
constexpr int64_t exponent_cap = 1000000000000000;

long double decimal_value(const DecimalParts& parts, bool negative) {
    size_t first_nonzero = parts.digits.find_first_not_of('0');
    if (first_nonzero == std::string::npos) return 0.0L;
    // The digits as a whole number times a power of ten, written without a decimal point so
    // that the conversion does not depend on the locale; it is correctly rounded, so whole
    // numbers that a long double can hold come out exact.
    int64_t scale = parts.exponent - parts.point_shift;
    if (scale > exponent_limit) scale = exponent_limit;
    if (scale < -exponent_limit - static_cast<int64_t>(parts.digits.size()))
        scale = -exponent_limit - static_cast<int64_t>(parts.digits.size());
    const std::string written = parts.digits.substr(first_nonzero) + "e" + std::to_string(scale);
    const int saved_errno = errno;
    const long double magnitude = std::strtold(written.c_str(), nullptr);
    errno = saved_errno;
    return negative ? -magnitude : magnitude;
}

int digit_value(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < base ? value : -1;
}

// The value of a text that is nothing but an optional sign and 1 to 18 digits, which the general
// reading below gives exactly: such a whole number fits a long double's mantissa (and zero
// comes out as +0 whatever its sign).
std::optional<long double> plain_whole_number(std::string_view text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    if (i == text.size() || text.size() - i > 18) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (value == 0) return 0.0L;
    return negative ? -static_cast<long double>(value) : static_cast<long double>(value);
}

long double based_value(const std::string& text, size_t start, int base) {
    long double value = 0.0L;
    for (size_t i = start; i < text.size(); ++i) {
        const int digit = digit_value(text[i], base);
        if (digit < 0) break;
        value = value * base + digit;
    }
    return value;
}

}  // namespace

void scan_spot_log(ScanContext& scan) {
    ScanState& state = scan.state;
    empty_other_calls(state);
    // Row stamps are compared within one scan only: the surface may be another one next time.
    state.latest_spot_label = LatestSpotLabel{};
    state.listed_call_filter = listed_call_filter(scan.settings);

    open_for_items(scan.files, scan.settings.log_path, log_file);
    step_boundary(scan.boundary, step_open_log);
    std::string leading_item;
    read_text_item(scan.files, log_file, leading_item);  // read and discarded
    step_boundary(scan.boundary, step_leading_item);
    // The first record only serves as the previous record of the first pass: it is never shown
    // or drawn, and gets no seconds of its own.
    read_record(scan);
    step_boundary(scan.boundary, step_first_record);

    for (;;) {
        // A failing end test answers "not at the end", so the loop goes on after the report.
        const bool at_end = at_end_of_file(scan.files, log_file);
        step_boundary(scan.boundary, step_end_test);
        if (at_end) break;

        copy_text(state.prev_call, state.current.call);
        copy_text(state.prev_match_text, state.current.match_text);
        state.prev_seconds = state.seconds;
        read_record(scan);
        step_boundary(scan.boundary, step_next_record);
        state.seconds = seconds_of_day(state.current.time_text);

        show_latest_spot(scan);
        SpotMarks marks = classify(scan);
        if (is_echo(state)) handle_echo(scan, marks);
        draw_spot(scan, marks);
    }
}

namespace {

// The hours, minutes and seconds of a time text "hh:mm:ss" whose three fields are digits, as
// text_value reads each: whole numbers, exactly.
struct WholeTime {
    bool whole = false;  // false: the text has another length, or a field holds something else
    int hours = 0, minutes = 0, seconds = 0;
};

WholeTime whole_time_of(std::string_view text) {
    WholeTime time;
    if (text.size() != 8) return time;
    // The eight bytes tested at once: a byte below '0' gets its top bit set by the subtraction, one
    // above '9' by the addition, one of 128 or more has it already. A borrow or carry between
    // neighbouring bytes can only make a digit look like none (the general reading then takes the
    // text), never the other way round.
    uint64_t bytes;
    std::memcpy(&bytes, text.data(), sizeof bytes);
    const uint64_t below_zero = bytes - 0x3030303030303030u, above_nine = bytes + 0x4646464646464646u;
    const uint64_t fields = 0x8080008080008080u;  // the top bits of characters 1-2, 4-5 and 7-8
    if (((below_zero | above_nine | bytes) & fields) != 0) return time;
    auto field = [text](size_t first) { return (text[first] - '0') * 10 + (text[first + 1] - '0'); };
    time.whole = true;
    time.hours = field(0);
    time.minutes = field(3);
    time.seconds = field(6);
    return time;
}

// Rounds a fifth of a whole number to the nearest whole number. A fifth is never halfway between
// two whole numbers: fractions of .6 and .8 round up, the rest down.
int32_t nearest_to_fifth(int32_t fifths) {
    const int32_t shifted = fifths + 2;
    return shifted >= 0 ? shifted / 5 : -((-shifted + 4) / 5);  // shifted / 5 rounded down
}

}  // namespace

int32_t seconds_of_day(const std::string& time_text) {
    // Most time texts are hh:mm:ss with digits: whole fields, so the sum is whole and exact.
    if (const WholeTime time = whole_time_of(time_text); time.whole)
        return time.hours * 3600 + time.minutes * 60 + time.seconds;
    const long double hours = text_value(first_characters(time_text, 2));
    const long double minutes = text_value(middle_characters(time_text, 4, 2));
    const long double seconds = text_value(last_characters(time_text, 2));
    return round_to_int32(hours * 3600.0L + minutes * 60.0L + seconds);
}

// 24 pixels per hour and 0.4 per minute across.
int32_t plot_x_of(const std::string& time_text) {
    // With whole hours h and minutes m, h x 24 + m / 2.5 is (120 h + 2 m) / 5 exactly, never
    // halfway, and the long double arithmetic errs by far less than the tenth that separates its
    // fraction from a half: it rounds to the nearest whole number of the exact value.
    if (const WholeTime time = whole_time_of(time_text); time.whole)
        return nearest_to_fifth(120 * time.hours + 2 * time.minutes);
    const long double hours = text_value(first_characters(time_text, 2));
    const long double minutes = text_value(middle_characters(time_text, 4, 2));
    return round_to_int32(hours * 24.0L + minutes / 2.5L);
}

// 6.4 pixels per dB up, 0 dB 65 above the base line.
int32_t plot_y_of(int16_t snr) {
    // The double nearest 6.4 exceeds it by less than 4e-16, so for any 16-bit snr, snr x 6.4 + 65
    // computed in long double lies within 2e-11 of (32 snr + 325) / 5, a fifth that is never
    // halfway: it rounds to the nearest whole number of that fifth.
    return nearest_to_fifth(32 * static_cast<int32_t>(snr) + 325);
}

long double text_value(std::string_view text) {
    // The time fields of a heard log are two digits, or a sign and a few digits: a whole number,
    // exact.
    if (text.size() == 2 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9')
        return static_cast<long double>((text[0] - '0') * 10 + (text[1] - '0'));
    if (const std::optional<long double> value = plain_whole_number(text)) return *value;

    // Blanks and tabs count nowhere, not even between digits.
    std::string packed;
    packed.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t') packed += c;

    if (!packed.empty() && packed[0] == '&') {
        if (packed.size() < 3) return 0.0L;
        if (packed[1] == 'H' || packed[1] == 'h') return based_value(packed, 2, 16);
        if (packed[1] == 'O' || packed[1] == 'o') return based_value(packed, 2, 8);
        return 0.0L;
    }

    size_t i = 0;
    bool negative = false;
    if (i < packed.size() && (packed[i] == '+' || packed[i] == '-')) negative = packed[i++] == '-';
    DecimalParts parts;
    bool seen_point = false;
    for (; i < packed.size(); ++i) {
        const char c = packed[i];
        if (c >= '0' && c <= '9') {
            parts.digits += c;
            if (seen_point) ++parts.point_shift;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    if (i < packed.size() && (packed[i] == 'D' || packed[i] == 'E' || packed[i] == 'd' || packed[i] == 'e')) {
        ++i;
        bool exponent_negative = false;
        if (i < packed.size() && (packed[i] == '+' || packed[i] == '-')) exponent_negative = packed[i++] == '-';
        int64_t exponent = 0;
        for (; i < packed.size() && packed[i] >= '0' && packed[i] <= '9'; ++i)
            if (exponent <= exponent_cap) exponent = exponent * 10 + (packed[i] - '0');
        parts.exponent = exponent_negative ? -exponent : exponent;
    }
    return decimal_value(parts, negative);
}

std::string number_text(int16_t n) {
    char written[8];
    const std::string_view text = number_text_and_blank(n, written);
    return std::string(text.substr(0, text.size() - 1));
}

int32_t find_text(const std::string& haystack, const std::string& needle) {
    if (haystack.empty()) return 0;
    if (needle.empty()) return 1;
    const size_t found = haystack.find(needle);
    if (found == std::string::npos) return 0;
    // Positions beyond the 32-bit range (a list of over 2 GB) are reported as its largest value.
    if (found >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(found + 1);
}
