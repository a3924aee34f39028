/*
 * Decodes come in as datagrams, lines or ready-made, and all end in take_decode, which either
 * counts one reason for passing a decode over or hands it to the log, the log of its band and the
 * watcher. The datagram and line readers do only what must come first: the dial is filled in from
 * the decoder's known state, and decodes dated too early are dropped. The logs keep their own
 * counts and messages; counts() and take_messages() gather these with the feed's own when asked.
 * The text functions at the top turn the gathered counts into lines for the user.
 */
#include "feed/feed.h"

#include <algorithm>
#include <utility>

#include "feed/heard_record.h"
#include "feed/sending_call.h"
#include "feed/wsjtx_datagram.h"

const char* passed_over_text(PassedOver reason) {
    switch (reason) {
    case PassedOver::not_wsjtx: return "datagrams that are no WSJT-X message";
    case PassedOver::schema: return "datagrams of a schema other than 2 and 3";
    case PassedOver::truncated: return "datagrams cut short";
// Each entry of the list becomes one case. The entry's text must be a string literal, since it is
// joined to " datagrams" by literal concatenation; its type is not used here.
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
    case PassedOver::no_band: return "decodes of no known band (--band)";
    case PassedOver::other_band: return "decodes of the other bands (--band)";
    case PassedOver::older_day: return "decodes of a day before the log's";
    case PassedOver::before_since: return "decodes of a day before --since";
    case PassedOver::lost_while_waiting: return "decodes lost (the log could not be written while they waited)";
    // Not a reason: it leaves the switch for "?", as a value outside the enum does. With no
    // default, compilers can warn of an enumerator that has no text.
    case PassedOver::count_: break;
    }
    return "?";
}

std::string feed_counts_text(const FeedCounts& counts) {
    std::string text = "decodes received: " + std::to_string(counts.decodes) + "\n";
    text += "records written: " + std::to_string(counts.records) + "\n";
    if (counts.waiting > 0) text += "records waiting to be written: " + std::to_string(counts.waiting) + "\n";
    for (const FeedCounts::BandLog& log : counts.band_logs) {
        text += "records written to " + log.path + ": " + std::to_string(log.counts.written) + "\n";
        if (log.counts.waiting > 0)
            text += "records waiting to be written to " + log.path + ": " + std::to_string(log.counts.waiting) + "\n";
        if (log.counts.older_day > 0)
            text += "passed over in " + log.path +
                    ", decodes of a day before the log's: " + std::to_string(log.counts.older_day) + "\n";
        if (log.counts.lost > 0)
            text += "decodes lost to " + log.path +
                    " (it could not be written while they waited): " + std::to_string(log.counts.lost) + "\n";
    }
    // The index is cast back to the reason, so the lines come in the order of the enum.
    for (int i = 0; i < passed_over_kinds; ++i) {
        if (counts.passed_over[static_cast<size_t>(i)] == 0) continue;
        text += std::string("passed over, ") + passed_over_text(static_cast<PassedOver>(i)) + ": " +
                std::to_string(counts.passed_over[static_cast<size_t>(i)]) + "\n";
    }
    for (const FeedCounts::SourceBand& last : counts.last_bands)
        text += "band of the last decode, " + last.source + ": " + last.band + "\n";
    return text;
}

namespace {

// WSPR's messages are "CALL GRID POWER": the call comes first, no addressee before it.
bool is_wspr_mode(const std::string& mode) { return mode == "WSPR" || mode == "FST4W"; }

// A band and the dial it was told by, for the user: "20m (dial 14.074 MHz)".
std::string band_text(const Band* band, uint64_t dial_hz) {
    // A dial of 0 stands for "not known", so it is never printed as a frequency.
    const std::string dial = dial_hz == 0 ? "no dial frequency known" : "dial " + megahertz_text(dial_hz) + " MHz";
    return std::string(band ? band->name : "no known band") + " (" + dial + ")";
}

}  // namespace

