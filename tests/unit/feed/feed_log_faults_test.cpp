// The heard log under faults, on real files: a write that the system cuts short, a log that ends
// in half a record or half a header when the feed opens it, the log's folder deleted, the records
// that wait meanwhile and their bound, and links planted at the log's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "base/platform_file.h"
#include "feed/feed.h"
#include "feed/heard_log.h"
#include "feed/utc_day.h"
#include "unit/feed_fixtures.h"
#include "unit/temp_dir.h"

namespace {

const int64_t faults_noon = day_of_date(2026, 12, 16) * 86400 + 43200;

// The record of a CQ of `call` at 12:00:SS.
std::string cq_record(const std::string& call, int second) {
    return call + ",CQ " + call + " FN42,12:00:" + (second < 10 ? "0" : "") + std::to_string(second) +
           ",1500,-10,FT8\r\n";
}

Decode cq_decode(const std::string& call, int second) {
    Decode decode;
    decode.seconds_of_day = 43200 + second;
    decode.snr = -10;
    decode.frequency = "1500";
    decode.mode = "FT8";
    decode.message = "CQ " + call + " FN42";
    return decode;
}

// A log in a folder of its own, on clocks of the test's own.
struct FaultyLog {
    TempDir dir;
    std::string folder = dir.path + "/logs";
    std::string path = folder + "/heard.txt";
    int64_t now = faults_noon;
    int64_t steady_ms = 0;
    HeardLog log;
    explicit FaultyLog(size_t bound = HeardLog::default_waiting_bound)
        : log(
              path, "0.9.0", true, [this] { return now; }, [this] { return steady_ms; }, bound) {
        std::filesystem::create_directory(folder);
    }
    WriteOutcome write(const std::string& call, int second) { return log.write(cq_decode(call, second), call); }
    // The messages since the last look, each shortened to what comes before its first ": " or "; ".
    std::vector<std::string> message_starts() {
        std::vector<std::string> starts;
        for (const std::string& message : log.take_messages())
            starts.push_back(message.substr(0, std::min(message.find(": "), message.find("; "))));
        return starts;
    }
};

#if !defined(_WIN32)

// The system refuses to let a file grow past `limit` bytes (RLIMIT_FSIZE): a write that would
// cross it writes what fits and the next one fails (EFBIG), as on a full disk. SIGXFSZ, which
// would end the process, is ignored meanwhile.
struct FileSizeLimit {
    rlimit saved{};
    void (*saved_handler)(int) = SIG_DFL;
    explicit FileSizeLimit(uint64_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved);
        saved_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(limit);
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, saved_handler);
    }
};

