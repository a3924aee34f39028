// Following a decoder's ALL.TXT on real files: growth, a line written in pieces, a file cut
// short, moved aside, replaced, deleted, and one that appears later; JTDX's month files across
// the turn of a month, on a clock of the test's own; what --follow makes of a decoder's name or a
// folder. Each look reads what came since the last, so the tests look after each change instead
// of waiting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "feed/decoder_folders.h"
#include "feed/file_follower.h"
#include "feed/utc_day.h"
#include "unit/feed_fixtures.h"
#include "unit/temp_dir.h"

namespace {

// Holds one followed file in a temporary folder, with what its follower reported. Members are
// destroyed in reverse order, so the follower goes first, while the lines and the counter its
// callbacks write to still exist. Those callbacks capture this, so the object must stay where it
// is once start has run.
struct Following {
    TempDir dir;
    std::string path = dir.path + "/ALL.TXT";
    std::vector<std::string> lines;
    // Never reset by look, so it adds up over a whole test, unlike lines.
    int lost = 0;
    std::unique_ptr<FileFollower> follower;

    // Builds the follower and takes the first look, which settles where reading begins. Files
    // meant to count as old must be written before this call, and from_start already delivers
    // their lines here.
    void start(FollowStart start) {
        follower = std::make_unique<FileFollower>(
            path, start, [this](std::string_view line) { lines.emplace_back(line); }, [this] { ++lost; });
        // An empty string means the look met no problem. A failed ASSERT leaves only this
        // function, and the test goes on.
        ASSERT_EQ(follower->look(), "");
    }
    // Returns only what this one look delivered, as lines is emptied first. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    std::vector<std::string> look() {
        lines.clear();
        EXPECT_EQ(follower->look(), "");
        return lines;
    }
};

using Lines = std::vector<std::string>;

TEST(FeedFollow, StartsAtTheEndAndReadsWhatIsAppended) {
    Following f;
    write_file(f.path, "old 1\nold 2\n");
    f.start(FollowStart::at_end);
    EXPECT_EQ(f.lines, Lines{});
    append_to_file(f.path, "new 1\r\nnew 2\n");
    // Only the newline ends a line and is removed; a carriage return before it is passed on to the
    // callback.
    EXPECT_EQ(f.look(), (Lines{"new 1\r", "new 2"}));
    EXPECT_EQ(f.look(), Lines{});
    // A line written in two pieces is one line, taken when its end comes.
    append_to_file(f.path, "half");
    EXPECT_EQ(f.look(), Lines{});
    append_to_file(f.path, " and half\n");
    EXPECT_EQ(f.look(), Lines{"half and half"});
}

// No further look is needed, as the one inside start has already read both lines.
TEST(FeedFollow, FromTheStart) {
    Following f;
    write_file(f.path, "old 1\nold 2\n");
    f.start(FollowStart::from_start);
    EXPECT_EQ(f.lines, (Lines{"old 1", "old 2"}));
}

TEST(FeedFollow, AFileCutShortIsReadAgainFromItsStart) {
    Following f;
    write_file(f.path, "one\ntwo\n");
    f.start(FollowStart::at_end);
    write_file(f.path, "");
    EXPECT_EQ(f.look(), Lines{});
    append_to_file(f.path, "three\n");
    EXPECT_EQ(f.look(), Lines{"three"});
    // Cut short and written again between two looks.
    write_file(f.path, "x\n");
    // The file now holds 2 characters against the 6 of "three" and its newline already read. A
    // follower that kept its old place would find nothing there.
    EXPECT_EQ(f.look(), Lines{"x"});
}

TEST(FeedFollow, AFileMovedAsideIsReadToItsEndThenTheNewOne) {
    if (!keep_followed_file_open())
        GTEST_SKIP() << "Windows: the file is not held open between looks, so what was appended to it after the "
                        "last look and before its move is not reached";
    Following f;
    write_file(f.path, "");
    f.start(FollowStart::at_end);
    append_to_file(f.path, "before\n");
    std::filesystem::rename(f.path, f.dir.path + "/ALL.TXT.1");
    // The path no longer names this file, so the line can only be reached through the handle still
    // open from the earlier look.
    append_to_file(f.dir.path + "/ALL.TXT.1", "late in the old file\n");  // the decoder still had it open
    EXPECT_EQ(f.look(), (Lines{"before", "late in the old file"}));
    write_file(f.path, "first of the new\n");
    EXPECT_EQ(f.look(), Lines{"first of the new"});
    append_to_file(f.path, "second\n");
    EXPECT_EQ(f.look(), Lines{"second"});
    // The old file ended with a complete line, so leaving it costs nothing.
    EXPECT_EQ(f.lost, 0);
}

