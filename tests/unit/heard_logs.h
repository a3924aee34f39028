// Heard logs for the tests, made from a seed: realistic ones (a few busy stations, echoes, the
// watched calls among them) and hostile ones (control bytes, long and odd calls, odd times and SNRs,
// records one item short or long, odd line breaks).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/settings.h"

// A seeded generator (splitmix64) that gives the same sequence everywhere.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(below(static_cast<int>(items.size())))];
    }
    double real(double low, double high) {
        return low + (high - low) * static_cast<double>(next() >> 11) / 9007199254740992.0;
    }
};

inline const std::vector<uint8_t> control_bytes = {7, 9, 10, 11, 12, 13, 28, 29, 30, 31};

inline std::string letters_and_digits(Random& random, int count) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text;
    for (int i = 0; i < count; ++i) text += alphabet[random.below(36)];
    return text;
}

// Bytes of any kind: mostly printable, some control bytes, some of any value; now and then long.
inline std::string random_text(Random& random) {
    std::string text;
    const int length = random.chance(20) ? random.between(60, 200) : random.between(0, 30);
    for (int i = 0; i < length; ++i) {
        if (random.chance(8)) text += static_cast<char>(random.pick(control_bytes));
        else if (random.chance(10)) text += static_cast<char>(random.below(256));
        else text += static_cast<char>(random.between(32, 126));
    }
    return text;
}

inline std::string plain_call(Random& random) {
    static const std::vector<std::string> prefixes = {"G",  "M",  "2E", "DL", "F",  "K",  "W",  "N",  "JA", "VK",
                                                      "PY", "EA", "I",  "OH", "SM", "UA", "ZS", "VE", "9M"};
    std::string call = random.pick(prefixes) + std::to_string(random.below(10));
    for (int i = random.between(1, 3); i > 0; --i) call += static_cast<char>('A' + random.below(26));
    return call;
}

// A call made to reach the odd corners of the text rules.
inline std::string hostile_call(Random& random, const std::vector<std::string>& pool) {
    switch (random.below(11)) {
    case 10:  // about as long as the latest-spot line or the echo line leaves room for
        return letters_and_digits(random, random.chance(50) ? random.between(9, 14) : random.between(35, 40));
    case 0:  // long enough to wrap, move pieces to the next row and scroll
        return letters_and_digits(random, random.between(20, 200));
    case 1: {  // control bytes among the letters
        std::string call = plain_call(random);
        for (int i = random.between(1, 4); i > 0; --i)
            call.insert(static_cast<size_t>(random.below(static_cast<int>(call.size()) + 1)), 1,
                        static_cast<char>(random.pick(control_bytes)));
        return call;
    }
    case 2: {  // glyphs of the other low bytes and of the upper half
        std::string call = plain_call(random);
        for (int i = random.between(1, 3); i > 0; --i) {
            const int byte = random.chance(50)
                                 ? random.pick(std::vector<int>{1, 2, 3, 4, 5, 6, 8, 14, 15, 20, 25, 27, 0})
                                 : random.between(128, 255);
            call.insert(static_cast<size_t>(random.below(static_cast<int>(call.size()) + 1)), 1,
                        static_cast<char>(byte));
        }
        return call;
    }
    case 3:  // blanks inside: a needle that spans words of the other-calls list
        return plain_call(random) + " " + plain_call(random);
    case 4: return "";
    case 5: {  // a piece of a call already heard
        const std::string& whole = random.pick(pool);
        if (whole.empty()) return whole;
        const size_t first = static_cast<size_t>(random.below(static_cast<int>(whole.size())));
        return whole.substr(first, static_cast<size_t>(random.between(1, static_cast<int>(whole.size() - first))));
    }
    case 6:  // quoted, with a comma and a line break inside
        return "\"" + plain_call(random) + ",\r\n" + plain_call(random) + "\"";
    case 7: {  // the tail of one call and the head of the next
        const std::string& tail = random.pick(pool);
        return (tail.empty() ? tail : tail.substr(1)) + " " + random.pick(pool).substr(0, 2);
    }
    case 8:
        return letters_and_digits(random, random.between(50, 90)) +
               std::string(1, static_cast<char>(random.pick(control_bytes)));
    default: return std::string(1, static_cast<char>(random.between(33, 126)));
    }
}

inline std::string clock_text(int64_t seconds) {
    char text[16];
    const int64_t day = seconds % 86400;
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(day / 3600), static_cast<int>(day / 60 % 60),
                  static_cast<int>(day % 60));
    return text;
}

