// The feed's sources on POSIX systems: sockets and standard input under one poll, the signals
// blocked except while it waits (ppoll), so that one never cuts into a record.
#if !defined(_WIN32)

#include "feed/feed_io.h"

#include "base/stop_signals.h"
#include "base/stop_signals_posix.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string start_network() { return ""; }

std::string programs_data_home() {
    // A relative XDG_DATA_HOME is to be ignored, as Qt does.
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && data_home[0] == '/') return data_home;
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) return "";
    return std::string(home) + (home[std::strlen(home) - 1] == '/' ? "" : "/") + ".local/share";
}

namespace {

// The interfaces on which each group's socket joined its group. A datagram that arrives by another
// is not taken: the kernel's own filter (IP_MULTICAST_ALL off) does not hold where several
// sockets share the port with SO_REUSEPORT and joined on different interfaces (two feeds, or a
// feed and another program), and hands them one another's datagrams.
struct GroupSocket {
    int fd;
    std::vector<int> interfaces;
};
std::vector<GroupSocket> group_sockets;  // the feed's one thread opens, reads and closes them

const GroupSocket* group_socket(int fd) {
    for (const GroupSocket& group : group_sockets)
        if (group.fd == fd) return &group;
    return nullptr;
}

// The interface that `name` names (its name, or one of its IPv4 addresses); for "" the loopback
// interface: its index and an IPv4 address of it. False, and `problem` said, when there is none.
// The group is joined by that address (struct ip_mreq) rather than by the index (ip_mreqn), which
// qemu's user emulator (the ARM builds' tests) passes on wrongly.
bool find_interface(const std::string& name, unsigned& index, in_addr& address, std::string& problem) {
    in_addr given{};
    const bool is_address = !name.empty() && inet_pton(AF_INET, name.c_str(), &given) == 1;
    ifaddrs* interfaces = nullptr;
    index = 0;
    if (getifaddrs(&interfaces) == 0) {
        for (ifaddrs* at = interfaces; at && index == 0; at = at->ifa_next) {
            if (!at->ifa_addr || at->ifa_addr->sa_family != AF_INET) continue;
            const in_addr own = reinterpret_cast<sockaddr_in*>(at->ifa_addr)->sin_addr;
            const bool named = name.empty() ? (at->ifa_flags & IFF_LOOPBACK) != 0
                               : is_address ? own.s_addr == given.s_addr
                                            : name == at->ifa_name;
            if (!named) continue;
            index = if_nametoindex(at->ifa_name);
            address = own;
        }
        freeifaddrs(interfaces);
    }
    if (index == 0)
        problem = name.empty() ? "this machine has no loopback interface with an IPv4 address"
                               : "no interface with an IPv4 address is named " + name + " or has that address";
    return index != 0;
}

}  // namespace

std::string open_udp_socket(const UdpEndpoint& endpoint, const std::vector<std::string>& interfaces,
                            UdpSocket& socket_out, bool& in_use) {
    in_use = false;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::strerror(errno);
    const bool multicast = is_multicast(endpoint.address);
    const int on = 1;
    if (multicast) {
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#if defined(SO_REUSEPORT)
        setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
#endif
#if defined(IP_MULTICAST_ALL)
        // Only the groups this socket joined, on the interfaces it joined them on: by default
        // Linux hands a socket a group's datagrams from every interface on which any program of
        // the machine joined it.
        const int off = 0;
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
#endif
    }
    // Room for bursts: a decoder sends a whole period's decodes at once.
    const int buffer = 4 * 1024 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    // A group's datagrams arrive at the group's address: bound to it, the socket takes only those.
    address.sin_addr.s_addr = htonl(endpoint.address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        in_use = error == EADDRINUSE;
        return std::strerror(error);
    }
    if (multicast) {
        // The loopback interface alone unless others are named: the decoder on this machine sends
        // there (WSJT-X's multicast goes out by loopback unless told otherwise), and a host of the
        // network can then write no records.
        const std::vector<std::string> names = interfaces.empty() ? std::vector<std::string>{""} : interfaces;
        GroupSocket group{fd, {}};
        for (const std::string& name : names) {
            std::string problem;
            ip_mreq request{};
            request.imr_multiaddr.s_addr = htonl(endpoint.address);
            unsigned index = 0;
            if (find_interface(name, index, request.imr_interface, problem) &&
                setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0)
                problem = std::strerror(errno);
            if (!problem.empty()) {
                close(fd);
                return "cannot join the group on " + (name.empty() ? std::string("the loopback interface") : name) +
                       ": " + problem;
            }
            group.interfaces.push_back(static_cast<int>(index));
        }
        // With each datagram the interface it arrived by.
        if (setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) {
            const int error = errno;
            close(fd);
            return std::string("cannot see by which interface datagrams arrive: ") + std::strerror(error);
        }
        group_sockets.push_back(group);
    }
    socket_out = fd;
    return "";
}

void receive_datagrams(UdpSocket socket, const std::function<void(const uint8_t*, size_t)>& take) {
    static uint8_t buffer[65536];
    const int fd = static_cast<int>(socket);
    const GroupSocket* group = group_socket(fd);
    // At most a thousand at a time, so that a flood on one socket leaves the other sources and
    // the signals their turn.
    for (int taken = 0; taken < 1000; ++taken) {
        iovec data{buffer, sizeof buffer};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = group ? control : nullptr;
        message.msg_controllen = group ? sizeof control : 0;
        const ssize_t got = recvmsg(fd, &message, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return;  // nothing more waiting (or an error the next poll reports again)
        }
        bool by_joined = !group;
        for (cmsghdr* header = group ? CMSG_FIRSTHDR(&message) : nullptr; header;
             header = CMSG_NXTHDR(&message, header))
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                in_pktinfo info;
                std::memcpy(&info, CMSG_DATA(header), sizeof info);
                for (int index : group->interfaces) by_joined = by_joined || info.ipi_ifindex == index;
            }
        if (by_joined) take(buffer, static_cast<size_t>(got));
    }
}

void close_udp_socket(UdpSocket socket) {
    if (socket == no_udp_socket) return;
    for (size_t i = 0; i < group_sockets.size(); ++i)
        if (group_sockets[i].fd == static_cast<int>(socket)) {
            group_sockets.erase(group_sockets.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    close(static_cast<int>(socket));
}

void hold_feed_signals() {
    hold_stop_signals();
    hold_counts_signal();
    // A reader that goes away is seen as a failed write, not a death.
    signal(SIGPIPE, SIG_IGN);
}

InputReady wait_for_input(const std::vector<UdpSocket>& sockets, bool watch_input, int timeout_ms) {
    std::vector<pollfd> watched;
    for (UdpSocket socket : sockets) watched.push_back({static_cast<int>(socket), POLLIN, 0});
    if (watch_input) watched.push_back({STDIN_FILENO, POLLIN, 0});
    timespec timeout{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
    InputReady ready;
    ready.sockets.assign(sockets.size(), false);
    // The held signals come through only while it waits, so that one never cuts into a record.
    const bool counts_before = take_counts_request();
    if (!stop_asked() && !counts_before) {
        if (ppoll(watched.data(), watched.size(), &timeout, &mask_while_waiting()) > 0) {
            for (size_t i = 0; i < sockets.size(); ++i) ready.sockets[i] = watched[i].revents != 0;
            if (watch_input) ready.input = watched.back().revents != 0;
        }
    }
    ready.stop = stop_asked();
    ready.counts = counts_before || take_counts_request();
    return ready;
}

int64_t read_input(char* buffer, size_t size) {
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
        return 0;  // a read error ends the input as its end does
    }
}

#endif
