// The decoders' text lines: WSJT-X 2.x's and JTDX's ALL.TXT and jt9's output, line by line and as
// whole files fed into a real heard log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "feed/decode_line.h"
#include "feed/feed.h"
#include "feed/heard_log.h"
#include "feed/utc_day.h"
#include "unit/temp_dir.h"

namespace {

// Checks how a decoder's text line becomes a decode, and how a run of such lines becomes records
// in the heard log. The first two tests call read_decode_line directly and compare the decode's
// fields or the reason for passing the line over. The last two push a whole ALL.TXT through
// log_of_lines, which joins a Feed to a HeardLog on a temporary file, and compare the log's full
// text. A LineContext goes along from line to line, carrying the day and mode of a band line to
// later lines, so the lines must be read in their order.
struct LineCase {
    const char* line;
    const char* message;  // null: not a decode
    // Read, like the fields below it up to date, only for rows that have a message; the other rows
    // fill them with "" and 0.
    const char* mode;
    // Seconds since midnight from hhmmss or hhmm: 120107 would be 12 * 3600 + 1 * 60 + 7 = 43267,
    // and jt9's four-digit 1201 gives 43260.
    int32_t seconds_of_day;
    int32_t snr;
    // Kept as text and compared as text: the audio offset, such as 1500, and not the 14.074 that
    // WSJT-X puts before Rx.
    const char* frequency;
    const char* date;  // "" when the line gives none
    // Compared only for rows without a message; decode rows leave it value-initialised with {}.
    PassedOver reason;
};

// Each row is read on its own. In 261216_120007 the two-digit year 26 becomes 2026 and the time 12
// * 3600 + 7 = 43207, while JTDX writes the year in full. What follows the message after a run of
// spaces ("*", "d", "q3", "a1") and a closing CR must not end up in the expected message.
TEST(FeedLine, EachFormatAndEachKindOfLine) {
    // clang-format off
    const LineCase cases[] = {
        // WSJT-X 2.x
        {"261216_120000    14.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42", "CQ K1ABC FN42", "FT8", 43200, -13, "1500",
         "2026-12-16", {}},
        {"261216_120007     7.047 Rx FT4      5 -0.3  850 W9XYZ K1ABC/P RR73", "W9XYZ K1ABC/P RR73", "FT4", 43207, 5,
         "850", "2026-12-16", {}},
        {"261216_120100    50.313 Rx JT65   -21  1.1  722 CQ DX PJ4/K1ABC FK52\r", "CQ DX PJ4/K1ABC FK52", "JT65",
         43260, -21, "722", "2026-12-16", {}},
        {"261216_120015    14.074 Tx FT8      0  0.0 1500 K1ABC W9XYZ -13", nullptr, "", 0, 0, "", "",
         PassedOver::transmitted},
        // JTDX: the mode character, the SNR right after the stamp, marks after the message
        {"20261216_120030  -5  0.2 2521 ~ CQ WY0V EN12              *", "CQ WY0V EN12", "FT8", 43230, -5, "2521",
         "2026-12-16", {}},
        {"20261216_120045 -12 -0.1  987 ~ <PJ4/K1ABC> W9XYZ R-07          d", "<PJ4/K1ABC> W9XYZ R-07", "FT8", 43245,
         -12, "987", "2026-12-16", {}},
        {"20261216_120100  Transmitting 14.074 MHz  FT8:  K1ABC W9XYZ -13", nullptr, "", 0, 0, "", "",
         PassedOver::transmitted},
        {"20261216_120000  14.074 MHz  FT8", nullptr, "", 0, 0, "", "", PassedOver::band_or_mode_line},
        // as JTDX 2.2.159 wrote them at its start and for a recording opened in it
        {"20261218_011841  14.074 MHz  FT8 JTDX v2.2.159000000", nullptr, "", 0, 0, "", "",
         PassedOver::band_or_mode_line},
        {"20261218_011908.925(0)  Reading wav file 261218_120000.wav", nullptr, "", 0, 0, "", "",
         PassedOver::decoder_note},
        {"20261218_120000  -9  0.0 1500 ~ CQ K1ABC FN42", "CQ K1ABC FN42", "FT8", 43200, -9, "1500", "2026-12-18", {}},
        {"20261218_1200(0)  Reading", nullptr, "", 0, 0, "", "", PassedOver::not_a_decode_line},
        // jt9
        {"000001 -13  0.0 1500 ~  CQ K1ABC FN42", "CQ K1ABC FN42", "FT8", 1, -13, "1500", "", {}},
        {"120007  -3  0.1 1200 +  CQ K1ABC FN42", "CQ K1ABC FN42", "FT4", 43207, -3, "1200", "", {}},
        {"1201 -21  1.1  722 #  CQ DX PJ4/K1ABC FK52", "CQ DX PJ4/K1ABC FK52", "JT65", 43260, -21, "722", "", {}},
        {"1202 -25  0.2 1100 @  K1ABC W9XYZ EN37", "K1ABC W9XYZ EN37", "JT9", 43320, -25, "1100", "", {}},
        {"0000 -11 -0.2 1500 :  K1ABC W9XYZ EN37                      q3 ", "K1ABC W9XYZ EN37", "Q65", 0, -11,
         "1500", "", {}},  // as jt9 -3 printed it for a q65sim recording
        {"120000 -14  0.3 1501 ~  K1ABC W9XYZ -12       a1", "K1ABC W9XYZ -12", "FT8", 43200, -14, "1501", "", {}},
        {"<DecodeFinished>   0   1      0", nullptr, "", 0, 0, "", "", PassedOver::decoder_note},
        // not decodes
        {"", nullptr, "", 0, 0, "", "", PassedOver::blank_line},
        {"   \t \r", nullptr, "", 0, 0, "", "", PassedOver::blank_line},
        {"hello world", nullptr, "", 0, 0, "", "", PassedOver::not_a_decode_line},
        {"261316_120000    14.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42", nullptr, "", 0, 0, "", "",  // month 13
         PassedOver::not_a_decode_line},
        {"261216_250000    14.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42", nullptr, "", 0, 0, "", "",  // hour 25
         PassedOver::not_a_decode_line},
        {"261216_120000    14.074 Rx FT8    x13  0.0 1500 CQ K1ABC FN42", nullptr, "", 0, 0, "", "",
         PassedOver::not_a_decode_line},
        {"120000 -13  0.0 1500 K  CQ K1ABC FN42", nullptr, "", 0, 0, "", "", PassedOver::not_a_decode_line},
        {"120000 -13  0.0", nullptr, "", 0, 0, "", "", PassedOver::not_a_decode_line},
        {"EOF on input file", nullptr, "", 0, 0, "", "", PassedOver::not_a_decode_line},
    };
    // clang-format on
    for (const LineCase& c : cases) {
        // A new context for each row, so that the day and mode of a band line among the rows
        // cannot reach the jt9 rows after it, which expect no date.
        LineContext context;
        const LineResult result = read_decode_line(c.line, context);
        // Ends the whole test on a mismatch, so the rows after it go unchecked; the streamed line
        // tells which row failed.
        ASSERT_EQ(result.is_decode, c.message != nullptr) << c.line;
        if (!c.message) {
            EXPECT_EQ(result.reason, c.reason) << c.line;
            continue;
        }
        EXPECT_EQ(result.decode.message, c.message) << c.line;
        EXPECT_EQ(result.decode.mode, c.mode) << c.line;
        EXPECT_EQ(result.decode.seconds_of_day, c.seconds_of_day) << c.line;
        EXPECT_EQ(result.decode.snr, c.snr) << c.line;
        EXPECT_EQ(result.decode.frequency, c.frequency) << c.line;
        // unknown_day is turned into "" first, to match rows whose line carries a time but no
        // date.
        EXPECT_EQ(result.decode.day == unknown_day ? std::string() : date_text(result.decode.day), c.date) << c.line;
    }
}

// The band line is no decode itself, yet reading it fills the context. The next line has only the
// time 1235, so its day 2017-09-11 and mode JT9 can come from nowhere but that context.
TEST(FeedLine, BandLinesGiveTheModeAndDayToLinesWithout) {
    LineContext context;
    EXPECT_EQ(read_decode_line("2017-09-11 12:34  14.076 MHz  JT9", context).reason, PassedOver::band_or_mode_line);
    EXPECT_EQ(context.mode, "JT9");
    // A mark that names no mode takes the mode of the band line.
    const LineResult result = read_decode_line("1235 -20  0.3 1234 !  CQ K1ABC FN42", context);
    ASSERT_TRUE(result.is_decode);
    EXPECT_EQ(result.decode.mode, "JT9");
    EXPECT_EQ(date_text(result.decode.day), "2017-09-11");
}

// Feeds a whole file, line by line, into a heard log and returns the log.
std::string log_of_lines(const std::string& text, int64_t now) {
    // Declared first and so destroyed last: the log and the reading stream are closed before the
    // folder goes.
    TempDir dir;
    const std::string path = dir.path + "/heard.txt";
    HeardLog log(path, "0.9.0", true, [now] { return now; });
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(log.open(), "");
    Feed feed(log, false);
    // One context for the whole file, so that a band line holds for the lines after it.
    LineContext context;
    std::istringstream lines(text);
    // getline takes off only the LF; the CR of a CR LF file stays on the line and reaches the
    // feed.
    for (std::string line; std::getline(lines, line);) feed.take_line(line, context);
    // Binary, so that the CR LF ends of the records are compared as they stand on disk on every
    // system. The log is still open here, so its records must already have reached the file.
    std::ifstream written(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(written), {});
}

// Noon UTC in seconds since 1970, on the day that the lines below are dated, so the log stays on
// one day and is not moved aside.
const int64_t noon_of_the_16th = day_of_date(2026, 12, 16) * 86400 + 43200;

TEST(FeedLine, WsjtxAllTxtBecomesTheLog) {
    // Fourteen lines, of which eight become records. The free text, the transmitted line, the
    // unresolved <...> sender, the telemetry, the blank line and the garbage leave none.
    const std::string all_txt =
        "261216_120000    14.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42\r\n"
        "261216_120000    14.074 Rx FT8     -2  0.1  637 CQ DX PJ4/K1ABC FK52\r\n"
        "261216_120000    14.074 Rx FT8    -17  0.3 2010 CQ POTA W9XYZ/P EN37\r\n"
        "261216_120000    14.074 Rx FT8      3 -0.2 1020 TNX BOB 73 GL\r\n"
        "261216_120015    14.074 Tx FT8      0  0.0 1500 K1ABC W9XYZ -13\r\n"
        "261216_120015    14.074 Rx FT8    -11  0.0 1500 W9XYZ K1ABC R-12\r\n"
        "261216_120015    14.074 Rx FT8    -19  0.4  880 <PJ4/K1ABC> W9XYZ RR73\r\n"
        "261216_120015    14.074 Rx FT8    -20  0.4  881 W9XYZ <...> RR73\r\n"
        "261216_120030    14.074 Rx FT8     -8  0.2  400 K1ABC RR73; W9XYZ <KH1/KH7Z> -08\r\n"
        "261216_120030    14.074 Rx FT8     -4  0.2  410 DE G4ABC/M\r\n"
        "261216_120030    14.074 Rx FT8    -15  0.1 1700 W9XYZ K1ABC R 579 0013\r\n"
        "261216_120030    14.074 Rx FT8    -16  0.1 1720 123456789ABCDEF01\r\n"
        "\r\n"
        "garbage, \"quoted\" and all\r\n";
    // The call is the sender's: the second one in "W9XYZ K1ABC R-12", and KH1/KH7Z in the line
    // with two messages. Angle brackets go from the call but stay in the message. Frequency comes
    // before SNR here, the reverse of the decoder's line.
    EXPECT_EQ(log_of_lines(all_txt, noon_of_the_16th),
              "Hearmap heard log 0.9.0,call,message,time,frequency,snr,mode\r\n"
              "K1ABC,CQ K1ABC FN42,12:00:00,1500,-13,FT8\r\n"
              "PJ4/K1ABC,CQ DX PJ4/K1ABC FK52,12:00:00,637,-2,FT8\r\n"
              "W9XYZ/P,CQ POTA W9XYZ/P EN37,12:00:00,2010,-17,FT8\r\n"
              "K1ABC,W9XYZ K1ABC R-12,12:00:15,1500,-11,FT8\r\n"
              "W9XYZ,<PJ4/K1ABC> W9XYZ RR73,12:00:15,880,-19,FT8\r\n"
              "KH1/KH7Z,K1ABC RR73; W9XYZ <KH1/KH7Z> -08,12:00:30,400,-8,FT8\r\n"
              "G4ABC/M,DE G4ABC/M,12:00:30,410,-4,FT8\r\n"
              "K1ABC,W9XYZ K1ABC R 579 0013,12:00:30,1700,-15,FT8\r\n");
}

TEST(FeedLine, JtdxAllTxtBecomesTheLog) {
    // Nine lines with bare LF ends, of which five become records; the two band lines, the
    // transmission and the free text leave none.
    const std::string all_txt =
        "20261216_115945  14.074 MHz  FT8\n"
        "20261216_120000  -13  0.0 1500 ~ CQ K1ABC FN42              *\n"
        "20261216_120000   -2  0.1  637 ~ CQ NA PJ4/K1ABC FK52\n"
        "20261216_120000    3 -0.2 1020 ~ TNX BOB 73 GL                 ^\n"
        "20261216_120015  Transmitting 14.074 MHz  FT8:  K1ABC W9XYZ -13\n"
        "20261216_120015  -11  0.0 1500 ~ W9XYZ K1ABC R-12              d\n"
        "20261216_120030  -20  0.2 1210 ~ <W9XYZ> K1ABC/R 73\n"
        "20261216_120100  7.047 MHz  FT4\n"
        "20261216_120107   -6  0.1 1510 + CQ TEST K1ABC FN42\n";
    // The marks after the messages are gone, the records end in CR LF although the input had LF,
    // and the last one is FT4 after the change of band.
    EXPECT_EQ(log_of_lines(all_txt, noon_of_the_16th),
              "Hearmap heard log 0.9.0,call,message,time,frequency,snr,mode\r\n"
              "K1ABC,CQ K1ABC FN42,12:00:00,1500,-13,FT8\r\n"
              "PJ4/K1ABC,CQ NA PJ4/K1ABC FK52,12:00:00,637,-2,FT8\r\n"
              "K1ABC,W9XYZ K1ABC R-12,12:00:15,1500,-11,FT8\r\n"
              "K1ABC/R,<W9XYZ> K1ABC/R 73,12:00:30,1210,-20,FT8\r\n"
              "K1ABC,CQ TEST K1ABC FN42,12:01:07,1510,-6,FT4\r\n");
}

}  // namespace
