// The time of one refresh, as the program runs it, beside the time of `wc -l` on the same heard
// log in the same run:
//   (a) the first refresh, which reads the whole log from its start, also with the process pinned
//       to one processor (as `taskset -c 0` pins it), where the reader running ahead is not taken;
//   (b) a refresh of the unchanged log (the refreshes that follow the first);
//   (c) a refresh after 100 records were appended to the log.
// Each is given as wall time and as the CPU time of all the process's threads (two of them work
// while a reader runs ahead). Each figure is the best of its refreshes over RUNS runs, each run a
// newly started program on the log that makes one (a), then three (b) and three (c), then another
// newly started program pinned to one processor that makes one (a), and a `wc -l` of its own. The
// log is appended to and cut back to its size in every run, so bench/run-bench.sh runs this on a
// copy.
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
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/program.h"
#include "headless/headless_desktop.h"

namespace {

double clock_seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A time as the clock on the wall and as the CPU time of the process.
struct Times {
    double wall = 1e9, cpu = 1e9;
    void keep_best(const Times& other) {
        wall = std::min(wall, other.wall);
        cpu = std::min(cpu, other.cpu);
    }
};

Times now() { return Times{clock_seconds(CLOCK_MONOTONIC), clock_seconds(CLOCK_PROCESS_CPUTIME_ID)}; }
Times since(const Times& start) {
    const Times end = now();
    return Times{end.wall - start.wall, end.cpu - start.cpu};
}

// The shortcuts with those named by the -NAME arguments left out; false for an unknown name.
bool leave_out(Shortcuts& shortcuts, const char* argument) {
    if (argument[0] != '-') return false;
    for (const NamedShortcut& shortcut : named_shortcuts) {
        if (std::strcmp(argument + 1, shortcut.name) == 0) {
            shortcuts.*shortcut.field = false;
            return true;
        }
    }
    return false;
}

// One refresh as the main cycle runs it, and its times.
Times timed_refresh(Program& program) {
    const Times start = now();
    refresh_as_the_cycle_does(program);
    return since(start);
}

// The times (CPU: user and system) of `wc -l path`.
Times wc_times(const std::string& path) {
    const double start = clock_seconds(CLOCK_MONOTONIC);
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
    const double wall = clock_seconds(CLOCK_MONOTONIC) - start;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return Times{wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// The processor the process runs on alone while it lives (the first it may use), as `taskset -c`
// pins it.
struct PinnedToOneProcessor {
    cpu_set_t allowed{};
    bool pinned = false;
    PinnedToOneProcessor() {
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~PinnedToOneProcessor() {
        if (pinned) sched_setaffinity(0, sizeof allowed, &allowed);
    }
};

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

    Times best_a, best_a_one, best_b, best_c, best_wc;
    for (int run = 0; run < runs; ++run) {
        {
            Program program(headless.desktop, shortcuts);
            prepare_display_as_the_program_does(program);
            best_a.keep_best(timed_refresh(program));
            for (int refresh = 0; refresh < 3; ++refresh) best_b.keep_best(timed_refresh(program));
            for (int refresh = 0; refresh < 3; ++refresh) {
                if (write(fd, appended.data(), appended.size()) != static_cast<ssize_t>(appended.size())) return 1;
                best_c.keep_best(timed_refresh(program));
            }
            if (ftruncate(fd, size) != 0) return 1;
        }
        {
            const PinnedToOneProcessor one;
            Program program(headless.desktop, shortcuts);
            prepare_display_as_the_program_does(program);
            best_a_one.keep_best(timed_refresh(program));
        }
        best_wc.keep_best(wc_times(log));
    }
    close(fd);
    if (headless.failures_reported > 0) {
        std::fprintf(stderr, "hearmap_refresh_cost: the refreshes reported failures\n");
        return 1;
    }
    std::printf("  refresh of the %.1f MB log (best of %d runs)          wall s   / wc -l     CPU s   / wc -l\n",
                static_cast<double>(size) / 1e6, runs);
    auto line = [&best_wc](const char* what, const Times& t) {
        std::printf("  %-48s %8.4f  %7.2f  %8.4f  %7.2f\n", what, t.wall, t.wall / best_wc.wall, t.cpu, t.cpu / best_wc.cpu);
    };
    line("(a) from the start", best_a);
    line("(a) from the start, one processor (taskset -c 0)", best_a_one);
    line("(b) of the unchanged log", best_b);
    line("(c) after 100 appended records", best_c);
    std::printf("  %-48s %8.4f           %8.4f\n", "wc -l of the same log", best_wc.wall, best_wc.cpu);
    std::printf("  (a) wall time on two processors / on one: %.2f\n", best_a.wall / best_a_one.wall);
    return 0;
}
