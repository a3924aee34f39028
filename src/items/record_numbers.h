// The numbers the scan works out of a heard-log record. Declared with the item reader so that the
// reader running ahead can carry them with a plain record it found, worked out on its thread by
// the scan's own function (PlainRecord::worked_out, item_file_read_ahead.h).
#pragma once

#include <cstdint>

// The seconds of the day and the spot's offsets from the chart origin.
struct RecordNumbers {
    int32_t seconds = 0;
    int32_t plot_x = 0;
    int32_t plot_y = 0;
};
