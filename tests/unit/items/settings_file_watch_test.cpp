// Hearmap.SET as a program beside the chart sees it while it runs (the feed's alerts): all its
// items as the chart reads them, read again when asked a tenth of a second or more after the last
// reading, and a file that cannot be read named with its reason.
#include <gtest/gtest.h>

#include <string>

#include "items/settings_file.h"
#include "unit/temp_dir.h"

namespace {

TEST(SettingsFileWatch, ReadsTheFileAgainAsItChanges) {
    TempDir dir;
    WorkingDirectory working{dir.path};
    SettingsFileWatch watch;
    EXPECT_EQ(watch.current(0).problem, "cannot read Hearmap.SET: File not found");

    dir.write("hearmap.set", "\xEF\xBB\xBFheard.log\r\nY\r\nDK0XX\r\nK1JT\r\n\r\n\"VK2XYZ\"\r\n\r\n\r\nW1AW\r\n");
    EXPECT_EQ(watch.current(50).problem, "cannot read Hearmap.SET: File not found");  // read 50 ms before
    const SettingsRead& read = watch.current(100);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.settings.own_call, "DK0XX");
    EXPECT_EQ(read.settings.watch_calls, (std::array<std::string, 7>{"", "K1JT", "", "VK2XYZ", "", "", "W1AW"}));

    dir.write("hearmap.set", "heard.log,Y,DK0XX,K1JT,W9XYZ");  // ends early: the items it has
    EXPECT_EQ(watch.current(150).settings.watch_calls[2], "");
    EXPECT_EQ(watch.current(200).problem, "");
    EXPECT_EQ(watch.current(200).settings.watch_calls,
              (std::array<std::string, 7>{"", "K1JT", "W9XYZ", "", "", "", ""}));
}

}  // namespace
