/*
 * Turns an endpoint's text into numbers and an address back into dotted text. The parser splits at
 * the last colon and sends the port, then each address part, through number_of; a bare port leaves
 * the address the caller put in.
 */
#include "feed/udp_endpoint.h"

namespace {

bool number_of(const std::string& text, unsigned long maximum, unsigned long& value) {
    // Five digits reach at most 99999, so the sum below cannot overflow.
    if (text.empty() || text.size() > 5) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value <= maximum;
}

}  // namespace

std::string parse_udp_endpoint(const std::string& text, UdpEndpoint& endpoint) {
    const size_t colon = text.rfind(':');
    const std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
    unsigned long value = 0;
    if (!number_of(port, 65535, value) || value == 0) return "'" + port + "' is no UDP port (1 to 65535)";
    endpoint.port = static_cast<uint16_t>(value);
    if (colon == std::string::npos) return "";
    const std::string address = text.substr(0, colon);
    uint32_t parsed = 0;
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const size_t dot = address.find('.', start);
        // The first three parts need a dot after them and the fourth must have none: 1.2.3 fails
        // at its third part, 1.2.3.4.5 at its fourth.
        if ((part < 3) != (dot != std::string::npos)) return "'" + address + "' is no IPv4 address such as 127.0.0.1";
        if (!number_of(address.substr(start, dot == std::string::npos ? std::string::npos : dot - start), 255, value))
            return "'" + address + "' is no IPv4 address such as 127.0.0.1";
        parsed = parsed << 8 | static_cast<uint32_t>(value);
        start = dot + 1;
    }
    endpoint.address = parsed;
    return "";
}

std::string address_text(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 255) + "." +
           std::to_string(address >> 8 & 255) + "." + std::to_string(address & 255);
}
