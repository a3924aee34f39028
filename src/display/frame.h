// The chart's fixed look: the colour scheme set once at start-up, and the frame, grid, scales
// and legend drawn again at every refresh.
#pragma once

#include <cstdint>

#include "base/failure.h"
#include "base/step_boundary.h"
#include "base/settings.h"
#include "display/surface.h"

// Chart origin and width, set by prepare_display and read for the rest of the run.
struct ChartConstants {
    int32_t chart_x0 = 0;  // x of hour 0
    int32_t chart_y0 = 0;  // base line of the SNR scale
    int32_t chart_w = 0;
};

// Palette indices of watched calls 1 to 6 ([0] unused) and of the own call.
constexpr int32_t watch_colours[7] = {0, 2, 12, 7, 13, 1, 4};
constexpr int32_t own_colour = 15;

void prepare_display(DrawingSurface& surface, ChartConstants& chart, const StepBoundary& boundary);
void draw_frame_and_legend(DrawingSurface& surface, const ChartConstants& chart,
                           const Settings& settings, const StepBoundary& boundary);
