// The program thread: start-up, the main cycle with its refresh every hundredth pass, waits and
// step boundaries, failure reports and the two endings. All of the program's state lives in one
// Program, created fresh for each run (and for each test).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/menu_bar.h"
#include "base/failure.h"
#include "base/step_boundary.h"
#include "base/settings.h"
#include "base/shortcuts.h"
#include "desktop/desktop.h"
#include "display/frame.h"
#include "display/surface.h"
#include "items/item_file.h"
#include "spotlog/scan.h"

// The window's caption, by which the menu bar also finds the window: fixed text of the program that
// never changes with a release (the package's version is CMake's project version).
inline const std::string program_title_text = "Hearmap V0.09 28/06/16";

// Thrown by end_now on desktops that do not end the process (the test fake, the headless renderer):
// it unwinds the program thread once the program has ended.
struct ProgramEnded {};

struct Program {
    // The shortcuts are all taken unless the caller (a test) chooses otherwise. A desktop table with
    // an entry missing (missing_desktop_entries) throws std::invalid_argument.
    explicit Program(Desktop& desktop, Shortcuts shortcuts = Shortcuts::all());
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Desktop& desktop;
    const Shortcuts shortcuts;
    FailureState failures;
    std::unique_ptr<DrawingSurface> surface;
    ChartConstants chart;
    ItemFiles files;
    Settings settings;
    ScanState scan;
    MenuBar menu;
    std::string program_title;
    int32_t refresh_counter = 0;
    std::string last_key;
    // The surface's revision when the window side was last told that it changed.
    uint32_t surface_revision_told = 0;
};

// The program thread's entry: start-up, then the main cycle. Never returns; the program ends
// through end_with_prompt or end_now.
[[noreturn]] void run_program(Program& program);

// Pauses the program thread for at least `seconds`, honouring pause and close requests in
// 9-millisecond slices.
void wait_seconds(Program& program, double seconds);
// Makes the surface show everything drawn so far and, when it changed since the window side was
// last told, tells it (WindowLink::surface_changed): the window side looks at the surface only then.
void show_surface(Program& program);
// Run after every step: holds while paused, ends on a close request, reports a pending failure.
void step_boundary(Program& program, uint32_t step_number);
// The StepBoundary hook handed to the lower layers; it calls step_boundary(program, n).
StepBoundary program_step_boundary(Program& program);
// Shows the failure dialog; returns only when the user chooses to continue.
void report_failure(Program& program, uint32_t step_number);
// Takes one key from the queue: "" when empty or while a failure is pending.
std::string read_key(Program& program);
void read_settings(Program& program);
// One refresh: settings, frame and legend, counter to 0, scan (the main cycle's steps 3 and 4).
void run_refresh(Program& program);
// One refresh as the main cycle runs it, for what refreshes outside the cycle (hearmap-render, the
// bench, the fuzz targets): the counter at 100, the refresh, then file number 1 closed at the end
// of the pass and the step boundary after it. A report answered No throws ProgramEnded.
void refresh_as_the_cycle_does(Program& program);
// The start-up's last step, the display prepared (frame.h) with the program's surface, chart and
// step boundaries; what refreshes outside the cycle takes the same step first.
void prepare_display_as_the_program_does(Program& program);
[[noreturn]] void end_with_prompt(Program& program);
[[noreturn]] void end_now(Program& program);
