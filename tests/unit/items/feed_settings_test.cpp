// The heard log's name as the feed takes it from Hearmap.SET and as the chart reads it: one table of
// settings files through both readings.
#include <gtest/gtest.h>

#include <string>

#include "app/program.h"
#include "fake/fake_desktop.h"
#include "items/settings_file.h"
#include "unit/temp_dir.h"
#include "unit/program_in_temp_dir.h"

namespace {

TEST(FeedSettings, TheFeedAndTheChartTakeTheSameLogName) {
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        std::string bytes;
        std::string item;  // the first item, as both read it ("" when the file names no log)
    } cases[] = {
        {"heard.txt\r\nY\r\nK1ABC\r\n", "heard.txt"},
        {bom + "heard.txt\r\nY\r\n", "heard.txt"},
        {bom + bom + "heard.txt\n", bom + "heard.txt"},
        {"\xEF\xBBheard.txt\n", "\xEF\xBBheard.txt"},
        {"  \tlogs/heard.txt  \t\nY\n", "logs/heard.txt"},
        {"logs/my\t heard.txt\n", "logs/my\t heard.txt"},
        {"C:\\HAM\\LOG.TXT,Y,K1ABC", "C:\\HAM\\LOG.TXT"},
        {"\"my logs, all\\heard.txt\" junk,Y", "my logs, all\\heard.txt"},
        {bom + " \"quoted\tlog\"\nY", "quoted\tlog"},
        {"\"unclosed", "unclosed"},
        {"\"cut\x1A off\"\n", "cut"},
        {"heard\x1A.txt\r\n", "heard"},
        {"heard.txt", "heard.txt"},
        {"\x1Aheard.txt", ""},
        {"\r\nheard.txt", ""},
        {" \t ,heard.txt", ""},
        {bom, ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        ProgramInTempDir chart;
        chart.dir.write("Hearmap.SET", c.bytes);
        read_settings(chart.program);
        EXPECT_EQ(chart.program.settings.log_path, c.item);

        const SettingsLogPath named = settings_log_path();
        EXPECT_EQ(named.item, c.item);
        EXPECT_EQ(named.problem.empty(), !c.item.empty()) << named.problem;
        EXPECT_EQ(named.path.empty(), c.item.empty());
    }
}

TEST(FeedSettings, AFileThatCannotBeReadIsNamedWithItsReason) {
    TempDir dir;
    WorkingDirectory working{dir.path};
    EXPECT_EQ(settings_log_path().problem, "cannot read Hearmap.SET: File not found");
    dir.write("hearmap.set", "Heard.Log\n");
    dir.write("heard.log", "");
    const SettingsLogPath named = settings_log_path();
    EXPECT_EQ(named.problem, "");
    EXPECT_EQ(named.item, "Heard.Log");
#if !defined(_WIN32)
    EXPECT_EQ(named.path, "heard.log");  // found whatever its case, as the chart finds it
#endif
}

}  // namespace
