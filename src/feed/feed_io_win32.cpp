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
#include <iphlpapi.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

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

std::string open_udp_socket(const UdpEndpoint& endpoint, UdpSocket& socket_out, bool& in_use) {
    in_use = false;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return socket_message(WSAGetLastError());
    const bool multicast = is_multicast(endpoint.address);
    const BOOL on = TRUE;
    if (multicast) {
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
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
        int joined = 0;
        std::string problem = "no interface with an IPv4 address";
        ULONG size = 16 * 1024;
        std::string storage(size, '\0');
        ULONG result = ERROR_BUFFER_OVERFLOW;
        for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
            storage.assign(size, '\0');
            result = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_DNS_SERVER, nullptr,
                                          reinterpret_cast<IP_ADAPTER_ADDRESSES*>(&storage[0]), &size);
        }
        if (result == NO_ERROR) {
            for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(&storage[0]); adapter;
                 adapter = adapter->Next) {
                if (adapter->OperStatus != IfOperStatusUp) continue;
                for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
                    if (unicast->Address.lpSockaddr->sa_family != AF_INET) continue;
                    ip_mreq request{};
                    request.imr_multiaddr.s_addr = htonl(endpoint.address);
                    request.imr_interface = reinterpret_cast<sockaddr_in*>(unicast->Address.lpSockaddr)->sin_addr;
                    if (setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request),
                                   sizeof request) == 0)
                        ++joined;
                    else problem = socket_message(WSAGetLastError());
                }
            }
        }
        if (joined == 0) {
            // The loopback interface is not among the adapters on every Windows: ask for it alone.
            ip_mreq request{};
            request.imr_multiaddr.s_addr = htonl(endpoint.address);
            request.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
            if (setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request), sizeof request) ==
                0)
                ++joined;
        }
        if (joined == 0) {
            closesocket(s);
            return "cannot join the group: " + problem;
        }
    }
    socket_out = static_cast<UdpSocket>(s);
    return "";
}

void receive_datagrams(UdpSocket socket, const std::function<void(const uint8_t*, size_t)>& take) {
    static char buffer[65536];
    // At most a thousand at a time, so that a flood on one socket leaves the other sources and
    // the stop their turn.
    for (int taken = 0; taken < 1000; ++taken) {
        const int got = recv(static_cast<SOCKET>(socket), buffer, sizeof buffer, 0);
        if (got == SOCKET_ERROR) {
            // A datagram larger than the buffer is cut (WSAEMSGSIZE) and read as it is; an ICMP
            // "port unreachable" of an earlier send (WSAECONNRESET) is no datagram.
            const int error = WSAGetLastError();
            if (error == WSAEMSGSIZE) {
                take(reinterpret_cast<const uint8_t*>(buffer), sizeof buffer);
                continue;
            }
            if (error == WSAECONNRESET) continue;
            return;
        }
        take(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(got));
    }
}

void close_udp_socket(UdpSocket socket) {
    if (socket != no_udp_socket) closesocket(static_cast<SOCKET>(socket));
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
