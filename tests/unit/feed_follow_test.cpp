// Following a decoder's ALL.TXT on real files: growth, a line written in pieces, a file cut
// short, moved aside, replaced, deleted, and one that appears later. Each look reads what came
// since the last, so the tests look after each change instead of waiting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "feed/file_follower.h"
#include "temp_dir.h"

namespace {

// Creates the file if it is missing. Binary mode keeps line ends as written on Windows too, and
// the stream closes on return, so the text is in the file before the next look.
void append(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << text;
}

// Empties and rewrites the same file rather than putting another in its place; the tests that need
// a different file under the path rename or remove as well.
void replace(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// The order of the members matters: path is built from dir, and follower comes last so that it is
// destroyed first, while the lines and the count its callbacks write to still exist. The callbacks
// hold this object's address, so it must stay where it is.
struct Following {
    TempDir dir;
    std::string path = dir.path + "/ALL.TXT";
    std::vector<std::string> lines;
    int lost = 0;
    std::unique_ptr<FileFollower> follower;

    // Makes the first look too, and what that look delivers stays in `lines` for the test to
    // check. The file need not exist yet.
    void start(FollowStart start) {
        follower = std::make_unique<FileFollower>(
            path, start, [this](std::string_view line) { lines.emplace_back(line); }, [this] { ++lost; });
        ASSERT_EQ(follower->look(), "");
    }
    // Returns the lines of this look alone, since `lines` is emptied first; `lost` is never reset
    // and adds up over the whole test.
    std::vector<std::string> look() {
        lines.clear();
        EXPECT_EQ(follower->look(), "");
        return lines;
    }
};

using Lines = std::vector<std::string>;

TEST(FeedFollow, StartsAtTheEndAndReadsWhatIsAppended) {
    Following f;
    replace(f.path, "old 1\nold 2\n");
    f.start(FollowStart::at_end);
    EXPECT_EQ(f.lines, Lines{});
    append(f.path, "new 1\r\nnew 2\n");
    // Lines are split at the line feed, so the carriage return of a Windows line end stays with
    // the line.
    EXPECT_EQ(f.look(), (Lines{"new 1\r", "new 2"}));
    EXPECT_EQ(f.look(), Lines{});
    // A line written in two pieces is one line, taken when its end comes.
    append(f.path, "half");
    EXPECT_EQ(f.look(), Lines{});
    append(f.path, " and half\n");
    EXPECT_EQ(f.look(), Lines{"half and half"});
}

TEST(FeedFollow, FromTheStart) {
    Following f;
    replace(f.path, "old 1\nold 2\n");
    f.start(FollowStart::from_start);
    EXPECT_EQ(f.lines, (Lines{"old 1", "old 2"}));
}

TEST(FeedFollow, AFileCutShortIsReadAgainFromItsStart) {
    Following f;
    replace(f.path, "one\ntwo\n");
    f.start(FollowStart::at_end);
    replace(f.path, "");
    EXPECT_EQ(f.look(), Lines{});
    append(f.path, "three\n");
    EXPECT_EQ(f.look(), Lines{"three"});
    // Cut short and written again between two looks.
    replace(f.path, "x\n");
    // The file had 6 bytes at the last look and has 2 now, so it is shorter although no look ever
    // saw it empty.
    EXPECT_EQ(f.look(), Lines{"x"});
}

TEST(FeedFollow, AFileMovedAsideIsReadToItsEndThenTheNewOne) {
    if (!keep_followed_file_open())
        GTEST_SKIP() << "Windows: the file is not held open between looks, so what was appended to it after the "
                        "last look and before its move is not reached";
    Following f;
    replace(f.path, "");
    f.start(FollowStart::at_end);
    append(f.path, "before\n");
    std::filesystem::rename(f.path, f.dir.path + "/ALL.TXT.1");
    // A rename changes the name, not the file, so a follower that holds it open can still reach
    // this text although nothing is left under the path.
    append(f.dir.path + "/ALL.TXT.1", "late in the old file\n");  // the decoder still had it open
    EXPECT_EQ(f.look(), (Lines{"before", "late in the old file"}));
    replace(f.path, "first of the new\n");
    // FollowStart::at_end applies to the file found at the start; one that takes its place later
    // is read from its first byte.
    EXPECT_EQ(f.look(), Lines{"first of the new"});
    append(f.path, "second\n");
    EXPECT_EQ(f.look(), Lines{"second"});
    // The old file ended with a whole line, so nothing was dropped in the change.
    EXPECT_EQ(f.lost, 0);
}

TEST(FeedFollow, AFileReplacedByAnotherIsReadWhole) {
    Following f;
    replace(f.path, "a\n");
    f.start(FollowStart::at_end);
    // The new file is longer than the old one, 4 bytes against 2, so its size does not show the
    // change. Reading on from byte 2 would give "c" alone; both lines must come.
    replace(f.dir.path + "/new", "b\nc\n");
    std::filesystem::rename(f.dir.path + "/new", f.path);
    EXPECT_EQ(f.look(), (Lines{"b", "c"}));
}

TEST(FeedFollow, AFileThatAppearsLaterOrComesBackIsReadWhole) {
    Following f;
    f.start(FollowStart::at_end);
    // A missing file is no error: start() already checked that the look returned an empty string.
    EXPECT_FALSE(f.follower->is_open());
    EXPECT_EQ(f.look(), Lines{});
    replace(f.path, "first\n");
    EXPECT_EQ(f.look(), Lines{"first"});
    std::filesystem::remove(f.path);
    EXPECT_EQ(f.look(), Lines{});
    // The look after the removal let the file go, so the one written next counts as new and is
    // read whole.
    EXPECT_FALSE(f.follower->is_open());
    replace(f.path, "again\n");
    EXPECT_EQ(f.look(), Lines{"again"});
}

TEST(FeedFollow, AnUnfinishedLineOfAReplacedFileAndTooLongLinesAreCounted) {
    Following f;
    replace(f.path, "");
    f.start(FollowStart::at_end);
    append(f.path, "unfinished");
    // Without a line end the text is held back, neither delivered nor counted yet.
    EXPECT_EQ(f.look(), Lines{});
    std::filesystem::remove(f.path);
    EXPECT_EQ(f.look(), Lines{});
    replace(f.path, "whole\n");
    EXPECT_EQ(f.look(), Lines{"whole"});
    // The rest of "unfinished" can never come once its file is gone. It is counted as one lost
    // line and is not joined to "whole".
    EXPECT_EQ(f.lost, 1);
    append(f.path, std::string(5000, 'x') + "\nafter\n");
    // The overlong line is dropped up to its line end and counted once, however long it is, and
    // reading goes on with the line after it.
    EXPECT_EQ(f.look(), Lines{"after"});
    EXPECT_EQ(f.lost, 2);
}

}  // namespace
