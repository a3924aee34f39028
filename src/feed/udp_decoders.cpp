#include "feed/udp_decoders.h"

#include "feed/heard_record.h"
#include "feed/mode_names.h"

UdpDecoders::Decoder& UdpDecoders::decoder(const std::string& id) {
    for (auto it = decoders_.begin(); it != decoders_.end(); ++it) {
        if (it->id != id) continue;
        decoders_.splice(decoders_.begin(), decoders_, it);
        return decoders_.front();
    }
    if (decoders_.size() >= kept_decoders) decoders_.pop_back();
    decoders_.push_front({id, {}});
    return decoders_.front();
}

void UdpDecoders::status(const std::string& id, uint64_t dial_hz) { decoder(id).dials.note(clock_(), dial_hz); }

uint64_t UdpDecoders::dial_of(const std::string& id, const Decode& decode) {
    const DialHistory& dials = decoder(id).dials;
    const int64_t now = clock_(), period_ms = period_ms_of_mode(decode.mode);
    // A decode carries its period's start as a time of day: of today, or of yesterday for one of
    // the last minutes before midnight handed over just after it (the day's rule of the log). A
    // recording is decoded in the decoder's period of now: WSJT-X writes the dial of that
    // period's start with its decodes in ALL.TXT.
    const int64_t period_start = decode.off_air ? (now * 1000 - now * 1000 % period_ms) / 1000
                                                : day_of_decode(decode, now) * 86400 + decode.seconds_of_day;
    return dials.dial_at(period_start, period_ms);
}

std::string UdpDecoders::source_name(const std::string& id) const { return where_ + " (" + heard_item(id, 40) + ")"; }
