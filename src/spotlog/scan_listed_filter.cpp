// Shortcut of the scan: calls that cannot be watched or the own call, told at once.
//
// The rules compare every call with the six watched calls and the own call. Texts are equal only
// when they are as long and begin with the same byte, so the first bytes and lengths of those seven
// calls, noted at the start of the scan, tell most calls of a log apart from all of them at once:
// for those, every comparison would find no match.
#include "spotlog/scan_listed_filter.h"

ListedCallFilter listed_call_filter(const Settings& settings) {
    ListedCallFilter filter;
    for (int k = 1; k <= 7; ++k) {
        const std::string& listed = k <= 6 ? settings.watch_calls[k] : settings.own_call;
        if (!listed.empty() && listed.size() < 64)
            filter.lengths_by_first_byte[static_cast<uint8_t>(listed[0])] |= uint64_t{1} << listed.size();
    }
    return filter;
}

bool may_be_listed(const ListedCallFilter& filter, std::string_view call) {
    // Empty calls and calls of 64 bytes or more are not noted: they are compared.
    if (call.empty() || call.size() >= 64) return true;
    return (filter.lengths_by_first_byte[static_cast<uint8_t>(call[0])] >> call.size() & 1) != 0;
}
