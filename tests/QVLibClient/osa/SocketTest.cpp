// Socket wrappers on real loopback sockets, with signals interrupting the
// blocking calls.
#include "osa/OSASocket.h"

#include "support/common/Descriptors.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> g_signals{0};
void OnSignal(int) { ++g_signals; }

// Installs a SIGUSR1 handler without SA_RESTART, so blocking calls fail
// with EINTR when it fires.
class SignalFixture : public ::testing::Test {
protected:
    void SetUp() override {
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        ASSERT_EQ(sigaction(SIGUSR1, &sa, &m_old), 0);
        g_signals = 0;
    }
    void TearDown() override { sigaction(SIGUSR1, &m_old, nullptr); }

    // Interrupts `thread` with SIGUSR1 three times while it blocks, each
    // time waiting (bounded) until the handler ran, since pending signals
    // of one kind merge; then runs `release` to let the call complete.
    template <class Release> void InterruptThenRelease(pthread_t thread, Release release) {
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const int before = g_signals.load();
            pthread_kill(thread, SIGUSR1);
            for (int spin = 0; spin < 2000 && g_signals.load() == before; ++spin)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release();
    }

    struct sigaction m_old {};
};

// A connected TCP pair on 127.0.0.1 made through the wrappers.
struct TcpPair {
    int listener = -1, client = -1, server = -1;
    TcpPair() {
        listener = osa_socket_create(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(osa_socket_bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(osa_socket_listen(listener, 1), 0);
        socklen_t len = sizeof addr;
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        client = osa_socket_create(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(osa_socket_connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        sockaddr_in peer{};
        uint32_t peerLen = sizeof peer;
        server = osa_socket_accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLen);
        EXPECT_GE(server, 0);
        EXPECT_EQ(peerLen, sizeof peer);
        EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    }
    ~TcpPair() {
        for (int fd : {listener, client, server})
            if (fd >= 0)
                osa_close_socket(fd);
    }
};

TEST(SocketTest, DataFlowsAndRecvSeesThePeerClose) {
    ASSERT_TRUE(osa_network_init());
    TcpPair p;
    const char msg[] = "hello";
    EXPECT_EQ(osa_socket_send(p.client, msg, 5, 0), 5);
    char buf[16] = {};
    EXPECT_EQ(osa_socket_recv(p.server, buf, sizeof buf, 0), 5);
    EXPECT_STREQ(buf, "hello");
    osa_close_socket(p.client);
    p.client = -1;
    EXPECT_EQ(osa_socket_recv(p.server, buf, sizeof buf, 0), 0) << "peer close must read as 0";
    osa_network_cleanup();
}

TEST(SocketTest, ProgramsStartedMeanwhileInheritNoneOfTheSockets) {
    // Sockets of the process's parent, if any, are not ours to judge.
    const std::vector<std::string> before = vltest::SocketsAmong(vltest::DescriptorsAChildInherits());
    TcpPair p; // created, connected and accepted through the wrappers
    ASSERT_GE(p.server, 0);
    EXPECT_EQ(vltest::SocketsAmong(vltest::DescriptorsAChildInherits()), before);
}

TEST(SocketTest, ShutdownFlagsChooseTheDirection) {
    TcpPair p;
    EXPECT_FALSE(osa_shutdown_socket(p.client, false, false));
    char b = 'x';
    EXPECT_EQ(osa_socket_send(p.client, &b, 1, MSG_NOSIGNAL), 1) << "no-flag shutdown touched the socket";

    EXPECT_TRUE(osa_shutdown_socket(p.client, false, true));
    char buf[4];
    EXPECT_EQ(osa_socket_recv(p.server, buf, sizeof buf, 0), 1);
    EXPECT_EQ(osa_socket_recv(p.server, buf, sizeof buf, 0), 0) << "write shutdown must end the peer's stream";
    errno = 0;
    EXPECT_EQ(osa_socket_send(p.client, &b, 1, MSG_NOSIGNAL), -1);
    EXPECT_EQ(errno, EPIPE);

    EXPECT_TRUE(osa_shutdown_socket(p.server, true, true));
    EXPECT_FALSE(osa_shutdown_socket(-1, true, false));
    EXPECT_EQ(errno, EBADF) << "errno is the system's";
}

TEST_F(SignalFixture, InterruptedBlockingCallsAreRetried) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer defers and merges asynchronous signals";
#endif
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);

    // recv blocks, is interrupted, and still returns the data sent later.
    {
        int32_t got = -2;
        char buf[8] = {};
        std::thread reader([&] { got = osa_socket_recv(sv[0], buf, sizeof buf, 0); });
        InterruptThenRelease(reader.native_handle(), [&] { ASSERT_EQ(write(sv[1], "abc", 3), 3); });
        reader.join();
        EXPECT_EQ(got, 3) << "recv did not survive the signals";
        EXPECT_STREQ(buf, "abc");
    }

    // send on a full buffer blocks before sending a byte, is interrupted,
    // and completes once the peer drains.
    {
        fcntl(sv[1], F_SETFL, fcntl(sv[1], F_GETFL) | O_NONBLOCK);
        std::vector<char> chunk(4096, 'z');
        size_t filled = 0;
        while (send(sv[1], chunk.data(), chunk.size(), 0) > 0)
            filled += chunk.size();
        fcntl(sv[1], F_SETFL, fcntl(sv[1], F_GETFL) & ~O_NONBLOCK);
        int32_t sent = -2;
        std::thread sender([&] { sent = osa_socket_send(sv[1], "0123456789", 10, 0); });
        std::atomic<bool> drained{false};
        std::thread drainer;
        InterruptThenRelease(sender.native_handle(), [&] {
            drainer = std::thread([&] {
                std::vector<char> sink(65536);
                while (!drained.load()) {
                    if (recv(sv[0], sink.data(), sink.size(), MSG_DONTWAIT) <= 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        });
        sender.join();
        drained = true;
        drainer.join();
        // Whatever the drainer left (the ten bytes, say) would make the
        // select below return before it could be interrupted.
        std::vector<char> rest(65536);
        while (recv(sv[0], rest.data(), rest.size(), MSG_DONTWAIT) > 0) {}
        EXPECT_EQ(sent, 10) << "send did not survive the signals (filled " << filled << " bytes first)";
    }

    // select with a time-out is restarted and reports the socket readable.
    {
        int rc = -2;
        std::thread selector([&] {
            fd_set r;
            FD_ZERO(&r);
            FD_SET(sv[0], &r);
            timeval tv{5, 0};
            rc = osa_socket_select(sv[0] + 1, &r, nullptr, nullptr, &tv);
        });
        InterruptThenRelease(selector.native_handle(), [&] { ASSERT_EQ(write(sv[1], "x", 1), 1); });
        selector.join();
        EXPECT_EQ(rc, 1);
    }
    EXPECT_GE(g_signals.load(), 9) << "the signals never arrived, so nothing was interrupted";
    close(sv[0]);
    close(sv[1]);
}

TEST(SocketTest, SelectTimesOutWithZero) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    fd_set r;
    FD_ZERO(&r);
    FD_SET(sv[0], &r);
    timeval tv{0, 10000};
    EXPECT_EQ(osa_socket_select(sv[0] + 1, &r, nullptr, nullptr, &tv), 0);
    EXPECT_EQ(osa_socket_create(-1, SOCK_STREAM, 0), -1);
    EXPECT_EQ(errno, EAFNOSUPPORT);
    close(sv[0]);
    close(sv[1]);
}

} // namespace
