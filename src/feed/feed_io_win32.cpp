// The feed's sources on Windows: the sockets under WSAPoll; standard input (a pipe or a console,
// neither of which WSAPoll takes) read by a thread of its own into a queue that the wait looks at;
// Ctrl+C, Ctrl+Break and SIGTERM noted by a handler and taken at the next wait, so the record under
// way always finishes. There is no SIGUSR1: the counts come at the end (--stats).
#if defined(_WIN32)

#include "feed/feed_io.h"

#include "base/platform_file_win32.h"
#include "base/stop_signals.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#include <iphlpapi.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string socket_message(int error) { return system_message(static_cast<unsigned long>(error)); }

// Standard input, read by its own thread: what it read waits here for read_input.
struct InputQueue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::string bytes;
    bool ended = false;
    bool started = false;
};
InputQueue input_queue;

void read_input_thread() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        const BOOL ok =
            input != nullptr && input != INVALID_HANDLE_VALUE && ReadFile(input, buffer, sizeof buffer, &got, nullptr);
        std::lock_guard<std::mutex> lock(input_queue.mutex);
        if (!ok || got == 0) {  // the end of a pipe, or Ctrl+Z on a console
            input_queue.ended = true;
            input_queue.arrived.notify_all();
            return;
        }
        input_queue.bytes.append(buffer, got);
        input_queue.arrived.notify_all();
    }
}

void start_input_thread() {
    std::lock_guard<std::mutex> lock(input_queue.mutex);
    if (input_queue.started) return;
    input_queue.started = true;
    std::thread(read_input_thread).detach();
}

bool input_waiting() {
    std::lock_guard<std::mutex> lock(input_queue.mutex);
    return !input_queue.bytes.empty() || input_queue.ended;
}

}  // namespace

std::string programs_data_home() {
    // Read wide and given on as UTF-8 when it goes beyond ASCII (a user name in another script),
    // which the file functions take as UTF-8.
    wchar_t wide[32768];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", wide, sizeof wide / sizeof wide[0]);
    if (length == 0 || length >= sizeof wide / sizeof wide[0]) return "";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return "";
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), &text[0], bytes, nullptr, nullptr);
    return text;
}

std::string start_network() {
    WSADATA data;
    const int error = WSAStartup(MAKEWORD(2, 2), &data);
    return error == 0 ? "" : socket_message(error);
}

namespace {

// The wide text as UTF-8, as names are compared here.
std::string utf8_of(const wchar_t* wide) {
    if (!wide) return "";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return "";
    std::string text(static_cast<size_t>(bytes - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], bytes, nullptr, nullptr);
    return text;
}

// An IPv4 address of the interface that `name` names (its adapter's friendly name such as
// "Ethernet", its adapter name, or one of its IPv4 addresses); for "" the loopback interface.
// False, and `problem` said, when there is none.
bool interface_address(const std::string& name, in_addr& address, std::string& problem) {
    in_addr given{};
    const bool is_address = !name.empty() && inet_pton(AF_INET, name.c_str(), &given) == 1;
    if (is_address && given.s_addr == htonl(INADDR_LOOPBACK)) {
        address = given;  // the loopback interface, which not every Windows lists among the adapters
        return true;
    }
    ULONG size = 16 * 1024;
    std::string storage;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        storage.assign(size, '\0');
        result = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_DNS_SERVER, nullptr,
                                      reinterpret_cast<IP_ADAPTER_ADDRESSES*>(&storage[0]), &size);
    }
    if (result == NO_ERROR) {
        for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(&storage[0]); adapter; adapter = adapter->Next) {
            for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
                if (unicast->Address.lpSockaddr->sa_family != AF_INET) continue;
                const in_addr own = reinterpret_cast<sockaddr_in*>(unicast->Address.lpSockaddr)->sin_addr;
                const bool named = name.empty() ? adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK
                                   : is_address ? own.s_addr == given.s_addr
                                                : name == utf8_of(adapter->FriendlyName) ||
                                                      name == (adapter->AdapterName ? adapter->AdapterName : "");
                if (named) {
                    address = own;
                    return true;
                }
            }
        }
    }
    if (name.empty()) {
        // The loopback interface is not among the adapters on every Windows: it is asked for by its address.
        address.s_addr = htonl(INADDR_LOOPBACK);
        return true;
    }
    problem = "no interface with an IPv4 address is named " + name + " or has that address";
    return false;
}

