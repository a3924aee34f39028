// The decodes by their band: the band logs beside the named log (their names, headers and days'
// moves), --band's choice and its counts, and the feed's sources end to end on a real port and
// real files, on a clock of the test's own: decodes heard on 14.074 and 7.074 MHz land in the
// 20 m and 40 m logs and all of them in the named log.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "feed/band_logs.h"
#include "feed/feed.h"
#include "feed/feed_io.h"
#include "feed/heard_log.h"
#include "feed/sources.h"
#include "feed/utc_day.h"
#include "unit/feed_fixtures.h"
#include "unit/temp_dir.h"
#include "unit/udp_sender.h"

namespace {

const Band& band(const char* name) { return *band_named(name); }

// A decode of `call` calling CQ at noon, heard on `dial_hz`.
Decode cq(const char* call, uint64_t dial_hz) {
    Decode decode;
    decode.message = std::string("CQ ") + call;
    decode.seconds_of_day = 43200;
    decode.frequency = "1500";
    decode.mode = "FT8";
    decode.dial_hz = dial_hz;
    return decode;
}

TEST(FeedBandLogs, NamedAfterTheLogWithTheBandBeforeItsExtension) {
    const struct {
        const char* log;
        const char* band;
        const char* path;
    } names[] = {
        {"heard.log", "20m", "heard-20m.log"},           {"logs/heard.txt", "70cm", "logs/heard-70cm.txt"},
        {"heard.log", "1.25m", "heard-1.25m.log"},       {"heard", "1.25m", "heard-1.25m"},
        {"logs.d/heard", "2200m", "logs.d/heard-2200m"}, {"C:\\logs\\.hidden", "20m", "C:\\logs\\.hidden-20m"},
        {"my.heard.log", "6m", "my.heard-6m.log"},
    };
    for (const auto& c : names) EXPECT_EQ(band_log_path(c.log, band(c.band)), c.path) << c.log;
    // Moved aside on the next day with its date after the band, whatever dots the band's name has.
    const struct {
        const char* log;
        const char* band;
        const char* moved;
    } moves[] = {
        {"heard.log", "20m", "heard-20m-2027-01-05.log"},     {"heard", "1.25m", "heard-1.25m-2027-01-05"},
        {"heard.log", "1.25m", "heard-1.25m-2027-01-05.log"}, {".hidden", "70cm", ".hidden-70cm-2027-01-05"},
        {"my.heard.log", "6m", "my.heard-6m-2027-01-05.log"},
    };
    for (const auto& c : moves) {
        TempDir dir;
        int64_t now = moment(2027, 1, 5, 12, 0, 0);
        BandLogs logs(dir.path + "/" + c.log, "0.9.0", true, [&now] { return now; });
        logs.write(band(c.band), cq("K1ABC", band(c.band).low_hz), "K1ABC");
        now += 86400;
        logs.write(band(c.band), cq("W9XYZ", band(c.band).low_hz), "W9XYZ");
        EXPECT_EQ(file_contents(dir.path + "/" + c.moved),
                  heard_log_header_line + "K1ABC,CQ K1ABC,12:00:00,1500,0,FT8\r\n")
            << c.moved;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2) << c.moved;
    }
}

// A feed writing a named log and its band logs in a folder of its own, on a clock the test sets.
struct FeedWithBandLogs {
    TempDir dir;
    std::string named = dir.path + "/heard.log";
    int64_t now = moment(2027, 1, 5, 12, 0, 0);
    HeardLog log{named, "0.9.0", true, [this] { return now; }};
    BandLogs band_logs{named, "0.9.0", true, [this] { return now; }};
    std::vector<const Band*> only;
    std::unique_ptr<Feed> feed;

    explicit FeedWithBandLogs(std::vector<const Band*> chosen = {}, bool per_band = true) : only(std::move(chosen)) {
        EXPECT_EQ(log.open(), "");
        feed = std::make_unique<Feed>(log, false, BandChoice{only, per_band ? &band_logs : nullptr});
    }
    std::string file(const std::string& name) const { return file_contents(dir.path + "/" + name); }
    bool there(const std::string& name) const { return std::filesystem::exists(dir.path + "/" + name); }
    void heard(const char* call, uint64_t dial_hz) { feed->take_decode(cq(call, dial_hz), "the test"); }
};

