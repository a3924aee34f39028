// Where the feed listens for the decoders' datagrams: [ADDRESS:]PORT, IPv4.
#pragma once

#include <cstdint>
#include <string>

struct UdpEndpoint {
    uint32_t address = 0x7f000001u;  // host byte order; 127.0.0.1, where WSJT-X sends by default
    uint16_t port = 2237;
};

// Reads "PORT" or "ADDRESS:PORT" (ADDRESS dotted IPv4). "" or what is wrong with it.
std::string parse_udp_endpoint(const std::string& text, UdpEndpoint& endpoint);

// 224.0.0.0 to 239.255.255.255: a group that several listeners join.
inline bool is_multicast(uint32_t address) { return (address >> 28) == 0xE; }

std::string address_text(uint32_t address);
