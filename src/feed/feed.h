// The feed: decodes in, records out. Whatever the source, a decode goes the same way: a replay is
// not written again, an off-air decode is left out when only live ones are wanted, a message with
// no sending call is not written; the rest become records of the heard log. Every datagram, line
// and decode passed over is counted by its reason.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/decode.h"
#include "feed/decode_line.h"
#include "feed/heard_log.h"

struct FeedCounts {
    uint64_t decodes = 0;  // decodes received, written or not
    uint64_t records = 0;  // records written
    uint64_t waiting = 0;  // records waiting in memory for the log to be writable
    std::array<uint64_t, passed_over_kinds> passed_over{};

    void pass(PassedOver reason) { ++passed_over[static_cast<size_t>(reason)]; }
};

// The --stats text: one line each for the decodes and records, then one per reason met.
std::string feed_counts_text(const FeedCounts& counts);

class Feed {
public:
    Feed(HeardLog& log, bool live_only) : log_(log), live_only_(live_only) {}

    void take_decode(const Decode& decode);
    void take_datagram(const uint8_t* bytes, size_t size);
    // A line of a decoder; with `since`, a decode dated before that day is passed over.
    void take_line(std::string_view line, LineContext& context, UtcDay since = unknown_day);
    void pass(PassedOver reason) { counts_.pass(reason); }

    // Called with each decode that became a record, once it is written, and the record's call
    // item: what the alerts look at.
    using RecordWatcher = std::function<void(const Decode& decode, const std::string& call)>;
    void watch_records(RecordWatcher watcher) { watcher_ = std::move(watcher); }

    // The feed's own counts with the log's: the records written, waiting, passed over by their day
    // and lost.
    FeedCounts counts() const;

private:
    HeardLog& log_;
    bool live_only_;
    FeedCounts counts_;
    RecordWatcher watcher_;
};
