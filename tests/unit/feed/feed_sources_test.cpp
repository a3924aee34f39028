// The feed's loop over its sources, on real files and sockets with a clock of the test's own: a
// followed file's lines become records as they come, older days are passed over when asked, the
// log's warnings are said, and a source that cannot be opened stops the start with its reason.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "feed/feed.h"
#include "feed/feed_io.h"
#include "feed/heard_log.h"
#include "feed/sources.h"
#include "feed/utc_day.h"
#include "unit/feed_fixtures.h"
#include "unit/temp_dir.h"

namespace {

struct FeedInDir {
    TempDir dir;
    std::string log_path = dir.path + "/heard.txt";
    std::string all_txt = dir.path + "/ALL.TXT";
    int64_t now = day_of_date(2026, 12, 16) * 86400 + 43300;
    std::vector<std::string> said;
    HeardLog log{log_path, "0.9.0", true, [this] { return now; }};
    Feed feed{log, false};
    FeedSources sources{feed, [this] { return now; }, [this](const std::string& text) { said.push_back(text); }};

    // Turns until the feed has written `records`, or a generous deadline passed.
    void turn_until(uint64_t records) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (feed.counts().records < records && std::chrono::steady_clock::now() < deadline) {
            const FeedSources::Turn turn = sources.turn();
            ASSERT_FALSE(turn.stop || turn.ended);
        }
    }
};

TEST(FeedSources, AFollowedFilesLinesBecomeRecordsAsTheyCome) {
    FeedInDir t;
    ASSERT_EQ(t.log.open(), "");
    append_to_file(t.all_txt,
                   "261215_235945    14.074 Rx FT8    -13  0.0 1500 CQ W9XYZ EN52\n"
                   "261216_120000    14.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42\n");
    SourceChoice choice;
    choice.follow = {t.all_txt};
    choice.start = FollowStart::from_start;
    choice.since = day_of_date(2026, 12, 16);
    ASSERT_EQ(t.sources.open(choice, t.dir.path), "");
    EXPECT_EQ(t.sources.names(), t.all_txt);
    // Read from its start at the open; the line of the day before is passed over.
    EXPECT_EQ(t.feed.counts().records, 1u);
    append_to_file(t.all_txt, "261216_120115     7.047 Rx FT4      5 -0.3  850 W9XYZ K1ABC/P RR73\n");
    t.turn_until(2);
    EXPECT_EQ(file_contents(t.log_path), heard_log_header_line +
                                             "K1ABC,CQ K1ABC FN42,12:00:00,1500,-13,FT8\r\n"
                                             "K1ABC/P,W9XYZ K1ABC/P RR73,12:01:15,850,5,FT4\r\n");
    // Each band as it comes, said of the file's decodes.
    EXPECT_EQ(t.said, (std::vector<std::string>{
                          "the decodes of " + t.all_txt + " are on 20m (dial 14.074 MHz) now",
                          "the decodes of " + t.all_txt + " are on 40m (dial 7.047 MHz) now",
                      }));
}

TEST(FeedSources, AFileNotThereYetIsWaitedFor) {
    FeedInDir t;
    ASSERT_EQ(t.log.open(), "");
    SourceChoice choice;
    choice.follow = {t.all_txt};
    ASSERT_EQ(t.sources.open(choice, t.dir.path), "");
    EXPECT_EQ(t.said, std::vector<std::string>{"waiting for " + t.all_txt + " to appear"});
    append_to_file(t.all_txt, "261216_120000    14.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42\n");
    t.turn_until(1);
    EXPECT_EQ(t.feed.counts().records, 1u);
}

TEST(FeedSources, APortThatAnotherListenerHasStopsTheStart) {
    ASSERT_EQ(start_network(), "");
    FeedInDir first, second;
    SourceChoice choice;
    choice.udp = {UdpEndpoint{}};
    std::mt19937 random(std::random_device{}());
    bool opened = false;
    for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
        choice.udp[0].port = static_cast<uint16_t>(40000 + random() % 20000);
        opened = first.sources.open(choice, first.dir.path).empty();
    }
    ASSERT_TRUE(opened);
    const std::string port = std::to_string(choice.udp[0].port);
    EXPECT_EQ(first.sources.names(), "UDP 127.0.0.1:" + port);
    EXPECT_EQ(second.sources.open(choice, second.dir.path),
              "UDP port " + port + " (127.0.0.1:" + port +
                  ") is in use by another program; to share the decoder's messages with it, set the decoder's UDP "
                  "Server to a multicast group such as 239.255.0.1 and give both programs that group: hearmap-feed "
                  "--udp 239.255.0.1:" +
                  port);
}

}  // namespace
