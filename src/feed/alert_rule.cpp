/*
 * Decides for each record whether it raises an alert and words that alert. take first drops
 * records that are not new, are off air or have no call, then tests the message and the sender
 * against the operator's calls. The map of last alert times has the final say, and asking it also
 * records the alert, so the order of the tests matters.
 */
#include "feed/alert_rule.h"

#include <algorithm>

#include "feed/heard_record.h"
#include "feed/sending_call.h"

namespace {

// The message as a line of text: a control byte (a datagram may hold any) becomes a blank.
std::string message_line(std::string_view message) {
    std::string line(message);
    // Without the cast, bytes from 128 up would be negative where char is signed and turn into
    // blanks too.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return line;
}

bool is_watched(std::string_view call, const AlertCalls& calls) {
    return std::any_of(calls.watched.begin(), calls.watched.end(),
                       [call](const std::string& watched) { return !watched.empty() && watched == call; });
}

}  // namespace

std::string alert_details(const Decode& decode) {
    std::string details = time_item(decode.seconds_of_day) + " UTC  " + std::to_string(decode.snr) + " dB";
    if (!decode.frequency.empty()) details += "  " + decode.frequency + " Hz";
    if (!decode.mode.empty()) details += "  " + decode.mode;
    return details;
}

bool AlertRule::starts_quiet_time(AlertKind kind, std::string_view call, int64_t now) {
    // The calls that alerted long ago are forgotten now and then, so that a day of stations
    // calling leaves no long list behind.
    if (last_alert_.size() > 1000) {
        // Only entries whose quiet time is over go, so no answer changes; the map can stay above
        // 1000.
        for (auto it = last_alert_.begin(); it != last_alert_.end();) {
            if (now - it->second >= quiet_seconds_) it = last_alert_.erase(it);
            else ++it;
        }
    }
    const auto key = std::make_pair(kind, std::string(call));
    const auto found = last_alert_.find(key);
    // With 600 quiet seconds and an alert at 1000, 1599 is refused and 1600 passes. A refusal
    // leaves the stored time alone.
    if (found != last_alert_.end() && now - found->second < quiet_seconds_) return false;
    last_alert_[key] = now;
    return true;
}

std::optional<Alert> AlertRule::take(const Decode& decode, std::string_view call, const AlertCalls& calls,
                                     int64_t now) {
    if (!decode.is_new || decode.off_air || call.empty()) return std::nullopt;
    const bool watched = is_watched(call, calls);
    const bool calls_you =
        !calls.own_call.empty() && call != calls.own_call && message_first_word(decode.message) == calls.own_call;
    Alert alert;
    // The quiet time is asked last because asking starts it.
    if (calls_you && starts_quiet_time(AlertKind::calls_you, call, now)) {
        if (watched) starts_quiet_time(AlertKind::heard, call, now);
        alert.kind = AlertKind::calls_you;
        alert.summary = std::string(call) + " calls you";
    } else if (watched && !calls_you && starts_quiet_time(AlertKind::heard, call, now)) {
        alert.kind = AlertKind::heard;
        alert.summary = std::string(call) + " heard";
    } else {
        return std::nullopt;
    }
    alert.call = std::string(call);
    alert.body = alert_details(decode) + "\n" + message_line(decode.message);
    return alert;
}
