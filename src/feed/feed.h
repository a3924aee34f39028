// The feed: decodes in, records out. Whatever the source, a decode goes the same way: a replay is
// not written again, an off-air decode is left out when only live ones are wanted, a message with
// no sending call is not written, and with a choice of bands one heard on another band (or on no
// known band) is left out; the rest become records of the heard log, and with a log per band of
// their band's log too. Every datagram, line and decode passed over is counted by its reason; the
// band of each source's last decode is kept, and said when it changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/band_logs.h"
#include "feed/bands.h"
#include "feed/decode.h"
#include "feed/decode_line.h"
#include "feed/heard_log.h"
#include "feed/udp_decoders.h"

struct FeedCounts {
    uint64_t decodes = 0;  // decodes received, written or not
    uint64_t records = 0;  // records written
    uint64_t waiting = 0;  // records waiting in memory for the log to be writable
    std::array<uint64_t, passed_over_kinds> passed_over{};
    struct BandLog {
        std::string path;
        LogCounts counts;
    };
    std::vector<BandLog> band_logs;  // with a log per band, each band's made so far
    struct SourceBand {
        std::string source;
        std::string band;  // "20m (dial 14.074 MHz)", "no known band (dial 27.255 MHz)"
    };
    std::vector<SourceBand> last_bands;  // each source's last decode, in the order they first came

    void pass(PassedOver reason) { ++passed_over[static_cast<size_t>(reason)]; }
};

// The --stats text: one line each for the decodes and records, the records of each band's log,
// one line per reason met, and the band of each source's last decode.
std::string feed_counts_text(const FeedCounts& counts);

// Which decodes go where by the band they were heard on.
struct BandChoice {
    std::vector<const Band*> only;  // --band: only the decodes of these (none given: every decode)
    BandLogs* per_band = nullptr;   // --log-per-band: each band's decodes also into its own log
};

class Feed {
public:
    Feed(HeardLog& log, bool live_only, BandChoice bands = {})
        : log_(log), live_only_(live_only), bands_(std::move(bands)) {}

    // A decode of `source`, the name the user knows it by ("" for one not told apart).
    void take_decode(const Decode& decode, std::string_view source = {});
    // A datagram that came to the port of `decoders`: a Status notes a decoder's dial, a decode
    // takes the dial it was heard on.
    void take_datagram(const uint8_t* bytes, size_t size, UdpDecoders& decoders);
    // A line of a decoder; with `since`, a decode dated before that day is passed over.
    void take_line(std::string_view line, LineContext& context, UtcDay since = unknown_day,
                   std::string_view source = {});
    void pass(PassedOver reason) { counts_.pass(reason); }

    // Called with each decode that became a record, once it is written, and the record's call
    // item: what the alerts look at.
    using RecordWatcher = std::function<void(const Decode& decode, const std::string& call)>;
    void watch_records(RecordWatcher watcher) { watcher_ = std::move(watcher); }

    // For every log the feed writes (the named log and the band logs): what waits is tried again;
    // at the end what still waits is lost; what the user is to be told, with what the feed itself
    // says (a source's band changed).
    void write_waiting();
    void finish();
    std::vector<std::string> take_messages();

    // The feed's own counts with the logs': the records written, waiting, passed over by their
    // day and lost.
    FeedCounts counts() const;

    // At most this many sources' bands are kept (each decoder Id a datagram brings is a source).
    static constexpr size_t kept_sources = 256;

private:
    void note_band(std::string_view source, const Band* band, uint64_t dial_hz);

    struct SourceBand {
        std::string source;
        const Band* band;
        uint64_t dial_hz;
    };

    HeardLog& log_;
    bool live_only_;
    BandChoice bands_;
    FeedCounts counts_;
    RecordWatcher watcher_;
    std::vector<SourceBand> source_bands_;
    std::vector<std::string> messages_;
};