// The new file is longer than the old one, so size alone would not reveal the change: going on
// after the 2 characters of "a" and its newline would deliver "c" and miss "b".
TEST(FeedFollow, AFileReplacedByAnotherIsReadWhole) {
    Following f;
    write_file(f.path, "a\n");
    f.start(FollowStart::at_end);
    write_file(f.dir.path + "/new", "b\nc\n");
    std::filesystem::rename(f.dir.path + "/new", f.path);
    EXPECT_EQ(f.look(), (Lines{"b", "c"}));
}

// A missing file is no problem to report, just a follower that is not open. Starting at the end
// applies to a file present at the start; one that turns up afterwards is read from its beginning.
TEST(FeedFollow, AFileThatAppearsLaterOrComesBackIsReadWhole) {
    Following f;
    f.start(FollowStart::at_end);
    EXPECT_FALSE(f.follower->is_open());
    EXPECT_EQ(f.look(), Lines{});
    write_file(f.path, "first\n");
    EXPECT_EQ(f.look(), Lines{"first"});
    std::filesystem::remove(f.path);
    EXPECT_EQ(f.look(), Lines{});
    EXPECT_FALSE(f.follower->is_open());
    write_file(f.path, "again\n");
    EXPECT_EQ(f.look(), Lines{"again"});
}

TEST(FeedFollow, AnUnfinishedLineOfAReplacedFileAndTooLongLinesAreCounted) {
    Following f;
    write_file(f.path, "");
    f.start(FollowStart::at_end);
    append_to_file(f.path, "unfinished");
    EXPECT_EQ(f.look(), Lines{});
    std::filesystem::remove(f.path);
    EXPECT_EQ(f.look(), Lines{});
    write_file(f.path, "whole\n");
    // The piece held back from the removed file must not be joined to the first line of the new
    // one.
    EXPECT_EQ(f.look(), Lines{"whole"});
    EXPECT_EQ(f.lost, 1);
    // A line of 5000 characters is over the limit: it is dropped and counted once, and reading
    // resumes after its newline.
    append_to_file(f.path, std::string(5000, 'x') + "\nafter\n");
    EXPECT_EQ(f.look(), Lines{"after"});
    EXPECT_EQ(f.lost, 2);
}

TEST(FeedFollowMonths, TheMonthOfAMomentNamesItsFile) {
    const struct {
        int64_t moment;
        const char* name;
    } cases[] = {
        {moment(2026, 12, 31, 23, 59, 59), "202612_ALL.TXT"}, {moment(2027, 1, 1, 0, 0, 0), "202701_ALL.TXT"},
        {moment(2028, 2, 29, 12, 0, 0), "202802_ALL.TXT"},    {moment(2028, 3, 1, 0, 0, 0), "202803_ALL.TXT"},
        {moment(2026, 9, 30, 23, 59, 59), "202609_ALL.TXT"},  {moment(1999, 10, 1, 0, 0, 0), "199910_ALL.TXT"},
    };
    // With an empty folder the path is the bare file name, with no separator in front.
    for (const auto& c : cases) EXPECT_EQ(month_file_path("", month_of_moment(c.moment)), c.name) << c.name;
    // Months are numbered without a break across the year, so the month before is always the
    // number less one.
    EXPECT_EQ(month_of_moment(moment(2027, 1, 1, 0, 0, 0)), month_of_moment(moment(2026, 12, 31, 23, 59, 59)) + 1);
    // The separator follows the style of the folder: a backslash is added to a Windows path, and a
    // slash already at the end is not doubled.
    EXPECT_EQ(month_file_path("C:\\Users\\ham\\AppData\\Local\\JTDX", month_of_moment(moment(2026, 12, 1, 0, 0, 0))),
              "C:\\Users\\ham\\AppData\\Local\\JTDX\\202612_ALL.TXT");
    EXPECT_EQ(month_file_path("/home/ham/.local/share/JTDX/", month_of_moment(moment(2026, 12, 1, 0, 0, 0))),
              "/home/ham/.local/share/JTDX/202612_ALL.TXT");
}

// A JTDX folder and a clock the test moves.
struct FollowingMonths {
    TempDir dir;
    // Starts 30 seconds before the turn of the year. The follower gets the time through a callback
    // that reads this field, so assigning to it moves the clock for the next look.
    int64_t now = moment(2026, 12, 31, 23, 59, 30);
    std::vector<std::string> lines;
    int lost = 0;
    std::unique_ptr<MonthFilesFollower> follower;

