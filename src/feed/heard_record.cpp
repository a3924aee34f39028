/*
 * Turns a decode into one comma-separated line of text, and writes and recognises the header line
 * that such a log begins with. Text from outside goes through heard_item before it is joined, so
 * the commas and the line break in a record are those put there here. The header's writer and its
 * recogniser each spell out the fixed words, so the two must change together.
 */
#include "feed/heard_record.h"

#include <cstdio>

std::string heard_item(std::string_view text, size_t cap) {
    if (text.size() > cap) {
        // text[cut] is the first byte left out. With a cap of 8 and a three-byte character at
        // bytes 6 to 8, cut steps from 8 to 6 and the whole character goes.
        size_t cut = cap;
        // Not inside a UTF-8 character: back to the start of the one that would be split.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut);
    }
    std::string item(text);
    for (char& c : item) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Compared as unsigned, since UTF-8 bytes from 128 up could be negative as char and pass
        // for control bytes.
        if (c == ',' || c == '"' || byte < 32 || byte == 127) c = ' ';
    }
    return item;
}

std::string time_item(int32_t seconds_of_day) {
    // A second outside the day becomes 00:00:00; 45296 gives 12:34:56.
    if (seconds_of_day < 0 || seconds_of_day >= 86400) seconds_of_day = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds_of_day / 3600, seconds_of_day / 60 % 60,
                  seconds_of_day % 60);
    return text;
}

std::string heard_record(const Decode& decode, std::string_view call) {
    // Hearmap reads the SNR as a 16-bit number: beyond that it would report an overflow.
    const int32_t snr = decode.snr < -32768 ? -32768 : decode.snr > 32767 ? 32767 : decode.snr;
    std::string record;
    record.reserve(128);
    record += heard_item(call, call_cap);
    record += ',';
    record += heard_item(decode.message, message_cap);
    record += ',';
    record += time_item(decode.seconds_of_day);
    record += ',';
    record += heard_item(decode.frequency, frequency_cap);
    record += ',';
    record += std::to_string(snr);
    record += ',';
    record += heard_item(decode.mode, mode_cap);
    record += "\r\n";
    return record;
}

std::string heard_log_header(std::string_view version) {
    // A comma left in the version would end it early for heard_log_header_start.
    return "Hearmap heard log " + heard_item(version, 32) + ",call,message,time,frequency,snr,mode\r\n";
}

HeaderStart heard_log_header_start(std::string_view bytes, size_t& length) {
    length = 0;
    const std::string_view lead = "Hearmap heard log", items = ",call,message,time,frequency,snr,mode";
    if (bytes.size() <= lead.size())
        return lead.substr(0, bytes.size()) == bytes ? HeaderStart::part : HeaderStart::other;
    if (bytes.substr(0, lead.size()) != lead || (bytes[lead.size()] != ' ' && bytes[lead.size()] != ','))
        return HeaderStart::other;
    // The version, after a blank (a header written by hand may have none): anything up to the
    // first comma but a control byte.
    size_t at = lead.size();
    while (at < bytes.size() && bytes[at] != ',') {
        if (static_cast<unsigned char>(bytes[at]) < 32) return HeaderStart::other;
        ++at;
    }
    const std::string_view rest = bytes.substr(at);
    // All the items without a line break are still only a part; past this check, bytes[at] below
    // is in range.
    if (rest.size() <= items.size())
        return items.substr(0, rest.size()) == rest ? HeaderStart::part : HeaderStart::other;
    if (rest.substr(0, items.size()) != items) return HeaderStart::other;
    at += items.size();
    if (bytes[at] == '\n') length = at + 1;
    else if (bytes[at] == '\r') length = at + 1 < bytes.size() && bytes[at + 1] == '\n' ? at + 2 : at + 1;
    else return HeaderStart::other;
    return HeaderStart::whole;
}