TEST(FeedLogFaults, AWriteCutShortIsTakenBackAndTheRecordsWaitUntilTheLogTakesThemAgain) {
    const std::string b = cq_record("W9XYZ", 1);
    struct Case {
        const char* where;
        size_t fits;  // bytes of the record that the system writes before it refuses
    };
    const Case cases[] = {{"nothing of it", 0},
                          {"inside its call", 3},
                          {"inside its message", 9},
                          {"just before its CR LF", b.size() - 2},
                          {"between its CR and LF", b.size() - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        FaultyLog t;
        ASSERT_EQ(t.log.open(), "");
        ASSERT_EQ(t.write("K1ABC", 0), WriteOutcome::written);
        const std::string before = file_contents(t.path);
        for (int episode = 0; episode < 2; ++episode) {
            {
                const FileSizeLimit full(file_contents(t.path).size() + c.fits);
                EXPECT_EQ(t.write("W9XYZ", 1 + 2 * episode), WriteOutcome::waiting);
                EXPECT_EQ(t.write("G4ABC", 2 + 2 * episode), WriteOutcome::waiting);
                t.log.write_waiting();  // the feed's loop tries again: still refused
                EXPECT_EQ(t.log.counts().waiting, 2u);
            }
            // Each time writing stops it is said, and each time it works again.
            EXPECT_EQ(t.message_starts(), std::vector<std::string>{"cannot write " + t.path});
            t.log.write_waiting();
            EXPECT_EQ(t.message_starts(), std::vector<std::string>{t.path + " can be written again"});
        }
        EXPECT_EQ(file_contents(t.path), before + cq_record("W9XYZ", 1) + cq_record("G4ABC", 2) +
                                             cq_record("W9XYZ", 3) + cq_record("G4ABC", 4));
        EXPECT_EQ(t.log.counts().written, 5u);
        EXPECT_EQ(t.log.counts().lost, 0u);
    }
}

TEST(FeedLogFaults, AHeaderCutShortIsWrittenAnew) {
    FaultyLog t;
    {
        const FileSizeLimit full(20);
        EXPECT_NE(t.log.open(), "");
    }
    EXPECT_EQ(file_contents(t.path), "");
    ASSERT_EQ(t.log.open(), "");
    EXPECT_EQ(file_contents(t.path), heard_log_header_line);
}

#endif  // !_WIN32

TEST(FeedLogFaults, ALogThatEndsInsideALineIsMadeWholeBeforeTheNextRecord) {
    const std::string a = cq_record("K1ABC", 0), r = cq_record("W9XYZ", 1);
    const std::string long_line(5000, 'x');
    struct Case {
        const char* what;
        std::string before, after;  // the log at the open, and after it and one record
    };
    const Case cases[] = {
        {"half a record", heard_log_header_line + a + "G4ABC,CQ G4", heard_log_header_line + a + r},
        {"half of the first record", heard_log_header_line + a.substr(0, a.size() - 2), heard_log_header_line + r},
        {"a record without its LF", heard_log_header_line + a.substr(0, a.size() - 1), heard_log_header_line + a + r},
        {"half a header", heard_log_header_line.substr(0, 30), heard_log_header_line + r},
        {"a header without its LF", heard_log_header_line.substr(0, heard_log_header_line.size() - 1),
         heard_log_header_line + r},
        // Not cut off: another version's header with LF line ends, and a line too long to be a
        // record (it is no record of the feed's), which the next record follows on a line of its own.
        {"another version's header", "Hearmap heard log 0.8.1,call,message,time,frequency,snr,mode\nK1ABC\n",
         "Hearmap heard log 0.8.1,call,message,time,frequency,snr,mode\nK1ABC\n" + r},
        {"a header without a version", "Hearmap heard log,call,message,time,frequency,snr,mode\r\n",
         "Hearmap heard log,call,message,time,frequency,snr,mode\r\n" + r},
        {"a long line", heard_log_header_line + long_line, heard_log_header_line + long_line + "\r\n" + r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyLog t;
        write_file(t.path, c.before);
        ASSERT_EQ(t.log.open(), "");
        ASSERT_EQ(t.write("W9XYZ", 1), WriteOutcome::written);
        EXPECT_EQ(file_contents(t.path), c.after);
    }
}

TEST(FeedLogFaults, ADeletedLogIsNoticedBeforeTheNextRecord) {
    FaultyLog t;
    ASSERT_EQ(t.log.open(), "");
    ASSERT_EQ(t.write("K1ABC", 0), WriteOutcome::written);
    // Deleted while the log is open (on Windows its deletion waits for the log's handle): the
    // first record of the next burst of decodes goes into a new log and not into the deleted file.
    std::filesystem::remove(t.path);
    if (platform_path_exists(t.path))
        GTEST_SKIP() << "here a deleted file keeps its name until its last handle closes (wine)";
    t.steady_ms += 150;
    ASSERT_EQ(t.write("W9XYZ", 1), WriteOutcome::written);
    EXPECT_EQ(file_contents(t.path), heard_log_header_line + cq_record("W9XYZ", 1));
}

#if !defined(_WIN32)  // Windows lets no folder go that holds an open file

TEST(FeedLogFaults, TheFolderDeletedWhileRunningTheRecordsWaitForItToComeBack) {
    FaultyLog t;
    ASSERT_EQ(t.log.open(), "");
    ASSERT_EQ(t.write("K1ABC", 0), WriteOutcome::written);
    std::filesystem::remove_all(t.folder);
    t.steady_ms += 150;
    EXPECT_EQ(t.write("W9XYZ", 1), WriteOutcome::waiting);
    EXPECT_EQ(t.write("G4ABC", 2), WriteOutcome::waiting);
    const std::vector<std::string> said = t.log.take_messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "cannot write " + t.path +
                           ": No such file or directory; the records wait in memory (at most 100000) and are "
                           "written when it can be written again");
    std::filesystem::create_directory(t.folder);
    t.log.write_waiting();
    EXPECT_EQ(file_contents(t.path), heard_log_header_line + cq_record("W9XYZ", 1) + cq_record("G4ABC", 2));
    EXPECT_EQ(t.message_starts(), std::vector<std::string>{t.path + " can be written again"});
}

#endif  // !_WIN32

// Writing stops while a folder stands at the log's name: the log was moved aside and a folder
// made in its place (a fault that every system allows while the log is open).
void put_a_folder_in_place_of(FaultyLog& t) {
    std::filesystem::rename(t.path, t.folder + "/moved.txt");
    std::filesystem::create_directory(t.path);
    t.steady_ms += 150;  // the name is looked at again
}

TEST(FeedLogFaults, TheRecordsWaitInOrderUpToTheirBound) {
    FaultyLog t(3);
    ASSERT_EQ(t.log.open(), "");
    ASSERT_EQ(t.write("K1ABC", 0), WriteOutcome::written);
    put_a_folder_in_place_of(t);
    for (int second = 1; second <= 5; ++second)
        EXPECT_EQ(t.write("W" + std::to_string(second) + "XYZ", second), WriteOutcome::waiting);
    t.log.write_waiting();
    EXPECT_EQ(t.log.counts().waiting, 3u);
    EXPECT_EQ(t.log.counts().lost, 2u);
    EXPECT_EQ(t.message_starts(),
              (std::vector<std::string>{"cannot write " + t.path, "more than 3 records wait for " + t.path}));
    // The folder gone again: a new log with its header, and the three newest records in order.
    std::filesystem::remove(t.path);
    t.log.write_waiting();
    EXPECT_EQ(file_contents(t.path),
              heard_log_header_line + cq_record("W3XYZ", 3) + cq_record("W4XYZ", 4) + cq_record("W5XYZ", 5));
    const std::vector<std::string> said = t.log.take_messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], t.path +
                           " can be written again: the 3 records that waited are written; 2 records before "
                           "them were let go (more than 3 waited)");
    // In its way again at the end: what waits is said to be lost, and counted.
    put_a_folder_in_place_of(t);
    EXPECT_EQ(t.write("K2ABC", 6), WriteOutcome::waiting);
    t.log.take_messages();
    t.log.finish();
    EXPECT_EQ(t.log.take_messages(),
              std::vector<std::string>{"1 record that waited is lost: " + t.path + " could not be written"});
    EXPECT_EQ(t.log.counts().lost, 3u);
    EXPECT_EQ(t.log.counts().waiting, 0u);
}

