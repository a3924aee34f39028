// One record of the heard log: the scan reads it (scan.h) and its continuation keeps one
// (scan_shortcuts.h).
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
    std::string item6;       // read, not used
};
