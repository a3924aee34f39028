// The reader running ahead on a second thread: what it hands over once the program has paused,
// the trace's hash it gives the checkpoint, its thread after a scan that ends early, and when it
// is not taken (one processor, a small log). Its pictures and reports against the literal way are
// held by the differential, continuation and changing-log tests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "base/processors.h"
#include "display/frame.h"
#include "items/item_file_read_ahead.h"
#include "spotlog/scan.h"
#include "unit/program_without_desktop.h"
#include "unit/refresh_outcome.h"
#include "unit/temp_dir.h"

namespace {

// One program's scans of one log, with the program's kind of boundary hook: it runs only while a
// failure is pending or a flag is up, and then runs `at_report` before it goes on.
struct Scanner : ProgramWithoutDesktop {
    explicit Scanner(Shortcuts chosen, const std::string& log) : ProgramWithoutDesktop(chosen) {
        settings.log_path = log;
        settings.own_call = "G4OWN";
        prepare_display(*surface, chart, boundary());
    }

    std::function<void()> at_report;

    static void hook(void* context, uint32_t step_number) {
        Scanner& self = *static_cast<Scanner*>(context);
        if (self.failures.pending_failure == 0) return;
        self.reports.push_back({step_number, self.failures.pending_failure});
        self.failures.pending_failure = 0;
        if (self.at_report) self.at_report();
    }
    StepBoundary boundary() { return quiet_boundary(hook, this); }

