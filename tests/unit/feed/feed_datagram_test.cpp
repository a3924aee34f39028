// The WSJT-X UDP messages, as byte-exact datagrams written from the protocol's description
// (NetworkMessage.hpp): big-endian, a utf8 string as a quint32 length (0xffffffff: null) and its
// bytes, a bool as one byte, a float as a double, a QTime as milliseconds since midnight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/wsjtx_datagram.h"
#include "unit/feed_fixtures.h"

namespace {

DatagramResult read(const std::vector<uint8_t>& bytes) { return read_wsjtx_datagram(bytes.data(), bytes.size()); }

// The decode that WSJT-X sends for "CQ K1ABC FN42" decoded from a recording of 12:00:00.
const std::string wsjtx_decode =
    "adbccbda 00000002 00000002"           // magic, schema 2, type 2 (Decode)
    "00000006 57534a542d58"                // id "WSJT-X"
    "01"                                   // New
    "02932e00"                             // time 43,200,000 ms: 12:00:00
    "fffffff3"                             // snr -13
    "0000000000000000"                     // delta time 0.0
    "000005dc"                             // delta frequency 1500
    "00000001 7e"                          // mode "~"
    "0000000d 4351204b3141424320464e3432"  // message "CQ K1ABC FN42"
    "00"                                   // low confidence
    "01";                                  // off air

TEST(FeedDatagram, DecodeOfSchemaTwoAsWsjtxSendsIt) {
    const DatagramResult result = read(hex_bytes(wsjtx_decode));
    ASSERT_TRUE(result.is_decode);
    EXPECT_EQ(result.decode.message, "CQ K1ABC FN42");
    EXPECT_EQ(result.decode.seconds_of_day, 43200);
    EXPECT_EQ(result.decode.snr, -13);
    EXPECT_EQ(result.decode.frequency, "1500");
    EXPECT_EQ(result.decode.mode, "FT8");
    EXPECT_TRUE(result.decode.is_new);
    EXPECT_TRUE(result.decode.off_air);
    EXPECT_EQ(result.decode.day, unknown_day);
}

TEST(FeedDatagram, DecodeOfSchemaThreeWithMillisecondsAndAnotherMode) {
    const DatagramResult result =
        read(hex_bytes("adbccbda 00000003 00000002"
                       "0000000d 57534a542d5820e2809320c39c"  // id "WSJT-X – Ü" (UTF-8)
                       "01"
                       "02b32c95"                                       // 45,296,789 ms: 12:34:56.789
                       "00000005"                                       // snr +5
                       "bfd3333333333333"                               // delta time -0.3
                       "00000834"                                       // 2100 Hz
                       "00000001 2b"                                    // "+"
                       "00000012 573958595a204b314142432f502052523733"  // "W9XYZ K1ABC/P RR73"
                       "01 00"));
    ASSERT_TRUE(result.is_decode);
    EXPECT_EQ(result.decode.seconds_of_day, 45296);  // the milliseconds dropped, not rounded
    EXPECT_EQ(result.decode.snr, 5);
    EXPECT_EQ(result.decode.frequency, "2100");
    EXPECT_EQ(result.decode.mode, "FT4");
    EXPECT_EQ(result.decode.message, "W9XYZ K1ABC/P RR73");
    EXPECT_FALSE(result.decode.off_air);
}

TEST(FeedDatagram, NullAndEmptyStringsAndNonAsciiText) {
    // A null id and a null mode; a message with UTF-8 letters, kept byte for byte.
    DatagramResult result =
        read(hex_bytes("adbccbda 00000002 00000002 ffffffff 01 02932e00 fffffff3 0000000000000000 000005dc"
                       "ffffffff"
                       "00000012 4351204b3141424320464e343220c384c396"  // "CQ K1ABC FN42 ÄÖ"
                       "00 00"));
    ASSERT_TRUE(result.is_decode);
    EXPECT_EQ(result.decode.mode, "");
    EXPECT_EQ(result.decode.message, "CQ K1ABC FN42 \xc3\x84\xc3\x96");
    // An empty and a null message are decodes with nothing to say.
    for (const char* message : {"00000000", "ffffffff"}) {
        result = read(hex_bytes(std::string("adbccbda 00000002 00000002 00000006 57534a542d58 01 02932e00 fffffff3 "
                                            "0000000000000000 000005dc 00000001 7e ") +
                                message + " 00 00"));
        ASSERT_TRUE(result.is_decode) << message;
        EXPECT_EQ(result.decode.message, "") << message;
    }
}

TEST(FeedDatagram, OlderSendersStopBeforeLowConfidenceAndOffAir) {
    std::vector<uint8_t> bytes = hex_bytes(wsjtx_decode);
    bytes.resize(bytes.size() - 2);
    DatagramResult result = read(bytes);
    ASSERT_TRUE(result.is_decode);
    EXPECT_FALSE(result.decode.off_air);
    // Fields added after those are passed over unread.
    bytes = hex_bytes(wsjtx_decode + "01 0000002a 00000003 414243");
    result = read(bytes);
    ASSERT_TRUE(result.is_decode);
    EXPECT_TRUE(result.decode.off_air);
}

TEST(FeedDatagram, ReplayedDecodeIsNotNew) {
    std::vector<uint8_t> bytes = hex_bytes(wsjtx_decode);
    bytes[22] = 0x00;  // New
    const DatagramResult result = read(bytes);
    ASSERT_TRUE(result.is_decode);
    EXPECT_FALSE(result.decode.is_new);
}

TEST(FeedDatagram, WsprDecodes) {
    // WSJT-X's, with the off-air flag at its end.
    DatagramResult result =
        read(hex_bytes("adbccbda 00000002 0000000a"  // type 10 (WSPR Decode)
                       "00000006 57534a542d58 01"
                       "029502c0"             // 43,320,000 ms: 12:02:00
                       "ffffffe8"             // snr -24
                       "3fe0000000000000"     // delta time 0.5
                       "0000000000d71aa7"     // frequency 14,097,063 Hz
                       "ffffffff"             // drift -1
                       "00000005 4b31414243"  // "K1ABC"
                       "00000004 464e3432"    // "FN42"
                       "00000025"             // 37 dBm
                       "00"));                // off air
    ASSERT_TRUE(result.is_decode);
    EXPECT_EQ(result.decode.mode, "WSPR");
    EXPECT_EQ(result.decode.wspr_call, "K1ABC");
    EXPECT_EQ(result.decode.message, "K1ABC FN42 37");
    EXPECT_EQ(result.decode.frequency, "14097063");
    EXPECT_EQ(result.decode.seconds_of_day, 43320);
    EXPECT_EQ(result.decode.snr, -24);
    // JTDX's, which ends at the power; a hashed call and no grid.
    result = read(
        hex_bytes("adbccbda 00000002 0000000a 00000004 4a544458 01 029502c0 ffffffe8 3fe0000000000000 0000000000d71aa7"
                  "00000000 0000000b 3c504a342f4b314142433e 00000000 00000017"));
    ASSERT_TRUE(result.is_decode);
    EXPECT_EQ(result.decode.wspr_call, "<PJ4/K1ABC>");
    EXPECT_EQ(result.decode.message, "<PJ4/K1ABC> 23");
    EXPECT_FALSE(result.decode.off_air);
}

TEST(FeedDatagram, EveryOtherMessageIsPassedOverByItsName) {
    // Heartbeat and Status in full; the rest as far as their id (nothing after it is read).
    const std::string id = "00000006 57534a542d58";
    struct Case {
        std::string fields;
        PassedOver reason;
    };
    const std::vector<Case> cases = {
        {"00000000" + id + "00000003 00000005 322e362e31 00000006 663162336135", PassedOver::heartbeat},
        {"00000001" + id +
             "0000000000d71aa7 00000003 465438 00000000 00000003 2d3133 00000003 465438 00 00 01"
             "000005dc 000005dc 00000005 4b31414243 00000004 464e3432 00000000 00 ffffffff 00 00"
             "ffffffff 0000000f ffffffff",
         PassedOver::status},
        {"00000003" + id, PassedOver::clear},
        {"00000004" + id, PassedOver::reply},
        {"00000005" + id, PassedOver::qso_logged},
        {"00000006" + id, PassedOver::close},
        {"00000007" + id, PassedOver::replay},
        {"00000008" + id + "00", PassedOver::halt_tx},
        {"00000009" + id + "0000000d 544e5820424f4220373320474c 00", PassedOver::free_text},
        {"0000000b" + id + "00000004 464e3432", PassedOver::location},
        {"0000000c" + id, PassedOver::logged_adif},
        {"0000000d" + id, PassedOver::highlight_callsign},
        {"0000000e" + id, PassedOver::switch_configuration},
        {"0000000f" + id, PassedOver::configure},
        {"00000032" + id, PassedOver::other_type},  // JTDX's SetTxDeltaFreq
        {"00000033" + id, PassedOver::other_type},  // JTDX's TriggerCQ
        {"00000010" + id, PassedOver::other_type},
    };
    for (const Case& c : cases) {
        for (const char* schema : {"00000002", "00000003"}) {
            const DatagramResult result = read(hex_bytes(std::string("adbccbda ") + schema + c.fields));
            EXPECT_FALSE(result.is_decode) << c.fields;
            EXPECT_EQ(result.reason, c.reason) << c.fields;
        }
    }
}

TEST(FeedDatagram, AStatusTellsTheSendersDial) {
    // As WSJT-X 2.6 sends it: Id, dial frequency 14,097,063 Hz, mode, DX call, report, Tx mode,
    // Tx enabled, transmitting, decoding, Rx DF, Tx DF, DE call, DE grid, DX grid, watchdog,
    // sub-mode, fast mode, special operation mode, frequency tolerance, T/R period, configuration
    // name, Tx message.
    const std::string status =
        "adbccbda 00000002 00000001 00000006 57534a542d58 0000000000d71aa7"
        "00000003 465438 00000000 00000003 2d3133 00000003 465438 00 00 01"
        "000005dc 000005dc 00000005 4b31414243 00000004 464e3432 00000000 00 ffffffff 00 00"
        "ffffffff 0000000f ffffffff";
    DatagramResult result = read(hex_bytes(status));
    EXPECT_TRUE(result.is_status);
    EXPECT_FALSE(result.is_decode);
    EXPECT_EQ(result.reason, PassedOver::status);
    EXPECT_EQ(result.id, "WSJT-X");
    EXPECT_EQ(result.dial_hz, 14097063u);
    // The tests' own Status reads the same.
    result = read(status_datagram("WSJT-X - IC7300", 7074000));
    EXPECT_TRUE(result.is_status);
    EXPECT_EQ(result.id, "WSJT-X - IC7300");
    EXPECT_EQ(result.dial_hz, 7074000u);
    // Only the Id and the dial are needed: a Status that ends after them is whole, one cut inside
    // them is cut short.
    const std::vector<uint8_t> whole = hex_bytes(status);
    for (size_t size = 12; size <= 30; ++size) {
        result = read(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
        EXPECT_EQ(result.is_status, size == 30) << size;
        EXPECT_EQ(result.reason, size == 30 ? PassedOver::status : PassedOver::truncated) << size;
    }
    // A Decode carries its sender's Id too.
    EXPECT_EQ(read(hex_bytes(wsjtx_decode)).id, "WSJT-X");
}

TEST(FeedDatagram, OtherProtocolsSchemasAndBrokenDecodes) {
    EXPECT_EQ(read(hex_bytes("")).reason, PassedOver::not_wsjtx);
    EXPECT_EQ(read(hex_bytes("adbccb")).reason, PassedOver::not_wsjtx);
    EXPECT_EQ(read(hex_bytes("dacbbcad 00000002 00000002")).reason, PassedOver::not_wsjtx);  // little-endian magic
    EXPECT_EQ(read(hex_bytes("adbccbda 00000001 00000002")).reason, PassedOver::schema);
    EXPECT_EQ(read(hex_bytes("adbccbda 00000004 00000002")).reason, PassedOver::schema);
    EXPECT_EQ(read(hex_bytes("adbccbda 00000002")).reason, PassedOver::truncated);
    // A null time: no time of day to chart.
    std::vector<uint8_t> bytes = hex_bytes(wsjtx_decode);
    for (int i = 23; i < 27; ++i) bytes[static_cast<size_t>(i)] = 0xff;
    EXPECT_EQ(read(bytes).reason, PassedOver::bad_time);
    // Every datagram cut short of the message's end is passed over, and none is read past its end
    // (the sanitizer builds would see it).
    const std::vector<uint8_t> whole = hex_bytes(wsjtx_decode);
    for (size_t size = 12; size + 2 < whole.size(); ++size) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        const DatagramResult result = read(cut);
        EXPECT_FALSE(result.is_decode) << size;
        EXPECT_EQ(result.reason, PassedOver::truncated) << size;
    }
    // A string whose length runs past the datagram's end.
    EXPECT_EQ(read(hex_bytes("adbccbda 00000002 00000002 7fffffff 57")).reason, PassedOver::truncated);
}

}  // namespace
