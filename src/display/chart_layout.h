// The chart's fixed layout: every position, colour and fixed text of the picture, for the frame
// and legend (frame.cpp) and for the lines, rows and spots of the scan (spotlog/scan.cpp). Text
// places are rows and columns of the text grid, counted from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Chart origin and width: set by prepare_display (to chart_constants_at_start) and read for the
// rest of the run.
struct ChartConstants {
    int32_t chart_x0 = 0;  // x of hour 0
    int32_t chart_y0 = 0;  // base line of the SNR scale; 0 dB lies 65 pixels above it
    int32_t chart_w = 0;   // the chart area reaches chart_x0 + chart_w + 8
};
constexpr ChartConstants chart_constants_at_start{32, 280, 572};

// ---- colours (palette indices) ----

constexpr int32_t watch_colours[7] = {0, 2, 12, 7, 13, 1, 4};  // watched calls 1 to 6; [0] unused
constexpr int32_t own_colour = 15;
constexpr int32_t text_colour = 15;      // every text, unlisted spots, the echo rings
constexpr int32_t own_ring_colour = 12;  // the two outer rings of an own-call spot
constexpr int32_t frame_colour = 8;      // chart frame, latest-spot box, hour ticks
constexpr int32_t grid_colour = 7;
constexpr int32_t chart_area_colour = 14;

// The colour scheme set at start-up: palette index and colour value (6-bit levels).
struct PaletteChange {
    int32_t index;
    uint32_t colour_value;
};
constexpr PaletteChange colour_scheme[3] = {
    {0, 3358271},   // cream background: levels 63, 62, 51
    {14, 4144959},  // white chart area
    {15, 0},        // black text
};

// ---- the rings of markers and spots ----

// A marker, in the legend and at a listed spot: rings of these radii, drawn in this order.
constexpr int32_t marker_ring_radii[3] = {3, 2, 1};
// The two rings around an own-call or echo marker: a spot draws them in this order, the legend
// from the outside in.
constexpr int32_t outer_ring_radii[2] = {5, 6};
// No ring reaches further from its centre.
constexpr int32_t max_ring_radius = [] {
    int32_t largest = 0;
    for (int32_t radius : marker_ring_radii) largest = radius > largest ? radius : largest;
    for (int32_t radius : outer_ring_radii) largest = radius > largest ? radius : largest;
    return largest;
}();

// ---- texts and where they stand ----

struct TextPlace {
    int32_t row, column;
};

// The legend: "Calls spotted:", the watched calls under it, each with its marker to its left.
constexpr TextPlace calls_spotted_place{22, 10};
constexpr std::string_view calls_spotted_label = "Calls spotted:";
struct LegendEntry {
    TextPlace call;
    double marker_x, marker_y;
};
constexpr LegendEntry watched_call_legend[7] = {
    {{0, 0}, 0, 0},       {{23, 12}, 78, 360},  {{24, 12}, 78, 376},  {{25, 12}, 78, 392},
    {{23, 25}, 182, 360}, {{24, 25}, 182, 376}, {{25, 25}, 182, 392},
};
// With echo display on: the echo marker (beside the echo line) and the own call with its marker.
constexpr double echo_marker_x = 284, echo_marker_y = 376;
constexpr double own_marker_x = 284, own_marker_y = 392;
constexpr TextPlace own_call_legend_place{25, 38};
// Follows the own call in the legend and the call on the echo line.
constexpr std::string_view echo_suffix = " (LDE)";
// "Other:", with the other-call marker, a single pixel, to its left.
constexpr TextPlace other_label_place{26, 12};
constexpr std::string_view other_label = "Other:";
constexpr float other_marker_x = 78, other_marker_y = 408;

// The latest-spot line: its label, then 22 blanks and the record from column 50, inside a box.
constexpr TextPlace latest_spot_label_place{22, 35};
constexpr std::string_view latest_spot_label = "Latest spot:";
constexpr TextPlace latest_spot_place{22, 50};
constexpr size_t latest_spot_blanks = 22;
constexpr std::string_view latest_spot_end = "dB    ";
constexpr float latest_spot_box[4] = {388, 333, 610, 352};  // corners x1, y1, x2, y2

// The echo line: 25 blanks, then the call of the last echo and echo_suffix.
constexpr TextPlace echo_line_place{24, 38};
constexpr size_t echo_line_blanks = 25;

// The other-calls rows: characters 1-56, 57-112, 113-168 and 169-224 of the list, one row each,
// each row blanked first.
constexpr int32_t first_other_calls_row = 26;
constexpr int32_t last_other_calls_row = 29;
constexpr int32_t other_calls_column = 19;
constexpr size_t other_calls_row_width = 56;
constexpr size_t other_calls_shown = 224;

// The scales: hour labels under the chart, SNR labels left of it.
constexpr TextPlace hour_labels_place{20, 4};
constexpr std::string_view hour_labels = "00    02    04    06    08    10    12    14    16    18    20    22     hrs";
struct ScaleLabel {
    int32_t row;
    std::string_view text;
};
constexpr int32_t snr_labels_column = 1;
constexpr ScaleLabel snr_labels[10] = {{18, "-10"}, {16, "- 5"}, {14, "  0"}, {12, "  5"}, {10, " 10"},
                                       {8, " 15"},  {6, " 20"},  {4, " 25"},  {3, " dB"},  {19, "SNR"}};