    // Builds the path with path_in_folder, so that it can be compared as text with the follower's
    // path().
    std::string file(const char* name) const { return path_in_folder(dir.path, name); }
    void start(FollowStart start) {
        follower = std::make_unique<MonthFilesFollower>(
            dir.path, start, [this] { return now; }, [this](std::string_view line) { lines.emplace_back(line); },
            [this] { ++lost; });
        ASSERT_EQ(follower->look(), "");
    }
    std::vector<std::string> look() {
        lines.clear();
        EXPECT_EQ(follower->look(), "");
        return lines;
    }
};

// The clock alone does not end the old month: December's file is followed until January's exists,
// and is then read to its end before the change. November's file, there from the start, is passed
// over because December's is present.
TEST(FeedFollowMonths, AcrossTheTurnOfTheMonthNothingIsLostOrReadTwice) {
    FollowingMonths f;
    write_file(f.file("202611_ALL.TXT"), "november\n");
    write_file(f.file("202612_ALL.TXT"), "20261231_235900  -9  0.0 1500 ~ CQ K1ABC FN42\n");
    f.start(FollowStart::at_end);
    EXPECT_EQ(f.follower->path(), f.file("202612_ALL.TXT"));
    EXPECT_EQ(f.lines, Lines{});
    append_to_file(f.file("202612_ALL.TXT"), "20261231_235915 december\n");
    EXPECT_EQ(f.look(), Lines{"20261231_235915 december"});

    // The clock turns; JTDX still writes the last period of December to its file, and has not
    // started January's.
    f.now = moment(2027, 1, 1, 0, 0, 3);
    append_to_file(f.file("202612_ALL.TXT"), "20261231_235945 late");
    // The line has no newline yet, so it is held back, even though the clock is already in
    // January.
    EXPECT_EQ(f.look(), Lines{});
    append_to_file(f.file("202612_ALL.TXT"), " in december\n");
    EXPECT_EQ(f.look(), Lines{"20261231_235945 late in december"});

    // The last line of December and January's file come between two looks: December's is read
    // to its end first, then January's from its start.
    append_to_file(f.file("202612_ALL.TXT"), "20261231_235959 last of december\n");
    write_file(f.file("202701_ALL.TXT"), "20270101_000000 first of january\n20270101_000015 second\n");
    EXPECT_EQ(f.look(), (Lines{"20261231_235959 last of december", "20270101_000000 first of january",
                               "20270101_000015 second"}));
    EXPECT_EQ(f.follower->path(), f.file("202701_ALL.TXT"));
    append_to_file(f.file("202701_ALL.TXT"), "20270101_000030 third\n");
    append_to_file(f.file("202612_ALL.TXT"), "written to december after january began\n");  // no longer followed
    // The follower has moved on to January for good, so the line added to December's file is not
    // delivered.
    EXPECT_EQ(f.look(), Lines{"20270101_000030 third"});
    EXPECT_EQ(f.look(), Lines{});
    EXPECT_EQ(f.lost, 0);
}

// This month's file is preferred, then last month's. One from two months back is not taken up:
// with only October's there, the follower waits for December's path with nothing open.
TEST(FeedFollowMonths, TheFileToStartWith) {
    // The files there, the month file followed first (from its start, so its lines tell which).
    const struct {
        std::vector<const char*> files;
        const char* followed;
        Lines read;
    } cases[] = {
        {{"202612_ALL.TXT"}, "202612_ALL.TXT", {"202612"}},
        {{"202611_ALL.TXT", "202612_ALL.TXT"}, "202612_ALL.TXT", {"202612"}},
        // the decoder's clock still in November (or no decode yet in December)
        {{"202611_ALL.TXT"}, "202611_ALL.TXT", {"202611"}},
        {{"202610_ALL.TXT"}, "202612_ALL.TXT", {}},
        {{}, "202612_ALL.TXT", {}},
    };
    for (const auto& c : cases) {
        FollowingMonths f;
        f.now = moment(2026, 12, 1, 0, 0, 10);
        // Writes the first six characters of the name as the file's only line, so 202612_ALL.TXT
        // contains "202612" and the line read shows which file it came from.
        for (const char* name : c.files) write_file(f.file(name), std::string(name, 6) + "\n");
        f.start(FollowStart::from_start);
        EXPECT_EQ(f.follower->path(), f.file(c.followed)) << c.followed;
        EXPECT_EQ(f.lines, c.read) << c.followed;
        // Each file present holds one line and is read from its start, so the follower is open
        // exactly when a line is expected.
        EXPECT_EQ(f.follower->is_open(), !c.read.empty()) << c.followed;
    }
}