std::string records(std::vector<std::string> calls) {
    std::string text = heard_log_header_line;
    for (const std::string& call : calls) text += call + ",CQ " + call + ",12:00:00,1500,0,FT8\r\n";
    return text;
}

TEST(FeedBandLogs, EachBandItsOwnLogAndDaysMoveTheNamedLogEveryDecode) {
    FeedWithBandLogs t;
    t.heard("K1ABC", 14074000);
    t.heard("W9XYZ", 7074000);
    t.heard("G4ABC", 27255000);  // no known band: the named log only
    t.heard("PJ4X", 0);
    t.heard("JA1ABC", 14076000);
    EXPECT_EQ(t.file("heard.log"), records({"K1ABC", "W9XYZ", "G4ABC", "PJ4X", "JA1ABC"}));
    EXPECT_EQ(t.file("heard-20m.log"), records({"K1ABC", "JA1ABC"}));
    EXPECT_EQ(t.file("heard-40m.log"), records({"W9XYZ"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.dir.path), {}), 3);

    // The next day: the 20 m log moves aside at its first decode, the 40 m log keeps its day
    // until one of its own comes.
    t.now = moment(2027, 1, 6, 12, 0, 0);
    t.heard("VK2ABC", 14074000);
    EXPECT_EQ(t.file("heard-2027-01-05.log"), records({"K1ABC", "W9XYZ", "G4ABC", "PJ4X", "JA1ABC"}));
    EXPECT_EQ(t.file("heard-20m-2027-01-05.log"), records({"K1ABC", "JA1ABC"}));
    EXPECT_EQ(t.file("heard.log"), records({"VK2ABC"}));
    EXPECT_EQ(t.file("heard-20m.log"), records({"VK2ABC"}));
    EXPECT_EQ(t.file("heard-40m.log"), records({"W9XYZ"}));
    EXPECT_FALSE(t.there("heard-40m-2027-01-05.log"));
    t.heard("ZL1ABC", 7074000);
    EXPECT_EQ(t.file("heard-40m-2027-01-05.log"), records({"W9XYZ"}));
    EXPECT_EQ(t.file("heard-40m.log"), records({"ZL1ABC"}));

    // The counts: each band's log, and the band of the source's last decode.
    EXPECT_EQ(feed_counts_text(t.feed->counts()),
              "decodes received: 7\n"
              "records written: 7\n"
              "records written to " +
                  t.dir.path + "/heard-40m.log: 2\n" + "records written to " + t.dir.path +
                  "/heard-20m.log: 3\n"
                  "band of the last decode, the test: 40m (dial 7.074 MHz)\n");
    // Said at each change of the band.
    EXPECT_EQ(t.feed->take_messages(), (std::vector<std::string>{
                                           "the decodes of the test are on 20m (dial 14.074 MHz) now",
                                           "the decodes of the test are on 40m (dial 7.074 MHz) now",
                                           "the decodes of the test are on no known band (dial 27.255 MHz) now",
                                           "the decodes of the test are on 20m (dial 14.076 MHz) now",
                                           "the decodes of the test are on 40m (dial 7.074 MHz) now",
                                       }));
}

TEST(FeedBandLogs, OnlyTheBandsChosen) {
    // --band 20m: the named log takes the 20 m decodes alone; the others are counted.
    FeedWithBandLogs t({&band("20m")}, false);
    t.heard("K1ABC", 14074000);
    t.heard("W9XYZ", 7074000);
    t.heard("G4ABC", 27255000);
    t.heard("PJ4X", 0);
    t.heard("JA1ABC", 14076000);
    EXPECT_EQ(t.file("heard.log"), records({"K1ABC", "JA1ABC"}));
    EXPECT_FALSE(t.there("heard-20m.log"));
    EXPECT_EQ(feed_counts_text(t.feed->counts()),
              "decodes received: 5\n"
              "records written: 2\n"
              "passed over, decodes of no known band (--band): 2\n"
              "passed over, decodes of the other bands (--band): 1\n"
              "band of the last decode, the test: 20m (dial 14.076 MHz)\n");

    // With a log per band: only the chosen bands' logs.
    FeedWithBandLogs both({&band("20m"), &band("6m")});
    both.heard("K1ABC", 14074000);
    both.heard("W9XYZ", 7074000);
    both.heard("G4ABC", 50313000);
    EXPECT_EQ(both.file("heard.log"), records({"K1ABC", "G4ABC"}));
    EXPECT_EQ(both.file("heard-20m.log"), records({"K1ABC"}));
    EXPECT_EQ(both.file("heard-6m.log"), records({"G4ABC"}));
    EXPECT_FALSE(both.there("heard-40m.log"));
}

