// Days of the UTC calendar: a date to its day count and back, and the day of a moment.
#pragma once

#include <cstdint>
#include <string>

#include "feed/decode.h"

// The day count of a date of the proleptic Gregorian calendar (1970-01-01 is 0).
UtcDay day_of_date(int64_t year, unsigned month, unsigned day);

struct CivilDate {
    int64_t year;
    unsigned month, day;  // 1 to 12, 1 to 31
};
CivilDate date_of_day(UtcDay day);

// "YYYY-MM-DD" of a day count.
std::string date_text(UtcDay day);

// The day and the second of that day of a count of seconds since 1970-01-01 00:00 UTC.
UtcDay day_of_moment(int64_t unix_seconds);
int32_t second_of_moment(int64_t unix_seconds);

// A valid date: month 1 to 12, day within its month.
bool valid_date(int64_t year, unsigned month, unsigned day);
