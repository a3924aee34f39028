// The band of a decode: the dial its decoder was on when the decode's period began. Through UDP,
// WSJT-X's Status messages of the same Id, kept with the moments they came on a clock of the
// test's own; in WSJT-X's ALL.TXT, each line's own dial; in JTDX's file, its last line of the
// dial before the decode's period. Orderings of dials and decodes as the decoders send them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/dial_history.h"
#include "feed/feed.h"
#include "feed/heard_log.h"
#include "feed/udp_decoders.h"
#include "feed/utc_day.h"
#include "unit/feed_fixtures.h"
#include "unit/temp_dir.h"

namespace {

const UtcDay the_16th = day_of_date(2026, 12, 16);

int64_t at(UtcDay day, int hours, int minutes, int seconds) {
    return day * 86400 + hours * 3600 + minutes * 60 + seconds;
}
uint32_t ms_of(int hours, int minutes, int seconds) {
    return static_cast<uint32_t>((hours * 3600 + minutes * 60 + seconds) * 1000);
}

// One datagram from a decoder: a Status of its dial, or a decode of a period; and for a decode,
// the band the source's last decode is said to be on after it.
struct Event {
    int64_t moment;
    std::vector<uint8_t> datagram;
    const char* band;  // null for a Status
};
Event status(int64_t moment, const std::string& id, uint64_t dial_hz) {
    return {moment, status_datagram(id, dial_hz), nullptr};
}
Event decode(int64_t moment, const std::string& id, uint32_t period_ms, const char* band, bool off_air = false,
             const std::string& mode = "~") {
    return {moment, decode_datagram(id, period_ms, "CQ K1ABC FN42", off_air, mode), band};
}

// A feed whose datagrams come to one port, on a clock the test sets.
struct FeedOnAPort {
    TempDir dir;
    int64_t now = at(the_16th, 12, 0, 0);
    HeardLog log{dir.path + "/heard.log", "0.9.0", true, [this] { return now; }};
    Feed feed{log, false};
    UdpDecoders decoders{"UDP 127.0.0.1:2237", [this] { return now; }};