    void scan() {
        draw_frame(boundary());
        scan_log(boundary());
    }
};

Shortcuts reading_ahead(bool on) {
    Shortcuts chosen = Shortcuts::all();
    chosen.read_ahead = on;
    return chosen;
}

std::string records(int first, int count, const char* call_start) {
    std::string bytes;
    char line[80];
    for (int i = first; i < first + count; ++i) {
        std::snprintf(line, sizeof line, "%s%d,JO01,%02d:%02d:%02d,14.074,%d,FT8\r\n", call_start, i, i / 3600 % 24,
                      i / 60 % 60, i % 60, i % 30 - 15);
        bytes += line;
    }
    return bytes;
}

size_t threads_of_process() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

// Whether the process comes back to `count` threads within a few seconds. A thread joined is
// still listed for a moment after the join returns (it wakes the joiner before its task ends;
// under qemu-user its host thread ends later still), so the count is waited for.
bool threads_come_back_to(size_t count) {
    for (int tries = 0; tries < 500; ++tries) {
        if (threads_of_process() == count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return threads_of_process() == count;
}

// A log with a record that fails (an SNR out of range, the record's last item left unread as it
// is missing) early on. While its report is shown, the
// rest of the log is rewritten in place with other calls: whatever the reader had read ahead is
// from before, and must not be handed on. Both ways then read the new calls, the same way.
TEST(ReadAhead, NothingReadBeforeAReportIsHandedOnAfterIt) {
    if (!two_processors_usable()) GTEST_SKIP() << "one processor: the reader is not taken";
    TempDir dir;
    const std::string log = dir.file("heard.log");
    const std::string head = "16/12/2026\r\n" + records(0, 1000, "K") + "W1BAD,JO01,01:00:00,14.074,40000\r\n";
    const std::string before = head + records(100, 3000, "K");
    const std::string after = head + records(100, 3000, "Q");
    ASSERT_EQ(before.size(), after.size());
    std::unique_ptr<Scanner> ahead, alone;
    for (bool on : {true, false}) {
        dir.write("heard.log", before);
        auto scanner = std::make_unique<Scanner>(reading_ahead(on), log);
        // The reader's blocks are the buffers the program thread would read (each as long, each
        // beginning where the last ended), and it may run far ahead.
        scanner->files.buffer_size = 4096;
        scanner->files.read_ahead_from_size = 0;
        scanner->files.read_ahead_block_size = 4096;
        scanner->files.read_ahead_blocks = 8;
        scanner->at_report = [&dir, &after] { dir.write("heard.log", after); };  // the same file, rewritten
        scanner->scan();
        (on ? ahead : alone) = std::move(scanner);
    }
    EXPECT_EQ(ahead->files.readers_started, 1u);
    EXPECT_EQ(ahead->reports, alone->reports);
    EXPECT_EQ(ahead->state.current.call, "Q3099");
    EXPECT_EQ(state_mismatch(ahead->state, alone->state), "");
    EXPECT_EQ(surface_mismatch(*ahead->surface, *alone->surface), "");
}

// The checkpoint of a scan that read ahead holds the hash of the bytes it read, as the reading
// on the program thread alone gives it.
TEST(ReadAhead, TheCheckpointHoldsTheHashOfTheBytesRead) {
    if (!two_processors_usable()) GTEST_SKIP() << "one processor: the reader is not taken";
    TempDir dir;
    const std::string log = dir.file("heard.log");
    const std::string bytes = "16/12/2026\r\n" + records(0, 5000, "K");
    dir.write("heard.log", bytes);
    for (size_t block_size : {size_t{1}, size_t{100}, size_t{4096}, size_t{256 * 1024}}) {
        Scanner ahead(reading_ahead(true), log), alone(reading_ahead(false), log);
        for (Scanner* scanner : {&ahead, &alone}) {
            scanner->files.read_ahead_from_size = 0;
            scanner->files.read_ahead_block_size = block_size;
            scanner->scan();
        }
        EXPECT_EQ(ahead.files.readers_started, 1u);
        const ScanCheckpoint& with = ahead.state.kept.checkpoint;
        const ScanCheckpoint& without = alone.state.kept.checkpoint;
        ASSERT_TRUE(with.taken && without.taken) << block_size;
        EXPECT_EQ(with.position, without.position) << block_size;
        ContentHash hash;
        hash_bytes(hash, bytes.data(), static_cast<size_t>(with.bytes_read));
        EXPECT_EQ(hash_digest(hash), with.digest) << block_size;
        EXPECT_EQ(state_mismatch(ahead.state, alone.state), "");
    }
}

// A scan that the program leaves in the middle (No in a dialog, or the close box) leaves no
// thread behind, and its file no reader.
TEST(ReadAhead, AScanLeftInTheMiddleLeavesNoThreadBehind) {
    if (!two_processors_usable()) GTEST_SKIP() << "one processor: the reader is not taken";
    TempDir dir;
    dir.write("heard.log", "16/12/2026\r\n" + records(0, 20, "K") + "W1BAD,JO01,01:00:00,14.074,40000,FT8\r\n" +
                               records(100, 20000, "K"));
    const size_t threads_before = threads_of_process();
    Scanner scanner(reading_ahead(true), dir.file("heard.log"));
    scanner.files.read_ahead_from_size = 0;
    scanner.files.read_ahead_block_size = 4096;
    scanner.at_report = [] { throw ProgramEnds{}; };
    EXPECT_THROW(scanner.scan(), ProgramEnds);
    EXPECT_EQ(scanner.files.readers_started, 1u);
    ASSERT_NE(open_item_file(scanner.files, log_file), nullptr);
    EXPECT_EQ(open_item_file(scanner.files, log_file)->read_ahead, nullptr);
    EXPECT_TRUE(threads_come_back_to(threads_before))
        << threads_of_process() << " threads, " << threads_before << " before";
}

// Not taken for a log below the size that pays, nor where the process may run on one processor
// only (as `taskset -c 0` starts it); the pictures are the same.
TEST(ReadAhead, NotTakenForASmallLogOrOnOneProcessor) {
    TempDir dir;
    dir.write("heard.log", "16/12/2026\r\n" + records(0, 3000, "K"));
    Scanner small(reading_ahead(true), dir.file("heard.log"));
    small.files.read_ahead_from_size = 1024 * 1024;
    small.scan();
    EXPECT_EQ(small.files.readers_started, 0u);

    cpu_set_t allowed, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_FALSE(two_processors_usable());
    Scanner pinned(reading_ahead(true), dir.file("heard.log"));
    pinned.files.read_ahead_from_size = 0;
    pinned.scan();
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(pinned.files.readers_started, 0u);
    EXPECT_EQ(surface_mismatch(*pinned.surface, *small.surface), "");
}

}  // namespace