TEST(FeedLogFaults, TheFeedCountsWhatWaitsAndWhatWasLost) {
    FaultyLog t(1);
    ASSERT_EQ(t.log.open(), "");
    Feed feed(t.log, false);
    feed.take_decode(cq_decode("K1ABC", 0));
    put_a_folder_in_place_of(t);
    feed.take_decode(cq_decode("W9XYZ", 1));
    feed.take_decode(cq_decode("G4ABC", 2));
    EXPECT_EQ(feed_counts_text(feed.counts()),
              "decodes received: 3\nrecords written: 1\nrecords waiting to be written: 1\n"
              "passed over, decodes lost (the log could not be written while they waited): 1\n");
}

#if !defined(_WIN32)

TEST(FeedLogFaults, ALinkAtTheLogsNameIsNeverWrittenThrough) {
    const std::string victim_text = "echo original\n";
    struct Case {
        const char* what;
        bool dangling;
    };
    for (const Case& c : {Case{"a link to a file", false}, Case{"a dangling link", true}}) {
        SCOPED_TRACE(c.what);
        FaultyLog t;
        const std::string victim = t.dir.path + "/victim";
        if (!c.dangling) write_file(victim, victim_text);
        ASSERT_EQ(symlink("../victim", t.path.c_str()), 0);
        EXPECT_EQ(t.log.open(),
                  "it is a symbolic link, and the feed writes through no link at the log's name (in a "
                  "folder that others can write, a link could lead the records into any file)");
        EXPECT_FALSE(t.log.refused());
        EXPECT_EQ(platform_path_exists(victim), !c.dangling);
        if (!c.dangling) {
            EXPECT_EQ(file_contents(victim), victim_text);
        }
    }
}

TEST(FeedLogFaults, ALinkPlantedWhileRunningIsNeverWrittenThrough) {
    for (const bool at_midnight : {false, true}) {
        SCOPED_TRACE(at_midnight ? "found at the day's move" : "found by the look at the name");
        FaultyLog t;
        const std::string victim = t.dir.path + "/victim";
        write_file(victim, "echo original\n");
        ASSERT_EQ(t.log.open(), "");
        ASSERT_EQ(t.write("K1ABC", 0), WriteOutcome::written);
        // The log renamed and a link put at its name (the log's file itself is not deleted).
        std::filesystem::rename(t.path, t.folder + "/kept.txt");
        ASSERT_EQ(symlink("../victim", t.path.c_str()), 0);
        if (at_midnight) t.now += 86400;
        else t.steady_ms += 150;
        EXPECT_EQ(t.write("W9XYZ", 1), WriteOutcome::waiting);
        EXPECT_EQ(file_contents(victim), "echo original\n");
        EXPECT_TRUE(platform_is_link(t.path));
        EXPECT_FALSE(platform_path_exists(t.folder + "/heard-2026-12-16.txt"));
        EXPECT_EQ(t.message_starts(), std::vector<std::string>{"cannot write " + t.path});
        // The link taken away: the record waited, and goes into a new log.
        std::filesystem::remove(t.path);
        t.log.write_waiting();
        EXPECT_EQ(file_contents(t.path), heard_log_header_line + cq_record("W9XYZ", 1));
    }
}

TEST(FeedLogFaults, WhereALinkLeads) {
    TempDir dir;
    write_file(dir.file("log"), "");
    ASSERT_EQ(symlink("log", dir.file("first").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("first").c_str(), dir.file("second").c_str()), 0);
    ASSERT_EQ(symlink("sub/none", dir.file("dangling").c_str()), 0);
    std::string target;
    EXPECT_EQ(platform_link_target(dir.file("second"), target), "");
    EXPECT_EQ(target, dir.file("log"));
    EXPECT_EQ(platform_link_target(dir.file("dangling"), target), "");
    EXPECT_EQ(target, dir.file("sub/none"));
    EXPECT_EQ(platform_link_target(dir.file("log"), target), "");
    EXPECT_EQ(target, dir.file("log"));
    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    EXPECT_NE(platform_link_target(dir.file("loop"), target), "");
}

#endif  // !_WIN32

}  // namespace
