// The settings file: nine items re-read at every refresh, replaced item by item.
#include <gtest/gtest.h>

#include "app/program.h"
#include "fake/fake_desktop.h"
#include "unit/temp_dir.h"
#include "unit/program_in_temp_dir.h"

namespace {

// Each test writes a Hearmap.SET into a temporary directory, has read_settings load it into the
// program, and compares the resulting items and failure dialogs. Some tests read twice: the first
// read leaves known values, and the second shows which of them a shorter, missing or empty file
// replaces. The fake desktop collects its dialogs over a whole test, so a count or list of reports
// covers the reads made so far and not just the last one.
struct SettingsFixture : ::testing::Test, ProgramInTempDir {
    std::vector<std::string> reports() const {
        std::vector<std::string> lines;
        for (const FakeDialog& dialog : fake.dialogs) lines.push_back(dialog.title + " " + dialog.text);
        return lines;
    }
    // In the order of the file. Its last six items go to watch_calls[1] to [6]; element 0 takes no
    // item from the file and is left out here.
    std::vector<std::string> items() const {
        const Settings& s = program.settings;
        return {s.log_path,       s.echo_display,   s.own_call,       s.watch_calls[1], s.watch_calls[2],
                s.watch_calls[3], s.watch_calls[4], s.watch_calls[5], s.watch_calls[6]};
    }
};

// What reports() yields for one failure. The step tells which action failed: 152 is the opening of
// the file, and 153 to 161 are the reads of the nine items in order.
std::string report(int code, int step, const char* message) {
    return "Unhandled Error #" + std::to_string(code) + " Line:" + std::to_string(step) + "\n" + message +
           "\nContinue?";
}

TEST_F(SettingsFixture, NineLinesAreReadInOrderAndTheFileIsClosed) {
    dir.write("Hearmap.SET", "C:\\logs\\heard.txt\nY\nG4OWN\nK1ABC\nDL2XYZ\nJA1QRP\nVK3AB\nW9ZZZ\nF5OOO\n");
    read_settings(program);
    EXPECT_EQ(items(), (std::vector<std::string>{"C:\\logs\\heard.txt", "Y", "G4OWN", "K1ABC", "DL2XYZ", "JA1QRP",
                                                 "VK3AB", "W9ZZZ", "F5OOO"}));
    EXPECT_TRUE(echo_display_on(program.settings));
    EXPECT_TRUE(fake.dialogs.empty());
    EXPECT_TRUE(program.files.open_files.empty());
}

// Blanks and tabs around the item do not count, but its case and length do: "y" and "YES" both
// leave the echo off.
TEST_F(SettingsFixture, EchoSwitchIsOnOnlyForY) {
    const struct {
        const char* line;
        bool on;
    } cases[] = {{"Y", true}, {"Y   ", true}, {"  Y\t", true}, {"y", false}, {"YES", false}, {"", false}};
    for (const auto& c : cases) {
        dir.write("Hearmap.SET", std::string("log\n") + c.line + "\nG4OWN\n1\n2\n3\n4\n5\n6\n");
        read_settings(program);
        EXPECT_EQ(echo_display_on(program.settings), c.on) << "'" << c.line << "'";
    }
}

// Some editors save a UTF-8 byte-order mark first: it is no part of the log's path. Only a whole
// mark at the very start is passed over.
TEST_F(SettingsFixture, AByteOrderMarkAtTheStartIsNoPartOfTheFirstItem) {
    const std::string bom = "\xEF\xBB\xBF";
    // The second case also shows that blanks between the mark and an opening quote are skipped and
    // that a comma within quotes does not end the item. In the third, one mark is dropped and the
    // second stays in the path.
    const struct {
        std::string bytes;
        std::string log_path, echo_display;
    } cases[] = {
        {bom + "heard.log\r\nY\r\nG4OWN\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", "heard.log", "Y"},
        {bom + "  \"C:\\my logs\\all,1.txt\"\nY\nG\n1\n2\n3\n4\n5\n6\n", "C:\\my logs\\all,1.txt", "Y"},
        {bom + bom + "log\nY\nG\n1\n2\n3\n4\n5\n6\n", bom + "log", "Y"},
        {"\xEF\xBBlog\nY\nG\n1\n2\n3\n4\n5\n6\n", "\xEF\xBBlog", "Y"},
        {"log\n" + bom + "Y\nG\n1\n2\n3\n4\n5\n6\n", "log", bom + "Y"},
    };
    for (const auto& c : cases) {
        dir.write("Hearmap.SET", c.bytes);
        read_settings(program);
        EXPECT_EQ(program.settings.log_path, c.log_path);
        EXPECT_EQ(program.settings.echo_display, c.echo_display);
        EXPECT_TRUE(fake.dialogs.empty());
    }
    // A file of the mark alone holds no item.
    dir.write("Hearmap.SET", bom);
    // The loop above left no dialog, so the nine counted here are one for each item read past the
    // end.
    read_settings(program);
    EXPECT_EQ(fake.dialogs.size(), 9u);
    EXPECT_EQ(program.settings.log_path, "");
    // The heard log's bytes are read as they are: its mark belongs to its leading item.
    dir.write("heard.log", bom + "HEARD\n");
    FailureState failures;
    ItemFiles files;
    files.failures = &failures;
    open_for_items(files, "heard.log", 1);
    std::string leading;
    read_text_item(files, 1, leading);
    close_file(files, 1);
    EXPECT_EQ(leading, bom + "HEARD");
}

TEST_F(SettingsFixture, FoundWhateverTheCaseOfItsNameOnDisk) {
    dir.write("hearmap.set", "log\nY\nG4OWN\n1\n2\n3\n4\n5\n6\n");
    read_settings(program);
    EXPECT_EQ(program.settings.own_call, "G4OWN");
    EXPECT_TRUE(fake.dialogs.empty());
}

// Commas part items as line breaks do. Nine items come before the open quote, so reading stops at
// "6" and the unfinished text raises no report.
TEST_F(SettingsFixture, ATenthItemIsNeverRead) {
    dir.write("Hearmap.SET", "log,N,G4OWN,1,2,3,4,5,6,\"unterminated");
    read_settings(program);
    EXPECT_EQ(program.settings.watch_calls[6], "6");
    EXPECT_TRUE(fake.dialogs.empty());
}

TEST_F(SettingsFixture, MissingItemsBecomeEmptyWithOneReportEach) {
    dir.write("Hearmap.SET", "log\nY\nG4OWN\n1\n2\n3\n4\n5\n6\n");
    read_settings(program);
    dir.write("Hearmap.SET", "log2\nY\nG4NEW\n1\n2\n3\n4\n");
    read_settings(program);
    // Seven items are present, read by steps 153 to 159; the eighth and ninth fail at 160 and 161.
    // Their old values "5" and "6" are emptied and not kept.
    EXPECT_EQ(reports(), (std::vector<std::string>{report(62, 160, "Input past end of file"),
                                                   report(62, 161, "Input past end of file")}));
    EXPECT_EQ(items(), (std::vector<std::string>{"log2", "Y", "G4NEW", "1", "2", "3", "4", "", ""}));
}

TEST_F(SettingsFixture, MissingFileKeepsTheLastGoodValues) {
    dir.write("Hearmap.SET", "log\nY\nG4OWN\n1\n2\n3\n4\n5\n6\n");
    read_settings(program);
    unlink(dir.file("Hearmap.SET").c_str());
    read_settings(program);
    // The failed opening is reported first, then each of the nine reads fails on a file that is
    // not open. Unlike a read past the end, such a read leaves its item as it was.
    std::vector<std::string> expected = {report(53, 152, "File not found")};
    for (int step = 153; step <= 161; ++step) expected.push_back(report(52, step, "Bad file name or number"));
    EXPECT_EQ(reports(), expected);
    EXPECT_EQ(items(), (std::vector<std::string>{"log", "Y", "G4OWN", "1", "2", "3", "4", "5", "6"}));
}

TEST_F(SettingsFixture, EmptyFileEmptiesEveryItem) {
    dir.write("Hearmap.SET", "log\nY\nG4OWN\n1\n2\n3\n4\n5\n6\n");
    read_settings(program);
    dir.write("Hearmap.SET", "");
    read_settings(program);
    // The file opens, so step 152 reports nothing and only the nine reads fail, each emptying its
    // item.
    EXPECT_EQ(fake.dialogs.size(), 9u);
    EXPECT_EQ(items(), std::vector<std::string>(9, ""));
}

}  // namespace