// The function that receives a datagram with the address it was sent to (WSARecvMsg, which
// Windows hands out only through an ioctl).
LPFN_WSARECVMSG receive_message_function(SOCKET s) {
    static LPFN_WSARECVMSG function = nullptr;
    if (!function) {
        GUID guid = WSAID_WSARECVMSG;
        DWORD bytes = 0;
        if (WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &guid, sizeof guid, &function, sizeof function, &bytes,
                     nullptr, nullptr) != 0)
            function = nullptr;
    }
    return function;
}

// The groups that the sockets listen to (host byte order), by socket: Windows binds a group's
// socket to any address, so that it also receives what is sent to the port of the machine's
// own addresses; only what was sent to the group is taken.
std::mutex group_sockets_mutex;
std::vector<std::pair<SOCKET, uint32_t>> group_sockets;

bool group_of(SOCKET s, uint32_t& group) {
    std::lock_guard<std::mutex> lock(group_sockets_mutex);
    for (const auto& entry : group_sockets)
        if (entry.first == s) {
            group = entry.second;
            return true;
        }
    return false;
}

}  // namespace

std::string open_udp_socket(const UdpEndpoint& endpoint, const std::vector<std::string>& interfaces,
                            UdpSocket& socket_out, bool& in_use) {
    in_use = false;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return socket_message(WSAGetLastError());
    const bool multicast = is_multicast(endpoint.address);
    const BOOL on = TRUE;
    if (multicast) {
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
        // With each datagram the address it was sent to, to tell the group's from the rest.
        if (setsockopt(s, IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
            !receive_message_function(s)) {
            const int error = WSAGetLastError();
            closesocket(s);
            return "cannot see where datagrams were sent: " + socket_message(error);
        }
    } else {
        // Without it Windows lets a second program take the same port and share its datagrams
        // unpredictably; with it the bind fails as "in use".
        setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
    }
    const int buffer = 4 * 1024 * 1024;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer), sizeof buffer);
    u_long nonblocking = 1;
    ioctlsocket(s, FIONBIO, &nonblocking);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    // Windows does not bind to a group's address: the group's datagrams come to the port.
    address.sin_addr.s_addr = multicast ? htonl(INADDR_ANY) : htonl(endpoint.address);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = WSAGetLastError();
        closesocket(s);
        in_use = error == WSAEADDRINUSE || error == WSAEACCES;
        return socket_message(error);
    }
    if (multicast) {
        // The loopback interface alone unless others are named (see feed_io_posix.cpp). A socket
        // of Windows takes a group's datagrams only from the interfaces it joined it on.
        const std::vector<std::string> joined = interfaces.empty() ? std::vector<std::string>{""} : interfaces;
        for (const std::string& name : joined) {
            std::string problem;
            ip_mreq request{};
            request.imr_multiaddr.s_addr = htonl(endpoint.address);
            if (interface_address(name, request.imr_interface, problem) &&
                setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request), sizeof request) !=
                    0)
                problem = socket_message(WSAGetLastError());
            if (!problem.empty()) {
                closesocket(s);
                return "cannot join the group on " + (name.empty() ? std::string("the loopback interface") : name) +
                       ": " + problem;
            }
        }
        std::lock_guard<std::mutex> lock(group_sockets_mutex);
        group_sockets.emplace_back(s, endpoint.address);
    }
    socket_out = static_cast<UdpSocket>(s);
    return "";
}

