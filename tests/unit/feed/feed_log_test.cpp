// The heard log as the feed writes it: the header of a new log, the records, and the day's move,
// on real files with a clock of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/platform_file.h"
#include "feed/feed.h"
#include "feed/heard_log.h"
#include "feed/utc_day.h"
#include "unit/feed_fixtures.h"
#include "unit/temp_dir.h"

namespace {

const UtcDay the_16th = day_of_date(2026, 12, 16);

Decode decode_at(int32_t seconds_of_day, const char* message = "CQ K1ABC FN42") {
    Decode decode;
    decode.seconds_of_day = seconds_of_day;
    decode.snr = -10;
    decode.frequency = "1500";
    decode.mode = "FT8";
    decode.message = message;
    return decode;
}

struct LogInDir {
    TempDir dir;
    std::string path = dir.path + "/heard.txt";
    int64_t now = the_16th * 86400 + 43200;
    int64_t steady_ms = 0;  // the steady clock: moved by the test
    HeardLog log{path, "0.9.0", true, [this] { return now; }, [this] { return steady_ms; }};
};

TEST(FeedLog, NewLogStartsWithItsHeaderAndTakesRecords) {
    LogInDir t;
    ASSERT_EQ(t.log.open(), "");
    EXPECT_EQ(file_contents(t.path), heard_log_header_line);
    EXPECT_EQ(t.log.write(decode_at(43200), "K1ABC"), WriteOutcome::written);
    EXPECT_EQ(t.log.write(decode_at(43215, "W9XYZ K1ABC RR73"), "K1ABC"), WriteOutcome::written);
    EXPECT_EQ(file_contents(t.path), heard_log_header_line +
                                         "K1ABC,CQ K1ABC FN42,12:00:00,1500,-10,FT8\r\n"
                                         "K1ABC,W9XYZ K1ABC RR73,12:00:15,1500,-10,FT8\r\n");
    // Opened again (the feed started anew), it is appended to, without a second header.
    HeardLog again(t.path, "0.9.0", true, [&t] { return t.now; });
    ASSERT_EQ(again.open(), "");
    EXPECT_EQ(again.write(decode_at(43230), "K1ABC"), WriteOutcome::written);
    EXPECT_EQ(file_contents(t.path).find(heard_log_header_line, 1), std::string::npos);
    EXPECT_NE(file_contents(t.path).find("12:00:30"), std::string::npos);
}

TEST(FeedLog, AnEmptyLogGetsTheHeaderAFileOfOtherLinesIsRefusedAndLeftAsItIs) {
    LogInDir t;
    write_file(t.path, "");
    ASSERT_EQ(t.log.open(), "");
    EXPECT_EQ(file_contents(t.path), heard_log_header_line);
    LogInDir u;
    write_file(u.path, "Old log\r\nA,B,C,D,1,F\r\n");
    EXPECT_EQ(u.log.open(),
              "it does not begin with the header line of a heard log (\"Hearmap heard log "
              "0.9.0,call,message,time,frequency,snr,mode\"), so it is no log that hearmap-feed began");
    EXPECT_TRUE(u.log.refused());
    EXPECT_EQ(file_contents(u.path), "Old log\r\nA,B,C,D,1,F\r\n");
}

TEST(FeedLog, TheFirstDecodeOfTheNextDayMovesTheLogAside) {
    LogInDir t;
    ASSERT_EQ(t.log.open(), "");
    ASSERT_EQ(t.log.write(decode_at(86390), "K1ABC"), WriteOutcome::written);
    // 00:00:05 of the 17th: a decode of 23:59:50 handed over late still belongs to the 16th.
    t.now = (the_16th + 1) * 86400 + 5;
    ASSERT_EQ(t.log.write(decode_at(86395), "W9XYZ"), WriteOutcome::written);
    EXPECT_FALSE(platform_path_exists(t.dir.path + "/heard-2026-12-16.txt"));
    ASSERT_EQ(t.log.write(decode_at(0), "G4ABC"), WriteOutcome::written);
    EXPECT_EQ(file_contents(t.dir.path + "/heard-2026-12-16.txt"),
              heard_log_header_line +
                  "K1ABC,CQ K1ABC FN42,23:59:50,1500,-10,FT8\r\nW9XYZ,CQ K1ABC FN42,23:59:55,1500,-10,FT8\r\n");
    EXPECT_EQ(file_contents(t.path), heard_log_header_line + "G4ABC,CQ K1ABC FN42,00:00:00,1500,-10,FT8\r\n");
    // A late decode of the day before, after the move: not written into today's log.
    EXPECT_EQ(t.log.write(decode_at(86398), "K1ABC"), WriteOutcome::older_day);
}

TEST(FeedLog, DatedDecodesGoToTheLogOfTheirDayAndAMovedDayIsNeverReplaced) {
    LogInDir t;
    ASSERT_EQ(t.log.open(), "");
    Decode decode = decode_at(43200);
    decode.day = the_16th - 2;
    ASSERT_EQ(t.log.write(decode, "K1ABC"), WriteOutcome::written);
    // An earlier move of the same day (a feed started twice) is kept: the second gets "-2".
    write_file(t.dir.path + "/heard-2026-12-14.txt", "kept");
    decode.day = the_16th;
    ASSERT_EQ(t.log.write(decode, "W9XYZ"), WriteOutcome::written);
    EXPECT_EQ(file_contents(t.dir.path + "/heard-2026-12-14.txt"), "kept");
    EXPECT_EQ(file_contents(t.dir.path + "/heard-2026-12-14-2.txt"),
              heard_log_header_line + "K1ABC,CQ K1ABC FN42,12:00:00,1500,-10,FT8\r\n");
    EXPECT_EQ(file_contents(t.path), heard_log_header_line + "W9XYZ,CQ K1ABC FN42,12:00:00,1500,-10,FT8\r\n");
}

TEST(FeedLog, WithoutRotationOneLogTakesEveryDay) {
    TempDir dir;
    const std::string path = dir.path + "/heard.txt";
    int64_t now = the_16th * 86400 + 43200;
    HeardLog log(path, "0.9.0", false, [&now] { return now; });
    ASSERT_EQ(log.open(), "");
    ASSERT_EQ(log.write(decode_at(43200), "K1ABC"), WriteOutcome::written);
    now += 86400;
    ASSERT_EQ(log.write(decode_at(43200), "W9XYZ"), WriteOutcome::written);
    Decode older = decode_at(100);
    older.day = the_16th - 5;
    ASSERT_EQ(log.write(older, "G4ABC"), WriteOutcome::written);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

// Sets the file's modification time to a moment in seconds since 1970 (UTC).
void set_modified(const std::string& path, int64_t unix_seconds) {
    const auto moment = std::chrono::system_clock::from_time_t(static_cast<time_t>(unix_seconds));
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() + (moment - std::chrono::system_clock::now()));
}

TEST(FeedLog, AnExistingLogHoldsTheDayItWasLastWritten) {
    LogInDir t;
    write_file(t.path, heard_log_header_line + "K1ABC,CQ K1ABC FN42,22:00:00,1500,-10,FT8\r\n");
    set_modified(t.path, (the_16th - 1) * 86400 + 79200);  // last written on the 15th
    ASSERT_EQ(t.log.open(), "");
    EXPECT_EQ(t.log.day(), the_16th - 1);
    ASSERT_EQ(t.log.write(decode_at(43200), "W9XYZ"), WriteOutcome::written);
    EXPECT_NE(file_contents(t.dir.path + "/heard-2026-12-15.txt").find("22:00:00"), std::string::npos);
}

TEST(FeedLog, ALogStampedAheadOfTheClockHoldsToday) {
    // Written on a machine whose clock runs days ahead (a shared folder): today's decodes still go
    // into it instead of being passed over as late ones.
    LogInDir t;
    write_file(t.path, heard_log_header_line + "K1ABC,CQ K1ABC FN42,11:00:00,1500,-10,FT8\r\n");
    set_modified(t.path, (the_16th + 2) * 86400 + 3600);
    ASSERT_EQ(t.log.open(), "");
    EXPECT_EQ(t.log.day(), the_16th);
    EXPECT_EQ(t.log.write(decode_at(43200), "W9XYZ"), WriteOutcome::written);
    EXPECT_NE(file_contents(t.path).find("W9XYZ,CQ K1ABC FN42,12:00:00"), std::string::npos);
}

TEST(FeedLog, ALogDeletedOrMovedByOthersIsStartedAnew) {
    LogInDir t;
    ASSERT_EQ(t.log.open(), "");
    ASSERT_EQ(t.log.write(decode_at(43200), "K1ABC"), WriteOutcome::written);
    std::filesystem::rename(t.path, t.dir.path + "/elsewhere.txt");
    t.steady_ms += 150;  // the name is looked at again before a write a tenth of a second on
    ASSERT_EQ(t.log.write(decode_at(43203), "W9XYZ"), WriteOutcome::written);
    EXPECT_EQ(file_contents(t.path), heard_log_header_line + "W9XYZ,CQ K1ABC FN42,12:00:03,1500,-10,FT8\r\n");
}

TEST(FeedLog, TheMoveWorksWhileHearmapReadsTheLog) {
    LogInDir t;
    ASSERT_EQ(t.log.open(), "");
    ASSERT_EQ(t.log.write(decode_at(43200), "K1ABC"), WriteOutcome::written);
    // Opened as hearmap opens it, and held open across the move.
    PlatformFileHandle reader = no_platform_file;
    ASSERT_EQ(platform_open_for_reading(t.path, reader), file_ok);
    t.now += 86400;
    ASSERT_EQ(t.log.write(decode_at(43200), "W9XYZ"), WriteOutcome::written);
    EXPECT_EQ(t.log.take_messages(), std::vector<std::string>{});
    EXPECT_TRUE(platform_path_exists(t.dir.path + "/heard-2026-12-16.txt"));
    EXPECT_EQ(file_contents(t.path), heard_log_header_line + "W9XYZ,CQ K1ABC FN42,12:00:00,1500,-10,FT8\r\n");
    // The reader still reads the day it opened.
    uint8_t bytes[256];
    int32_t failure = 0;
    const int64_t got = platform_read_at(reader, 0, bytes, sizeof bytes, failure);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(got)),
              heard_log_header_line + "K1ABC,CQ K1ABC FN42,12:00:00,1500,-10,FT8\r\n");
    platform_close(reader);
}

