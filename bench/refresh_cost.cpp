// The CPU time of one refresh, as the program runs it, beside the CPU time of `wc -l` on the same
// heard log in the same run:
//   (a) the first refresh, which reads the whole log from its start;
//   (b) a refresh of the unchanged log (the refreshes that follow the first);
//   (c) a refresh after 100 records were appended to the log.
// Each figure is the best of its refreshes over RUNS runs, each run a newly started program on the
// log that makes one (a), then three (b) and three (c), with a `wc -l` of its own. The log is
// appended to and cut back to its size in every run, so bench/run-bench.sh runs this on a copy.
//
//   hearmap_refresh_cost DIR [RUNS] [-SHORTCUT...]   (DIR holds Hearmap.SET and the heard log it names)
// Each -SHORTCUT (a field of Shortcuts, e.g. -plain_records) leaves that shortcut out, so that its
// gain can be seen.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/program.h"
#include "desktop/headless/headless_desktop.h"

namespace {

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The shortcuts with those named by the -NAME arguments left out; false for an unknown name.
bool leave_out(Shortcuts& shortcuts, const char* argument) {
    struct Named {
        const char* name;
        bool Shortcuts::*field;
    };
    static const Named named[] = {{"end_test_from_buffer", &Shortcuts::end_test_from_buffer},
                                  {"items_from_buffer", &Shortcuts::items_from_buffer},
                                  {"text_as_cells", &Shortcuts::text_as_cells},
                                  {"circle_shapes", &Shortcuts::circle_shapes},
                                  {"concentric_circles", &Shortcuts::concentric_circles},
                                  {"whole_times", &Shortcuts::whole_times},
                                  {"listed_filter", &Shortcuts::listed_filter},
                                  {"other_calls_index", &Shortcuts::other_calls_index},
                                  {"joined_latest_spot", &Shortcuts::joined_latest_spot},
                                  {"unchanged_rows", &Shortcuts::unchanged_rows},
                                  {"plain_records", &Shortcuts::plain_records},
                                  {"continued_scans", &Shortcuts::continued_scans},
                                  {"read_ahead", &Shortcuts::read_ahead}};
    if (argument[0] != '-') return false;
    for (const Named& shortcut : named) {
        if (std::strcmp(argument + 1, shortcut.name) == 0) {
            shortcuts.*shortcut.field = false;
            return true;
        }
    }
    return false;
}

// One refresh as the main cycle runs it, and its CPU time.
double timed_refresh(Program& program) {
    const double start = thread_seconds();
    program.refresh_counter = 100;
    run_refresh(program);
    close_file(program.files, 1);
    return thread_seconds() - start;
}

// The CPU time (user and system) of `wc -l path`.
double wc_seconds(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execlp("wc", "wc", "-l", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "hearmap_refresh_cost: wc -l failed\n");
        std::exit(1);
    }
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Records as a decoder appends them: plain lines, one after the other in time.
std::string records_after(int count) {
    std::string bytes;
    char line[96];
    for (int i = 0; i < count; ++i) {
        const int seconds = 43200 + 7 * i;
        std::snprintf(line, sizeof line, "ZZ%dBNC,JO%02d,%02d:%02d:%02d,14.074,%d,FT8\r\n", i % 10, i % 100,
                      seconds / 3600, seconds / 60 % 60, seconds % 60, i % 30 - 12);
        bytes += line;
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    Shortcuts shortcuts = Shortcuts::all();
    for (int i = 3; i < argc; ++i) {
        if (!leave_out(shortcuts, argv[i])) {
            std::fprintf(stderr, "hearmap_refresh_cost: no shortcut %s\n", argv[i]);
            return 2;
        }
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: hearmap_refresh_cost DIR [RUNS] [-SHORTCUT...]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    HeadlessDesktop headless;
    Program reader(headless.desktop);
    read_settings(reader);
    const std::string log = resolve_path_any_case(native_path(reader.settings.log_path));
    const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
    const off_t size = fd >= 0 ? lseek(fd, 0, SEEK_END) : -1;
    if (fd < 0 || size < 0 || headless.failures_reported > 0) {
        std::fprintf(stderr, "hearmap_refresh_cost: cannot use the log %s\n", log.c_str());
        return 1;
    }
    const std::string appended = records_after(100);

    double best_a = 1e9, best_b = 1e9, best_c = 1e9, best_wc = 1e9;
    for (int run = 0; run < runs; ++run) {
        Program program(headless.desktop, shortcuts);
        prepare_display(*program.surface, program.chart, program_step_boundary(program));
        best_a = std::min(best_a, timed_refresh(program));
        for (int refresh = 0; refresh < 3; ++refresh) best_b = std::min(best_b, timed_refresh(program));
        for (int refresh = 0; refresh < 3; ++refresh) {
            if (write(fd, appended.data(), appended.size()) != static_cast<ssize_t>(appended.size())) return 1;
            best_c = std::min(best_c, timed_refresh(program));
        }
        if (ftruncate(fd, size) != 0) return 1;
        best_wc = std::min(best_wc, wc_seconds(log));
    }
    close(fd);
    if (headless.failures_reported > 0) {
        std::fprintf(stderr, "hearmap_refresh_cost: the refreshes reported failures\n");
        return 1;
    }
    std::printf("  refresh of the %.1f MB log, CPU s (best of %d runs)  refresh    / wc -l\n", static_cast<double>(size) / 1e6, runs);
    std::printf("  (a) from the start                                 %8.4f  %7.2f\n", best_a, best_a / best_wc);
    std::printf("  (b) of the unchanged log                           %8.4f  %7.2f\n", best_b, best_b / best_wc);
    std::printf("  (c) after 100 appended records                     %8.4f  %7.2f\n", best_c, best_c / best_wc);
    std::printf("  wc -l of the same log                              %8.4f\n", best_wc);
    return 0;
}