void receive_datagrams(UdpSocket socket, const std::function<void(const uint8_t*, size_t)>& take) {
    static char buffer[65536];
    const SOCKET s = static_cast<SOCKET>(socket);
    uint32_t group = 0;
    const bool of_group = group_of(s, group);
    LPFN_WSARECVMSG receive_message = of_group ? receive_message_function(s) : nullptr;
    // At most a thousand at a time, so that a flood on one socket leaves the other sources and
    // the stop their turn.
    for (int taken = 0; taken < 1000; ++taken) {
        int got = 0;
        bool to_group = true;
        int error = 0;
        if (receive_message) {
            char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
            WSABUF data{sizeof buffer, buffer};
            WSAMSG message{};
            message.lpBuffers = &data;
            message.dwBufferCount = 1;
            message.Control = {sizeof control, control};
            DWORD bytes = 0;
            if (receive_message(s, &message, &bytes, nullptr, nullptr) != 0) {
                error = WSAGetLastError();
                got = SOCKET_ERROR;
            } else {
                got = static_cast<int>(bytes);
                to_group = false;
                for (WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(&message); header;
                     header = WSA_CMSG_NXTHDR(&message, header))
                    if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO)
                        to_group =
                            ntohl(reinterpret_cast<IN_PKTINFO*>(WSA_CMSG_DATA(header))->ipi_addr.s_addr) == group;
            }
        } else {
            got = recv(s, buffer, sizeof buffer, 0);
            if (got == SOCKET_ERROR) error = WSAGetLastError();
        }
        if (got == SOCKET_ERROR) {
            // A datagram larger than the buffer is cut (WSAEMSGSIZE) and read as it is; an ICMP
            // "port unreachable" of an earlier send (WSAECONNRESET) is no datagram.
            if (error == WSAEMSGSIZE) {
                if (!receive_message) take(reinterpret_cast<const uint8_t*>(buffer), sizeof buffer);
                continue;
            }
            if (error == WSAECONNRESET) continue;
            return;
        }
        if (to_group) take(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(got));
    }
}

void close_udp_socket(UdpSocket socket) {
    if (socket == no_udp_socket) return;
    {
        std::lock_guard<std::mutex> lock(group_sockets_mutex);
        for (size_t i = 0; i < group_sockets.size(); ++i)
            if (group_sockets[i].first == static_cast<SOCKET>(socket)) {
                group_sockets.erase(group_sockets.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    closesocket(static_cast<SOCKET>(socket));
}

void hold_feed_signals() { hold_stop_signals(); }

InputReady wait_for_input(const std::vector<UdpSocket>& sockets, bool watch_input, int timeout_ms) {
    InputReady ready;
    ready.sockets.assign(sockets.size(), false);
    if (watch_input) start_input_thread();
    // A signal cannot cut a wait short here: look at it, standard input and the sockets in short
    // steps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (stop_asked()) break;
        if (watch_input && input_waiting()) ready.input = true;
        const int step = watch_input ? 20 : 100;
        bool any = false;
        if (!sockets.empty()) {
            std::vector<WSAPOLLFD> watched;
            for (UdpSocket socket : sockets) watched.push_back({static_cast<SOCKET>(socket), POLLRDNORM, 0});
            if (WSAPoll(watched.data(), static_cast<ULONG>(watched.size()), ready.input ? 0 : step) > 0) {
                for (size_t i = 0; i < sockets.size(); ++i) ready.sockets[i] = watched[i].revents != 0;
                any = true;
            }
        } else if (!ready.input) {
            std::unique_lock<std::mutex> lock(input_queue.mutex);
            input_queue.arrived.wait_for(lock, std::chrono::milliseconds(step));
        }
        if (any || ready.input || std::chrono::steady_clock::now() >= deadline) break;
    }
    ready.stop = stop_asked();
    return ready;
}

int64_t read_input(char* buffer, size_t size) {
    std::lock_guard<std::mutex> lock(input_queue.mutex);
    if (!input_queue.bytes.empty()) {
        const size_t count = input_queue.bytes.size() < size ? input_queue.bytes.size() : size;
        std::memcpy(buffer, input_queue.bytes.data(), count);
        input_queue.bytes.erase(0, count);
        return static_cast<int64_t>(count);
    }
    return input_queue.ended ? 0 : -1;
}

#endif
