// What every record the feed writes must be, whatever came in: six items (five commas), no
// double quote, no control byte but the closing CR LF, each item within its cap, the time
// "hh:mm:ss" of a time of day and the SNR a 16-bit number, so that hearmap reads it as one record.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "feed/decode.h"
#include "feed/heard_record.h"
#include "feed/sending_call.h"

inline void check_record_of(const Decode& decode) {
    const std::string call = sending_call(decode.message);
    if (!call.empty() && !looks_like_call(call)) {
        std::fprintf(stderr, "sending call '%s' is no call\n", call.c_str());
        std::abort();
    }
    const std::string record = heard_record(decode, call.empty() ? "K1ABC" : call);
    if (record.size() < 2 || record.compare(record.size() - 2, 2, "\r\n") != 0) std::abort();
    std::string items[6];
    int item = 0;
    for (size_t i = 0; i + 2 < record.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(record[i]);
        if (byte < 32 || byte == 127 || byte == '"') {
            std::fprintf(stderr, "byte %u in the record\n", byte);
            std::abort();
        }
        if (byte == ',') {
            if (++item > 5) std::abort();
            continue;
        }
        items[item] += record[i];
    }
    if (item != 5) std::abort();
    const size_t caps[6] = {call_cap, message_cap, 8, frequency_cap, 6, mode_cap};
    for (int i = 0; i < 6; ++i)
        if (items[i].size() > caps[i]) {
            std::fprintf(stderr, "item %d too long: '%s'\n", i + 1, items[i].c_str());
            std::abort();
        }
    const std::string& time = items[2];
    if (time.size() != 8 || time[2] != ':' || time[5] != ':' || (time[0] - '0') * 10 + (time[1] - '0') > 23 ||
        time[3] > '5' || time[6] > '5')
        std::abort();
    const long snr = std::strtol(items[4].c_str(), nullptr, 10);
    if (snr < -32768 || snr > 32767) std::abort();
}
