// hearmap-render: draws Hearmap's chart of a directory's settings and heard log into a PNG, as the
// program does at its refreshes, without a window, keys, menu or waits.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "app/program.h"
#include "desktop/headless/headless_desktop.h"

namespace {

// Kept apart from the help text because usage errors print it too. It ends with a newline, so the
// text after it starts on its own line.
const char* const usage_text =
    "Usage: hearmap-render [--refreshes N] [--max-failures N] DIR OUT.png\n";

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
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Each failure report is written to standard error as one line,\n"
    "  Unhandled Error #<code> Line:<step> <message>\n"
    "and answered as above; the picture as drawn so far is written in every case.\n"
    "\n"
    "Exit status: 0 when no failure was reported, 1 when one was (the picture is still written),\n"
    "2 for a usage error or an output that cannot be written.\n";

// Returns the exit status 2, so that main can report a problem and leave in one statement.
int usage_error(const std::string& problem) {
    std::fprintf(stderr, "hearmap-render: %s\n%sTry 'hearmap-render --help' for more.\n", problem.c_str(),
                 usage_text);
    return 2;
}

// A count given to an option: a whole number from 0 up.
bool parse_count(const char* text, long& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise reject
    // a good number.
    errno = 0;
    value = std::strtol(text, &end, 10);
    // The end must be the terminator, so "12x" is refused, and a leading sign is refused even in
    // "+5" or "-0". INT_MAX is the upper bound because main narrows a count to int. A refused
    // number may already be in value, so the caller must not go on with it.
    return errno == 0 && *end == '\0' && value >= 0 && value <= INT_MAX && text[0] != '-' && text[0] != '+';
}

// Resolves against the directory current at the time of the call, so it has to run before any
// chdir. If that directory cannot be read, the path comes back unchanged.
std::string absolute_path(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    // With a null buffer getcwd allocates the result itself, hence the free below.
    char* here = getcwd(nullptr, 0);
    if (!here) return path;
    std::string result = std::string(here) + "/" + path;
    std::free(here);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    long refreshes = 1, max_failures = 100;
    std::string positional[2];
    int positional_count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Acts as soon as it is reached: mistakes further along the line are not reported, but
        // those before it are.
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
        if (argument == "--refreshes" || argument == "--max-failures") {
            // A reference, so the parsed number goes straight into the chosen variable. When an
            // option is repeated, the last one counts.
            long& target = argument == "--refreshes" ? refreshes : max_failures;
            if (i + 1 >= argc) return usage_error(argument + " needs a number");
            // The increment consumes the number, so the loop does not see it as an argument and
            // the message below quotes it.
            if (!parse_count(argv[++i], target))
                return usage_error(argument + " takes a whole number from 0 up, not '" + argv[i] + "'");
            continue;
        }
        // A single "-" passes as an ordinary name, and "--" is left for the next test.
        if (argument.size() > 1 && argument[0] == '-' && argument != "--")
            return usage_error("unknown option '" + argument + "'");
        if (argument == "--") {
            // Everything after "--" is a name, even if it begins with a dash. This lets a
            // directory called "-logs" be given.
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

    // Must come before the chdir below, or a relative output name would land in DIR.
    const std::string output = absolute_path(positional[1]);
    if (chdir(positional[0].c_str()) != 0)
        return usage_error("cannot use '" + positional[0] + "' as the working directory: " + std::strerror(errno));

    // Declared before program, which is built on its desktop, so it is destroyed after program.
    HeadlessDesktop headless;
    // The cast loses nothing, because parse_count admits no value above INT_MAX.
    headless.max_failures = static_cast<int>(max_failures);
    Program program(headless.desktop);
    try {
        // Inside the try, so that an end of the run during set-up still reaches the code that
        // writes the picture.
        prepare_display(*program.surface, program.chart, program_step_boundary(program));
        // With --refreshes 0 the body never runs and the picture shows the display as set up.
        for (long refresh = 0; refresh < refreshes; ++refresh) {
            program.refresh_counter = 100;
            run_refresh(program);
            close_file(program.files, 1);
            step_boundary(program, 0);
        }
    } catch (const ProgramEnded&) {
        // A report answered No: the picture as drawn so far is still written.
    }
    // Reached after a full run and after an early end alike, so files left open by an interrupted
    // refresh are closed here.
    close_all_files(program.files);
    // Comes before the write so that drawing still pending is in the picture.
    flush_surface(*program.surface);
    const std::string problem = write_surface_png(*program.surface, output);
    if (!problem.empty()) {
        std::fprintf(stderr, "hearmap-render: cannot write the picture: %s\n", problem.c_str());
        return 2;
    }
    // A report answered Yes counts too, so the status can be 1 although every refresh ran. An
    // output that cannot be written has already returned 2 above.
    return headless.failures_reported > 0 ? 1 : 0;
}
