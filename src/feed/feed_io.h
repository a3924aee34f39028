// The system's side of the feed's sources: UDP sockets, standard input, and the wait for any of
// them, a stop (SIGINT, SIGTERM, Ctrl+C) or a request for the counts (SIGUSR1); where the
// decoders keep their files. In
// feed_io_posix.cpp (poll) and feed_io_win32.cpp (WSAPoll, and a thread that reads standard input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "feed/udp_endpoint.h"

using UdpSocket = intptr_t;
constexpr UdpSocket no_udp_socket = -1;

// Once, before any socket (WSAStartup on Windows). "" or why the network cannot be used.
std::string start_network();

// Binds a socket to the endpoint's port. A multicast group is joined on the loopback interface,
// or where `interfaces` are named, on each of them (a name such as "eth0", on Windows also the
// adapter's name such as "Ethernet", or one of its IPv4 addresses); the socket takes only the
// group's datagrams that arrive by those interfaces, and the port is shared with other listeners.
// Any other address is bound as it is, alone. "" or why not, with `in_use` set when another
// program has the port.
std::string open_udp_socket(const UdpEndpoint& endpoint, const std::vector<std::string>& interfaces, UdpSocket& socket,
                            bool& in_use);

// Hands the datagrams waiting on the socket to `take` (up to a thousand), without waiting for more.
void receive_datagrams(UdpSocket socket, const std::function<void(const uint8_t*, size_t)>& take);

void close_udp_socket(UdpSocket socket);

// From here on SIGINT and SIGTERM (Ctrl+C and Ctrl+Break on Windows) ask the feed to stop and
// SIGUSR1 asks for its counts; each is taken by wait_for_input, so the record under way is
// always finished first.
void hold_feed_signals();

struct InputReady {
    std::vector<bool> sockets;  // the sockets with datagrams waiting
    bool input = false;         // standard input has bytes, or has ended
    bool stop = false;          // a stop was asked for
    bool counts = false;        // the counts were asked for
};

// Waits at most `timeout_ms` for a datagram on one of `sockets`, bytes on standard input (when
// `watch_input`), or a signal.
InputReady wait_for_input(const std::vector<UdpSocket>& sockets, bool watch_input, int timeout_ms);

// Reads what standard input holds now: the count of bytes, 0 at its end, -1 when nothing is
// there yet.
int64_t read_input(char* buffer, size_t size);

// The folder in which the user's programs keep their data, as Qt's programs (WSJT-X, JTDX) find
// it: $XDG_DATA_HOME or ~/.local/share on Linux, %LOCALAPPDATA% on Windows. "" when the
// environment does not tell.
std::string programs_data_home();
