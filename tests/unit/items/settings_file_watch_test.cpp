// Hearmap.SET as a program beside the chart sees it while it runs (the feed's alerts): all its
// items as the chart reads them, read again as soon as the file changed, and a file that cannot be
// read named with its reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "items/settings_file.h"
#include "unit/temp_dir.h"

namespace {

using Calls = std::array<std::string, 7>;

TEST(SettingsFileWatch, ReadsTheFileAgainAsSoonAsItChanges) {
    TempDir dir;
    WorkingDirectory working{dir.path};
    SettingsFileWatch watch;
    EXPECT_EQ(watch.current().problem, "cannot read Hearmap.SET: File not found");
    EXPECT_EQ(watch.current().problem, "cannot read Hearmap.SET: File not found");

    // Made: read at once, in any case of its name, as the chart reads it.
    dir.write("hearmap.set", "\xEF\xBB\xBFheard.log\r\nY\r\nDK0XX\r\nK1JT\r\n\r\n\"VK2XYZ\"\r\n\r\n\r\nW1AW\r\n");
    EXPECT_EQ(watch.current().problem, "");
    EXPECT_EQ(watch.current().settings.own_call, "DK0XX");
    EXPECT_EQ(watch.current().settings.watch_calls, (Calls{"", "K1JT", "", "VK2XYZ", "", "", "W1AW"}));

    // Written again in place, at once: the items it has now (it ends early).
    dir.write("hearmap.set", "heard.log,Y,DK0XX,K1JT,W9XYZ");
    EXPECT_EQ(watch.current().problem, "");
    EXPECT_EQ(watch.current().settings.watch_calls, (Calls{"", "K1JT", "W9XYZ", "", "", "", ""}));

    // Replaced by another file, as editors save.
    ASSERT_EQ(platform_replace_file(dir.path + "/hearmap.set", "heard.log,Y,DL1ABC,,,,,,K5ABC"), "");
    EXPECT_EQ(watch.current().settings.own_call, "DL1ABC");
    EXPECT_EQ(watch.current().settings.watch_calls, (Calls{"", "", "", "", "", "", "K5ABC"}));

    // Gone: said; there again under another case of its name: read.
    ASSERT_EQ(std::remove((dir.path + "/hearmap.set").c_str()), 0);
    EXPECT_EQ(watch.current().problem, "cannot read Hearmap.SET: File not found");
    dir.write("Hearmap.SET", "heard.log\nY\nG4HMP\nK1JT\n");
    EXPECT_EQ(watch.current().settings.own_call, "G4HMP");
}

}  // namespace
