// WSJT-X's split files on real files and a clock of the test's own: ALL.TXT, or the year's or the
// month's file that WSJT-X writes instead when told to split it, followed across the turn of the
// month and of the year, and when the user turns splitting on or off; every line read once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "feed/file_follower.h"
#include "feed/utc_day.h"
#include "unit/feed_fixtures.h"
#include "unit/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// A WSJT-X folder and a clock the test moves.
struct FollowingSplitFiles {
    TempDir dir;
    int64_t now = moment(2026, 12, 31, 23, 59, 30);
    std::vector<std::string> lines;
    int lost = 0;
    std::unique_ptr<SplitFilesFollower> follower;

    std::string file(const char* name) const { return path_in_folder(dir.path, name); }
    void start(FollowStart start) {
        follower = std::make_unique<SplitFilesFollower>(
            dir.path, start, [this] { return now; }, [this](std::string_view line) { lines.emplace_back(line); },
            [this] { ++lost; });
        ASSERT_EQ(follower->look(), "");
    }
    Lines look() {
        lines.clear();
        EXPECT_EQ(follower->look(), "");
        return lines;
    }
};

TEST(FeedSplitFiles, TheNamesOfAYearsAndAMonthsFile) {
    const MonthNumber december = 2026 * 12 + 11;
    EXPECT_EQ(wsjtx_year_file_path("", 2026), "2026-ALL.TXT");
    EXPECT_EQ(wsjtx_month_file_path("", december), "2026-12-ALL.TXT");
    EXPECT_EQ(wsjtx_month_file_path("", december + 1), "2027-01-ALL.TXT");
    EXPECT_EQ(wsjtx_month_file_path("/home/ham/.local/share/WSJT-X", month_of_moment(moment(2028, 2, 29, 12, 0, 0))),
              "/home/ham/.local/share/WSJT-X/2028-02-ALL.TXT");
    EXPECT_EQ(wsjtx_year_file_path("C:\\Users\\ham\\AppData\\Local\\WSJT-X", 2027),
              "C:\\Users\\ham\\AppData\\Local\\WSJT-X\\2027-ALL.TXT");
}

TEST(FeedSplitFiles, MonthByMonthAcrossTheTurnOfTheYear) {
    FollowingSplitFiles f;
    write_file(f.file("2026-11-ALL.TXT"), "november\n");
    write_file(f.file("2026-12-ALL.TXT"), "december, before the start\n");
    f.start(FollowStart::at_end);
    EXPECT_EQ(f.lines, Lines{});
    EXPECT_EQ(f.follower->path(), f.file("2026-12-ALL.TXT"));
    append_to_file(f.file("2026-12-ALL.TXT"), "261231_235945 december\n");
    EXPECT_EQ(f.look(), Lines{"261231_235945 december"});

    // This clock turns first; WSJT-X's, a little behind, still writes December's file.
    f.now = moment(2027, 1, 1, 0, 0, 2);
    append_to_file(f.file("2026-12-ALL.TXT"), "261231_235959 late in december\n");
    EXPECT_EQ(f.look(), Lines{"261231_235959 late in december"});
    // December's last line and January's file between two looks: December's first.
    append_to_file(f.file("2026-12-ALL.TXT"), "261231_235959 last of december\n");
    write_file(f.file("2027-01-ALL.TXT"), "270101_000000 first of january\n270101_000015 second\n");
    EXPECT_EQ(f.look(),
              (Lines{"261231_235959 last of december", "270101_000000 first of january", "270101_000015 second"}));
    EXPECT_EQ(f.follower->path(), f.file("2027-01-ALL.TXT"));
    append_to_file(f.file("2027-01-ALL.TXT"), "270101_000030 third\n");
    EXPECT_EQ(f.look(), Lines{"270101_000030 third"});

    // A month on: December's file, read to its end, is let go; February's is read from its start.
    append_to_file(f.file("2026-12-ALL.TXT"), "written to december in january");
    f.now = moment(2027, 2, 1, 0, 0, 1);
    write_file(f.file("2027-02-ALL.TXT"), "270201_000000 february\n");
    EXPECT_EQ(f.look(), Lines{"270201_000000 february"});
    EXPECT_EQ(f.lost, 1);  // December's unfinished last line
    append_to_file(f.file("2026-12-ALL.TXT"), "\nno longer followed\n");
    append_to_file(f.file("2027-01-ALL.TXT"), "270131_235959 january, late\n");
    EXPECT_EQ(f.look(), Lines{"270131_235959 january, late"});
    // A clock put back does not take up December's file again.
    f.now = moment(2026, 12, 20, 0, 0, 0);
    EXPECT_EQ(f.look(), Lines{});
    append_to_file(f.file("2027-02-ALL.TXT"), "270201_000015 february again\n");
    EXPECT_EQ(f.look(), Lines{"270201_000015 february again"});
    EXPECT_EQ(f.lost, 1);
}