TEST(FeedFollowMonths, WaitsForTheMonthsFileAndGoesOverToALaterOne) {
    FollowingMonths f;
    f.now = moment(2026, 11, 30, 12, 0, 0);
    f.start(FollowStart::at_end);
    EXPECT_FALSE(f.follower->is_open());
    // A file that appears later is read whole.
    write_file(f.file("202611_ALL.TXT"), "first\n");
    EXPECT_EQ(f.look(), Lines{"first"});
    // A decoder whose clock runs ahead starts December's file before this clock turns.
    write_file(f.file("202612_ALL.TXT"), "december\n");
    // The clock still says 30 November; the presence of the next month's file is enough to move on
    // to it.
    EXPECT_EQ(f.look(), Lines{"december"});
    // Months later (the computer slept): the month's file, the ones between never made.
    f.now = moment(2027, 3, 2, 8, 0, 0);
    // December's file is still there but has nothing new, and March's has not been made, so the
    // look is empty without being a problem.
    EXPECT_EQ(f.look(), Lines{});
    write_file(f.file("202703_ALL.TXT"), "march\n");
    EXPECT_EQ(f.look(), Lines{"march"});
    EXPECT_EQ(f.follower->path(), f.file("202703_ALL.TXT"));
    // A clock put back does not go back to an old file.
    f.now = moment(2027, 1, 15, 0, 0, 0);
    append_to_file(f.file("202703_ALL.TXT"), "still march\n");
    // The clock now says January while March's file is followed. Changes go only forward, so the
    // line added to March still arrives.
    EXPECT_EQ(f.look(), Lines{"still march"});
}

// Once January's file exists, the rest of December's line is no longer waited for. The complete
// line is delivered first, and the piece after it is counted, not passed on as a line.
TEST(FeedFollowMonths, ALineLeftUnfinishedInTheOldMonthIsCountedLost) {
    FollowingMonths f;
    write_file(f.file("202612_ALL.TXT"), "");
    f.start(FollowStart::at_end);
    append_to_file(f.file("202612_ALL.TXT"), "whole\nunfinished");
    f.now = moment(2027, 1, 1, 0, 0, 1);
    write_file(f.file("202701_ALL.TXT"), "january\n");
    EXPECT_EQ(f.look(), (Lines{"whole", "january"}));
    EXPECT_EQ(f.lost, 1);
}

TEST(FeedFollowTarget, NamesFoldersAndFiles) {
    TempDir home;
    const std::string data = home.path + "/share";
    // The month files made below are judged against this December: 202612 is this month, 202611
    // the month before, and 202610 too old to mark its folder as one of month files.
    const int64_t now = moment(2026, 12, 18, 12, 0, 0);
    for (const char* folder : {"/share", "/share/WSJT-X - IC7300", "/share/JTDX - FT991", "/share/Skimmer",
                               "/share/Skimmer last month", "/share/Old"})
        std::filesystem::create_directories(home.path + folder);
    write_file(home.path + "/share/Skimmer/202612_ALL.TXT", "");
    write_file(home.path + "/share/Skimmer last month/202611_ALL.TXT", "");
    write_file(home.path + "/share/Old/202610_ALL.TXT", "");
    write_file(home.path + "/a file", "");
    // A decoder's name, in any case, becomes a folder below data_home; /share/WSJT-X is never
    // created here, so the folder need not exist. Other folders are told apart by their name or by
    // a recent month file in them, and a path that does not exist counts as one file.
    const struct {
        std::string argument, data_home, path;
        FollowedFiles files;
    } cases[] = {
        {"wsjtx", data, data + "/WSJT-X", FollowedFiles::split_files},
        {"WSJTX", data, data + "/WSJT-X", FollowedFiles::split_files},
        {"jtdx", data, data + "/JTDX", FollowedFiles::month_files},
        {"JTDX", data + "/", data + "/JTDX", FollowedFiles::month_files},
        {"jtdx", "C:\\Users\\ham\\AppData\\Local", "C:\\Users\\ham\\AppData\\Local\\JTDX", FollowedFiles::month_files},
        {"wsjtx", "C:\\Users\\ham\\AppData\\Local", "C:\\Users\\ham\\AppData\\Local\\WSJT-X",
         FollowedFiles::split_files},
        {data + "/WSJT-X - IC7300", "", data + "/WSJT-X - IC7300", FollowedFiles::split_files},
        {data + "/JTDX - FT991/", "", data + "/JTDX - FT991/", FollowedFiles::month_files},
        {data + "/Skimmer", "", data + "/Skimmer", FollowedFiles::month_files},
        {data + "/Skimmer last month", "", data + "/Skimmer last month", FollowedFiles::month_files},
        {data + "/Old", "", data + "/Old", FollowedFiles::split_files},
        {home.path + "/a file", "", home.path + "/a file", FollowedFiles::one_file},
        // a decoder's file named: its folder's files from it on; ALL.TXT as the one file it is
        {data + "/WSJT-X/ALL.TXT", "", data + "/WSJT-X/ALL.TXT", FollowedFiles::one_file},
        {data + "/WSJT-X/2026-ALL.TXT", "", data + "/WSJT-X/", FollowedFiles::split_files},
        {data + "/WSJT-X/2026-12-all.txt", "", data + "/WSJT-X/", FollowedFiles::split_files},
        {"C:\\WSJT-X\\2026-12-ALL.TXT", "", "C:\\WSJT-X\\", FollowedFiles::split_files},
        {"2026-12-ALL.TXT", "", "", FollowedFiles::split_files},
        {data + "/JTDX/202612_ALL.TXT", "", data + "/JTDX/", FollowedFiles::month_files},
        {home.path + "/not there", "", home.path + "/not there", FollowedFiles::one_file},
        {"jtdx.txt", data, "jtdx.txt", FollowedFiles::one_file},
    };
    for (const auto& c : cases) {
        const FollowTarget target = follow_target(c.argument, c.data_home, now);
        EXPECT_EQ(target.problem, "") << c.argument;
        EXPECT_EQ(target.path, c.path) << c.argument;
        EXPECT_EQ(target.files, c.files) << c.argument;
    }
    // Without a data folder the decoder's name cannot be turned into a path. The problem text must
    // name the decoder, and path stays empty.
    const FollowTarget unknown = follow_target("jtdx", "", now);
    EXPECT_NE(unknown.problem.find("JTDX"), std::string::npos) << unknown.problem;
    EXPECT_EQ(unknown.path, "");
}

}  // namespace

