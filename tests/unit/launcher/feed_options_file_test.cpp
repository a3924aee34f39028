// The feed's options file of the one-step start, the command line that hands them to the feed, and
// the reading of what the feed says while it starts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "launcher/feed_options.h"
#include "unit/temp_dir.h"

using Arguments = std::vector<std::string>;

// A line gives at most two arguments: the option up to its first blank or tab, and the rest as one
// value without the blanks around it. That is why a path with a blank in it needs no quotes, and
// why quotes that are written stay in the value. The order of lines is kept, and an option may
// come more than once.
TEST(FeedOptionsFile, LinesBecomeArguments) {
    const struct {
        const char* what;
        std::string text;
        Arguments arguments;
    } cases[] = {
        {"nothing", "", {}},
        {"only comments and blank lines", "# a comment\r\n\r\n   \t\r\n#--udp 2237\r\n", {}},
        {"an option and its value", "--udp 127.0.0.1:2237\r\n", {"--udp", "127.0.0.1:2237"}},
        {"an option alone", "--live-only\n", {"--live-only"}},
        {"a value with blanks, as it stands",
         "--follow C:\\Users\\Jo Smith\\AppData\\Local\\WSJT-X\\ALL.TXT\r\n",
         {"--follow", "C:\\Users\\Jo Smith\\AppData\\Local\\WSJT-X\\ALL.TXT"}},
        {"blanks and tabs around option and value", " \t--udp \t 2237 \t\r\n", {"--udp", "2237"}},
        {"a comment after the value", "--udp 2237   # WSJT-X\n", {"--udp", "2237"}},
        {"a last line without its line break", "--live-only\n--udp 2238", {"--live-only", "--udp", "2238"}},
        {"several lines in order",
         "--udp 2237\n--udp 239.255.0.1:2238\n--no-rotate\n",
         {"--udp", "2237", "--udp", "239.255.0.1:2238", "--no-rotate"}},
        {"a byte order mark at the start", "\xEF\xBB\xBF--udp 2237\r\n", {"--udp", "2237"}},
        {"quotes are the value's own", "--log \"my log.txt\"\n", {"--log", "\"my log.txt\""}},
    };
    for (const auto& c : cases) EXPECT_EQ(feed_arguments_of(c.text), c.arguments) << c.what;
}

// A missing file gives the same empty list as a file without options, so a caller cannot tell the
// two apart by the result.
TEST(FeedOptionsFile, ReadFromTheFileOrNone) {
    TempDir dir;
    const std::string path = dir.path + "/" + feed_options_file_name;
    EXPECT_EQ(read_feed_arguments(path), Arguments{}) << "no file";
    write_file(path, "# the sample\r\n--udp 127.0.0.1:2237\r\n");
    EXPECT_EQ(read_feed_arguments(path), (Arguments{"--udp", "127.0.0.1:2237"}));
}

// The sample that the release ships: WSJT-X's UDP server, with the alerts on; the rest commented out.
TEST(FeedOptionsFile, TheSampleListensToWsjtxWithAlerts) {
    EXPECT_EQ(read_feed_arguments(HEARMAP_SAMPLE_FEED_OPTIONS), (Arguments{"--udp", "127.0.0.1:2237", "--alert"}));
}

// An argument is put in quotes when it is empty or holds a blank, a tab or a quote; an empty one
// would otherwise vanish from the line. Backslashes count as escapes only right before a quote,
// the closing one included. So the one backslash in a\"b becomes two, and a third escapes the
// quote, while the backslashes within a quoted path stay single.
TEST(FeedOptionsFile, CommandLineQuotesAsTheRuntimeSplits) {
    const struct {
        Arguments arguments;
        std::string line;
    } cases[] = {
        {{}, ""},
        {{"--udp", "127.0.0.1:2237"}, "--udp 127.0.0.1:2237"},
        {{"--follow", "C:\\WSJT-X\\ALL.TXT"}, "--follow C:\\WSJT-X\\ALL.TXT"},  // backslashes alone stay
        {{"--follow", "C:\\Jo Smith\\ALL.TXT"}, "--follow \"C:\\Jo Smith\\ALL.TXT\""},
        {{"--log", "C:\\Jo Smith\\"}, "--log \"C:\\Jo Smith\\\\\""},  // a backslash before the closing quote
        {{"a\"b"}, "\"a\\\"b\""},
        {{"a\\\"b"}, "\"a\\\\\\\"b\""},  // backslashes before a quote doubled, and one for the quote
        {{"a\\\\ b"}, "\"a\\\\ b\""},    // not before a quote: as they are
        {{""}, "\"\""},
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const auto& c : cases) EXPECT_EQ(command_line_of(c.arguments), c.line);
}

