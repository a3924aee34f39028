// Where the Linux desktop's text editor finds the files the menu opens, the settings file made
// when it is missing, and what the user is told when nothing can be opened.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "window_rules/editor_file.h"
#include "base/platform_file.h"
#include "unit/temp_dir.h"

namespace {

struct Places : ::testing::Test {
    TempDir work, installed, beside;
    std::vector<std::string> help_dirs() const { return {installed.path, beside.path}; }
    std::string locate(const std::string& name) const { return locate_editor_file(name, work.path, help_dirs()); }
    EditorFile prepare(const std::string& name) const { return prepare_editor_file(name, work.path, help_dirs()); }
};

TEST_F(Places, TheWorkingDirectoryIsSearchedWithoutRegardToCase) {
    work.write("HEARMAP.SET", "x");
    EXPECT_EQ(locate("Hearmap.set"), work.file("HEARMAP.SET"));
    EXPECT_EQ(locate_editor_file("Hearmap.set", work.path + "/", {}), work.file("HEARMAP.SET"));
    // With two names that differ only in case, the editor takes the one the reader takes.
    work.write("Hearmap.set", "y");
    EXPECT_EQ(locate("Hearmap.set"), work.file("HEARMAP.SET"));
    EXPECT_EQ(locate("Hearmap.set"), resolve_path_any_case(work.file("Hearmap.SET")));
}

TEST_F(Places, AMissingSettingsFileIsGivenInTheWorkingDirectoryAndNeverLookedForElsewhere) {
    installed.write("Hearmap.SET", "sample");
    beside.write("Hearmap.set", "sample");
    EXPECT_EQ(locate("Hearmap.set"), work.file("Hearmap.set"));
}

TEST_F(Places, TheHelpTextIsLookedForInTheWorkingDirectoryThenInstalledThenBesideTheProgram) {
    EXPECT_EQ(locate("Hearmap Help.txt"), work.file("Hearmap Help.txt"));  // nowhere: as named, here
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
    EXPECT_EQ(locate(beside.file("x.txt")), beside.file("x.txt"));
}

// "Edit setup file" with no settings file makes it first, under the reader's name, from the sample
// installed with the program or, without one, from the nine lines of the sample; then opens it.
TEST_F(Places, AMissingSettingsFileIsMadeFromTheSampleAndOpened) {
    EditorFile file = prepare("Hearmap.set");
    EXPECT_EQ(file.problem, "");
    EXPECT_EQ(file.path, work.file("Hearmap.SET"));
    EXPECT_EQ(file_contents(file.path), default_settings);
    EXPECT_EQ(file_contents(file.path), file_contents(HEARMAP_SAMPLE_SETTINGS));  // the two never drift apart

    unlink(file.path.c_str());
    beside.write("HEARMAP.SET", "from the sample\n");
    file = prepare("Hearmap.set");
    EXPECT_EQ(file.path, work.file("Hearmap.SET"));
    EXPECT_EQ(file_contents(file.path), "from the sample\n");

    // A file that exists, in any case of its name, is opened as it is.
    unlink(file.path.c_str());
    work.write("hearmap.SET", "mine\n");
    file = prepare("Hearmap.set");
    EXPECT_EQ(file.path, work.file("hearmap.SET"));
    EXPECT_EQ(file_contents(file.path), "mine\n");
}

// Nothing can be opened: the user is told what was tried and what to do.
TEST_F(Places, WhatCannotBeOpenedIsSaidToTheUser) {
    const TempDir elsewhere;
    const std::string gone = elsewhere.file("no/such/folder");
    EditorFile file = prepare_editor_file("Hearmap.set", gone, {});
    EXPECT_EQ(file.problem, "Hearmap could not make its settings file\n  " + gone +
                                "/Hearmap.SET\nCheck that the folder exists and that you may write in it.");

    file = prepare("Hearmap Help.txt");
    EXPECT_EQ(file.problem, "Hearmap could not find its help text \"Hearmap Help.txt\".\nIt looked in\n  " + work.path +
                                "\n  " + installed.path + "\n  " + beside.path +
                                "\nInstall Hearmap again, or copy the help text into the first folder.");

    ASSERT_EQ(mkdir(work.file("Hearmap.SET").c_str(), 0755), 0);
    file = prepare("Hearmap.set");
    EXPECT_EQ(file.problem, "Hearmap cannot open\n  " + work.file("Hearmap.SET") +
                                "\nin the text editor: it is a folder, not a file.");
    ASSERT_EQ(symlink("nowhere", work.file("Hearmap Help.txt").c_str()), 0);
    EXPECT_EQ(prepare("Hearmap Help.txt").problem,
              "Hearmap cannot open\n  " + work.file("Hearmap Help.txt") +
                  "\nin the text editor: it is a symbolic link that leads nowhere.");
}

TEST(EditorFile, LauncherMessagesNameTheFileAndWhatToDo) {
    EXPECT_EQ(launcher_missing_message("/home/ham/Hearmap.SET"),
              "Hearmap could not open\n  /home/ham/Hearmap.SET\nxdg-open, which opens files in the desktop's text "
              "editor,\nis not installed. Install it (Debian's package xdg-utils),\nor open the file in a text editor "
              "yourself.");
    EXPECT_EQ(launcher_failed_message("/h/Hearmap.SET", 3),
              "xdg-open could not open\n  /h/Hearmap.SET\n(status 3: a tool it needs is missing).\nChoose an "
              "application for text files in the desktop's\nsettings, or open the file in a text editor yourself.");
    // A long path is broken over lines of 64 columns; control bytes are shown as '?'.
    const std::string long_path = "/" + std::string(70, 'd') + "/H\nx";
    EXPECT_EQ(launcher_not_started_message(long_path, "Out of memory"),
              "Hearmap could not open\n  /" + std::string(63, 'd') + "\n  " + std::string(7, 'd') +
                  "/H?x\nxdg-open could not be started: Out of memory.\nOpen the file in a text editor yourself.");
}

TEST(EditorFile, AMessageStaysOnOneLine) {
    EXPECT_EQ(on_one_line("Hearmap Help.txt"), "Hearmap Help.txt");
    EXPECT_EQ(on_one_line(std::string("a\nb\rc\td\x7f"
                                      "e\0f",
                                      11)),
              "a?b?c?d?e?f");
    EXPECT_EQ(on_one_line("\xc3\xa9"), "\xc3\xa9");
}

}  // namespace
