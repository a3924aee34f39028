// Shortcut of the scan (scan_listed_filter.cpp): calls that cannot be watched or the own call, told
// at once.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/settings.h"

// The first bytes and lengths of the watched calls and the own call, noted at the start of every
// scan.
struct ListedCallFilter {
    uint64_t lengths_by_first_byte[256] = {};  // bit n set: one of them has n bytes and begins with it
};

ListedCallFilter listed_call_filter(const Settings& settings);

// False when the call equals none of the watched calls and the own call, as every comparison of
// the classification would find; true when it may equal one of them.
bool may_be_listed(const ListedCallFilter& filter, std::string_view call);