void Feed::take_decode(const Decode& decode, std::string_view source) {
    ++counts_.decodes;
    if (!decode.is_new) return counts_.pass(PassedOver::not_new);
    const Band* band = band_of_dial(decode.dial_hz);
    // Before the other tests, so an off-air decode, or one the band choice leaves out, still
    // updates its source's band. A replay has returned already and does not.
    note_band(source, band, decode.dial_hz);
    if (live_only_ && decode.off_air) return counts_.pass(PassedOver::off_air);
    // For WSPR the separate call field wins and the message's first word serves when it is empty:
    // "K1ABC FN42 37" gives K1ABC to wspr_sending_call.
    const std::string call =
        is_wspr_mode(decode.mode)
            ? wspr_sending_call(decode.wspr_call.empty() ? message_first_word(decode.message) : decode.wspr_call)
            : sending_call(decode.message);
    if (call.empty()) return counts_.pass(PassedOver::no_sending_call);
    if (!bands_.only.empty()) {
        if (!band) return counts_.pass(PassedOver::no_band);
        // Bands are compared by pointer, so the choice must hold pointers to the same Band objects
        // that band_of_dial returns.
        if (std::find(bands_.only.begin(), bands_.only.end(), band) == bands_.only.end())
            return counts_.pass(PassedOver::other_band);
    }
    // Written, waiting or passed over by its day: the log counts it. A record that waits is the
    // operator's as much as one written at once, so it alerts too.
    const bool kept = log_.write(decode, call) != WriteOutcome::older_day;
    // Independent of `kept`: the band's log judges the day for itself, so it is offered a decode
    // that the named log refused. A decode of no known band goes to the named log alone.
    if (bands_.per_band && band) bands_.per_band->write(*band, decode, call);
    if (kept && watcher_) watcher_(decode, heard_item(call, call_cap));
}

// Said when the band of a source's decodes changes, and when it is first known.
void Feed::note_band(std::string_view source, const Band* band, uint64_t dial_hz) {
    if (source.empty()) return;
    auto known = std::find_if(source_bands_.begin(), source_bands_.end(),
                              [source](const SourceBand& entry) { return entry.source == source; });
    // A new source starts with a null band, so a first decode on a known band is announced, while
    // a first one on no known band is not.
    if (known == source_bands_.end()) {
        // The source that came first makes room, even if it was heard lately; if it returns, it is
        // added as new and its band announced again. Erasing and adding invalidate iterators, so
        // `known` is taken afresh below.
        if (source_bands_.size() >= kept_sources) source_bands_.erase(source_bands_.begin());
        source_bands_.push_back({std::string(source), nullptr, 0});
        known = source_bands_.end() - 1;
    }
    const Band* before = known->band;
    known->band = band;
    // Stored even when the band stays the same: a move from 14.074 to 14.080 MHz says nothing, but
    // the counts show the new dial.
    known->dial_hz = dial_hz;
    if (band != before)
        messages_.push_back("the decodes of " + known->source + " are on " + band_text(band, dial_hz) + " now");
}

FeedCounts Feed::counts() const {
    // The logs' figures are added to a copy, so asking repeatedly does not add them twice.
    FeedCounts counts = counts_;
    const LogCounts log = log_.counts();
    counts.records = log.written;
    counts.waiting = log.waiting;
    counts.passed_over[static_cast<size_t>(PassedOver::older_day)] += log.older_day;
    counts.passed_over[static_cast<size_t>(PassedOver::lost_while_waiting)] += log.lost;
    // What a band's log refused or lost stays in its own entry; added to the totals above, one
    // decode could count twice.
    if (bands_.per_band)
        for (const HeardLog* band_log : bands_.per_band->logs())
            counts.band_logs.push_back({band_log->path(), band_log->counts()});
    for (const SourceBand& entry : source_bands_)
        counts.last_bands.push_back({entry.source, band_text(entry.band, entry.dial_hz)});
    return counts;
}

void Feed::take_datagram(const uint8_t* bytes, size_t size, UdpDecoders& decoders) {
    DatagramResult result = read_wsjtx_datagram(bytes, size);
    if (result.is_status) decoders.status(result.id, result.dial_hz);
    if (!result.is_decode) return counts_.pass(result.reason);
    // The dial must be set before take_decode, which derives the band from it.
    result.decode.dial_hz = decoders.dial_of(result.id, result.decode);
    take_decode(result.decode, decoders.source_name(result.id));
}

void Feed::take_line(std::string_view line, LineContext& context, UtcDay since, std::string_view source) {
    const LineResult result = read_decode_line(line, context);
    if (!result.is_decode) return counts_.pass(result.reason);
    // A decode of the `since` day itself passes, as does one whose day is unknown. The early
    // return skips take_decode, so the decode is counted as received here, and its source's band
    // is left alone.
    if (since != unknown_day && result.decode.day != unknown_day && result.decode.day < since) {
        ++counts_.decodes;
        return counts_.pass(PassedOver::before_since);
    }
    take_decode(result.decode, source);
}

void Feed::write_waiting() {
    log_.write_waiting();
    if (bands_.per_band) bands_.per_band->write_waiting();
}

void Feed::finish() {
    log_.finish();
    if (bands_.per_band) bands_.per_band->finish();
}

std::vector<std::string> Feed::take_messages() {
    // The exchange empties the feed's own queue, so each of its messages is handed over once. They
    // come first, then the named log's, then the band logs'.
    std::vector<std::string> messages = std::exchange(messages_, {});
    for (std::string& message : log_.take_messages()) messages.push_back(std::move(message));
    if (bands_.per_band)
        for (std::string& message : bands_.per_band->take_messages()) messages.push_back(std::move(message));
    return messages;
}
