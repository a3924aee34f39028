// hearmap-render: draws Hearmap's chart of a directory's settings and heard log into a PNG, as the
// program does at its refreshes, without a window, keys, menu or waits. With --watch it keeps
// refreshing, for a station web page.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/program.h"
#include "base/platform_file.h"
#include "base/stop_signals.h"
#include "headless/headless_desktop.h"

namespace {

// Shown both by usage_error, after the problem, and by --help, ahead of the long text. It ends in
// a newline, which the text that follows it relies on.
const char* const usage_text =
    "Usage: hearmap-render [--refreshes N] [--max-failures N] DIR OUT.png\n"
    "       hearmap-render --watch [--interval SECONDS] [--max-failures N] DIR OUT.png\n";

// The defaults named here (1, 100 and 10) are set separately at the top of main, so a change there
// has to be made here too.
const char* const help_text =
    "Draws Hearmap's 640 x 480 chart of the day into a PNG file.\n"
    "\n"
    "DIR is taken as the working directory: its settings file Hearmap.SET (found whatever the\n"
    "case of its name) names the heard log, the own call and the six watched calls, exactly as\n"
    "for the hearmap program. The display is set up as at start-up, then N refreshes run one after\n"
    "the other (read the settings, draw the frame and legend, scan the whole heard log), and the\n"
    "picture is written to OUT.png as an indexed-colour PNG whose palette holds the 16 colours as\n"
    "the window shows them. OUT.png is taken relative to the directory hearmap-render was started\n"
    "in; it is replaced whole, never left half-written.\n"
    "\n"
    "Options:\n"
    "  --refreshes N     run N refreshes (default 1); state carries from one to the next\n"
    "  --max-failures N  answer Yes to the first N failure reports (default 100); the next one is\n"
    "                    answered No and ends the run at once\n"
    "  --watch           keep running: refresh, replace OUT.png, wait, and again, until SIGINT or\n"
    "                    SIGTERM ends it after the refresh under way (status 0)\n"
    "  --interval S      seconds between the refreshes of --watch (default 10; fractions allowed)\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Each failure report is written to standard error as one line,\n"
    "  Unhandled Error #<code> Line:<step> <message>\n"
    "and answered as above; the picture as drawn so far is written in every case.\n"
    "\n"
    "With --watch the program's state carries from one refresh to the next, as in hearmap, and\n"
    "--max-failures counts the reports of each refresh on its own: the report answered No ends\n"
    "that refresh, its picture as drawn so far is written, and the next refresh starts afresh as\n"
    "a newly started program would.\n"
    "\n"
    "Exit status: 0 when no failure was reported, 1 when one was (the picture is still written),\n"
    "2 for a usage error or an output that cannot be written. --watch ends with 0 on SIGINT or\n"
    "SIGTERM and with 2 when OUT.png cannot be written.\n";

// Hands back the exit status 2, so that main can report a problem and end with a single return
// statement.
int usage_error(const std::string& problem) {
    std::fprintf(stderr, "hearmap-render: %s\n%sTry 'hearmap-render --help' for more.\n", problem.c_str(), usage_text);
    return 2;
}

// A count given to an option: a whole number from 0 up.
bool parse_count(const char* text, long& value) {
    // An empty text has to be refused first: strtol would stop at once on its closing zero, and
    // the test for a fully read text below would take it for a 0.
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    value = std::strtol(text, &end, 10);
    // The whole text must have been read: "12" passes, "12x" stops at the x and fails. A leading
    // sign is refused even where the value would fit, as in "+5" or "-0". The upper limit is
    // INT_MAX because main narrows the failure count to an int.
    return errno == 0 && *end == '\0' && value >= 0 && value <= INT_MAX && text[0] != '-' && text[0] != '+';
}

// Seconds between watched refreshes: a positive number, fractions allowed, at most a year.
bool parse_interval(const char* text, double& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    // strtod also reads "inf" and "nan" without an error, hence the isfinite test. "0.5" passes,
    // "0" does not, and the longest wait is 366 * 86400 = 31622400 seconds.
    return errno == 0 && *end == '\0' && std::isfinite(value) && value > 0 && value <= 366 * 86400.0;
}

// Works from the current directory at the time of the call, so main calls it before it changes to
// DIR. On an error the path comes back as it was given.
std::string absolute_path(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// One refresh as the main cycle runs it. Returns false when a report was answered No, which ends
// the program.
bool refresh_once(Program& program) {
    // Only ProgramEnded is turned into a return value; any other exception goes on to the caller.
    try {
        refresh_as_the_cycle_does(program);
        return true;
    } catch (const ProgramEnded&) {
        return false;
    }
}

// Used after a finished refresh and after one that was cut short, so it closes the program's files
// itself. The flush comes before the PNG is written from the same surface. An empty result means
// success, otherwise it holds the problem for the caller to print.
std::string write_picture(Program& program, const std::string& output) {
    close_all_files(program.files);
    flush_surface(*program.surface);
    return write_surface_png(*program.surface, output);
}

// --watch: the display is prepared as at start-up, then each refresh runs on the state the last
// one left and OUT.png is replaced, until a stop signal. A report answered No ends its refresh
// and the program; the next refresh runs on a new one.
int watch(HeadlessDesktop& headless, const std::string& output, double interval) {
    // Called once, ahead of the first refresh; the loop asks about a stop only in
    // stop_signal_within, after the picture has been written.
    hold_stop_signals();
    std::unique_ptr<Program> program;
    for (;;) {
        // The count starts again in each round, which makes --max-failures apply to one refresh
        // and not to the whole run.
        headless.failures_reported = 0;
        bool carried_on = true;
        // Empty in the first round and after a report was answered No; in other rounds the same
        // program, with its state, is used again.
        if (!program) {
            program = std::make_unique<Program>(headless.desktop);
            try {
                prepare_display_as_the_program_does(*program);
            } catch (const ProgramEnded&) {
                // The program object exists although its preparation was cut short: the refresh is
                // skipped, but the picture is still written below.
                carried_on = false;
            }
        }
        if (carried_on) carried_on = refresh_once(*program);
        const std::string problem = write_picture(*program, output);
        if (!problem.empty()) {
            std::fprintf(stderr, "hearmap-render: cannot write the picture: %s\n", problem.c_str());
            return 2;
        }
        if (!carried_on) {
            std::fprintf(stderr,
                         "hearmap-render: report %d of this refresh was answered No; the next refresh starts afresh\n",
                         headless.failures_reported);
            // Dropped only after write_picture has used its files and surface. The next round then
            // builds and prepares a new one.
            program.reset();
        }
        // Also reached after a refresh that was cut short, so a failing refresh is repeated at the
        // interval and not at once.
        if (stop_signal_within(interval)) return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    long refreshes = 1, max_failures = 100;
    bool watching = false, refreshes_given = false, interval_given = false;
    double interval = 10;
    std::string positional[2];
    int positional_count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage_text, stdout);
            std::fputs("\n", stdout);
            std::fputs(help_text, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("hearmap-render %s\n", HEARMAP_VERSION);
            return 0;
        }
        if (argument == "--watch") {
            watching = true;
            continue;
        }
        if (argument == "--interval") {
            if (i + 1 >= argc) return usage_error(argument + " needs a number of seconds");
            // The next argument is taken as the value whatever it looks like: "--interval --watch"
            // is refused as a bad number and does not turn watching on.
            if (!parse_interval(argv[++i], interval))
                return usage_error(argument + " takes a number of seconds above 0, not '" + argv[i] + "'");
            interval_given = true;
            continue;
        }
        if (argument == "--refreshes" || argument == "--max-failures") {
            // Both options share the parsing below; the reference decides which variable receives
            // the number.
            long& target = argument == "--refreshes" ? refreshes : max_failures;
            refreshes_given = refreshes_given || argument == "--refreshes";
            if (i + 1 >= argc) return usage_error(argument + " needs a number");
            if (!parse_count(argv[++i], target))
                return usage_error(argument + " takes a whole number from 0 up, not '" + argv[i] + "'");
            continue;
        }
        // A lone "-" is let through as an ordinary argument, and "--" is left for the next test.
        if (argument.size() > 1 && argument[0] == '-' && argument != "--")
            return usage_error("unknown option '" + argument + "'");
        if (argument == "--") {
            // Everything after "--" is positional, so a directory whose name begins with a dash
            // can be given, as in "-- -logs out.png".
            for (++i; i < argc; ++i) {
                if (positional_count == 2) return usage_error("too many arguments");
                positional[positional_count++] = argv[i];
            }
            break;
        }
        if (positional_count == 2) return usage_error("too many arguments");
        positional[positional_count++] = argument;
    }
    if (positional_count != 2) return usage_error("DIR and OUT.png are both needed");
    // Tested after the loop, so the order in which the options were given does not matter.
    if (watching && refreshes_given) return usage_error("--refreshes and --watch do not go together");
    if (interval_given && !watching) return usage_error("--interval goes with --watch");

    // Must come before the change of directory: a relative OUT.png would otherwise end up under
    // DIR.
    const std::string output = absolute_path(positional[1]);
    const std::string not_entered = platform_change_directory(positional[0]);
    if (!not_entered.empty())
        return usage_error("cannot use '" + positional[0] + "' as the working directory: " + not_entered);

    HeadlessDesktop headless;
    // The cast loses nothing, since parse_count accepts no more than INT_MAX.
    headless.max_failures = static_cast<int>(max_failures);
    if (watching) return watch(headless, output, interval);
    // Declared outside the try block so that the picture can still be written from it after
    // ProgramEnded.
    Program program(headless.desktop);
    try {
        prepare_display_as_the_program_does(program);
        // With --refreshes 0 the loop does not run, and the picture shows the display as it was
        // prepared.
        for (long refresh = 0; refresh < refreshes; ++refresh)
            if (!refresh_once(program)) break;
    } catch (const ProgramEnded&) {
        // A report answered No: the picture as drawn so far is still written.
    }
    const std::string problem = write_picture(program, output);
    if (!problem.empty()) {
        std::fprintf(stderr, "hearmap-render: cannot write the picture: %s\n", problem.c_str());
        return 2;
    }
    // Reports answered Yes count as well, so a run that finished all its refreshes can still end
    // with 1.
    return headless.failures_reported > 0 ? 1 : 0;
}
