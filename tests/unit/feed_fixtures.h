// Helpers of the feed's tests: a moment of the calendar, the header line of a log that version
// 0.9.0 starts, datagrams
// written out in hexadecimal, field by field, and WSJT-X's Status and Decode messages made from
// their fields for the tests that send many.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "feed/utc_day.h"

// A moment of the UTC calendar in seconds since 1970-01-01 00:00, for the tests' clocks.
inline int64_t moment(int64_t year, unsigned month, unsigned day, int32_t hours, int32_t minutes, int32_t seconds) {
    return day_of_date(year, month, day) * 86400 + hours * 3600 + minutes * 60 + seconds;
}

inline const std::string heard_log_header_line = "Hearmap heard log 0.9.0,call,message,time,frequency,snr,mode\r\n";

// The bytes of hexadecimal digits; blanks and line breaks between them are only for the eye.
inline std::vector<uint8_t> hex_bytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    return bytes;
}

// The fields of a WSJT-X message in its encoding (Qt's QDataStream, big-endian), after the header
// of schema 2.
struct WsjtxMessage {
    std::vector<uint8_t> bytes;

    explicit WsjtxMessage(uint32_t type) { quint32(0xadbccbdau).quint32(2).quint32(type); }
    WsjtxMessage& unsigned_of(uint64_t value, int count) {
        for (int shift = 8 * (count - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
        return *this;
    }
    WsjtxMessage& quint32(uint32_t value) { return unsigned_of(value, 4); }
    WsjtxMessage& quint64(uint64_t value) { return unsigned_of(value, 8); }
    WsjtxMessage& boolean(bool value) { return unsigned_of(value ? 1 : 0, 1); }
    WsjtxMessage& utf8(const std::string& text) {
        quint32(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
};

// A Status as WSJT-X 2.6 sends it, every field there; only the Id and the dial matter here.
inline std::vector<uint8_t> status_datagram(const std::string& id, uint64_t dial_hz) {
    WsjtxMessage m(1);
    m.utf8(id).quint64(dial_hz).utf8("FT8").utf8("").utf8("").utf8("FT8");
    m.boolean(false).boolean(false).boolean(true);                      // Tx enabled, transmitting, decoding
    m.quint32(1500).quint32(1500).utf8("W9XYZ").utf8("EN37").utf8("");  // Rx DF, Tx DF, DE call and grid, DX grid
    m.boolean(false).utf8("").boolean(false).unsigned_of(0, 1);         // watchdog, sub-mode, fast mode, special mode
    m.quint32(20).quint32(15).utf8("Default").utf8("");  // tolerance, T/R period, configuration, Tx message
    return m.bytes;
}

// A Decode of `message` in a period that began `ms` after midnight: SNR -10, 1500 Hz.
inline std::vector<uint8_t> decode_datagram(const std::string& id, uint32_t ms, const std::string& message,
                                            bool off_air = false, const std::string& mode = "~") {
    WsjtxMessage m(2);
    m.utf8(id).boolean(true).quint32(ms).quint32(static_cast<uint32_t>(-10)).quint64(0).quint32(1500);
    m.utf8(mode).utf8(message).boolean(false).boolean(off_air);
    return m.bytes;
}