    // The band said of the decoder's last decode ("20m (dial 14.074 MHz)").
    std::string last_band(const std::string& id) const {
        for (const auto& last : feed.counts().last_bands)
            if (last.source == "UDP 127.0.0.1:2237 (" + id + ")") return last.band;
        return "";
    }
    std::string id_of(const std::vector<uint8_t>& datagram) const {
        uint32_t length = 0;
        for (size_t i = 12; i < 16; ++i) length = length << 8 | datagram[i];
        return std::string(datagram.begin() + 16, datagram.begin() + 16 + length);
    }
    void run(const std::vector<Event>& events, const char* what) {
        for (size_t i = 0; i < events.size(); ++i) {
            now = events[i].moment;
            feed.take_datagram(events[i].datagram.data(), events[i].datagram.size(), decoders);
            if (events[i].band)
                EXPECT_EQ(last_band(id_of(events[i].datagram)), events[i].band) << what << ", event " << i;
        }
    }
};

const char* const on_20m = "20m (dial 14.074 MHz)";
const char* const on_40m = "40m (dial 7.074 MHz)";

TEST(FeedBandOfDecode, TheDialInEffectWhenTheDecodesPeriodBegan) {
    const UtcDay d = the_16th;
    const std::string w = "WSJT-X";
    const struct {
        const char* what;
        std::vector<Event> events;
    } cases[] = {
        {"the dial changed before the period",
         {status(at(d, 11, 59, 50), w, 14074000), status(at(d, 12, 0, 14), w, 7074000),
          decode(at(d, 12, 0, 28), w, ms_of(12, 0, 15), on_40m)}},
        {"the dial changed during the period: its decodes keep the old band, the next period's take the new",
         {status(at(d, 11, 59, 50), w, 14074000), status(at(d, 12, 0, 20), w, 7074000),
          decode(at(d, 12, 0, 28), w, ms_of(12, 0, 15), on_20m), decode(at(d, 12, 0, 29), w, ms_of(12, 0, 15), on_20m),
          decode(at(d, 12, 0, 43), w, ms_of(12, 0, 30), on_40m)}},
        {"the dial changed while the period's decodes came",
         {status(at(d, 11, 59, 50), w, 14074000), decode(at(d, 12, 0, 13), w, ms_of(12, 0, 0), on_20m),
          status(at(d, 12, 0, 14), w, 7074000), decode(at(d, 12, 0, 14), w, ms_of(12, 0, 0), on_20m),
          decode(at(d, 12, 0, 28), w, ms_of(12, 0, 15), on_40m)}},
        {"the dial changed at the period's start: the period is on the new one",
         {status(at(d, 11, 59, 50), w, 14074000), status(at(d, 12, 0, 15), w, 7074000),
          decode(at(d, 12, 0, 28), w, ms_of(12, 0, 15), on_40m)}},
        {"the first Status came after the period began (it comes as its decoding starts): that dial",
         {status(at(d, 12, 0, 13), w, 14074000), decode(at(d, 12, 0, 14), w, ms_of(12, 0, 0), on_20m)}},
        {"a decoder that has just started tells no frequency first, then its dial (JTDX)",
         {status(at(d, 12, 0, 11), w, 0), status(at(d, 12, 0, 12), w, 14076000), status(at(d, 12, 0, 12), w, 14074000),
          decode(at(d, 12, 0, 13), w, ms_of(12, 0, 0), "20m (dial 14.076 MHz)"),
          decode(at(d, 12, 0, 14), w, ms_of(11, 0, 0), "20m (dial 14.076 MHz)", true),
          decode(at(d, 12, 0, 28), w, ms_of(12, 0, 15), on_20m)}},
        {"many Status messages of the same dial, the one before the change counts",
         {status(at(d, 11, 59, 13), w, 14074000), status(at(d, 11, 59, 28), w, 14074000),
          status(at(d, 11, 59, 43), w, 14074000), status(at(d, 11, 59, 58), w, 14074000),
          status(at(d, 12, 0, 5), w, 7074000), status(at(d, 12, 0, 13), w, 7074000),
          decode(at(d, 12, 0, 14), w, ms_of(12, 0, 0), on_20m), decode(at(d, 12, 0, 28), w, ms_of(12, 0, 15), on_40m)}},
        {"FT4's periods of 7.5 s",
         {status(at(d, 11, 59, 0), w, 14080000), status(at(d, 12, 0, 10), w, 7047500),
          decode(at(d, 12, 0, 14), w, ms_of(12, 0, 7), "20m (dial 14.080 MHz)", false, "+"),
          decode(at(d, 12, 0, 21), w, ms_of(12, 0, 15), "40m (dial 7.0475 MHz)", false, "+")}},
        {"a Status of a frequency outside every band, and one of none: the decodes after it have no band",
         {status(at(d, 11, 59, 50), w, 14074000), status(at(d, 12, 0, 1), w, 10000000),
          decode(at(d, 12, 0, 28), w, ms_of(12, 0, 15), "no known band (dial 10.000 MHz)"),
          status(at(d, 12, 0, 31), w, 0),
          decode(at(d, 12, 0, 58), w, ms_of(12, 0, 45), "no known band (no dial frequency known)"),
          status(at(d, 12, 0, 59), w, 14074000), decode(at(d, 12, 1, 13), w, ms_of(12, 1, 0), on_20m)}},
        {"no Status yet: no band",
         {decode(at(d, 12, 0, 13), w, ms_of(12, 0, 0), "no known band (no dial frequency known)")}},
        {"a recording opened (off air), whatever its time, on the dial when the decoder's period of now began",
         {status(at(d, 11, 0, 0), w, 14074000), status(at(d, 12, 0, 0), w, 7074000),
          decode(at(d, 12, 0, 5), w, ms_of(11, 30, 0), on_40m, true),
          decode(at(d, 12, 0, 6), w, ms_of(11, 59, 45), on_40m, true),
          decode(at(d, 12, 0, 7), w, ms_of(23, 0, 0), on_40m, true), status(at(d, 12, 0, 20), w, 14074000),
          decode(at(d, 12, 0, 25), w, ms_of(11, 30, 0), on_40m, true),
          decode(at(d, 12, 0, 31), w, ms_of(11, 30, 15), on_20m, true)}},
        {"a decode of a period long before the last change is no live one (an old sender's recording)",
         {status(at(d, 11, 0, 0), w, 14074000), status(at(d, 12, 0, 0), w, 7074000),
          decode(at(d, 12, 0, 5), w, ms_of(11, 30, 0), on_40m), decode(at(d, 12, 0, 6), w, ms_of(11, 59, 45), on_20m)}},
        {"across midnight: the last period of the day decoded after it",
         {status(at(d, 23, 50, 0), w, 14074000), status(at(d + 1, 0, 0, 5), w, 7074000),
          decode(at(d + 1, 0, 0, 6), w, ms_of(23, 59, 45), on_20m),
          decode(at(d + 1, 0, 0, 13), w, ms_of(0, 0, 0), on_20m),
          decode(at(d + 1, 0, 0, 28), w, ms_of(0, 0, 15), on_40m)}},
        {"a clock put back: the dial noted last is the one in effect",
         {status(at(d, 12, 0, 0), w, 14074000), status(at(d, 11, 0, 0), w, 7074000),
          decode(at(d, 11, 0, 13), w, ms_of(11, 0, 0), on_40m)}},
    };
    for (const auto& c : cases) {
        FeedOnAPort t;
        t.run(c.events, c.what);
    }
}

TEST(FeedBandOfDecode, TwoDecodersByTheirIdsOnTwoBands) {
    FeedOnAPort t;
    const UtcDay d = the_16th;
    const std::string first = "WSJT-X", second = "WSJT-X - IC7300";
    t.run({status(at(d, 11, 59, 50), first, 14074000), status(at(d, 11, 59, 51), second, 7074000),
           decode(at(d, 12, 0, 13), first, ms_of(12, 0, 0), on_20m),
           decode(at(d, 12, 0, 13), second, ms_of(12, 0, 0), on_40m),
           // the second changes its dial: the first stays where it was
           status(at(d, 12, 0, 20), second, 14074000), decode(at(d, 12, 0, 28), second, ms_of(12, 0, 15), on_40m),
           decode(at(d, 12, 0, 28), first, ms_of(12, 0, 15), on_20m),
           decode(at(d, 12, 0, 43), second, ms_of(12, 0, 30), on_20m),
           // an Id never heard of has no dial
           decode(at(d, 12, 0, 43), "JTDX", ms_of(12, 0, 30), "no known band (no dial frequency known)")},
          "two decoders");
    // Each said when its band changed, by the name of its port and Id.
    EXPECT_EQ(t.feed.take_messages(), (std::vector<std::string>{
                                          "the decodes of UDP 127.0.0.1:2237 (WSJT-X) are on 20m (dial 14.074 MHz) now",
                                          "the decodes of UDP 127.0.0.1:2237 (WSJT-X - IC7300) are on 40m (dial "
                                          "7.074 MHz) now",
                                          "the decodes of UDP 127.0.0.1:2237 (WSJT-X - IC7300) are on 20m (dial "
                                          "14.074 MHz) now",
                                      }));
    // An Id with bytes that do not print is named with blanks for them.
    EXPECT_EQ(t.decoders.source_name("bad\x1b[2J,id"), "UDP 127.0.0.1:2237 (bad [2J id)");
}

TEST(FeedBandOfDecode, ADecodersKeptDialsAndDecodersAreBounded) {
    // A dial swept step by step: the oldest changes go, the one in effect at the oldest period
    // still looked up stays.
    DialHistory dials;
    const int64_t start = at(the_16th, 12, 0, 0);
    dials.note(start, 14074000);
    for (uint64_t step = 1; step <= 3 * DialHistory::kept_changes; ++step) dials.note(start + 1, 14074000 + step);
    EXPECT_EQ(dials.latest(), 14074000 + 3 * DialHistory::kept_changes);
    EXPECT_EQ(dials.dial_at(start + 2, 15000), dials.latest());
    // An hour and more later, only the last dial counts, and it is kept.
    dials.note(start + 7200, 7074000);
    dials.note(start + 7201, 7074000);
    EXPECT_EQ(dials.dial_at(start + 7190, 15000), 14074000 + 3 * DialHistory::kept_changes);
    EXPECT_EQ(dials.dial_at(start + 7205, 15000), 7074000u);

    // Decoders by the hundred (any Id a datagram brings): the ones heard from longest ago go.
    FeedOnAPort t;
    for (size_t i = 0; i < 3 * UdpDecoders::kept_decoders; ++i)
        t.decoders.status("decoder " + std::to_string(i), 14074000);
    Decode heard;
    heard.seconds_of_day = 43200;
    EXPECT_EQ(t.decoders.dial_of("decoder " + std::to_string(3 * UdpDecoders::kept_decoders - 1), heard), 14074000u);
    EXPECT_EQ(t.decoders.dial_of("decoder 0", heard), 0u);
}

// The lines of one followed file, each decode with the band it is heard on ("" for none).
struct BandLineCase {
    const char* line;
    const char* band;  // null: not a decode
};
void read_lines(const std::vector<BandLineCase>& lines, const char* what) {
    LineContext context;
    for (const BandLineCase& c : lines) {
        const LineResult result = read_decode_line(c.line, context);
        ASSERT_EQ(result.is_decode, c.band != nullptr) << what << ": " << c.line;
        if (!result.is_decode) continue;
        const Band* band = band_of_dial(result.decode.dial_hz);
        EXPECT_STREQ(band ? band->name : "", c.band) << what << ": " << c.line;
    }
}

TEST(FeedBandOfDecode, WsjtxLinesOnSeveralBandsCarryTheirOwnDial) {
    read_lines({{"261216_120000    14.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42", "20m"},
                {"261216_120000     7.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42", "40m"},
                {"261216_120007     3.575 Rx FT4      5 -0.3  850 W9XYZ K1ABC/P RR73", "80m"},
                {"261216_120100    50.313 Rx JT65   -21  1.1  722 CQ DX PJ4/K1ABC FK52", "6m"},
                {"261216_120200     0.4742 Rx WSPR  -21  1.1  722 K1ABC FN42 37", "630m"},
                {"261216_120300  1296.065 Rx Q65    -21  1.1  722 CQ K1ABC FN42", "23cm"},
                {"261216_120400    10.000 Rx FT8    -13  0.0 1500 CQ K1ABC FN42", ""},
                {"261216_120415    14.074 Tx FT8      0  0.0 1500 K1ABC W9XYZ -13", nullptr},
                {"261216_120430    28.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42", "10m"}},
               "WSJT-X");
}

TEST(FeedBandOfDecode, JtdxLinesTakeTheirLastDialLineBeforeTheirPeriod) {
    read_lines(
        {
            // JTDX's start, with its version, and the decodes of the periods after it
            {"20261216_115941  14.074 MHz  FT8 JTDX v2.2.159000000", nullptr},
            {"20261216_120000  -13  0.0 1500 ~ CQ K1ABC FN42              *", "20m"},
            // the dial changed during the next period: its decodes come after the line
            {"20261216_120021  7.074 MHz  FT8", nullptr},
            {"20261216_120015  -11  0.0 1500 ~ W9XYZ K1ABC R-12", "20m"},
            {"20261216_120030   -9  0.0 1500 ~ CQ W9XYZ EN37", "40m"},
            // changed while the period's decodes came
            {"20261216_120045   -9  0.0 1500 ~ CQ W9XYZ EN37", "40m"},
            {"20261216_120059  3.573 MHz  FT8", nullptr},
            {"20261216_120045   -9  0.0 1600 ~ CQ G4ABC IO91", "40m"},
            {"20261216_120100   -9  0.0 1600 ~ CQ G4ABC IO91", "80m"},
            // a mode of a minute's period, a transmission, a note
            {"20261216_120200  14.076 MHz  JT65", nullptr},
            {"20261216_120100  -21  1.1  722 # CQ DX PJ4/K1ABC FK52", "80m"},
            {"20261216_120200  -21  1.1  722 # CQ DX PJ4/K1ABC FK52", "20m"},
            {"20261216_120300  Transmitting 7.074 MHz  FT8:  K1ABC W9XYZ -13", nullptr},
            // a recording read later: decoded on the dial of then
            {"20261216_130000.925(0)  Reading wav file 261216_090000.wav", nullptr},
            {"20261216_130001  14.074 MHz  FT8", nullptr},
            {"20261216_090000   -9  0.0 1500 ~ CQ K1ABC FN42", "20m"},
            // a dial outside every band
            {"20261216_140000  27.255 MHz  FT8", nullptr},
            {"20261216_140015   -9  0.0 1500 ~ CQ K1ABC FN42", ""},
        },
        "JTDX");
    // jt9's lines name no dial; an old ALL.TXT's band line gives them one.
    read_lines({{"000001 -13  0.0 1500 ~  CQ K1ABC FN42", ""},
                {"2017-09-11 12:34  14.076 MHz  JT9", nullptr},
                {"1235 -20  0.3 1234 @  CQ K1ABC FN42", "20m"}},
               "jt9");
}

}  // namespace
