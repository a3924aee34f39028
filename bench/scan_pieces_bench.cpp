// The pieces of a refresh, timed one by one: the text a record prints, the other-calls search, the
// reading of records and a whole scan of a generated log.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "display/frame.h"
#include "spotlog/scan.h"
#include "spotlog/substring_index.h"

namespace {

// Gives 'count' calls of a letter, a digit and two or three more letters, four or five characters
// in all. The fixed seed makes the calls the same in each run of a built program, so that its
// figures can be compared. Nothing keeps a call from coming twice.
std::vector<std::string> make_calls(size_t count) {
    std::mt19937 random(1606);
    std::vector<std::string> calls;
    for (size_t i = 0; i < count; ++i) {
        std::string call = std::string(1, static_cast<char>('A' + random() % 26)) + std::to_string(random() % 10);
        for (int k = 2 + static_cast<int>(random() % 2); k > 0; --k) call += static_cast<char>('A' + random() % 26);
        calls.push_back(call);
    }
    return calls;
}

// A heard log of `records` records in a temporary file, removed at the end.
struct LogFile {
    std::string path;
    explicit LogFile(size_t records) {
        char pattern[] = "/tmp/hearmap-bench-XXXXXX";
        const int fd = mkstemp(pattern);
        path = pattern;
        // Records draw from only 2000 calls, so in a log of 100000 a call comes about 50 times on
        // average.
        const std::vector<std::string> calls = make_calls(2000);
        std::mt19937 random(7);
        std::string bytes = "16/12/2026\r\n";
        char line[96];
        for (size_t i = 0; i < records; ++i) {
            // Spreads the records evenly over one day in rising order: of 100000, record 50000
            // falls at second 43200 (12:00:00) and the last at 86399 (23:59:59).
            const int seconds = static_cast<int>(i * 86400 / records);
            std::snprintf(line, sizeof line, "%s,JO%02u,%02d:%02d:%02d,14.074,%d,FT8\r\n",
                          calls[random() % calls.size()].c_str(), static_cast<unsigned>(random() % 100),
                          seconds / 3600, seconds / 60 % 60, seconds % 60, static_cast<int>(random() % 36) - 15);
            bytes += line;
        }
        if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) path.clear();
        close(fd);
    }
    ~LogFile() { unlink(path.c_str()); }
};

void PrintLatestSpotLine(benchmark::State& state) {
    auto surface = std::make_unique<DrawingSurface>();
    init_surface(*surface);
    for (auto _ : state) {
        locate_text(*surface, 22, 35);
        print_text(*surface, "Latest spot:");
        locate_text(*surface, 22, 50);
        print_text(*surface, "                      ");
        locate_text(*surface, 22, 50);
        for (const char* piece : {"DL1ABC", " ", "12:34:56", " ", "-12 ", "dB    "}) print_text(*surface, piece);
    }
    // The timer stops when the loop ends, so whatever drawing the surface put off until this flush
    // is not in the figure.
    flush_surface(*surface);
}
BENCHMARK(PrintLatestSpotLine);

void RewriteOtherCallsRows(benchmark::State& state) {
    auto surface = std::make_unique<DrawingSurface>();
    init_surface(*surface);
    std::string other_calls;
    // 60 calls, each with its space, give at least 300 characters, more than the 224 shown on four
    // rows of 56. A shorter text could make substr throw, since its start may not lie past the
    // end.
    for (const std::string& call : make_calls(60)) other_calls += call + " ";
    const std::string blanks(56, ' ');
    for (auto _ : state) {
        for (int row = 26; row <= 29; ++row) {
            locate_text(*surface, row, 19);
            print_text(*surface, blanks);
            locate_text(*surface, row, 19);
            print_text(*surface, std::string_view(other_calls).substr(56 * static_cast<size_t>(row - 26), 56));
        }
    }
    flush_surface(*surface);
}
BENCHMARK(RewriteOtherCallsRows);

void SearchOtherCalls(benchmark::State& state) {
    const std::vector<std::string> calls = make_calls(20000);
    std::string other_calls;
    for (const std::string& call : calls) other_calls += call + " ";
    SubstringIndex index;
    size_t i = 0;
    // 7919 shares no factor with 20000, so the stride visits all the calls before one position
    // repeats (7919, 15838, 3757, ...). Each call sought is in the text, so a search without a
    // match is not timed.
    for (auto _ : state) benchmark::DoNotOptimize(text_contains(index, other_calls, calls[(i += 7919) % calls.size()]));
}
BENCHMARK(SearchOtherCalls);

void ReadRecords(benchmark::State& state) {
    const LogFile log(100000);
    FailureState failures;
    ItemFiles files;
    files.failures = &failures;
    SpotRecord record;
    size_t records = 0;
    for (auto _ : state) {
        open_for_items(files, log.path, log_file);
        std::string leading;
        // Takes the date line that starts the log, so that the six-item reads below begin at a
        // record's call.
        read_text_item(files, log_file, leading);
        while (!at_end_of_file(files, log_file)) {
            // As the scan reads a record: its six items in one go.
            read_items(files, log_file, {{&record.call}, {&record.match_text}, {&record.time_text}, {&record.item4},
                                  {nullptr, &record.snr}, {&record.item6}});
            ++records;
        }
        close_file(files, log_file);
        // A failure left pending would turn the operations of the next iteration into nothing, and
        // its time would mean little.
        failures.pending_failure = 0;
    }
    state.SetItemsProcessed(static_cast<int64_t>(records));
}
BENCHMARK(ReadRecords)->Unit(benchmark::kMillisecond);

void ScanWholeLog(benchmark::State& state) {
    const LogFile log(100000);
    FailureState failures;
    ItemFiles files;
    files.failures = &failures;
    auto surface = std::make_unique<DrawingSurface>();
    surface->failures = &failures;
    ChartConstants chart;
    // The empty step boundary has no hook, so neither requests nor failure reports enter the time.
    prepare_display(*surface, chart, {});
    Settings settings;
    settings.log_path = log.path;
    settings.echo_display = "Y";
    ScanState scan_state;
    for (auto _ : state) {
        draw_frame_and_legend(*surface, chart, settings, {});
        ScanContext scan{settings, chart, scan_state, files, *surface, {}};
        scan_spot_log(scan);
        close_file(files, log_file);
        // Inside the loop, unlike in the text benchmarks above, so finishing the picture counts as
        // part of the scan's time.
        flush_surface(*surface);
        failures.pending_failure = 0;
    }
    // The factor must stay equal to the number of records given to LogFile above, or the rate
    // comes out wrong.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 100000);
}
BENCHMARK(ScanWholeLog)->Unit(benchmark::kMillisecond);

}  // namespace
