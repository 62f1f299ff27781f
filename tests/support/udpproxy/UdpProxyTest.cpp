/*
 * Sends one-byte datagrams through a running proxy on loopback and compares what comes out, order
 * included, with the result the policy should give. Socket supplies the client and server ends,
 * and its Drain decides that traffic has ended by waiting for silence. One test runs a table of
 * schedules towards the server, the other checks the way back.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "support/common/Loopback.h"
#include "support/udpproxy/UdpProxy.h"

namespace vltest {
namespace {

struct Socket {
    int fd = -1;
    uint16_t port = 0;
    Socket() { fd = BindLoopbackSocket(SOCK_DGRAM, 0, &port); }
    ~Socket() { ::close(fd); }
    void SendTo(uint16_t to_port, uint8_t value) const {
        sockaddr_in a = LoopbackAddress(to_port);
        ::sendto(fd, &value, 1, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Reads datagrams until none arrives for 200 ms.
    std::vector<int> Drain() const {
        std::vector<int> got;
        pollfd p{fd, POLLIN, 0};
        // The count limits the loop even if datagrams keep arriving.
        for (int i = 0; i < 1000 && ::poll(&p, 1, 200) > 0; ++i) {
            uint8_t b;
            if (::recv(fd, &b, 1, 0) == 1)
                got.push_back(b);
        }
        return got;
    }
};

struct PolicyCase {
    const char* name;
    UdpProxy::Policy policy;
    std::vector<int> expected;
};

TEST(UdpProxy, AppliesScheduleToServerDirection) {
    // Each case gets a new proxy, so a payload equals its index: dropping every 3rd loses values 2
    // and 5.
    const PolicyCase cases[] = {
        {"forward", nullptr, {0, 1, 2, 3, 4, 5}},
        {"drop every 3rd", UdpProxy::DropEveryNth(UdpDirection::ToServer, 3), {0, 1, 3, 4}},
        {"swap two pairs from 1", UdpProxy::SwapPairsFrom(UdpDirection::ToServer, 1, 2), {0, 2, 1, 4, 3, 5}},
        {"duplicate every 2nd", UdpProxy::DuplicateEveryNth(UdpDirection::ToServer, 2), {0, 1, 1, 2, 3, 3, 4, 5, 5}},
    };
    for (const auto& c : cases) {
        Socket server, client;
        UdpProxy proxy(0, server.port);
        ASSERT_TRUE(proxy.Start());
        // Set before the first send, so index 0 already falls under it. A null policy forwards
        // everything.
        proxy.SetPolicy(c.policy);
        for (uint8_t v = 0; v < 6; ++v)
            client.SendTo(proxy.Port(), v);
        EXPECT_EQ(server.Drain(), c.expected) << c.name;
        proxy.Stop();
    }
}

TEST(UdpProxy, RepliesReachTheClient) {
    Socket server, client;
    UdpProxy proxy(0, server.port);
    ASSERT_TRUE(proxy.Start());
    client.SendTo(proxy.Port(), 7);
    // The proxy learns the client's address from this datagram, so it must pass through before the
    // server can answer.
    ASSERT_EQ(server.Drain(), std::vector<int>{7});
    server.SendTo(proxy.UpstreamPort(), 9);
    EXPECT_EQ(client.Drain(), std::vector<int>{9});
    UdpProxyStats s = proxy.Stats();
    EXPECT_EQ(s.forwarded[0], 1u);
    EXPECT_EQ(s.forwarded[1], 1u);
}

} // namespace
} // namespace vltest
