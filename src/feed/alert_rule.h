// What the feed tells the operator about: a decode sent by one of the watched calls, and a message
// addressed to the own call. The rule alone, free of the system: it is handed each record the feed
// writes, the calls of Hearmap.SET and a clock, and says which alert (if any) the record raises.
// How an alert reaches the operator is the delivery's (src/alerts/).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/decode.h"

// The calls an alert looks for, as Hearmap.SET names them; an empty one looks for nothing.
struct AlertCalls {
    std::string own_call;
    std::array<std::string, 6> watched;
};

enum class AlertKind { heard, calls_you };

struct Alert {
    AlertKind kind = AlertKind::heard;
    std::string call;     // the sending call
    std::string summary;  // "K1JT heard", "W9XYZ calls you"
    std::string body;     // "12:00:15 UTC  -5 dB  1500 Hz  FT8", a line break, the message
};

constexpr int64_t default_alert_quiet_seconds = 10 * 60;

class AlertRule {
public:
    // A call alerts at most once in `quiet_seconds` for each kind (0: at every decode).
    explicit AlertRule(int64_t quiet_seconds = default_alert_quiet_seconds) : quiet_seconds_(quiet_seconds) {}

    // The alert that the record of `decode`, sent by `call` (its call item, compared byte for byte
    // as the chart compares it), raises at `now` (seconds of a clock that only goes forward), if
    // any. Replays and decodes of recordings (off air) raise none. A message addressed to the own
    // call ("DK0XX W9XYZ -05": its first word is the own call) raises "calls you", and also starts
    // the quiet time of "heard" for a watched call that sent it; otherwise a watched call raises
    // "heard".
    std::optional<Alert> take(const Decode& decode, std::string_view call, const AlertCalls& calls, int64_t now);

private:
    // Whether `call` may alert for `kind` now; if so, its quiet time starts.
    bool starts_quiet_time(AlertKind kind, std::string_view call, int64_t now);

    int64_t quiet_seconds_;
    std::map<std::pair<AlertKind, std::string>, int64_t> last_alert_;  // when each call last alerted, by kind
};

// The second line's first part: "12:00:15 UTC  -5 dB  1500 Hz  FT8" (the parts the decode has).
std::string alert_details(const Decode& decode);
