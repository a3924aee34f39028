// The heard log as the feed writes it: one record per write, a header line at the start of a new
// log, and the day's move: at the first decode of a new UTC day the log is moved aside to
// NAME-YYYY-MM-DD.EXT (the day it holds) and a new one is started, so that the chart shows today.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/platform_file.h"
#include "feed/decode.h"

// Seconds since 1970-01-01 00:00 UTC; the tests put in a clock of their own.
using UtcClock = std::function<int64_t()>;
int64_t system_utc_seconds();

// The name the log of `day` is moved to: "heard.txt" -> "heard-2026-12-16.txt", "heard" ->
// "heard-2026-12-16"; a second move of the same day gets "-2" before the extension, and so on.
std::string day_log_name(const std::string& path, UtcDay day, int serial = 1);

// The day a decode belongs to: its own date where the source gave one; else today (UTC), but for
// a decode of the last minutes before midnight handed over in the first minutes after it (decoding
// takes time): that one belongs to the day before. A decode of a recording with any other time of
// day counts as today's.
constexpr int32_t day_edge_seconds = 15 * 60;
UtcDay day_of_decode(const Decode& decode, int64_t now);

enum class WriteOutcome { written, older_day, failed };

class HeardLog {
public:
    HeardLog(std::string path, std::string version, bool rotate, UtcClock clock);
    ~HeardLog();
    HeardLog(const HeardLog&) = delete;
    HeardLog& operator=(const HeardLog&) = delete;

    // Opens the log (creating it, with its header). "" or why it cannot be written.
    std::string open();

    // Writes the record of `decode`, sent by `call`, into the log of its day.
    WriteOutcome write(const Decode& decode, std::string_view call);

    // What went wrong at the last failed write or move, for the one line the program prints; ""
    // once it was printed (take_warning empties it).
    std::string take_warning();

    const std::string& path() const { return path_; }
    UtcDay day() const { return day_; }

private:
    std::string open_file();
    bool move_aside();
    void warn(const std::string& text);

    std::string path_, version_;
    bool rotate_;
    UtcClock clock_;
    PlatformFileHandle handle_ = no_platform_file;
    // The day the log holds (of its first record); unknown while it holds none. A log whose
    // move was refused keeps its day while it takes the next day's records.
    UtcDay day_ = unknown_day;
    int64_t last_name_check_ = INT64_MIN;
    std::string warning_, last_warning_;
};
