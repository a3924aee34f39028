// The one lookup of a file name without regard to letter case: every component of a path, the
// directories and the file name alike, and one answer for every spelling of a name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/platform_file.h"
#include "unit/temp_dir.h"

namespace {

struct FileLookup : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        for (const char* directory : {"Logs", "Logs/WSJT-X", "Logs/wsjt-x", "Empty"})
            ASSERT_EQ(mkdir(dir.file(directory).c_str(), 0755), 0) << directory;
        for (const char* file : {"Hearmap.SET", "Hearmap.set", "hearmap.set", "Logs/WSJT-X/ALL.TXT",
                                 "Logs/wsjt-x/all.txt", "Logs/Notes.txt", "plain"})
            dir.write(file, file);
    }
};

TEST_F(FileLookup, EveryComponentIsFoundWithoutRegardToCaseAndEverySpellingGetsOneAnswer) {
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        // One name in another case.
        {"PLAIN", "plain"},
        // Three names that differ only in case: the byte-wise smallest, whatever was asked.
        {"Hearmap.SET", "Hearmap.SET"},
        {"Hearmap.set", "Hearmap.SET"},
        {"HEARMAP.SET", "Hearmap.SET"},
        {"hearmap.set", "Hearmap.SET"},
        // Directories too, each by the same rule ("WSJT-X" is smaller than "wsjt-x").
        {"logs/notes.TXT", "Logs/Notes.txt"},
        {"LOGS/wsjt-x/all.txt", "Logs/WSJT-X/ALL.TXT"},
        {"logs/Wsjt-X/All.Txt", "Logs/WSJT-X/ALL.TXT"},
        // "." and ".." and empty components stay; the rest is still found.
        {"./logs/../HEARMAP.SET", "./Logs/../Hearmap.SET"},
        {"logs//notes.txt", "Logs//Notes.txt"},
        {"logs/", "Logs/"},
        // From the first component that nothing matches, the path stays as written.
        {"logs/missing/notes.txt", "Logs/missing/notes.txt"},
        {"logs/none", "Logs/none"},
        {"NOWHERE/Logs/notes.txt", "NOWHERE/Logs/notes.txt"},
        {"empty/x", "Empty/x"},
        // A file used as a directory has no entries.
        {"PLAIN/x", "plain/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_path_any_case(dir.file(c.asked)), dir.file(c.found)) << c.asked;
        // A relative path is found from the working directory by the same rule.
        const WorkingDirectory here(dir.path);
        EXPECT_EQ(resolve_path_any_case(c.asked), c.found) << c.asked;
    }
    EXPECT_EQ(resolve_path_any_case(""), "");
    EXPECT_EQ(resolve_path_any_case("/"), "/");
}

// The full path the feed names its log by: the same file from any working directory.
TEST_F(FileLookup, AFullPathNamesTheSameFileFromAnywhere) {
    dir.write("Logs/heard.log", "the log");
    const struct {
        const char* given;
        const char* below_dir;  // the full path, after the directory
    } cases[] = {
        {"Logs/heard.log", "/Logs/heard.log"},
        {"./Logs/heard.log", "/Logs/heard.log"},
        {".//./Logs/heard.log", "/Logs/heard.log"},
        {"Logs/../Logs/heard.log", "/Logs/../Logs/heard.log"},  // ".." stays: a link may lead elsewhere
    };
    for (const auto& c : cases) {
        std::string full;
        {
            const WorkingDirectory here(dir.path);
            full = platform_full_path(c.given);
        }
        EXPECT_EQ(full, dir.path + c.below_dir) << c.given;
        const WorkingDirectory elsewhere(dir.file("Empty"));
        EXPECT_TRUE(platform_path_exists(full)) << full;
    }
    EXPECT_EQ(platform_full_path(dir.file("Logs/heard.log")), dir.file("Logs/heard.log"));
    EXPECT_EQ(platform_full_path("/"), "/");
    EXPECT_EQ(platform_full_path(""), "");
}

}  // namespace
