// The feed's UDP sockets on the loopback interface: datagrams in, the port taken by another
// listener told apart, a multicast group shared by two listeners.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "feed/feed_io.h"
#include "unit/feed_fixtures.h"
#include "unit/udp_sender.h"

namespace {

// A port that nothing else here listens on, found by trying.
UdpSocket open_on_free_port(UdpEndpoint& endpoint) {
    // Each port tried is one of 40000 to 59999, so the cast to 16 bits loses nothing. It is
    // written through the reference, and callers use the same endpoint afterwards to send to the
    // socket or to open it a second time.
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 50; ++attempt) {
        endpoint.port = static_cast<uint16_t>(40000 + random() % 20000);
        UdpSocket socket = no_udp_socket;
        bool in_use = false;
        // The value of in_use is not looked at here: whatever the reason an open failed, the next
        // random port is tried.
        if (open_udp_socket(endpoint, {}, socket, in_use).empty()) return socket;
    }
    // Callers must compare the result with no_udp_socket before using it.
    return no_udp_socket;
}

// The datagrams that arrive within a few seconds, until `count` came.
std::vector<std::vector<uint8_t>> receive(UdpSocket socket, size_t count) {
    std::vector<std::vector<uint8_t>> got;
    // The deadline keeps a lost datagram from hanging the test: what came so far is returned, and
    // the caller's check of the count or the contents fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        const InputReady ready = wait_for_input({socket}, false, 100);
        // The one socket waited for is at index 0. Each datagram's bytes are copied into a vector
        // of their own. The count is checked between rounds, not inside one, so more than `count`
        // can be returned, and an unexpected extra datagram then shows up in the caller's
        // comparison.
        if (ready.sockets[0])
            receive_datagrams(socket,
                              [&](const uint8_t* bytes, size_t size) { got.emplace_back(bytes, bytes + size); });
    }
    return got;
}

class FeedUdp : public ::testing::Test {
protected:
    // Runs before each test of the fixture; a fatal failure here keeps the test's body from
    // running.
    void SetUp() override { ASSERT_EQ(start_network(), ""); }
};

TEST_F(FeedUdp, DatagramsArriveWholeAndAPortInUseIsSaidSo) {
    UdpEndpoint endpoint;  // 127.0.0.1
    const UdpSocket socket = open_on_free_port(endpoint);
    ASSERT_NE(socket, no_udp_socket);
    Sender sender;
    const std::vector<uint8_t> first = hex_bytes("adbccbda 00000002 00000000 00000006 57534a542d58");
    // Far longer than the 22 bytes of the first datagram, so a receive that cut long datagrams
    // would fail the comparison below.
    const std::vector<uint8_t> second(9000, 0x41);
    ASSERT_TRUE(sender.send(endpoint.address, endpoint.port, first));
    ASSERT_TRUE(sender.send(endpoint.address, endpoint.port, second));
    const auto got = receive(socket, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], first);
    EXPECT_EQ(got[1], second);

    // The first socket must still be open here, since it is what holds the port. in_use starts as
    // false, so a true afterwards was set by this call.
    UdpSocket again = no_udp_socket;
    bool in_use = false;
    EXPECT_NE(open_udp_socket(endpoint, {}, again, in_use), "");
    EXPECT_TRUE(in_use);
    close_udp_socket(socket);
}

TEST_F(FeedUdp, TwoListenersShareAMulticastGroup) {
    UdpEndpoint endpoint;
    endpoint.address = 0xEFFF00F1u;  // 239.255.0.241
    const UdpSocket first = open_on_free_port(endpoint);
    ASSERT_NE(first, no_udp_socket);
    UdpSocket second = no_udp_socket;
    bool in_use = false;
    // Same address and same port as the first socket, yet this open must succeed, where the
    // unicast endpoint of the test above is refused.
    ASSERT_EQ(open_udp_socket(endpoint, {}, second, in_use), "");
    Sender sender;
    // The send is part of the condition: when the test goes on, one datagram is already on its way
    // to the group, and the two receives below are for that one.
    if (!sender.multicast_on_loopback() || !sender.send(endpoint.address, endpoint.port, hex_bytes("adbccbda")))
        GTEST_SKIP() << "this machine sends no multicast on its loopback interface";
    EXPECT_EQ(receive(first, 1).size(), 1u);
    EXPECT_EQ(receive(second, 1).size(), 1u);
    // Sent to the port of this machine's own address instead of the group: not the group's, and
    // not taken (the group's datagram after it is the next one taken).
    ASSERT_TRUE(sender.send(0x7f000001u, endpoint.port, hex_bytes("adbccbda 01")));
    ASSERT_TRUE(sender.send(endpoint.address, endpoint.port, hex_bytes("adbccbda 02")));
    EXPECT_EQ(receive(first, 1), std::vector<std::vector<uint8_t>>{hex_bytes("adbccbda 02")});
    close_udp_socket(first);
    close_udp_socket(second);
}

TEST_F(FeedUdp, AGroupIsJoinedOnlyWhereAnInterfaceIsThere) {
    UdpEndpoint endpoint;
    endpoint.address = 0xEFFF00F2u;  // 239.255.0.242
    endpoint.port = 40001;
    UdpSocket socket = no_udp_socket;
    bool in_use = false;
    EXPECT_EQ(open_udp_socket(endpoint, {"no-such-interface"}, socket, in_use),
              "cannot join the group on no-such-interface: no interface with an IPv4 address is named "
              "no-such-interface or has that address");
    EXPECT_EQ(open_udp_socket(endpoint, {"192.0.2.77"}, socket, in_use),
              "cannot join the group on 192.0.2.77: no interface with an IPv4 address is named 192.0.2.77 or has "
              "that address");
    // Loopback is given by its address because its name differs between systems, such as lo on
    // Linux and lo0 on macOS.
    ASSERT_EQ(open_udp_socket(endpoint, {"127.0.0.1"}, socket, in_use), "");
    close_udp_socket(socket);
}

}  // namespace
