/*
 * Converts dates to day counts and back, and splits seconds into a day and a second of it. Both
 * calendar directions start the year on 1 March, which puts the leap day last and lets one formula
 * give the month offsets. day_of_date does not check its date; valid_date does that.
 */
#include "feed/utc_day.h"

#include <cstdio>

// The day counts follow the well-known civil-calendar arithmetic on eras of 400 years.
UtcDay day_of_date(int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
    const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // For 1970-01-01 the year becomes 1969: era 4, year of era 369, day of year 306, day of era
    // 135080. 584388 + 135080 - 719468 gives 0.
    return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
}

CivilDate date_of_day(UtcDay days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
    const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned mp = (5 * day_of_year + 2) / 153;
    const unsigned day = day_of_year - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = static_cast<int64_t>(year_of_era) + era * 400 + (month <= 2);
    return {year, month, day};
}

std::string date_text(UtcDay days) {
    const CivilDate date = date_of_day(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year), date.month, date.day);
    return text;
}

UtcDay day_of_moment(int64_t unix_seconds) {
    // Rounds down before 1970 too, where plain division would round towards zero: second -1 is day
    // -1, and second_of_moment gives 86399 for it.
    return unix_seconds >= 0 ? unix_seconds / 86400 : -((-unix_seconds + 86399) / 86400);
}

int32_t second_of_moment(int64_t unix_seconds) {
    return static_cast<int32_t>(unix_seconds - day_of_moment(unix_seconds) * 86400);
}

bool valid_date(int64_t year, unsigned month, unsigned day) {
    static const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}
