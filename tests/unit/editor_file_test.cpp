// Where the Linux desktop's text editor finds the files the menu opens.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "desktop/x11/editor_file.h"
#include "temp_dir.h"

namespace {

// Each test gets its own three directories and creates files in them between lookups, so a later
// expectation depends on the files written before it. The help places are passed in search order,
// installed before beside.
struct Places : ::testing::Test {
    TempDir work, installed, beside;
    std::vector<std::string> help_dirs() const { return {installed.path, beside.path}; }
    std::string locate(const std::string& name) const { return locate_editor_file(name, work.path, help_dirs()); }
};

TEST_F(Places, TheWorkingDirectoryIsSearchedWithoutRegardToCase) {
    work.write("HEARMAP.SET", "x");
    EXPECT_EQ(locate("Hearmap.set"), work.file("HEARMAP.SET"));
    // A working directory that already ends in a slash must not yield a doubled one in the result.
    EXPECT_EQ(locate_editor_file("Hearmap.set", work.path + "/", {}), work.file("HEARMAP.SET"));
    // An exact name wins over one that differs only in case.
    work.write("Hearmap.set", "y");
    EXPECT_EQ(locate("Hearmap.set"), work.file("Hearmap.set"));
}

TEST_F(Places, AMissingSettingsFileIsGivenInTheWorkingDirectoryAndNeverLookedForElsewhere) {
    installed.write("Hearmap.SET", "sample");
    beside.write("Hearmap.set", "sample");
    // Both help places hold a match, yet the answer is a path in the working directory where no
    // file exists.
    EXPECT_EQ(locate("Hearmap.set"), work.file("Hearmap.set"));
}

TEST_F(Places, TheHelpTextIsLookedForInTheWorkingDirectoryThenInstalledThenBesideTheProgram) {
    EXPECT_EQ(locate("Hearmap Help.txt"), work.file("Hearmap Help.txt"));  // nowhere: as named, here
    // Files are added from the last place searched to the first, so each new one has to win over
    // those already there.
    beside.write("hearmap help.TXT", "h");
    EXPECT_EQ(locate("Hearmap Help.txt"), beside.file("hearmap help.TXT"));
    installed.write("Hearmap Help.txt", "h");
    EXPECT_EQ(locate("Hearmap Help.txt"), installed.file("Hearmap Help.txt"));
    work.write("HEARMAP HELP.TXT", "h");
    EXPECT_EQ(locate("Hearmap Help.txt"), work.file("HEARMAP HELP.TXT"));
    // Empty places (no program directory known) are skipped.
    const TempDir elsewhere;
    EXPECT_EQ(locate_editor_file("Hearmap Help.txt", elsewhere.path, {"", installed.path}),
              installed.file("Hearmap Help.txt"));
}

TEST_F(Places, BackslashesSeparateDirectoriesAndAbsoluteNamesStand) {
    ASSERT_EQ(mkdir(work.file("sub").c_str(), 0755), 0);
    work.write("sub/Notes.TXT", "n");
    EXPECT_EQ(locate("sub\\notes.txt"), work.file("sub/Notes.TXT"));
    // x.txt is never created: an absolute name comes back unchanged, not joined to the working
    // directory.
    EXPECT_EQ(locate(beside.file("x.txt")), beside.file("x.txt"));
}

TEST(EditorFile, AMessageStaysOnOneLine) {
    EXPECT_EQ(on_one_line("Hearmap Help.txt"), "Hearmap Help.txt");
    // The length 11 keeps the text from ending at the embedded NUL, and the literal is split
    // because \x7f would otherwise take in the e as another hex digit.
    EXPECT_EQ(on_one_line(std::string("a\nb\rc\td\x7f" "e\0f", 11)), "a?b?c?d?e?f");
    // Bytes above 0x7f pass through, so UTF-8 letters survive.
    EXPECT_EQ(on_one_line("\xc3\xa9"), "\xc3\xa9");
}

}  // namespace