TEST(FeedSplitFiles, YearByYear) {
    FollowingSplitFiles f;
    f.start(FollowStart::at_end);
    EXPECT_FALSE(f.follower->is_open());
    EXPECT_EQ(f.follower->path(), f.file("ALL.TXT"));  // waited for
    write_file(f.file("2026-ALL.TXT"), "261231_235945 the year's first line since the start\n");
    EXPECT_EQ(f.look(), Lines{"261231_235945 the year's first line since the start"});
    EXPECT_TRUE(f.follower->is_open());
    f.now = moment(2027, 1, 1, 0, 0, 5);
    append_to_file(f.file("2026-ALL.TXT"), "261231_235959 last of the year\n");
    write_file(f.file("2027-ALL.TXT"), "270101_000000 first of the year\n");
    EXPECT_EQ(f.look(), (Lines{"261231_235959 last of the year", "270101_000000 first of the year"}));
    // The next year's file is followed already: a decoder whose clock runs ahead begins it before
    // this clock turns.
    f.now = moment(2027, 12, 31, 23, 59, 59);
    write_file(f.file("2028-ALL.TXT"), "280101_000000 ahead\n");
    EXPECT_EQ(f.look(), Lines{"280101_000000 ahead"});
    EXPECT_EQ(f.lost, 0);
}

TEST(FeedSplitFiles, SplittingTurnedOnAndOffAgain) {
    FollowingSplitFiles f;
    f.now = moment(2026, 12, 16, 12, 0, 0);
    write_file(f.file("ALL.TXT"), "old line\n");
    f.start(FollowStart::at_end);
    EXPECT_EQ(f.follower->path(), f.file("ALL.TXT"));
    append_to_file(f.file("ALL.TXT"), "261216_120000 unsplit\n");
    EXPECT_EQ(f.look(), Lines{"261216_120000 unsplit"});
    // Split monthly: the month's file begins; ALL.TXT stays as it was.
    write_file(f.file("2026-12-ALL.TXT"), "261216_120015 split\n");
    EXPECT_EQ(f.look(), Lines{"261216_120015 split"});
    EXPECT_EQ(f.follower->path(), f.file("2026-12-ALL.TXT"));
    // And back: ALL.TXT grows again; only what is new in it is read.
    append_to_file(f.file("ALL.TXT"), "261216_120030 unsplit again\n");
    EXPECT_EQ(f.look(), Lines{"261216_120030 unsplit again"});
    EXPECT_EQ(f.follower->path(), f.file("ALL.TXT"));
}

TEST(FeedSplitFiles, FromTheStartTheUnsplitFileFirstThenTheYearsThenTheMonths) {
    FollowingSplitFiles f;
    f.now = moment(2026, 12, 16, 12, 0, 0);
    write_file(f.file("2026-12-ALL.TXT"), "this month\n");
    write_file(f.file("2026-11-ALL.TXT"), "last month\n");
    write_file(f.file("2026-ALL.TXT"), "this year\n");
    write_file(f.file("2025-ALL.TXT"), "last year\n");
    write_file(f.file("ALL.TXT"), "unsplit\n");
    write_file(f.file("2026-10-ALL.TXT"), "two months ago: not followed\n");
    write_file(f.file("2024-ALL.TXT"), "two years ago: not followed\n");
    f.start(FollowStart::from_start);
    EXPECT_EQ(f.lines, (Lines{"unsplit", "last year", "this year", "last month", "this month"}));
}

}  // namespace
