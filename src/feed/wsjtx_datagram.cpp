#include "feed/wsjtx_datagram.h"

#include <string>

#include "feed/mode_names.h"

namespace {

// Reads the fields one after the other; any read past the end marks the whole datagram short and
// yields zeros and empty strings from then on.
struct FieldReader {
    const uint8_t* at;
    const uint8_t* end;
    bool short_read = false;

    bool take(size_t count) {
        if (short_read || static_cast<size_t>(end - at) < count) {
            short_read = true;
            return false;
        }
        return true;
    }
    bool at_end() const { return at == end; }
    uint64_t unsigned_of(size_t count) {
        if (!take(count)) return 0;
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i) value = value << 8 | at[i];
        at += count;
        return value;
    }
    uint32_t quint32() { return static_cast<uint32_t>(unsigned_of(4)); }
    int32_t qint32() { return static_cast<int32_t>(quint32()); }
    uint64_t quint64() { return unsigned_of(8); }
    bool boolean() { return unsigned_of(1) != 0; }
    void skip_double() { unsigned_of(8); }
    std::string utf8() {
        const uint32_t length = quint32();
        if (length == 0xffffffffu || !take(length)) return std::string();  // null, or short
        std::string text(reinterpret_cast<const char*>(at), length);
        at += length;
        return text;
    }
};

// The mode field holds the mode character for the modes that have one ("~"); otherwise its name.
std::string mode_name(const std::string& field) {
    if (field.size() == 1) {
        const char* name = mode_of_character(field[0]);
        if (name) return name;
    }
    return field;
}

bool read_time(FieldReader& fields, Decode& decode) {
    const uint32_t milliseconds = fields.quint32();
    if (milliseconds >= 86400000u) return false;  // null QTime (0xffffffff) or no time of day
    decode.seconds_of_day = static_cast<int32_t>(milliseconds / 1000);
    return true;
}

DatagramResult datagram_passed_over(PassedOver reason) {
    DatagramResult result;
    result.reason = reason;
    return result;
}

// The fields that a Decode and a WSPR Decode begin with alike: id, New, time, SNR, delta time.
// False when the time is not a time of day.
bool read_decode_head(FieldReader& fields, Decode& decode, std::string& id) {
    id = fields.utf8();
    decode.is_new = fields.boolean();
    const bool time_ok = read_time(fields, decode);
    decode.snr = fields.qint32();
    fields.skip_double();  // delta time
    return time_ok;
}

DatagramResult read_decode(FieldReader& fields) {
    DatagramResult result;
    Decode& decode = result.decode;
    const bool time_ok = read_decode_head(fields, decode, result.id);
    decode.frequency = std::to_string(fields.quint32());
    decode.mode = mode_name(fields.utf8());
    decode.message = fields.utf8();
    if (fields.short_read) return datagram_passed_over(PassedOver::truncated);
    // Low confidence and off air came later to the protocol; a sender that stops before them
    // (older WSJT-X) sent a decode all the same.
    if (!fields.at_end()) fields.boolean();  // low confidence
    if (!fields.at_end()) decode.off_air = fields.boolean();
    if (!time_ok) return datagram_passed_over(PassedOver::bad_time);
    result.is_decode = true;
    return result;
}

DatagramResult read_wspr_decode(FieldReader& fields) {
    DatagramResult result;
    Decode& decode = result.decode;
    const bool time_ok = read_decode_head(fields, decode, result.id);
    decode.frequency = std::to_string(fields.quint64());
    fields.qint32();  // drift
    const std::string callsign = fields.utf8();
    const std::string grid = fields.utf8();
    const int32_t power = fields.qint32();
    if (fields.short_read) return datagram_passed_over(PassedOver::truncated);
    if (!fields.at_end()) decode.off_air = fields.boolean();  // JTDX does not send it
    if (!time_ok) return datagram_passed_over(PassedOver::bad_time);
    decode.mode = "WSPR";
    decode.wspr_call = callsign;
    // The message as WSJT-X's band activity shows it: call, grid, power in dBm.
    decode.message = callsign;
    if (!grid.empty()) decode.message += " " + grid;
    decode.message += " " + std::to_string(power);
    result.is_decode = true;
    return result;
}

// A Status: the sender's Id and its dial frequency, the fields after them are not needed.
DatagramResult read_status(FieldReader& fields) {
    DatagramResult result = datagram_passed_over(PassedOver::status);
    result.id = fields.utf8();
    result.dial_hz = fields.quint64();
    if (fields.short_read) return datagram_passed_over(PassedOver::truncated);
    result.is_status = true;
    return result;
}

}  // namespace

DatagramResult read_wsjtx_datagram(const uint8_t* bytes, size_t size) {
    FieldReader fields{bytes, bytes + size};
    if (fields.quint32() != wsjtx_magic || fields.short_read) return datagram_passed_over(PassedOver::not_wsjtx);
    const uint32_t schema = fields.quint32();
    const uint32_t type = fields.quint32();
    if (fields.short_read) return datagram_passed_over(PassedOver::truncated);
    if (schema != 2 && schema != 3) return datagram_passed_over(PassedOver::schema);
    // A Status is counted among the messages that bring no decode, and read for its dial.
    if (type == 1) return read_status(fields);
    switch (type) {
    case 2: return read_decode(fields);
    case 10: return read_wspr_decode(fields);
#define HEARMAP_PASSED_OVER_TYPE(name, type, text) \
    case type: return datagram_passed_over(PassedOver::name);
        HEARMAP_WSJTX_MESSAGES_PASSED_OVER(HEARMAP_PASSED_OVER_TYPE)
#undef HEARMAP_PASSED_OVER_TYPE
    default: return datagram_passed_over(PassedOver::other_type);
    }
}
