#include "feed/dial_history.h"

namespace {

// Changes older than this before the last one are never looked up: twice the longest period of
// any mode (FST4's half hour), the longest a decode can take to come.
constexpr int64_t kept_seconds = 2 * 1800;

}  // namespace

void DialHistory::note(int64_t moment, uint64_t dial_hz) {
    if (!changes_.empty()) {
        if (moment < changes_.back().moment) moment = changes_.back().moment;
        if (dial_hz == changes_.back().dial_hz) return;
    }
    changes_.push_back({moment, dial_hz});
    // The dial in effect at any moment still looked up stays: the last change before it.
    while (changes_.size() > kept_changes || (changes_.size() > 1 && changes_[1].moment < moment - kept_seconds))
        changes_.pop_front();
}

uint64_t DialHistory::dial_at(int64_t period_start, int64_t period_ms) const {
    if (changes_.empty()) return 0;
    const Change& last = changes_.back();
    if (period_start >= last.moment) return last.dial_hz;
    // The dial changed after the period began. A decode comes within about two periods of its
    // period's start (the period, then its decoding); one whose period began longer before the
    // change is of a recording opened later, or replayed: the decoder decoded it on the dial of
    // now, as it writes in its own file.
    if ((last.moment - period_start) * 1000 > 2 * period_ms) return last.dial_hz;
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change)
        if (change->moment <= period_start) return change->dial_hz;
    // Before the first dial known: the decoder was on it already when the feed learned it (a
    // Status comes at the start of each decoding, after the period it decodes). A decoder that
    // has just started tells "no frequency" first (JTDX does), and its dial a moment later.
    for (const Change& change : changes_)
        if (change.dial_hz != 0) return change.dial_hz;
    return 0;
}
