// A sender of UDP datagrams, as a decoder is: a plain socket of the system, for the tests of the
// feed's sockets and sources.
#pragma once

#include <cstdint>
#include <vector>

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// A sender, as a decoder is: a plain UDP socket of the system.
struct Sender {
#if defined(_WIN32)
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ~Sender() { closesocket(s); }
#else
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ~Sender() { close(s); }
#endif
    bool send(uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(address);
        return sendto(s, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                      reinterpret_cast<sockaddr*>(&to), sizeof to) == static_cast<int>(bytes.size());
    }
    // Multicast leaves by the loopback interface, and comes back to this machine's listeners.
    bool multicast_on_loopback() {
        in_addr loopback{};
        loopback.s_addr = htonl(INADDR_LOOPBACK);
        const unsigned char loop = 1;
        return setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&loopback), sizeof loopback) ==
                   0 &&
               setsockopt(s, IPPROTO_IP, IP_MULTICAST_LOOP, reinterpret_cast<const char*>(&loop), sizeof loop) == 0;
    }
};