TEST(FeedBandLogs, ABandsLogThatCannotBeWrittenWaitsAndTheOthersGoOn) {
    FeedWithBandLogs t;
    std::filesystem::create_directory(t.dir.path + "/heard-20m.log");
    t.heard("K1ABC", 14074000);
    t.heard("W9XYZ", 7074000);
    EXPECT_EQ(t.file("heard.log"), records({"K1ABC", "W9XYZ"}));
    EXPECT_EQ(t.file("heard-40m.log"), records({"W9XYZ"}));
    EXPECT_EQ(t.feed->take_messages(),
              (std::vector<std::string>{"the decodes of the test are on 20m (dial 14.074 MHz) now",
                                        "the decodes of the test are on 40m (dial 7.074 MHz) now",
                                        "cannot write " + t.dir.path +
                                            "/heard-20m.log: it is a folder; the records wait in memory (at most "
                                            "100000) and are written when it can be written again"}));
    EXPECT_EQ(feed_counts_text(t.feed->counts()).substr(0, feed_counts_text(t.feed->counts()).find("band of")),
              "decodes received: 2\n"
              "records written: 2\n"
              "records written to " +
                  t.dir.path + "/heard-40m.log: 1\n" + "records written to " + t.dir.path +
                  "/heard-20m.log: 0\n"
                  "records waiting to be written to " +
                  t.dir.path + "/heard-20m.log: 1\n");
    // The folder gone, the next turn writes what waited.
    std::filesystem::remove(t.dir.path + "/heard-20m.log");
    t.feed->write_waiting();
    EXPECT_EQ(t.file("heard-20m.log"), records({"K1ABC"}));
    EXPECT_EQ(t.feed->take_messages(),
              std::vector<std::string>{t.dir.path + "/heard-20m.log can be written again: the 1 record that waited "
                                                    "is written"});
}

// The feed's sources, as hearmap-feed runs them, with a log per band.
struct SourcesWithBandLogs : FeedWithBandLogs {
    std::vector<std::string> said;
    FeedSources sources{*feed, [this] { return now; }, [this](const std::string& text) { said.push_back(text); }};

    // Turns until `done`, or a generous deadline passed.
    template <typename Done>
    void turn_until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) ASSERT_FALSE(sources.turn().stop);
        ASSERT_TRUE(done());
    }
    // The datagrams taken so far: decodes and those passed over.
    uint64_t taken() const {
        const FeedCounts counts = feed->counts();
        uint64_t datagrams = counts.decodes;
        for (uint64_t passed : counts.passed_over) datagrams += passed;
        return datagrams;
    }
};

