// The heard log that Hearmap.SET names: its first item, read as hearmap reads it.
#include <gtest/gtest.h>

#include <string>

#include "feed/settings_log_path.h"

namespace {

// Feeds raw settings bytes to first_item and checks both the text it returns and the flag it
// reports through its second argument.
TEST(FeedSettings, FirstItemByTheItemRules) {
    const struct {
        // A \x escape takes in every hex digit that follows, so the text after one must not begin
        // with 0-9 or a-f; here "h" and "." end it.
        std::string bytes;
        const char* item;
        // True just for the row that opens with EF BB BF, three bytes that are left out of the
        // item.
        bool mark;
    } cases[] = {
        {"heard.txt\r\nY\r\nK1ABC\r\n", "heard.txt", false},
        {"  \tlogs/heard.txt  \t\nY\n", "logs/heard.txt", false},
        {"C:\\HAM\\LOG.TXT,Y,K1ABC", "C:\\HAM\\LOG.TXT", false},
        {"\"my logs, all\\heard.txt\" junk,Y", "my logs, all\\heard.txt", false},
        {"\"unclosed", "unclosed", false},
        {"heard.txt", "heard.txt", false},
        {"\xEF\xBB\xBFheard.txt\r\n", "heard.txt", true},
        {"heard\x1A.txt\r\n", "heard", false},
        {"\x1Aheard.txt", "", false},
        {"\r\nheard.txt", "", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so a mark found in one cannot carry over to the next.
        bool mark = false;
        EXPECT_EQ(first_item(c.bytes, mark), c.item) << c.bytes;
        EXPECT_EQ(mark, c.mark) << c.bytes;
    }
}

}  // namespace
