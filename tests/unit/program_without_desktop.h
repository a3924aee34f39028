// A program without a desktop, at the level of the scan: what a refresh works on (the item files,
// the settings, the chart's constants, the scan's state, the surface) for one choice of shortcuts,
// and the refresh's two steps. A test adds its user: the hook of its step boundary (the reports it
// answers, the Pause and the close box it presses) and what it keeps of a run.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "display/frame.h"
#include "spotlog/scan.h"
#include "refresh_outcome.h"

struct ProgramWithoutDesktop {
    explicit ProgramWithoutDesktop(Shortcuts chosen) : shortcuts(chosen) {
        files.failures = &failures;
        surface->failures = &failures;
    }
    ~ProgramWithoutDesktop() { close_all_files(files); }

    const Shortcuts shortcuts;
    FailureState failures;
    ItemFiles files{shortcuts};
    Settings settings;
    ChartConstants chart;
    ScanState state;
    std::unique_ptr<DrawingSurface> surface = std::make_unique<DrawingSurface>(shortcuts);
    std::vector<FailureReport> reports;
    std::atomic<bool> pause_requested{false}, close_requested{false};

    // The program's kind of boundary: its hook runs only while Pause or the close box is pressed or
    // a failure is pending, so that the scan may leave out boundaries where all is quiet.
    StepBoundary quiet_boundary(void (*hook)(void* context, uint32_t step_number), void* context) {
        return StepBoundary{hook, context, &pause_requested, &close_requested, &failures};
    }
    // A refresh's two steps as the cycle takes them; the cycle then closes file 1.
    void draw_frame(const StepBoundary& boundary) { draw_frame_and_legend(*surface, chart, settings, boundary); }
    void scan_log(const StepBoundary& boundary) {
        ScanContext context{settings, chart, state, files, *surface, boundary, shortcuts};
        scan_spot_log(context);
    }
};
