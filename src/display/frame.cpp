#include "display/frame.h"

namespace {

// Legend places of watched calls 1 to 6: text row and column, marker centre.
struct LegendPlace {
    int32_t row, column;
    double marker_x, marker_y;
};
constexpr LegendPlace legend_places[7] = {
    {0, 0, 0, 0},       {23, 12, 78, 360},  {24, 12, 78, 376},  {25, 12, 78, 392},
    {23, 25, 182, 360}, {24, 25, 182, 376}, {25, 25, 182, 392},
};

// A watched-call marker: rings of radius 3, 2 and 1.
void draw_marker(DrawingSurface& surface, double x, double y, int32_t colour, const StepBoundary& boundary) {
    for (double radius : {3.0, 2.0, 1.0}) {
        draw_circle(surface, x, y, radius, colour);
        step_boundary(boundary, no_step);
    }
}

void print_at(DrawingSurface& surface, int32_t row, int32_t column, const std::string& text,
              const StepBoundary& boundary) {
    locate_text(surface, row, column);
    step_boundary(boundary, no_step);
    print_text(surface, text);
    step_boundary(boundary, no_step);
}

}  // namespace

void prepare_display(DrawingSurface& surface, ChartConstants& chart, const StepBoundary& boundary) {
    init_surface(surface);
    step_boundary(boundary, no_step);
    clear_surface(surface);
    step_boundary(boundary, no_step);
    set_palette_entry(surface, 0, 3358271);  // cream background: levels 63, 62, 51
    step_boundary(boundary, no_step);
    set_palette_entry(surface, 14, 4144959);  // white chart area
    step_boundary(boundary, no_step);
    set_palette_entry(surface, 15, 0);  // black text
    step_boundary(boundary, no_step);
    chart.chart_x0 = 32;
    chart.chart_w = 572;
    chart.chart_y0 = 280;
    step_boundary(boundary, no_step);
}

void draw_frame_and_legend(DrawingSurface& surface, const ChartConstants& chart, const Settings& settings,
                           const StepBoundary& boundary) {
    const bool echo_display = echo_display_on(settings);
    const int32_t x0 = chart.chart_x0, y0 = chart.chart_y0, w = chart.chart_w;

    print_at(surface, 22, 10, "Calls spotted:", boundary);
    for (int k = 1; k <= 6; ++k) {
        set_text_colour(surface, watch_colours[k]);
        step_boundary(boundary, no_step);
        print_at(surface, legend_places[k].row, legend_places[k].column, settings.watch_calls[k], boundary);
    }
    set_text_colour(surface, 15);
    step_boundary(boundary, no_step);
    if (echo_display) {
        print_at(surface, 25, 38, settings.own_call, boundary);
        print_text(surface, " (LDE)");
        step_boundary(boundary, no_step);
    }
    print_at(surface, 26, 12, "Other:", boundary);

    for (int k = 1; k <= 6; ++k)
        draw_marker(surface, legend_places[k].marker_x, legend_places[k].marker_y, watch_colours[k], boundary);
    if (echo_display) {
        // The echo marker: black rings 6 and 5 around a black marker.
        for (double radius : {6.0, 5.0, 3.0, 2.0, 1.0}) {
            draw_circle(surface, 284, 376, radius, 15);
            step_boundary(boundary, no_step);
        }
        // The own-call marker: red rings 6 and 5 around a marker in the own call's colour.
        for (double radius : {6.0, 5.0}) {
            draw_circle(surface, 284, 392, radius, 12);
            step_boundary(boundary, no_step);
        }
        draw_marker(surface, 284, 392, own_colour, boundary);
    }
    set_pixel(surface, 78, 408, 15);  // the other-call marker
    step_boundary(boundary, no_step);

    draw_box(surface, 388, 333, 610, 352, 8);  // around the latest-spot line
    step_boundary(boundary, no_step);
    const float left = static_cast<float>(x0 - 2), right = static_cast<float>(x0 + w + 8);
    const float bottom = static_cast<float>(y0 + 20), top = static_cast<float>(y0 - 257);
    fill_box(surface, left, bottom, right, top, 14);
    step_boundary(boundary, no_step);
    draw_box(surface, left, bottom, right, top, 8);
    step_boundary(boundary, no_step);
    for (int32_t offset : {1, 65, 129, 193}) {  // grid lines at -10, 0, 10 and 20 dB
        const float y = static_cast<float>(y0 - offset);
        draw_line(surface, static_cast<float>(x0 - 5), y, right, y, 7);
        step_boundary(boundary, no_step);
    }
    for (int32_t hour = 0; hour <= 24; ++hour) {
        const float x = static_cast<float>(x0 + 24 * hour);
        draw_line(surface, x, static_cast<float>(y0 + 21), x, static_cast<float>(y0 + 24), 8);
        step_boundary(boundary, no_step);
    }

    set_text_colour(surface, 15);
    step_boundary(boundary, no_step);
    print_at(surface, 20, 4,
             "00    02    04    06    08    10    12    14    16    18    20    22     hrs", boundary);
    static const struct {
        int32_t row;
        const char* text;
    } scale_labels[] = {{18, "-10"}, {16, "- 5"}, {14, "  0"}, {12, "  5"}, {10, " 10"},
                        {8, " 15"},  {6, " 20"},  {4, " 25"},  {3, " dB"},  {19, "SNR"}};
    for (const auto& label : scale_labels) print_at(surface, label.row, 1, label.text, boundary);
}
