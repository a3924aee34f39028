#include "display/frame.h"

#include <iterator>

namespace {

void draw_rings(DrawingSurface& surface, double x, double y, const int32_t* first, const int32_t* last, int32_t colour,
                const StepBoundary& boundary) {
    for (const int32_t* radius = first; radius != last; ++radius) {
        draw_circle(surface, x, y, static_cast<double>(*radius), colour);
        step_boundary(boundary, no_step);
    }
}

void draw_marker(DrawingSurface& surface, double x, double y, int32_t colour, const StepBoundary& boundary) {
    draw_rings(surface, x, y, std::begin(marker_ring_radii), std::end(marker_ring_radii), colour, boundary);
}

// The two outer rings, from the outside in.
void draw_outer_rings(DrawingSurface& surface, double x, double y, int32_t colour, const StepBoundary& boundary) {
    const int32_t outside_in[2] = {outer_ring_radii[1], outer_ring_radii[0]};
    draw_rings(surface, x, y, std::begin(outside_in), std::end(outside_in), colour, boundary);
}

}  // namespace

void print_at(DrawingSurface& surface, TextPlace place, std::string_view text, const StepBoundary& boundary) {
    locate_text(surface, place.row, place.column);
    step_boundary(boundary, no_step);
    print_text(surface, text);
    step_boundary(boundary, no_step);
}

void prepare_display(DrawingSurface& surface, ChartConstants& chart, const StepBoundary& boundary) {
    init_surface(surface);
    step_boundary(boundary, no_step);
    clear_surface(surface);
    step_boundary(boundary, no_step);
    for (const PaletteChange& change : colour_scheme) {
        set_palette_entry(surface, change.index, change.colour_value);
        step_boundary(boundary, no_step);
    }
    chart = chart_constants_at_start;
    step_boundary(boundary, no_step);
}

void draw_frame_and_legend(DrawingSurface& surface, const ChartConstants& chart, const Settings& settings,
                           const StepBoundary& boundary) {
    const bool echo_display = echo_display_on(settings);
    const int32_t x0 = chart.chart_x0, y0 = chart.chart_y0, w = chart.chart_w;

    // The foreground is the text colour here on every refresh: init_surface, the end of each
    // refresh and the scan leave it so.
    print_at(surface, calls_spotted_place, calls_spotted_label, boundary);
    for (int k = 1; k <= 6; ++k) {
        set_text_colour(surface, watch_colours[k]);
        step_boundary(boundary, no_step);
        print_at(surface, watched_call_legend[k].call, settings.watch_calls[k], boundary);
    }
    set_text_colour(surface, text_colour);
    step_boundary(boundary, no_step);
    if (echo_display) {
        print_at(surface, own_call_legend_place, settings.own_call, boundary);
        print_text(surface, echo_suffix);
        step_boundary(boundary, no_step);
    }
    print_at(surface, other_label_place, other_label, boundary);

    for (int k = 1; k <= 6; ++k)
        draw_marker(surface, watched_call_legend[k].marker_x, watched_call_legend[k].marker_y, watch_colours[k],
                    boundary);
    if (echo_display) {
        // The echo marker: black outer rings around a black marker.
        draw_outer_rings(surface, echo_marker_x, echo_marker_y, text_colour, boundary);
        draw_marker(surface, echo_marker_x, echo_marker_y, text_colour, boundary);
        // The own-call marker: red outer rings around a marker in the own call's colour.
        draw_outer_rings(surface, own_marker_x, own_marker_y, own_ring_colour, boundary);
        draw_marker(surface, own_marker_x, own_marker_y, own_colour, boundary);
    }
    set_pixel(surface, other_marker_x, other_marker_y, text_colour);
    step_boundary(boundary, no_step);

    draw_box(surface, latest_spot_box[0], latest_spot_box[1], latest_spot_box[2], latest_spot_box[3], frame_colour);
    step_boundary(boundary, no_step);
    // The chart area, from a little before hour 0 to a little after hour 24 and from 30 dB down to
    // about -13 dB, refilled: this wipes the spots of the last refresh.
    const float left = static_cast<float>(x0 - 2), right = static_cast<float>(x0 + w + 8);
    const float bottom = static_cast<float>(y0 + 20), top = static_cast<float>(y0 - 257);
    fill_box(surface, left, bottom, right, top, chart_area_colour);
    step_boundary(boundary, no_step);
    draw_box(surface, left, bottom, right, top, frame_colour);
    step_boundary(boundary, no_step);
    for (int32_t offset : {1, 65, 129, 193}) {  // grid lines at -10, 0, 10 and 20 dB
        const float y = static_cast<float>(y0 - offset);
        draw_line(surface, static_cast<float>(x0 - 5), y, right, y, grid_colour);
        step_boundary(boundary, no_step);
    }
    for (int32_t hour = 0; hour <= 24; ++hour) {  // hour ticks, 24 pixels apart
        const float x = static_cast<float>(x0 + 24 * hour);
        draw_line(surface, x, static_cast<float>(y0 + 21), x, static_cast<float>(y0 + 24), frame_colour);
        step_boundary(boundary, no_step);
    }

    set_text_colour(surface, text_colour);
    step_boundary(boundary, no_step);
    print_at(surface, hour_labels_place, hour_labels, boundary);
    for (const ScaleLabel& label : snr_labels) print_at(surface, {label.row, snr_labels_column}, label.text, boundary);
}
