// The heard log as the feed writes it: whole records only, a header line at the start of a new
// log, and the day's move: at the first decode of a new UTC day the log is moved aside to
// NAME-YYYY-MM-DD.EXT (the day it holds) and a new one is started, so that the chart shows today.
// Records that cannot be written (a full disk, the folder gone, a device away) wait in memory, in
// order, and are written when the log can be written again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform_file.h"
#include "feed/decode.h"

// Seconds since 1970-01-01 00:00 UTC; the tests put in a clock of their own.
using UtcClock = std::function<int64_t()>;
int64_t system_utc_seconds();
// Milliseconds of a clock that only goes forward (the system's steady clock); the tests put in
// their own.
using SteadyClock = std::function<int64_t()>;
int64_t system_steady_milliseconds();

// Where the extension of the log's name begins: at its last dot, unless the name has none or
// begins with it (".log" is a name); the path's size when it has none.
size_t extension_start(const std::string& path);

// The name the log of `day` is moved to: "heard.txt" -> "heard-2026-12-16.txt", "heard" ->
// "heard-2026-12-16"; a second move of the same day gets "-2" before the extension, and so on.
// `extension_at` says where the extension begins when the name's own dots do not (a band's log
// "heard-1.25m" has none).
std::string day_log_name(const std::string& path, UtcDay day, int serial = 1, size_t extension_at = std::string::npos);

// The day a decode belongs to: its own date where the source gave one; else today (UTC), but for
// a decode of the last minutes before midnight handed over in the first minutes after it (decoding
// takes time): that one belongs to the day before. A decode of a recording with any other time of
// day counts as today's.
constexpr int32_t day_edge_seconds = 15 * 60;
UtcDay day_of_decode(const Decode& decode, int64_t now);

// What became of a record handed to the log: written, passed over as a day before the log's, or
// waiting in memory for the log to be writable again.
enum class WriteOutcome { written, older_day, waiting };

struct LogCounts {
    uint64_t written = 0;    // records written
    uint64_t older_day = 0;  // passed over: of a day before the log's
    uint64_t lost = 0;       // never written: let go beyond the bound of waiting ones, or at the end
    size_t waiting = 0;      // waiting in memory now
};

class HeardLog {
public:
    // At most this many records wait in memory (about 10 MB); beyond it the oldest are let go.
    static constexpr size_t default_waiting_bound = 100000;

    // `extension_at`: where the extension of the name begins for the day's move (see
    // day_log_name); by default where its own last dot says.
    HeardLog(std::string path, std::string version, bool rotate, UtcClock clock,
             SteadyClock steady = system_steady_milliseconds, size_t waiting_bound = default_waiting_bound,
             size_t extension_at = std::string::npos);
    ~HeardLog();
    HeardLog(const HeardLog&) = delete;
    HeardLog& operator=(const HeardLog&) = delete;

    // Opens the log when the feed starts: a new (or empty) file gets its header; an existing one
    // is taken up only when it begins with a heard log's header line (the feed's own), and its end
    // is made whole first (see open_file). "" or why it cannot be written; refused() then tells
    // that a file is there that is no heard log, which is left as it was.
    std::string open();
    bool refused() const { return refused_; }

    // Hands the record of `decode`, sent by `call`, to the log of its day. Behind records that
    // wait, it waits too.
    WriteOutcome write(const Decode& decode, std::string_view call);

    // Tries again to write what waits; the feed's loop calls it at every turn.
    void write_waiting();

    // At the end of the feed: one more try, and what still waits is counted as lost (and said).
    void finish();

    // What the user is to be told since the last call: writing stopped and why, how many wait,
    // writing works again, an unfinished record cut off the log's end.
    std::vector<std::string> take_messages();

    LogCounts counts() const {
        LogCounts counts = counts_;
        counts.waiting = waiting_.size();
        return counts;
    }
    const std::string& path() const { return path_; }
    UtcDay day() const { return day_; }

private:
    struct Waiting {
        std::string record;
        UtcDay day;
    };
    enum class Attempt { written, older_day, failed };

    std::string open_file();
    uint64_t make_end_whole(uint64_t header_length, uint64_t size);
    bool move_aside();
    Attempt write_one(const Waiting& waiting);
    void close_file();
    bool still_the_log();
    void stopped(const std::string& problem);
    void say(std::string text) { messages_.push_back(std::move(text)); }

    std::string path_, version_;
    bool rotate_;
    UtcClock clock_;
    SteadyClock steady_;
    size_t waiting_bound_;
    size_t extension_at_;
    PlatformFileHandle handle_ = no_platform_file;
    bool refused_ = false;
    // What the next record is preceded by: a line break where the log ends inside a line that
    // could not be cut off.
    std::string line_break_first_;
    // Part of the last record stayed at the log's end and could not be taken back; the record
    // waits to be written again.
    bool torn_record_ = false;
    // The day the log holds (of its first record); unknown while it holds none. A log whose
    // move was refused keeps its day while it takes the next day's records.
    UtcDay day_ = unknown_day;
    int64_t last_name_check_ = INT64_MIN;
    std::deque<Waiting> waiting_;
    LogCounts counts_;
    // Writing has stopped: since when, for which reason (last said), how many were let go since,
    // and when the count of waiting records was last said.
    bool stopped_ = false;
    std::string stop_reason_, move_warning_;
    uint64_t lost_since_stop_ = 0;
    int64_t waiting_said_at_ = 0;
    size_t waiting_said_ = 0;
    std::vector<std::string> messages_;
};
