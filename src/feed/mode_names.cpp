/*
 * Two separate lookups over fixed tables: a mark gives a mode name, and a name, matched whole and
 * case by case, gives a period length.
 */
#include "feed/mode_names.h"

const char* mode_of_character(char mark) {
    switch (mark) {
    case '~': return "FT8";
    case '+': return "FT4";
    case '#': return "JT65";
    case '@': return "JT9";
    case '$': return "JT4";
    case ':': return "Q65";
    case '`': return "FST4";
    case '&': return "MSK144";
    default: return nullptr;
    }
}

int64_t period_ms_of_mode(std::string_view mode) {
    struct Period {
        std::string_view mode;
        int64_t ms;
    };
    // FST4W and WSPR have no mark above, so only a caller that already holds the name finds their
    // 120000 ms.
    static constexpr Period periods[] = {
        {"FT8", 15000}, {"FT4", 7500},   {"JT65", 60000},   {"JT9", 60000},    {"JT4", 60000},
        {"Q65", 60000}, {"FST4", 60000}, {"FST4W", 120000}, {"MSK144", 15000}, {"WSPR", 120000},
    };
    for (const Period& period : periods)
        if (period.mode == mode) return period.ms;
    return 60000;
}
