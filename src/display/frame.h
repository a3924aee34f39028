// The chart's fixed look: the colour scheme set once at start-up, and the frame, grid, scales
// and legend drawn again at every refresh. Where everything stands is in chart_layout.h.
#pragma once

#include "base/settings.h"
#include "base/step_boundary.h"
#include "display/chart_layout.h"
#include "display/surface.h"

void prepare_display(DrawingSurface& surface, ChartConstants& chart, const StepBoundary& boundary);
void draw_frame_and_legend(DrawingSurface& surface, const ChartConstants& chart, const Settings& settings,
                           const StepBoundary& boundary);

// locate_text then print_text, each followed by its step boundary: the way every text of the chart
// is placed.
void print_at(DrawingSurface& surface, TextPlace place, std::string_view text, const StepBoundary& boundary);