TEST(FeedLog, DayNamesAndTheDayOfADecode) {
    EXPECT_EQ(day_log_name("heard.txt", the_16th), "heard-2026-12-16.txt");
    EXPECT_EQ(day_log_name("logs/heard", the_16th), "logs/heard-2026-12-16");
    EXPECT_EQ(day_log_name("logs.d/heard", the_16th, 3), "logs.d/heard-2026-12-16-3");
    EXPECT_EQ(day_log_name("C:\\logs\\.hidden", the_16th), "C:\\logs\\.hidden-2026-12-16");
    EXPECT_EQ(date_text(day_of_date(2000, 2, 29)), "2000-02-29");
    EXPECT_EQ(date_text(0), "1970-01-01");
    const int64_t just_after = (the_16th + 1) * 86400 + 60;
    EXPECT_EQ(day_of_decode(decode_at(86340), just_after), the_16th);  // 23:59:00, handed over at 00:01
    EXPECT_EQ(day_of_decode(decode_at(30), just_after), the_16th + 1);
    EXPECT_EQ(day_of_decode(decode_at(86340), the_16th * 86400 + 43200), the_16th);  // a recording's
    EXPECT_EQ(day_of_decode(decode_at(80000), (the_16th + 1) * 86400 + 3600), the_16th + 1);
}

