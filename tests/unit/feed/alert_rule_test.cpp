// The alert rule: which record raises which alert, as tables of decodes fed in order to one rule
// with the settings' calls and a clock of the test's own; and the feed hands on each record it
// writes, and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/alert_rule.h"
#include "feed/feed.h"
#include "feed/heard_log.h"
#include "feed/utc_day.h"
#include "unit/temp_dir.h"

namespace {

Decode decode_of(const std::string& message, bool is_new = true, bool off_air = false) {
    Decode decode;
    decode.message = message;
    decode.seconds_of_day = 12 * 3600 + 15;
    decode.frequency = "1500";
    decode.snr = -5;
    decode.mode = "FT8";
    decode.is_new = is_new;
    decode.off_air = off_air;
    return decode;
}

AlertCalls calls_of(const std::string& own, std::array<std::string, 6> watched) { return {own, watched}; }

const AlertCalls station = calls_of("DK0XX", {"K1JT", "", "VK2XYZ", "", "", "PJ4/K1ABC"});

struct Step {
    int64_t at;           // seconds of the rule's clock
    std::string message;  // as decoded
    std::string call;     // the record's call
    std::string summary;  // the alert it raises; "" for none
    bool is_new = true;
    bool off_air = false;
    const AlertCalls* calls = &station;
};

void run_steps(AlertRule& rule, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.at) + " s: " + step.message);
        const std::optional<Alert> alert =
            rule.take(decode_of(step.message, step.is_new, step.off_air), step.call, *step.calls, step.at);
        EXPECT_EQ(alert ? alert->summary : "", step.summary);
        if (alert) {
            EXPECT_EQ(alert->call, step.call);
        }
    }
}

TEST(AlertRule, WatchedCallsAndCallsToTheOwnCall) {
    const AlertCalls no_own_call = calls_of("", {"K1JT", "", "", "", "", ""});
    const AlertCalls nothing = calls_of("", {"", "", "", "", "", ""});
    AlertRule rule;
    run_steps(rule, {
                        {0, "CQ K1JT FN20", "K1JT", "K1JT heard"},
                        {0, "CQ W1AW FN31", "W1AW", ""},                     // not watched
                        {1, "CQ k1jt FN20", "k1jt", ""},                     // byte for byte, as the chart
                        {1, "CQ VK2XYZ QF56", "VK2XYZ", "VK2XYZ heard"},     // the third item
                        {2, "DK0XX W9XYZ -05", "W9XYZ", "W9XYZ calls you"},  // first word the own call
                        {3, "W9XYZ DK0XX R-07", "DK0XX", ""},                // the own call sending
                        {3, "CQ DK0XX JO31", "DK0XX", ""},                   // the own call's CQ
                        {4, "DK0XXA W8ABC -10", "W8ABC", ""},                // a longer word
                        {4, "<DK0XX> W7ABC -10", "W7ABC", ""},               // not exactly the own call
                        {5, "dk0xx W6ABC -10", "W6ABC", ""},                 // nor in other letters
                        {5, "DK0XX <PJ4/K1ABC> RR73", "PJ4/K1ABC", "PJ4/K1ABC calls you"},
                        {6, "DK0XX W9XYZ -05", "W9XYZ", "", true, false, &no_own_call},  // no own call
                        {7, "CQ K5ABC EM10", "K5ABC", "", true, false, &nothing},        // empty items
                        {8, "DK0XX K5ABC -02", "K5ABC", "", true, false, &nothing},
                        {9, "", "", "", true, false, &nothing},  // nothing at all, empty against empty
                    });
}

TEST(AlertRule, ReplaysAndRecordingsRaiseNone) {
    AlertRule rule;
    run_steps(rule, {
                        {0, "CQ K1JT FN20", "K1JT", "", false, false},    // a replay
                        {0, "CQ K1JT FN20", "K1JT", "", true, true},      // off air
                        {0, "DK0XX W9XYZ -05", "W9XYZ", "", true, true},  // off air
                        {1, "CQ K1JT FN20", "K1JT", "K1JT heard"},        // its quiet time never began
                        {1, "DK0XX W9XYZ -05", "W9XYZ", "W9XYZ calls you"},
                    });
}

