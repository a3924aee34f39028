/*
 * Runs the program thread: a start-up sequence, then an endless cycle that polls the menu,
 * refreshes the picture when a pass counter comes round, takes a key and waits. A step that fails
 * only leaves its code in the shared FailureState; the step boundary that follows reports it, and
 * also holds for a pause or ends on a close request. Drawing, file and scan code reach that same
 * boundary through a hook whose context is the Program. Clock, sleeps and dialogs go through the
 * Desktop table, whose link carries the window side's requests and keys in and the change signal
 * out.
 */
#include "app/program.h"

#include <cmath>
#include <stdexcept>

#include "app/woken_waits.h"
#include "items/settings_file.h"

namespace {

// The settings file is read on file number 1, the number the heard log is read on after it.
constexpr int32_t settings_file = log_file;

// A table with an entry missing is a fault of the program that filled it: it is told at once,
// before the program thread could call through a null pointer.
Desktop& complete(Desktop& desktop) {
    const std::string missing = missing_desktop_entries(desktop);
    if (!missing.empty()) throw std::invalid_argument("the Desktop table lacks " + missing);
    return desktop;
}

// Critical failures (the menu library at start-up) are reported at once and end the program.
void report_critical_failure(void* context, int32_t code) {
    Program& program = *static_cast<Program*>(context);
    program.desktop.show_dialog(program.desktop.context, "Critical Error", failure_message(code), DialogButtons::ok);
    end_now(program);
}

// With a Program as first argument this picks the overload that does the work, not the
// StepBoundary one, which would call back into this hook.
void boundary_hook(void* context, uint32_t step_number) { step_boundary(*static_cast<Program*>(context), step_number); }

// The context here is the Desktop itself, not the Program as in the other hooks; the constructor
// sets it to match.
void surface_sleep(void* context, int64_t milliseconds) {
    Desktop& desktop = *static_cast<Desktop*>(context);
    desktop.sleep_ms(desktop.context, milliseconds);
}

void sleep_ms(Program& program, int64_t milliseconds) {
    program.desktop.sleep_ms(program.desktop.context, milliseconds);
}

int64_t clock_ms(Program& program) { return program.desktop.clock_ms(program.desktop.context); }

void set_window_title(Program& program, const std::string& title) {
    if (failure_pending(program.failures)) return;
    program.desktop.set_window_title(program.desktop.context, title);
}

ScanContext scan_context(Program& program) {
    return ScanContext{program.settings, program.chart,    program.scan,
                       program.files,    *program.surface, program_step_boundary(program),
                       program.shortcuts};
}

}  // namespace

// The desktop is the first member, so its table is checked before the surface and files are built.
// The hooks set below keep pointers to this Program and to the caller's Desktop, so the Desktop
// must outlive the Program.
Program::Program(Desktop& desktop_seam, Shortcuts chosen)
    : desktop(complete(desktop_seam)),
      shortcuts(chosen),
      surface(std::make_unique<DrawingSurface>(chosen)),
      files(chosen) {
    failures.report_critical = report_critical_failure;
    failures.critical_context = this;
    surface->failures = &failures;
    surface->sleep_ms = surface_sleep;
    surface->sleep_context = &desktop;
    files.failures = &failures;
}

// step_boundary(program, n) does nothing unless a flag is up or a failure is pending.
StepBoundary program_step_boundary(Program& program) {
    WindowLink& link = *program.desktop.link;
    return StepBoundary{boundary_hook, &program, &link.pause_requested, &link.close_requested, &program.failures};
}

void show_surface(Program& program) {
    flush_surface(*program.surface);
    // Read after the flush, so that whatever the flush changes counts in the comparison. Only a
    // difference matters, not which number is larger.
    const uint32_t revision = program.surface->revision.load(std::memory_order_relaxed);
    if (revision == program.surface_revision_told) return;
    program.surface_revision_told = revision;
    program.desktop.link->surface_changed.signal();
}

void step_boundary(Program& program, uint32_t step_number) {
    WindowLink& link = *program.desktop.link;
    bool shown = false;
    while (link.pause_requested.load() || link.close_requested.load()) {
        // Looked at first on every turn, so a close request also ends a program that is paused.
        if (link.close_requested.load()) end_now(program);
        if (!shown) {  // show everything drawn so far while the program holds
            show_surface(program);
            shown = true;
        }
        if (!sleep_while_held(program)) sleep_ms(program, 10);  // shortcut: woken_waits.cpp
    }
    // Comes after the hold, so a failure raised before a pause is reported once the pause is let
    // go.
    if (failure_pending(program.failures)) report_failure(program, step_number);
}

void report_failure(Program& program, uint32_t step_number) {
    const int32_t code = program.failures.pending_failure;
    const std::string title = "Unhandled Error #" + std::to_string(code);
    const std::string text = "Line:" + std::to_string(step_number) + "\n" + failure_message(code) + "\nContinue?";
    show_surface(program);
    const DialogAnswer answer =
        program.desktop.show_dialog(program.desktop.context, title, text, DialogButtons::yes_no);
    if (answer != DialogAnswer::yes) end_now(program);
    // Cleared only after a yes: until then the code stays pending, and operations that check for
    // it do nothing.
    program.failures.pending_failure = 0;
}

