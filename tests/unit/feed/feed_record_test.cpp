// The sending call of a message, and a decode as a record of the heard log.
#include <gtest/gtest.h>

#include <string>

#include "feed/heard_record.h"
#include "feed/sending_call.h"

namespace {

TEST(FeedCall, TheStationThatSentTheMessage) {
    const struct {
        const char* message;
        const char* call;
    } cases[] = {
        {"CQ K1ABC FN42", "K1ABC"},
        {"CQ K1ABC", "K1ABC"},
        {"CQ DX K1ABC FN42", "K1ABC"},
        {"CQ POTA W9XYZ/P EN37", "W9XYZ/P"},
        {"CQ 290 K1ABC FN42", "K1ABC"},
        {"CQ PJ4/K1ABC", "PJ4/K1ABC"},
        {"CQ <PJ4/K1ABC>", "PJ4/K1ABC"},
        {"QRZ K1ABC FN42", "K1ABC"},
        {"W9XYZ K1ABC FN42", "K1ABC"},
        {"W9XYZ K1ABC -13", "K1ABC"},
        {"W9XYZ K1ABC R-13", "K1ABC"},
        {"W9XYZ K1ABC RRR", "K1ABC"},
        {"W9XYZ K1ABC RR73", "K1ABC"},
        {"W9XYZ K1ABC 73", "K1ABC"},
        {"W9XYZ K1ABC/R R FN42", "K1ABC/R"},
        {"W9XYZ/P K1ABC/P R 579 0013", "K1ABC/P"},
        {"<PJ4/W9XYZ> K1ABC R-07", "K1ABC"},
        {"W9XYZ <PJ4/K1ABC> RR73", "PJ4/K1ABC"},
        {"<...> K1ABC -12", "K1ABC"},
        {"W9XYZ <...> RR73", ""},  // a hash the decoder could not resolve
        {"DE K1ABC", "K1ABC"},
        {"DE K1ABC/QRP", "K1ABC/QRP"},
        {"K1ABC RR73; W9XYZ <KH1/KH7Z> -08", "KH1/KH7Z"},
        {"K1ABC W9XYZ  FN42", "W9XYZ"},  // doubled blank
        {"TNX BOB 73 GL", ""},           // free text
        {"HELLO K1ABC", ""},
        {"CQ DX", ""},
        {"CQ", ""},
        {"123456789ABCDEF01", ""},  // telemetry
        {"", ""},
        {"  ", ""},
        {"CQ K1ABC,X FN42", ""},  // no call has a comma
    };
    for (const auto& c : cases) EXPECT_EQ(sending_call(c.message), c.call) << c.message;
    EXPECT_EQ(wspr_sending_call("K1ABC"), "K1ABC");
    EXPECT_EQ(wspr_sending_call("<PJ4/K1ABC>"), "PJ4/K1ABC");
    EXPECT_EQ(wspr_sending_call(""), "");
}

TEST(FeedRecord, TheDecodeOfTheIssueAsItsRecord) {
    Decode decode;
    decode.seconds_of_day = 43200;
    decode.snr = -13;
    decode.frequency = "1500";
    decode.mode = "FT8";
    decode.message = "CQ K1ABC FN42";
    EXPECT_EQ(heard_record(decode, "K1ABC"), "K1ABC,CQ K1ABC FN42,12:00:00,1500,-13,FT8\r\n");
}

TEST(FeedRecord, ItemsCannotBreakTheRecord) {
    // A comma, a double quote, control bytes, DEL and byte 26 each become a blank; bytes 128 and
    // up pass unchanged.
    EXPECT_EQ(heard_item("a,b\"c\td\re\nf\x1ag\x7fh\x01i\xc3\x84", 64), "a b c d e f g h i\xc3\x84");
    // Cut at the cap, never inside a UTF-8 character.
    EXPECT_EQ(heard_item("ABCDEFGHIJ", 4), "ABCD");
    EXPECT_EQ(heard_item("ABC\xc3\x84XYZ", 4), "ABC");
    EXPECT_EQ(heard_item("AB\xe2\x80\x93XYZ", 4), "AB");

    Decode decode;
    decode.seconds_of_day = 86399;
    decode.snr = 100000;  // beyond what Hearmap's 16-bit SNR takes
    decode.frequency = "1234567890123456";
    decode.mode = "FT8,\"LONGNAME";
    decode.message = std::string(100, 'M') + ",";
    const std::string record = heard_record(decode, "K1ABC,W9XYZ/PJ4/LONGER");
    EXPECT_EQ(record, "K1ABC W9XYZ/PJ4/," + std::string(64, 'M') + ",23:59:59,123456789012,32767,FT8  LON\r\n");
    decode.snr = -100000;
    EXPECT_NE(heard_record(decode, "K1ABC").find(",-32768,"), std::string::npos);
}

TEST(FeedRecord, TimesOfDay) {
    EXPECT_EQ(time_item(0), "00:00:00");
    EXPECT_EQ(time_item(3723), "01:02:03");
    EXPECT_EQ(time_item(86399), "23:59:59");
}

TEST(FeedRecord, HeaderHasSevenItems) {
    const std::string header = heard_log_header("0.9.0");
    EXPECT_EQ(header, "Hearmap heard log 0.9.0,call,message,time,frequency,snr,mode\r\n");
}

}  // namespace
