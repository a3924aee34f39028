// One record of the heard log, and the values the scan's rules keep of the records: the scan works
// on them (scan.h) and its continuation keeps a copy of them (scan_continuation.h).
#pragma once

#include <cstdint>
#include <string>

// One record of the heard log, fields in file order.
struct SpotRecord {
    std::string call;
    std::string match_text;  // joined after the call for the echo test
    std::string time_text;   // hh:mm:ss by character positions
    std::string item4;       // read, not used
    int16_t snr = 0;
    std::string item6;  // read, not used
};

// What the rules keep from record to record and from one scan to the next: the record read last,
// the call, match text and seconds of the one before it, its own seconds, and the other-calls list.
struct ScanValues {
    SpotRecord current;
    std::string prev_call;
    std::string prev_match_text;
    int32_t prev_seconds = 0;
    int32_t seconds = 0;
    std::string other_calls;  // every unlisted call of this scan, each followed by one blank
};
