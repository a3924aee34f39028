// Helpers of the feed's tests: the header line of a log that version 0.9.0 starts, and datagrams
// written out in hexadecimal, field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