TEST(FeedFollowTarget, TheDecodersOwnFilesAndTheFollowedOnesAreNoLogToWriteInto) {
    // Only the last part of the path is judged, so a folder called ALL.TXT does not matter. The
    // pattern must fit the whole name: "MYALL.TXT" has letters too many, and "2026-1-ALL.TXT" has
    // a month of one digit. An empty name means it is no decoder's file.
    const struct {
        const char* path;
        const char* name;
    } names[] = {
        {"/home/k1abc/.local/share/WSJT-X/ALL.TXT", "WSJT-X's ALL.TXT"},
        {"C:\\Users\\ham\\AppData\\Local\\WSJT-X\\all.txt", "WSJT-X's ALL.TXT"},
        {"2026-ALL.TXT", "WSJT-X's ALL.TXT of a year"},
        {"WSJT-X/2026-12-all.txt", "WSJT-X's ALL.TXT of a month"},
        {"JTDX/202612_ALL.TXT", "JTDX's month file"},
        {"heard.log", ""},
        {"MYALL.TXT", ""},
        {"2026-1-ALL.TXT", ""},
        {"20261_ALL.TXT", ""},
        {"ALL.TXT/heard.log", ""},
    };
    for (const auto& c : names) EXPECT_EQ(decoder_file_name(c.path), c.name) << c.path;

    TempDir dir;
    write_file(dir.file("followed.txt"), "");
    // The folder has to exist for the paths through "sub/.." to lead back to the files beside it.
    std::filesystem::create_directory(dir.file("sub"));
    // The decoder's file name is enough for a refusal, even with no followed files given.
    EXPECT_EQ(log_refusal(dir.file("ALL.TXT"), {}), "it is WSJT-X's ALL.TXT, the decoder's own file and no heard log");
    // later.txt is never created, so a followed path must be recognised before its file exists,
    // also when it is spelled another way.
    const std::vector<std::string> followed = {dir.file("followed.txt"), dir.file("later.txt")};
    for (const std::string& same : {dir.file("followed.txt"), dir.file("sub/../followed.txt"), dir.file("later.txt"),
                                    dir.file("sub/../later.txt")})
        EXPECT_NE(log_refusal(same, followed).find("it is also a file that the feed follows"), std::string::npos)
            << same;
    // The whole path counts, not the file name: followed.txt inside sub is another file and may be
    // written.
    for (const std::string& other : {dir.file("heard.log"), dir.file("sub/followed.txt")})
        EXPECT_EQ(log_refusal(other, followed), "") << other;
}
