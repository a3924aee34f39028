#include "feed/feed.h"

#include "feed/heard_record.h"
#include "feed/sending_call.h"
#include "feed/wsjtx_datagram.h"

const char* passed_over_text(PassedOver reason) {
    switch (reason) {
    case PassedOver::not_wsjtx: return "datagrams that are no WSJT-X message";
    case PassedOver::schema: return "datagrams of a schema other than 2 and 3";
    case PassedOver::truncated: return "datagrams cut short";
#define HEARMAP_PASSED_OVER_TEXT(name, type, text) \
    case PassedOver::name: return text " datagrams";
        HEARMAP_WSJTX_MESSAGES_PASSED_OVER(HEARMAP_PASSED_OVER_TEXT)
#undef HEARMAP_PASSED_OVER_TEXT
    case PassedOver::other_type: return "datagrams of other types";
    case PassedOver::bad_time: return "decode datagrams without a time of day";
    case PassedOver::blank_line: return "blank lines";
    case PassedOver::transmitted: return "lines of transmissions";
    case PassedOver::band_or_mode_line: return "lines of band and mode";
    case PassedOver::decoder_note: return "lines of the decoder's notes";
    case PassedOver::not_a_decode_line: return "lines that are no decode";
    case PassedOver::line_too_long: return "lines too long";
    case PassedOver::no_sending_call: return "decodes without a sending call";
    case PassedOver::not_new: return "decodes replayed (New false)";
    case PassedOver::off_air: return "decodes off air (--live-only)";
    case PassedOver::older_day: return "decodes of a day before the log's";
    case PassedOver::before_since: return "decodes of a day before --since";
    case PassedOver::lost_while_waiting: return "decodes lost (the log could not be written while they waited)";
    case PassedOver::count_: break;
    }
    return "?";
}

std::string feed_counts_text(const FeedCounts& counts) {
    std::string text = "decodes received: " + std::to_string(counts.decodes) + "\n";
    text += "records written: " + std::to_string(counts.records) + "\n";
    if (counts.waiting > 0) text += "records waiting to be written: " + std::to_string(counts.waiting) + "\n";
    for (int i = 0; i < passed_over_kinds; ++i) {
        if (counts.passed_over[static_cast<size_t>(i)] == 0) continue;
        text += std::string("passed over, ") + passed_over_text(static_cast<PassedOver>(i)) + ": " +
                std::to_string(counts.passed_over[static_cast<size_t>(i)]) + "\n";
    }
    return text;
}

namespace {

// WSPR's messages are "CALL GRID POWER": the call comes first, no addressee before it.
bool is_wspr_mode(const std::string& mode) { return mode == "WSPR" || mode == "FST4W"; }

}  // namespace

void Feed::take_decode(const Decode& decode) {
    ++counts_.decodes;
    if (!decode.is_new) return counts_.pass(PassedOver::not_new);
    if (live_only_ && decode.off_air) return counts_.pass(PassedOver::off_air);
    const std::string call =
        is_wspr_mode(decode.mode)
            ? wspr_sending_call(decode.wspr_call.empty() ? message_first_word(decode.message) : decode.wspr_call)
            : sending_call(decode.message);
    if (call.empty()) return counts_.pass(PassedOver::no_sending_call);
    // Written, waiting or passed over by its day: the log counts it. A record that waits is the
    // operator's as much as one written at once, so it alerts too.
    if (log_.write(decode, call) != WriteOutcome::older_day && watcher_) watcher_(decode, heard_item(call, call_cap));
}

FeedCounts Feed::counts() const {
    FeedCounts counts = counts_;
    const LogCounts log = log_.counts();
    counts.records = log.written;
    counts.waiting = log.waiting;
    counts.passed_over[static_cast<size_t>(PassedOver::older_day)] += log.older_day;
    counts.passed_over[static_cast<size_t>(PassedOver::lost_while_waiting)] += log.lost;
    return counts;
}

void Feed::take_datagram(const uint8_t* bytes, size_t size) {
    const DatagramResult result = read_wsjtx_datagram(bytes, size);
    if (result.is_decode) take_decode(result.decode);
    else counts_.pass(result.reason);
}

void Feed::take_line(std::string_view line, LineContext& context, UtcDay since) {
    const LineResult result = read_decode_line(line, context);
    if (!result.is_decode) return counts_.pass(result.reason);
    if (since != unknown_day && result.decode.day != unknown_day && result.decode.day < since) {
        ++counts_.decodes;
        return counts_.pass(PassedOver::before_since);
    }
    take_decode(result.decode);
}
