// Shortcut of the scan (scan_whole_times.cpp): plot positions and seconds of whole time fields in
// integers.
#pragma once

#include <cstdint>
#include <string_view>

#include "items/record_numbers.h"

// The numbers of a record whose time text is hh:mm:ss with digits in its three fields, as the rules'
// extended-precision arithmetic gives them; false, having changed nothing, for any other time text.
bool whole_time_numbers(std::string_view time_text, int16_t snr, RecordNumbers& numbers);