TEST(AlertRule, EachCallAlertsOnceInItsQuietTimeForEachKind) {
    AlertRule rule(600);
    run_steps(rule, {
                        {0, "CQ K1JT FN20", "K1JT", "K1JT heard"},
                        {15, "W9XYZ K1JT -10", "K1JT", ""},                // heard again: quiet
                        {30, "CQ VK2XYZ QF56", "VK2XYZ", "VK2XYZ heard"},  // another call: its own time
                        {45, "DK0XX K1JT -08", "K1JT", "K1JT calls you"},  // another kind: its own time
                        {60, "DK0XX K1JT R-08", "K1JT", ""},               // a QSO under way
                        {599, "CQ K1JT FN20", "K1JT", ""},
                        {600, "CQ K1JT FN20", "K1JT", "K1JT heard"},  // ten minutes on
                        {644, "DK0XX K1JT RR73", "K1JT", ""},
                        {645, "DK0XX K1JT 73", "K1JT", "K1JT calls you"},
                        // A watched call that calls: one alert, and the "heard" of it is told too.
                        {700, "DK0XX PJ4/K1ABC -01", "PJ4/K1ABC", "PJ4/K1ABC calls you"},
                        {701, "CQ PJ4/K1ABC FK60", "PJ4/K1ABC", ""},
                        {1300, "CQ PJ4/K1ABC FK60", "PJ4/K1ABC", "PJ4/K1ABC heard"},
                    });
    AlertRule every_decode(0);
    run_steps(every_decode, {
                                {0, "CQ K1JT FN20", "K1JT", "K1JT heard"},
                                {0, "CQ K1JT FN20", "K1JT", "K1JT heard"},
                                {1, "DK0XX W9XYZ -05", "W9XYZ", "W9XYZ calls you"},
                                {1, "DK0XX W9XYZ -05", "W9XYZ", "W9XYZ calls you"},
                            });
}

TEST(AlertRule, TheCallsAreThoseOfTheSettingsAtEachDecode) {
    const AlertCalls before = calls_of("DK0XX", {"K1JT", "", "", "", "", ""});
    const AlertCalls added = calls_of("DK0XX", {"K1JT", "W1AW", "", "", "", ""});
    const AlertCalls removed = calls_of("DL1ABC", {"", "W1AW", "", "", "", ""});
    AlertRule rule;
    run_steps(rule, {
                        {0, "CQ W1AW FN31", "W1AW", "", true, false, &before},
                        {1, "CQ W1AW FN31", "W1AW", "W1AW heard", true, false, &added},
                        {2, "CQ K1JT FN20", "K1JT", "", true, false, &removed},
                        {3, "DK0XX W9XYZ -05", "W9XYZ", "", true, false, &removed},  // the own call changed
                        {4, "DL1ABC W9XYZ -05", "W9XYZ", "W9XYZ calls you", true, false, &removed},
                    });
}

TEST(AlertRule, TheBodySaysWhenHowStrongWhereAndWhat) {
    AlertRule rule;
    std::optional<Alert> alert = rule.take(decode_of("CQ K1JT FN20"), "K1JT", station, 0);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->kind, AlertKind::heard);
    EXPECT_EQ(alert->body, "12:00:15 UTC  -5 dB  1500 Hz  FT8\nCQ K1JT FN20");

    Decode odd = decode_of("DK0XX W9XYZ\t+03\n");
    odd.snr = 3;
    odd.frequency = "";
    odd.mode = "";
    odd.seconds_of_day = 0;
    alert = rule.take(odd, "W9XYZ", station, 0);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->kind, AlertKind::calls_you);
    EXPECT_EQ(alert->body, "00:00:00 UTC  3 dB\nDK0XX W9XYZ +03 ");  // control bytes as blanks: one line

    Decode wspr = decode_of("K1JT FN20 37");
    wspr.frequency = "14097063";
    wspr.mode = "WSPR";
    wspr.snr = -27;
    EXPECT_EQ(alert_details(wspr), "12:00:15 UTC  -27 dB  14097063 Hz  WSPR");
}

TEST(AlertRule, TheFeedHandsOverEachRecordItWritesWithItsCallItem) {
    TempDir dir;
    const int64_t now = day_of_date(2026, 12, 16) * 86400 + 43300;
    HeardLog log{dir.path + "/heard.txt", "0.9.0", true, [now] { return now; }};
    ASSERT_EQ(log.open(), "");
    Feed feed{log, false};
    std::vector<std::string> handed;
    feed.watch_records(
        [&](const Decode& decode, const std::string& call) { handed.push_back(call + "|" + decode.message); });
    feed.take_decode(decode_of("CQ K1JT FN20"));
    feed.take_decode(decode_of("CQ K1JT FN20", false));                // a replay: not written
    feed.take_decode(decode_of("TNX 73 GL"));                          // no sending call
    feed.take_decode(decode_of("DK0XX <PJ4/K1ABC> -05", true, true));  // off air: written
    Decode yesterday = decode_of("CQ W1AW FN31");
    yesterday.day = day_of_date(2026, 12, 15);
    feed.take_decode(yesterday);  // a day before the log's: not written
    EXPECT_EQ(handed, (std::vector<std::string>{"K1JT|CQ K1JT FN20", "PJ4/K1ABC|DK0XX <PJ4/K1ABC> -05"}));
    EXPECT_EQ(feed.counts().records, 2u);
}

}  // namespace
