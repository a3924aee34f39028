// The dial frequencies one decoder has been on, each with the moment it was learned, and the dial
// a decode was heard on: the one in effect when its period began. A decoder hands over a period's
// decodes after the period, so a dial changed meanwhile (its Status, JTDX's line of the new dial)
// comes before decodes that were heard on the old one.
#pragma once

#include <cstdint>
#include <deque>

class DialHistory {
public:
    // The decoder is on `dial_hz` (0: on a frequency it does not tell) from `moment` on, in seconds
    // since 1970-01-01 00:00 UTC. A moment before the last one (a clock put back) counts as that one.
    void note(int64_t moment, uint64_t dial_hz);

    // The dial of a decode whose period began at `period_start` and lasts `period_ms` at most; 0
    // when none is known.
    uint64_t dial_at(int64_t period_start, int64_t period_ms) const;

    // The dial noted last; 0 when none.
    uint64_t latest() const { return changes_.empty() ? 0 : changes_.back().dial_hz; }

    // At most this many changes are kept (a dial swept by a knob sends one at every step).
    static constexpr size_t kept_changes = 1024;

private:
    struct Change {
        int64_t moment;
        uint64_t dial_hz;
    };
    std::deque<Change> changes_;  // oldest first; each a dial other than the one before it
};