TEST(FeedBandLogs, UdpStatusAndDecodesIntoTheBandsLogs) {
    ASSERT_EQ(start_network(), "");
    SourcesWithBandLogs t;
    SourceChoice choice;
    choice.udp = {UdpEndpoint{}};
    std::mt19937 random(std::random_device{}());
    bool opened = false;
    for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
        choice.udp[0].port = static_cast<uint16_t>(40000 + random() % 20000);
        opened = t.sources.open(choice, t.dir.path).empty();
    }
    ASSERT_TRUE(opened);
    Sender sender;
    // Each datagram at its moment: sent, and taken before the clock moves on.
    const auto send = [&](int32_t seconds_of_day, const std::vector<uint8_t>& datagram) {
        t.now = moment(2027, 1, 5, 0, 0, 0) + seconds_of_day;
        const uint64_t before = t.taken();
        ASSERT_TRUE(sender.send(0x7f000001u, choice.udp[0].port, datagram));
        t.turn_until([&] { return t.taken() > before; });
    };
    const std::string id = "WSJT-X";
    send(43190, status_datagram(id, 14074000));
    send(43213, decode_datagram(id, 43200000, "CQ K1ABC FN42"));
    // The dial turned to 40 m during the next period: its decode keeps 20 m.
    send(43220, status_datagram(id, 7074000));
    send(43228, decode_datagram(id, 43215000, "CQ W9XYZ EN37"));
    send(43243, decode_datagram(id, 43230000, "CQ G4ABC IO91"));
    const std::string header = heard_log_header_line;
    EXPECT_EQ(t.file("heard.log"), header +
                                       "K1ABC,CQ K1ABC FN42,12:00:00,1500,-10,FT8\r\n"
                                       "W9XYZ,CQ W9XYZ EN37,12:00:15,1500,-10,FT8\r\n"
                                       "G4ABC,CQ G4ABC IO91,12:00:30,1500,-10,FT8\r\n");
    EXPECT_EQ(t.file("heard-20m.log"), header +
                                           "K1ABC,CQ K1ABC FN42,12:00:00,1500,-10,FT8\r\n"
                                           "W9XYZ,CQ W9XYZ EN37,12:00:15,1500,-10,FT8\r\n");
    EXPECT_EQ(t.file("heard-40m.log"), header + "G4ABC,CQ G4ABC IO91,12:00:30,1500,-10,FT8\r\n");
    const std::string source = "UDP 127.0.0.1:" + std::to_string(choice.udp[0].port) + " (WSJT-X)";
    EXPECT_EQ(t.said, (std::vector<std::string>{"the decodes of " + source + " are on 20m (dial 14.074 MHz) now",
                                                "the decodes of " + source + " are on 40m (dial 7.074 MHz) now"}));
}

TEST(FeedBandLogs, WsjtxAndJtdxFilesIntoTheBandsLogs) {
    SourcesWithBandLogs t;
    const std::string wsjtx = t.dir.path + "/WSJT-X", jtdx = t.dir.path + "/JTDX";
    std::filesystem::create_directories(wsjtx);
    std::filesystem::create_directories(jtdx);
    SourceChoice choice;
    choice.follow = {wsjtx, jtdx};
    ASSERT_EQ(t.sources.open(choice, t.dir.path), "");
    EXPECT_EQ(t.sources.names(), "WSJT-X's files in " + wsjtx + ", the month files of " + jtdx);
    // WSJT-X splits its file by month; JTDX writes its month's.
    append_to_file(wsjtx + "/2027-01-ALL.TXT",
                   "270105_120000    14.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42\n"
                   "270105_120015     7.074 Rx FT8    -13  0.0 1500 CQ W9XYZ EN37\n");
    append_to_file(jtdx + "/202701_ALL.TXT",
                   "20270105_115950  14.074 MHz  FT8 JTDX v2.2.159000000\n"
                   "20270105_120000  -9  0.0 1500 ~ CQ G4ABC IO91\n"
                   "20270105_120020  7.074 MHz  FT8\n"
                   "20270105_120015  -9  0.0 1500 ~ CQ JA1ABC PM95\n"
                   "20270105_120030  -9  0.0 1500 ~ CQ VK2ABC QF56\n");
    t.turn_until([&] { return t.feed->counts().records == 5; });
    const auto calls_in = [&](const std::string& name) {
        std::string calls;
        const std::string text = t.file(name);
        for (size_t line = text.find("\r\n"); line != std::string::npos && line + 2 < text.size();
             line = text.find("\r\n", line + 2))
            calls += text.substr(line + 2, text.find(',', line + 2) - line - 2) + " ";
        return calls;
    };
    EXPECT_EQ(calls_in("heard.log"), "K1ABC W9XYZ G4ABC JA1ABC VK2ABC ");
    EXPECT_EQ(calls_in("heard-20m.log"), "K1ABC G4ABC JA1ABC ");
    EXPECT_EQ(calls_in("heard-40m.log"), "W9XYZ VK2ABC ");
    EXPECT_EQ(feed_counts_text(t.feed->counts()).substr(feed_counts_text(t.feed->counts()).find("band of")),
              "band of the last decode, WSJT-X's files in " + wsjtx +
                  ": 40m (dial 7.074 MHz)\n"
                  "band of the last decode, the month files of " +
                  jtdx + ": 40m (dial 7.074 MHz)\n");
}

}  // namespace