// The line that marks a start in the messages file names the arguments as the feed gets them.
TEST(FeedStartLine, NamesTheTimeAndTheArguments) {
    // Without arguments no blank follows the program's name.
    EXPECT_EQ(feed_start_line("2027-01-01 00:00:05 UTC", {}),
              "---- 2027-01-01 00:00:05 UTC: Hearmap with the feed starts hearmap-feed.exe\r\n");
    // The path with a blank is quoted here as command_line_of quotes it.
    EXPECT_EQ(feed_start_line("2027-01-01 00:00:05 UTC", {"--udp", "127.0.0.1:2237", "--log", "C:\\Jo Smith\\h.log"}),
              "---- 2027-01-01 00:00:05 UTC: Hearmap with the feed starts hearmap-feed.exe --udp 127.0.0.1:2237 "
              "--log \"C:\\Jo Smith\\h.log\"\r\n");
}

// The reason for an early end is the last line that begins with the feed's own name, or the last
// line of any kind if none does. The usage case tells the two apart: its last line mentions
// hearmap-feed, but only after "Try '", so the unknown option before it is the reason.
TEST(FeedStartReport, ReadyOrTheReasonItEnded) {
    const std::string ready = "hearmap-feed: appending to heard.log the decodes of UDP 127.0.0.1:2237\r\n";
    // Ends in a carriage return and a line feed, the two characters that the cases below cut off,
    // since reported lines come without their break.
    const std::string in_use =
        "hearmap-feed: UDP port 2237 (127.0.0.1:2237) is in use by another program; to share the decoder's "
        "messages with it, set the decoder's UDP Server to a multicast group\r\n";
    // Its lines end in a bare line feed, so both kinds of line break are covered.
    const std::string usage =
        "hearmap-feed: unknown option '--bogus'\nUsage: hearmap-feed [--udp [ADDRESS:]PORT]...\n"
        "Try 'hearmap-feed --help' for more.\n";
    // In the case with a warning after the ready line, the feed stays ready and the warning
    // becomes the last line; the blank lines behind it do not replace it.
    const struct {
        const char* what;
        std::string said;
        bool ready;
        std::string reason;  // for a feed that ended before it was ready
        std::string last;
    } cases[] = {
        {"ready", ready, true, "hearmap-feed: appending to heard.log the decodes of UDP 127.0.0.1:2237",
         "hearmap-feed: appending to heard.log the decodes of UDP 127.0.0.1:2237"},
        {"ready after a note", "hearmap-feed: waiting for ALL.TXT to appear\n" + ready, true,
         "hearmap-feed: appending to heard.log the decodes of UDP 127.0.0.1:2237",
         "hearmap-feed: appending to heard.log the decodes of UDP 127.0.0.1:2237"},
        {"ready, then a warning and blank lines", ready + "hearmap-feed: cannot read ALL.TXT: gone\n\r\n \n", true, "",
         "hearmap-feed: cannot read ALL.TXT: gone"},
        {"port in use", in_use, false, in_use.substr(0, in_use.size() - 2), in_use.substr(0, in_use.size() - 2)},
        {"a note, then the reason", "hearmap-feed: note: Hearmap.SET begins with a byte order mark\n" + in_use, false,
         in_use.substr(0, in_use.size() - 2), in_use.substr(0, in_use.size() - 2)},
        {"usage: the line before it", usage, false, "hearmap-feed: unknown option '--bogus'",
         "Try 'hearmap-feed --help' for more."},
        {"someone else's words", "Segmentation fault\n", false, "Segmentation fault", "Segmentation fault"},
        {"a last line without its break", "hearmap-feed: cannot write the heard log x: Access is denied", false,
         "hearmap-feed: cannot write the heard log x: Access is denied",
         "hearmap-feed: cannot write the heard log x: Access is denied"},
        {"nothing", "", false, "", ""},
    };
    for (const auto& c : cases) {
        // Whole, and a byte at a time (the pipe may cut anywhere).
        FeedStartReport whole, bytewise;
        whole.add(c.said);
        // The view points at the loop's own copy of the byte, gone after this pass, so the report
        // has to keep the characters itself. This way also splits each carriage return from its
        // line feed.
        for (const char byte : c.said) bytewise.add(std::string_view(&byte, 1));
        for (FeedStartReport* report : {&whole, &bytewise}) {
            // Ends the input, so that a last line without its break counts too; the "Access is
            // denied" case depends on it. It comes before the questions below.
            report->finish();
            EXPECT_EQ(report->ready(), c.ready) << c.what;
            // For a feed that became ready the reason is not compared, so the texts given in those
            // rows, one of them empty, say nothing about what reason() returns then.
            if (!c.ready) {
                EXPECT_EQ(report->reason(), c.reason) << c.what;
            }
            EXPECT_EQ(report->last_line(), c.last) << c.what;
        }
    }
}
