// One decode as the decoders hand it over, whichever way it came (a WSJT-X datagram, a line of
// ALL.TXT, a line that jt9 printed), and the reasons a datagram, a line or a decode is passed over.
#pragma once

#include <cstdint>
#include <string>

// A day of the UTC calendar as a count of days since 1970-01-01.
using UtcDay = int64_t;
constexpr UtcDay unknown_day = INT64_MIN;

struct Decode {
    std::string message;         // the decoded text, as the decoder shows it
    std::string wspr_call;       // WSPR: the callsign the decoder read out (the message holds it too)
    int32_t seconds_of_day = 0;  // UTC time of day of the decode, 0 to 86399
    UtcDay day = unknown_day;    // where the source tells the date (ALL.TXT); else the clock's day
    std::string frequency;       // audio offset in Hz, WSPR: the radio frequency in Hz (digits)
    int32_t snr = 0;             // whole dB
    std::string mode;            // FT8, FT4, ... (the mode character already turned into its name)
    bool is_new = true;          // false: a replay of an older decode to a newly started listener
    bool off_air = false;        // decoded from a recording the user opened, not from the radio
    uint64_t dial_hz = 0;        // the dial frequency when its period began, in Hz; 0 when not known
};

// WSJT-X's messages that bring no decode: the reason they are passed over, the number of their type
// in a datagram and their name in WSJT-X's documentation (NetworkMessage.hpp). The one list of
// them: the reasons below, the datagram reader's types and the --stats lines are made from it.
// Types 2 (Decode) and 10 (WSPR Decode) bring decodes and are read.
#define HEARMAP_WSJTX_MESSAGES_PASSED_OVER(X)           \
    X(heartbeat, 0, "Heartbeat")                        \
    X(status, 1, "Status")                              \
    X(clear, 3, "Clear")                                \
    X(reply, 4, "Reply")                                \
    X(qso_logged, 5, "QSO Logged")                      \
    X(close, 6, "Close")                                \
    X(replay, 7, "Replay")                              \
    X(halt_tx, 8, "Halt Tx")                            \
    X(free_text, 9, "Free Text")                        \
    X(location, 11, "Location")                         \
    X(logged_adif, 12, "Logged ADIF")                   \
    X(highlight_callsign, 13, "Highlight Callsign")     \
    X(switch_configuration, 14, "Switch Configuration") \
    X(configure, 15, "Configure")

// Why something was not written. One list, one text each (the --stats lines).
// clang-format off
enum class PassedOver : int {
    // datagrams
    not_wsjtx,          // no magic number: not a WSJT-X message at all
    schema,             // a schema other than 2 and 3
    truncated,          // ends inside a field that the type needs
#define HEARMAP_PASSED_OVER_MESSAGE(name, type, text) name,
    HEARMAP_WSJTX_MESSAGES_PASSED_OVER(HEARMAP_PASSED_OVER_MESSAGE)
#undef HEARMAP_PASSED_OVER_MESSAGE
    other_type,         // a type this program does not know (newer WSJT-X, JTDX's own)
    bad_time,           // a decode whose time is not a time of day (null QTime)
    // lines
    blank_line,
    transmitted,        // the decoder's own transmission, written to ALL.TXT beside the decodes
    band_or_mode_line,  // JTDX's "dial frequency and mode" lines, old WSJT-X's date lines
    decoder_note,       // jt9's own lines (<DecodeFinished>, EOF notes)
    not_a_decode_line,  // anything else: garbage, a format this program does not read
    line_too_long,
    // decodes
    no_sending_call,    // free text, telemetry: nobody's call to chart
    not_new,            // a replay (the New flag false): written when it first came
    off_air,            // with --live-only: decoded from a recording
    no_band,            // with --band: the band it was heard on is not known
    other_band,         // with --band: heard on a band not chosen
    older_day,          // backfilled from a day before the log's day
    before_since,       // backfilled from a day before --since today
    lost_while_waiting, // waited in memory for a log that could not be written, and let go
    count_
};
// clang-format on

constexpr int passed_over_kinds = static_cast<int>(PassedOver::count_);

// What the --stats lines call it.
const char* passed_over_text(PassedOver reason);