TEST(FeedLog, TheFeedWritesNewDecodesWithASendingCallAndCountsTheRest) {
    LogInDir t;
    ASSERT_EQ(t.log.open(), "");
    Feed feed(t.log, true);
    Decode decode = decode_at(43200);
    feed.take_decode(decode);
    decode.is_new = false;
    feed.take_decode(decode);
    decode.is_new = true;
    decode.off_air = true;
    feed.take_decode(decode);
    feed.take_decode(decode_at(43200, "TNX BOB 73 GL"));
    Decode wspr = decode_at(43320, "K1ABC FN42 37");
    wspr.mode = "WSPR";
    feed.take_decode(wspr);  // from a line: the call is the message's first word
    EXPECT_EQ(feed.counts().decodes, 5u);
    EXPECT_EQ(feed.counts().records, 2u);
    EXPECT_EQ(feed_counts_text(feed.counts()),
              "decodes received: 5\nrecords written: 2\n"
              "passed over, decodes without a sending call: 1\n"
              "passed over, decodes replayed (New false): 1\n"
              "passed over, decodes off air (--live-only): 1\n");
    EXPECT_EQ(file_contents(t.path), heard_log_header_line +
                                         "K1ABC,CQ K1ABC FN42,12:00:00,1500,-10,FT8\r\n"
                                         "K1ABC,K1ABC FN42 37,12:02:00,1500,-10,WSPR\r\n");
}

}  // namespace