inline std::string hostile_time(Random& random, int64_t seconds) {
    static const std::vector<std::string> odd = {"7:5",
                                                 "99:99:99",
                                                 "",
                                                 "ab:cd:ef",
                                                 "&H1F:&O7:1e1",
                                                 "-5:30:00",
                                                 " 1 2:3 4:5 6",
                                                 "23:59:59.5",
                                                 "1.5:2.5:3.5",
                                                 "+1:-2:+3",
                                                 "&h:&o:&",
                                                 "123456789012345678901234",
                                                 "24:00:00",
                                                 "30:15:00",
                                                 "1e",
                                                 "9",
                                                 "00:00:00",
                                                 "12:34",
                                                 "\t12:\t34:56",
                                                 "1d2:3e1:4E"};
    if (random.chance(60)) return random.pick(odd);
    std::string text = clock_text(seconds);
    text[static_cast<size_t>(random.below(8))] = static_cast<char>(random.between(32, 126));
    return text;
}

inline std::string hostile_snr(Random& random) {
    static const std::vector<std::string> odd = {
        "40000", "-40000", "32767", "-32768", "32768", "1e10",  "&HFFFF", "&O777", "2.5",    "3.5",
        "abc",   "",       " 12",   "\t5",    "12 34", "1e400", "-0",     "+7",    "&H8000", "99999999999999999999"};
    if (random.chance(50)) return random.pick(odd);
    return std::to_string(random.between(-40, 60));  // off the chart, onto the text rows
}

struct LogPlan {
    bool hostile = false;
    std::vector<std::string> pool;  // the stations, busiest first
    Settings settings;
};

inline LogPlan plan_log(Random& random, bool hostile) {
    LogPlan plan;
    plan.hostile = hostile;
    const int stations = random.between(3, hostile ? 80 : 600);
    for (int i = 0; i < stations; ++i) plan.pool.push_back(plain_call(random));
    if (hostile)
        for (int i = random.between(1, 10); i > 0; --i) plan.pool.push_back(hostile_call(random, plan.pool));
    static const std::vector<std::string> switches = {"Y", "Y", "Y", "N", "y", ""};
    plan.settings.echo_display = random.pick(switches);
    plan.settings.own_call = random.chance(90) ? random.pick(plan.pool) : "";
    for (int k = 1; k <= 6; ++k) plan.settings.watch_calls[k] = random.chance(85) ? random.pick(plan.pool) : "";
    if (random.chance(10)) plan.settings.watch_calls[random.between(1, 6)] = plan.settings.own_call;
    return plan;
}

// Records from time `start` on; returns the log's bytes and moves `start` past them.
inline std::string make_records(Random& random, const LogPlan& plan, int count, int64_t& clock) {
    std::string bytes;
    std::string previous_call, previous_match;
    for (int i = 0; i < count; ++i) {
        clock += random.between(0, plan.hostile ? 20000 : 300);
        std::string call, match = "JO" + std::to_string(random.between(10, 99));
        std::string time = clock_text(clock);
        if (!previous_call.empty() && random.chance(plan.hostile ? 10 : 2)) {
            call = previous_call;  // an echo: the same call and match text within 20 seconds
            match = previous_match;
            clock += random.between(1, 25);
            time = clock_text(clock);
        } else {
            // A few stations are heard very often, most rarely.
            const size_t rank = static_cast<size_t>(random.below(random.below(static_cast<int>(plan.pool.size())) + 1));
            call = plan.pool[rank];
        }
        std::string snr = std::to_string(random.between(-24, 20));
        std::string item4 = "14.074", item6 = "FT8";
        if (plan.hostile) {
            if (random.chance(15)) call = hostile_call(random, plan.pool);
            if (random.chance(15)) time = hostile_time(random, clock);
            if (random.chance(20)) snr = hostile_snr(random);
            if (random.chance(3)) match = "";
        }
        previous_call = call, previous_match = match;
        std::vector<std::string> items = {call, match, time, item4, snr, item6};
        if (plan.hostile && random.chance(3)) items.pop_back();          // a record one item short
        if (plan.hostile && random.chance(3)) items.push_back("extra");  // or one too long
        for (size_t k = 0; k < items.size(); ++k) bytes += (k ? "," : "") + items[k];
        static const std::vector<std::string> breaks = {"\r\n", "\r\n", "\n", "\r", "\n\r", "\r\n\r\n"};
        bytes += plan.hostile ? random.pick(breaks) : "\r\n";
    }
    return bytes;
}
