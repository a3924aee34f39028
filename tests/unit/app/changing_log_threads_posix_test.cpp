// A heard log that changes while Hearmap reads it: appended to by a second process (step by step,
// and at full speed), truncated, replaced by a new file or deleted between and during scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/program.h"
#include "base/processors.h"
#include "unit/expected_picture.h"
#include "fake/fake_desktop.h"
#include "unit/temp_dir.h"
#include "unit/program_in_temp_dir.h"
#include "unit/refresh_outcome.h"

namespace {

bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool read_all(int fd, char* data, size_t size) {
    while (size > 0) {
        ssize_t n = read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The decoder's stand-in: a child process that appends to the log through a descriptor opened
// for appending, as a decoder does. Nothing of the test runs in the child but plain system calls.
struct WriterProcess {
    pid_t pid = -1;
    int commands = -1;  // step by step: chunks to append, each answered with one byte
    int acks = -1;

    WriterProcess() = default;
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;
    ~WriterProcess() {
        if (commands >= 0) close(commands);
        if (acks >= 0) close(acks);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // A writer that appends each chunk the test sends, then answers.
    void start_step_by_step(const std::string& path) {
        int to_child[2], to_parent[2];
        ASSERT_EQ(pipe(to_child), 0);
        ASSERT_EQ(pipe(to_parent), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(to_child[1]);
            close(to_parent[0]);
            int log = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            uint32_t size;
            std::string chunk;
            while (log >= 0 && read_all(to_child[0], reinterpret_cast<char*>(&size), sizeof size)) {
                chunk.resize(size);
                if (!read_all(to_child[0], &chunk[0], size) || !write_all(log, chunk.data(), size)) break;
                if (!write_all(to_parent[1], "k", 1)) break;
            }
            _exit(0);
        }
        close(to_child[0]);
        close(to_parent[1]);
        commands = to_child[1];
        acks = to_parent[0];
    }
    // Returns once the writer has appended the bytes.
    void append(const std::string& bytes) {
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        char ack;
        ASSERT_TRUE(write_all(commands, reinterpret_cast<const char*>(&size), sizeof size));
        ASSERT_TRUE(write_all(commands, bytes.data(), bytes.size()));
        ASSERT_TRUE(read_all(acks, &ack, 1));
    }

    // A writer that appends `count` records, each in two writes split at a varying place, as fast
    // as it can or with a pause of `pause_us` between the two halves of every record.
    void start_writing(const std::string& path, int count, int pause_us, int truncate_every = 0) {
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int log = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            char record[64];
            for (int i = 0; log >= 0 && i < count; ++i) {
                // Cut back to the leading item now and then (a log begun again), the appends going
                // on at its new end.
                if (truncate_every > 0 && i % truncate_every == truncate_every - 1 && ftruncate(log, 6) != 0) break;
                const int length = std::snprintf(record, sizeof record, "K%d,m,%02d:%02d:%02d,x,%d,y\n", i,
                                                 i / 3600 % 24, i / 60 % 60, i % 60, i % 41 - 20);
                const int split = 1 + i % (length - 1);
                if (!write_all(log, record, static_cast<size_t>(split))) break;
                if (pause_us > 0) usleep(static_cast<useconds_t>(pause_us));
                if (!write_all(log, record + split, static_cast<size_t>(length - split))) break;
            }
            _exit(0);
        }
    }
    bool running() {
        if (pid <= 0) return false;
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        return true;
    }
};

// Each test runs twice: with the reader running ahead on a second thread (in small blocks, in logs
// of any size), every refresh reading from the start; and with the program thread reading alone,
// refreshes going on from their checkpoints.
struct ChangingLogFixture : ::testing::TestWithParam<bool>, ProgramInTempDir {
    ChangingLogFixture() : ProgramInTempDir(shortcuts_reading_ahead(GetParam())) {}
    std::string log = dir.file("heard.log");

    static Shortcuts shortcuts_reading_ahead(bool reading_ahead) {
        Shortcuts chosen = Shortcuts::all();
        chosen.read_ahead = reading_ahead;
        chosen.continued_scans = !reading_ahead;
        return chosen;
    }
    void SetUp() override {
        program.files.read_ahead_from_size = 0;
        program.files.read_ahead_block_size = 4096;
        program.files.read_ahead_blocks = 3;
        dir.write("Hearmap.SET", "heard.log\nY\nG4OWN\nW1\nW2\nW3\nW4\nW5\nW6\n");
        prepare_display_as_the_program_does(program);
    }
    void TearDown() override { close_all_files(program.files); }

    // One refresh as the cycle runs it; returns the reports it made.
    std::vector<FailureReport> refresh() {
        const size_t before = fake.dialogs.size();
        run_refresh(program);
        close_file(program.files, log_file);
        return reports_since(before);
    }
    // A refresh whose scan runs `action` at the boundary after its first record read in the loop.
    std::vector<FailureReport> refresh_changing(const std::function<void()>& action) {
        const size_t before = fake.dialogs.size();
        read_settings(program);
        draw_frame_and_legend(*program.surface, program.chart, program.settings, program_step_boundary(program));
        struct Hook {
            Program& program;
            const std::function<void()>& action;
            bool done = false;
        } hook{program, action};
        StepBoundary boundary{[](void* context, uint32_t step) {
                                  Hook& h = *static_cast<Hook*>(context);
                                  if (step == 266 && !h.done) {
                                      h.done = true;
                                      h.action();
                                  }
                                  step_boundary(h.program, step);
                              },
                              &hook};
        ScanContext context{program.settings, program.chart, program.scan, program.files, *program.surface, boundary};
        scan_spot_log(context);
        close_file(program.files, log_file);
        EXPECT_TRUE(hook.done);
        return reports_since(before);
    }
    std::vector<FailureReport> reports_since(size_t first) const {
        std::vector<FailureReport> found;
        for (size_t i = first; i < fake.dialogs.size(); ++i) {
            const FakeDialog& dialog = fake.dialogs[i];
            found.push_back(
                {std::stoi(dialog.text.substr(5)), std::stoi(dialog.title.substr(dialog.title.find('#') + 1))});
        }
        return found;
    }
    bool latest_spot_shows(const std::string& text) { return cells_show(*program.surface, 22, 50, text, 15); }
};

std::string record(const std::string& call, const std::string& time, int snr) {
    return call + ",m," + time + ",x," + std::to_string(snr) + ",y\n";
}
std::string numbered_records(int first, int count) {
    std::string bytes;
    for (int i = first; i < first + count; ++i) bytes += record("K" + std::to_string(i), "12:00:00", i % 20);
    return bytes;
}

TEST_P(ChangingLogFixture, ARecordHalfWrittenByTheWriterIsReadAsFarAsItGoes) {
    WriterProcess writer;
    writer.start_step_by_step(log);
    writer.append("HEARD\n" + record("Z9ZZ", "00:00:00", 3));
    writer.append("K1ABC,m,12:0");
    // The time item ends at the end of the file; item 4 finds nothing: one report, and the record
    // is shown as read so far, with the SNR it kept from the record before.
    EXPECT_EQ(refresh(), (std::vector<FailureReport>{{266, 62}}));
    EXPECT_TRUE(latest_spot_shows("K1ABC 12:0  3 dB    "));
    writer.append("0:00,x,-5,y\n");
    EXPECT_EQ(refresh(), std::vector<FailureReport>{});
    EXPECT_TRUE(latest_spot_shows("K1ABC 12:00:00 -5 dB    "));
    // Half of the leading item's line, then of the first record.
    dir.write("heard.log", "");
    writer.append("HEA");
    EXPECT_EQ(refresh(), (std::vector<FailureReport>{{263, 62}}));
    writer.append("RD\nZ9ZZ,m");
    EXPECT_EQ(refresh(), (std::vector<FailureReport>{{263, 62}}));
    writer.append(",00:00:00,x,3,y\n");
    EXPECT_EQ(refresh(), std::vector<FailureReport>{});
}

// Refreshes run one after the other while the writer writes. A scan that meets a record half
// written reports 62 for the item that met the end of the file; when the writer finishes the
// record before the scan's next end test, the scan reads on from the middle of it and its items
// fall out of step with the records (digits of two records joined, a number item meeting text),
// and a log cut back joins the bytes read before the cut to those written after it. So while the
// writer writes, a scan reports only failures of reading the log's items, at the steps that read
// them; once the writer is done, a refresh is clean and shows the writer's last record.
void refresh_while_writing(ChangingLogFixture& rig, int count, int pause_us, int truncate_every = 0) {
    rig.dir.write("heard.log", "HEARD\n");
    WriterProcess writer;
    writer.start_writing(rig.log, count, pause_us, truncate_every);
    int refreshes = 0, half_read = 0;
    while (writer.running()) {
        const std::vector<FailureReport> reports = rig.refresh();
        ++refreshes;
        for (const FailureReport& r : reports)
            ASSERT_TRUE(r.first >= 262 && r.first <= 266) << r.first << " " << r.second;
        half_read += static_cast<int>(reports.size());
    }
    EXPECT_EQ(rig.refresh(), std::vector<FailureReport>{});
    const int last = count - 1;
    EXPECT_EQ(rig.program.scan.current.call, "K" + std::to_string(last));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", last / 3600 % 24, last / 60 % 60, last % 60);
    const int snr = last % 41 - 20;
    const std::string snr_text = (snr < 0 ? "" : " ") + std::to_string(snr);
    EXPECT_TRUE(rig.latest_spot_shows("K" + std::to_string(last) + " " + time + " " + snr_text + " dB    "));
    ::testing::Test::RecordProperty("refreshes_while_writing", refreshes);
    ::testing::Test::RecordProperty("scans_that_met_a_half_record", half_read);
}

TEST_P(ChangingLogFixture, AWriterAppendingAtFullSpeedWhileRefreshesRun) {
    // The writer outruns the scan, which follows the growing log until the writer stops.
    refresh_while_writing(*this, 100000, 0);
}

TEST_P(ChangingLogFixture, AWriterPausingInTheMiddleOfEveryRecordWhileRefreshesRun) {
    // The scans catch up with the writer, often while a record is half written.
    refresh_while_writing(*this, 3000, 100);
}

TEST_P(ChangingLogFixture, AWriterAppendingAndCuttingTheLogBackWhileRefreshesRun) {
    // Scans meet a log that shrinks under them, also between the blocks the reader running ahead
    // read and the reads that follow them.
    refresh_while_writing(*this, 100000, 0, 30000);
    if (GetParam() && two_processors_usable()) {
        EXPECT_GT(program.files.readers_started, 0u);
    }
}

TEST_P(ChangingLogFixture, DeletedDuringAScanTheOpenLogIsReadToItsEndThenItIsMissing) {
    dir.write("heard.log", "HEARD\n" + numbered_records(0, 50));
    EXPECT_EQ(refresh_changing([&] { ASSERT_EQ(unlink(log.c_str()), 0); }), std::vector<FailureReport>{});
    EXPECT_EQ(program.scan.current.call, "K49");
    // The next refresh cannot open it: four reports, then the failing end test ends the scan, and
    // the refresh after that tries the log again.
    EXPECT_EQ(refresh(), (std::vector<FailureReport>{{261, 53}, {262, 52}, {263, 52}, {264, 52}}));
    EXPECT_EQ(program.scan.current.call, "K49");
    dir.write("heard.log", "HEARD\n" + numbered_records(0, 3));
    EXPECT_EQ(refresh(), std::vector<FailureReport>{});
    EXPECT_EQ(program.scan.current.call, "K2");
}

TEST_P(ChangingLogFixture, ReplacedDuringAScanTheOldFileIsFinishedAndTheNewOneReadNext) {
    dir.write("heard.log", "HEARD\n" + numbered_records(0, 50));
    dir.write("rotated", "HEARD\n" + numbered_records(100, 3));
    const std::string rotated = dir.file("rotated");
    EXPECT_EQ(refresh_changing([&] { ASSERT_EQ(rename(rotated.c_str(), log.c_str()), 0); }),
              std::vector<FailureReport>{});
    EXPECT_EQ(program.scan.current.call, "K49");
    EXPECT_EQ(refresh(), std::vector<FailureReport>{});
    EXPECT_EQ(program.scan.current.call, "K102");
    EXPECT_TRUE(latest_spot_shows("K102 12:00:00  2 dB    "));
}

TEST_P(ChangingLogFixture, TruncatedDuringAScanThenBetweenScans) {
    // A log longer than the reader's buffer, cut in the middle of a record while it is read. What
    // the reader already holds may still be read; past it the file ends, at most with one 62.
    const std::string bytes = "HEARD\n" + numbered_records(0, 20000);
    ASSERT_GT(bytes.size(), 4 * program.files.buffer_size);
    dir.write("heard.log", bytes);
    // The cut leaves "K<n>,m,12:0" of a record about 1000 bytes in.
    const size_t cut_record = bytes.find('\n', 1000) + 1;
    const size_t cut = bytes.find(",m,", cut_record) + 7;
    const std::string half = bytes.substr(cut_record, cut - cut_record);
    ASSERT_EQ(half.substr(half.size() - 7), ",m,12:0");
    const std::vector<FailureReport> during = refresh_changing([&] { ASSERT_EQ(truncate(log.c_str(), cut), 0); });
    EXPECT_LE(during.size(), 1u);
    for (const FailureReport& r : during) EXPECT_EQ(r, (FailureReport{266, 62}));
    // The next refresh reads the cut file: its last record is half there.
    EXPECT_EQ(refresh(), (std::vector<FailureReport>{{266, 62}}));
    EXPECT_EQ(program.scan.current.call, half.substr(0, half.find(',')));
    EXPECT_EQ(program.scan.current.time_text, "12:0");
    // Cut to nothing: the leading item and the first record meet the end.
    ASSERT_EQ(truncate(log.c_str(), 0), 0);
    EXPECT_EQ(refresh(), (std::vector<FailureReport>{{262, 62}, {263, 62}}));
}

INSTANTIATE_TEST_SUITE_P(ReadAhead, ChangingLogFixture, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ReadingAhead" : "ProgramThreadAlone";
                         });

}  // namespace