void wait_seconds(Program& program, double seconds) {
    // Taken before the surface is shown, so the time spent showing counts towards the wait.
    int64_t base = clock_ms(program);
    if (failure_pending(program.failures)) return;
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
    // upper limit is the largest 32-bit signed count of milliseconds.
    if (!(seconds >= 0.0 && seconds <= 2147483.647)) {
        raise_error(program.failures, 5);
        return;
    }
    show_surface(program);  // the window shows the finished picture while we wait
    const double target = seconds * 1000.0;
    int64_t previous = base;
    for (;;) {
        const int64_t reading = clock_ms(program);
        // Keeps the time already waited: with base 1000, previous 1040 and a reading of 500, base
        // becomes 460 and elapsed stays 40.
        if (reading < base) base = reading - (previous - base);  // the clock was set back
        previous = reading;
        const int64_t elapsed = reading - base;
        if (static_cast<double>(elapsed) >= target) return;
        int64_t remaining = static_cast<int64_t>(target - static_cast<double>(elapsed));
        // A fraction of a millisecond left is cut to 0 above; sleeping 1 keeps the wait from
        // ending short.
        if (remaining == 0) remaining = 1;
        // With exact 9 ms sleeps, a wait of 0.1 s takes eleven slices, remaining going 100, 91,
        // down to 10, and then one last sleep of 1 ms. That last sleep has no boundary after it;
        // the main cycle runs its own.
        if (remaining >= 10) {
            if (!sleep_slices_in_one(program, remaining)) sleep_ms(program, 9);  // shortcut: woken_waits.cpp
            step_boundary(program, no_step);
        } else {
            sleep_ms(program, remaining);
            return;
        }
    }
}

std::string read_key(Program& program) {
    if (failure_pending(program.failures)) return "";
    sleep_ms(program, 0);
    return pop_key(program.desktop.link->keys);
}

void read_settings(Program& program) {
    read_settings_file(program.files, settings_file, program.settings, program_step_boundary(program));
}

void run_refresh(Program& program) {
    // Comes first because the frame and legend are drawn from these settings.
    read_settings(program);
    program.desktop.link->surface_changed.signal();  // the window side follows the drawing
    draw_frame_and_legend(*program.surface, program.chart, program.settings, program_step_boundary(program));
    program.refresh_counter = 0;
    step_boundary(program, no_step);
    ScanContext scan = scan_context(program);
    scan_spot_log(scan);
}

void refresh_as_the_cycle_does(Program& program) {
    program.refresh_counter = 100;
    run_refresh(program);
    close_file(program.files, log_file);
    step_boundary(program, no_step);
}

void prepare_display_as_the_program_does(Program& program) {
    prepare_display(*program.surface, program.chart, program_step_boundary(program));
}

void end_now(Program& program) {
    close_all_files(program.files);
    show_surface(program);
    // May return on some desktops, so the throw after it is what keeps the promise never to
    // return. As boundaries run inside drawing and scanning, the exception can pass through those
    // layers.
    program.desktop.end_process(program.desktop.context);
    throw ProgramEnded{};  // desktops that must not end the process unwind the program thread
}

void end_with_prompt(Program& program) {
    DrawingSurface& surface = *program.surface;
    close_all_files(program.files);
    // The bottom text row is emptied and the prompt written at its start.
    fill_box(surface, 0, (text_rows - 1) * glyph_height, surface_width - 1, surface_height - 1,
             surface.text.background_index);
    // Text rows count from 1 and pixel rows from 0, so row text_rows is the one whose top was
    // computed as (text_rows - 1) * glyph_height.
    locate_text(surface, text_rows, 1);
    print_text(surface, "Press any key to continue");
    show_surface(program);
    // Keys typed before the prompt appeared never end the program.
    while (!read_key(program).empty()) {}
    WindowLink& link = *program.desktop.link;
    for (;;) {
        sleep_ms(program, 100);
        // No step boundary runs in this loop, so the close request has to be looked at here.
        if (link.close_requested.load()) end_now(program);
        if (!read_key(program).empty()) break;
    }
    end_now(program);
}

void run_program(Program& program) {
    bind_menu_functions(program.desktop, program.failures);
    step_boundary(program, no_step);
    program.program_title = program_title_text;
    step_boundary(program, no_step);
    // Must come before build_menu_bar, which looks for the window by this title.
    set_window_title(program, program.program_title);
    step_boundary(program, no_step);
    // The first pass raises this to 100 and so refreshes at once. Each refresh sets it to 0, so
    // the next comes 100 passes later, after at least ten seconds of 0.1 s waits.
    program.refresh_counter = 99;
    step_boundary(program, no_step);
    wait_seconds(program, 1.0);
    step_boundary(program, no_step);
    build_menu_bar(program.desktop, program.program_title);
    step_boundary(program, no_step);
    prepare_display_as_the_program_does(program);

    for (;;) {
        poll_menu_bar(program.menu, program.desktop);
        step_boundary(program, no_step);
        program.refresh_counter += 1;
        step_boundary(program, no_step);
        if (program.refresh_counter == 100) run_refresh(program);
        program.last_key = read_key(program);
        step_boundary(program, no_step);
        if (program.last_key == "\x1b") end_with_prompt(program);
        wait_seconds(program, 0.1);
        step_boundary(program, no_step);
        // Runs on every pass, refresh or not, and frees file number 1, on which the next refresh
        // reads the settings file.
        close_file(program.files, log_file);
        step_boundary(program, no_step);
    }
}
