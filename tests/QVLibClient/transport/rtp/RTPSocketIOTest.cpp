// The wait, wake-up and read helpers the three transmitters share, alone on
// real pipes and UDP sockets, and through each transmitter with descriptors
// numbered above FD_SETSIZE (where a select-based wait would fail).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/select.h>
#include <thread>
#include <vector>

#include "RTPTestSupport.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPExternalTransmitter.h"
#include "transport/rtp/RTPRawPacket.h"
#include "transport/rtp/RTPSocketIO.h"
#include "transport/rtp/RTPUDPv4Transmitter.h"
#include "transport/rtp/RTPUDPv6Transmitter.h"

#include "support/common/Descriptors.h"

using namespace qvrtp;

namespace {

// Checks the blocking side of RTP reception: a wait that data, a time-out or a byte in an abort
// pipe can end, and a read that empties a socket datagram by datagram. The first tests call the
// helpers directly. The parameterised suite then runs the same scenarios on each transmitter
// through a WaitCase, which knows how to make one and how to get four bytes delivered to it. Data
// must be delivered, then waited for, then polled before a packet can be taken. A kind that cannot
// be created on this machine is skipped, not failed.
TEST(RTPSocketIO, AbortPipeNeverBlocksAndIsDrainedWhole) {
    int fds[2];
    ASSERT_TRUE(RTPOpenAbortPipe(fds));
    // More wake-up bytes than a pipe holds (64 KiB): none blocks.
    for (int i = 0; i < 70000; ++i)
        RTPWriteAbortByte(fds[1]);
    bool readable = false;
    // A zero time-out only asks for the present state; the result is the number of readable
    // descriptors.
    EXPECT_EQ(RTPWaitReadable(&fds[0], 1, RTPTime(0, 0), &readable), 1);
    EXPECT_TRUE(readable);
    RTPDrainAbortPipe(fds[0]);
    // If the drain left even one byte behind, this would return 1 at once instead of waiting out
    // its 20 ms.
    EXPECT_EQ(RTPWaitReadable(&fds[0], 1, RTPTime(0, 20000), &readable), 0) << "one drain empties the pipe";
    EXPECT_FALSE(readable);
    RTPDrainAbortPipe(fds[0]); // empty: returns at once
    RTPCloseAbortPipe(fds);
    EXPECT_EQ(fds[0], -1);
    EXPECT_EQ(fds[1], -1);
}

// A receiving socket on a loopback port chosen by the kernel, and a sending socket aimed at it.
// Both are closed on destruction.
struct UdpPair {
    int rx = -1, tx = -1;
    sockaddr_in to{};
    UdpPair() {
        rx = socket(AF_INET, SOCK_DGRAM, 0);
        tx = socket(AF_INET, SOCK_DGRAM, 0);
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof(to);
        // The port is still 0 here, which asks the kernel for a free one. The getsockname call
        // after it writes the chosen port back into the same address, which Send then uses as its
        // target.
        bind(rx, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        getsockname(rx, reinterpret_cast<sockaddr*>(&to), &n);
    }
    ~UdpPair() {
        close(rx);
        close(tx);
    }
    void Send(const std::string& s) {
        // An empty string is sent as a real datagram without payload; sendto then returns 0, which
        // matches the size.
        ASSERT_EQ(sendto(tx, s.data(), s.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)),
                  static_cast<ssize_t>(s.size()));
    }
    // Waits until the receive socket is readable.
    void Ready() {
        bool readable = false;
        // Wants exactly one readable descriptor within 2 s, so a lost datagram fails the test
        // instead of hanging it.
        ASSERT_EQ(RTPWaitReadable(&rx, 1, RTPTime(2, 0), &readable), 1);
    }
};

TEST(RTPSocketIO, ReceiveAllTakesEveryDatagramBehindAnEmptyOne) {
    UdpPair p;
    ASSERT_GE(p.rx, 0);
    // The empty datagram goes first. Reading it returns 0 octets, which on a stream would mean the
    // end, so a reader that stopped there would deliver none of the other three.
    for (const char* s : {"", "a", "bb", "ccc"})
        p.Send(s);
    p.Ready();
    // Loopback delivers in order and at once; let every datagram land.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<std::string> got;
    uint32_t lastStamp = 0;
    // Larger than any UDP payload over IPv4 (65507 octets), so nothing can be cut short.
    uint8_t buffer[65535];
    EXPECT_EQ(RTPReceiveAll(p.rx, buffer, sizeof buffer,
                            [&](const RTPDatagram& d) {
                                // The string copies the octets, because the buffer is used again
                                // for the next datagram.
                                got.emplace_back(reinterpret_cast<const char*>(d.data), d.length);
                                EXPECT_GE(d.receivestamp, lastStamp) << "stamps in reading order";
                                lastStamp = d.receivestamp;
                                EXPECT_EQ(d.source->ss_family, AF_INET);
                                return 0;
                            }),
              0);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "bb", "ccc"})) << "the empty datagram is skipped, not a stop";
    // This taker would fail with -1 if it were called, so a result of 0 shows that it never was.
    EXPECT_EQ(RTPReceiveAll(p.rx, buffer, sizeof buffer, [](const RTPDatagram&) { return -1; }), 0)
        << "an empty socket: nothing taken";
}

TEST(RTPSocketIO, AnErrorOfTheTakerEndsTheReadAndLeavesTheRest) {
    UdpPair p;
    ASSERT_GE(p.rx, 0);
    p.Send("one");
    p.Send("two");
    p.Ready();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint8_t buffer[64];
    int calls = 0;
    EXPECT_EQ(RTPReceiveAll(p.rx, buffer, sizeof buffer,
                            [&](const RTPDatagram&) {
                                ++calls;
                                // A non-zero result stops the reading and is passed on to the
                                // caller unchanged.
                                return ERR_RTP_OUTOFMEM;
                            }),
              ERR_RTP_OUTOFMEM);
    EXPECT_EQ(calls, 1);
    std::string rest;
    RTPReceiveAll(p.rx, buffer, sizeof buffer, [&](const RTPDatagram& d) {
        rest.assign(reinterpret_cast<const char*>(d.data), d.length);
        return 0;
    });
    // The first datagram was used up by the call that failed, while the second was never read from
    // the socket and is still there for the next call.
    EXPECT_EQ(rest, "two");
}

// Holds the descriptor numbers below FD_SETSIZE + 16, so what opens next
// gets a number that no fd_set could hold.
class HighDescriptors {
public:
    // The kernel hands out the lowest free number, so holding every number up to FD_SETSIZE + 8
    // forces later ones higher. With the usual FD_SETSIZE of 1024 it stops on reaching 1032. If
    // the process limit is lower, open fails and Ok returns false.
    HighDescriptors() {
        for (int i = 0; i < FD_SETSIZE + 16; ++i) {
            const int fd = open("/dev/null", O_RDONLY);
            if (fd < 0)
                break;
            m_held.push_back(fd);
            if (fd >= FD_SETSIZE + 8)
                break;
        }
    }
    ~HighDescriptors() {
        for (int fd : m_held)
            close(fd);
    }
    // Numbers are handed out in rising order here, so the last one held tells whether the target
    // was reached.
    bool Ok() const { return !m_held.empty() && m_held.back() >= FD_SETSIZE + 8; }

private:
    std::vector<int> m_held;
};

// One transmitter kind as the wait test drives it.
struct WaitCase {
    const char* name;
    // Each transmitter kind has its own error code for this, so the test cannot compare with a
    // single constant.
    int notWaiting; // AbortWait's code with no wait in progress
    std::function<std::unique_ptr<RTPTransmitter>()> make; // initialised and created, or null
    std::function<void(RTPTransmitter&)> deliver; // makes data arrive
};

// Accepts and discards whatever the external transmitter sends; these tests look only at what it
// receives.
class ExternalSink : public RTPExternalOutput {
public:
    bool SendRTPPacket(const void*, size_t) override { return true; }
    bool SendRTCPPacket(const void*, size_t) override { return true; }
    bool IsOwnAddress(const RTPAddress*) override { return false; }
};
// Has static lifetime because the transmitter made in the external case holds its address after
// the lambda that made it has returned.
ExternalSink g_sink;

// Sends four octets to a loopback port from a socket of its own. Closing that socket straight away
// is fine, because the datagram is no longer tied to it once sent. The tests later check for the
// length of 4.
void SendTo(int family, uint16_t port) {
    const int s = socket(family, SOCK_DGRAM, 0);
    if (family == AF_INET) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        sendto(s, "data", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    } else {
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        to.sin6_addr = in6addr_loopback;
        to.sin6_port = htons(port);
        sendto(s, "data", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    close(s);
}

template <class Transmitter, class Params> std::unique_ptr<RTPTransmitter> MakeOnFreePorts(Params params) {
    // Tries 200 even bases, 40000 to 40398, leaving each odd port for RTCP. A new transmitter is
    // made for every try, so nothing of a failed Create carries over.
    for (uint16_t base = 40000; base < 40400; base += 2) {
        auto t = std::make_unique<Transmitter>();
        // A failing Init does not depend on the port, so there is no point in trying the next
        // base.
        if (t->Init(false) != 0)
            return nullptr;
        params.SetPortbase(base);
        if (t->Create(1400, &params) == 0)
            return t;
    }
    // Also reached when no port can be bound because the address family is missing, for example
    // without IPv6; the tests then skip.
    return nullptr;
}

uint16_t PortOf(RTPTransmitter& t) {
    RTPTransmissionInfo* info = t.GetTransmissionInfo();
    // The number stays usable after the info is deleted, because the transmitter and not the info
    // owns the socket.
    int sock = -1;
    if (auto* v4 = dynamic_cast<RTPUDPv4TransmissionInfo*>(info))
        sock = v4->GetRTPSocket();
    else if (auto* v6 = dynamic_cast<RTPUDPv6TransmissionInfo*>(info))
        sock = v6->GetRTPSocket();
    t.DeleteTransmissionInfo(info);
    sockaddr_storage a{};
    socklen_t n = sizeof(a);
    getsockname(sock, reinterpret_cast<sockaddr*>(&a), &n);
    // The family the kernel filled in tells which address layout to read the port from, so one
    // function serves IPv4 and IPv6.
    return a.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port)
                                  : ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
}

class TransmitterWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(TransmitterWait, WaitsAndWakesOnDescriptorsAboveFDSetSize) {
    const WaitCase& c = GetParam();
    std::unique_ptr<RTPTransmitter> t;
    {
        // Needed only while the transmitter opens its descriptors. They keep their high numbers
        // when this block ends and the held ones are closed.
        HighDescriptors high;
        if (!high.Ok())
            GTEST_SKIP() << "cannot open " << FD_SETSIZE + 8 << " descriptors here";
        t = c.make();
    }
    if (!t)
        GTEST_SKIP() << c.name << ": no transmitter on loopback here (no IPv6?)";
    EXPECT_EQ(t->AbortWait(), c.notWaiting);

    // Starts out true so that the check below proves the call clears it; a flag left untouched
    // would fail. The waiting thread does the same with its own flag.
    bool avail = true;
    ASSERT_EQ(t->WaitForIncomingData(RTPTime(0, 20000), &avail), 0) << c.name;
    EXPECT_FALSE(avail) << c.name << ": a time-out without data";

    // A long wait that an abort from another thread ends.
    std::atomic<int> result{1};
    std::atomic<bool> sawData{true};
    // The result and the flag are atomic because this thread writes them while the test owns them.
    // They are read only after the join.
    std::thread waiter([&] {
        bool a = true;
        result = t->WaitForIncomingData(RTPTime(10, 0), &a);
        sawData = a;
    });
    int aborted = c.notWaiting;
    // The thread may not have entered its wait yet, and an abort is then refused with the
    // not-waiting code. Trying again every millisecond, up to 2000 times, avoids guessing how long
    // the thread needs to start.
    for (int i = 0; i < 2000 && aborted == c.notWaiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        aborted = t->AbortWait();
    }
    const auto start = std::chrono::steady_clock::now();
    waiter.join();
    EXPECT_EQ(aborted, 0) << c.name;
    EXPECT_EQ(result.load(), 0) << c.name;
    EXPECT_FALSE(sawData.load()) << c.name;
    // The wait was asked to last 10 s, so returning within 5 s of the abort means that the abort
    // ended it and not the time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name << ": abort ignored";

    // The abort byte is gone: the next wait times out; then data wakes it.
    ASSERT_EQ(t->WaitForIncomingData(RTPTime(0, 20000), &avail), 0);
    EXPECT_FALSE(avail) << c.name << ": the wake-up byte was left in the pipe";
    c.deliver(*t);
    ASSERT_EQ(t->WaitForIncomingData(RTPTime(2, 0), &avail), 0);
    EXPECT_TRUE(avail) << c.name;
    // Waiting only reports that data is there; the poll is what reads it into the transmitter's
    // queue.
    ASSERT_EQ(t->Poll(), 0);
    RTPRawPacket* p = t->GetNextPacket();
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(p->GetDataLength(), 4u);
    // The packet taken from the queue belongs to the caller.
    delete p;
}

// An owner that waits itself: the receive descriptors (none for the
// external transmitter, which polls whole), and a poll of only the readable
// socket that leaves the other one's datagrams where they are.
TEST_P(TransmitterWait, OwnersWaitOnTheReceiveDescriptorsAndPollOnlyWhatIsReadable) {
    const WaitCase& c = GetParam();
    std::unique_ptr<RTPTransmitter> t = c.make();
    if (!t)
        GTEST_SKIP() << c.name << ": no transmitter on loopback here (no IPv6?)";
    int fds[2] = {-1, -1};
    const bool has = t->GetReceiveDescriptors(&fds[0], &fds[1]);
    c.deliver(*t);
    if (!has) {
        EXPECT_EQ(std::string(c.name), "external") << "no descriptors";
        // Both flags are false, yet everything is read: with no descriptors the owner has nothing
        // to base a choice on, so the flags must not hold data back.
        ASSERT_EQ(t->PollReadable(false, false), 0);
        RTPRawPacket* p = t->GetNextPacket();
        EXPECT_NE(p, nullptr) << c.name << ": without descriptors a poll reads whole";
        delete p;
        return;
    }
    bool readable[2] = {false, false};
    // One of the two is readable, because the datagram was sent to the RTP port only.
    ASSERT_EQ(RTPWaitReadable(fds, 2, RTPTime(2, 0), readable), 1) << c.name;
    EXPECT_TRUE(readable[0]) << c.name << ": the data went to the RTP socket";
    EXPECT_FALSE(readable[1]) << c.name;
    // The first flag stands for the RTP socket and the second for the RTCP socket, in the order of
    // the descriptors. Here only the RTCP socket is read, and it has nothing.
    ASSERT_EQ(t->PollReadable(false, true), 0);
    EXPECT_EQ(t->GetNextPacket(), nullptr) << c.name << ": the RTP socket was not to be read";
    ASSERT_EQ(RTPWaitReadable(fds, 2, RTPTime(0, 0), readable), 1) << c.name << ": the datagram is still waiting";
    ASSERT_EQ(t->PollReadable(true, false), 0);
    RTPRawPacket* p = t->GetNextPacket();
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(p->GetDataLength(), 4u);
    delete p;
    t->Destroy();
    // An owner that went on waiting on the old numbers could be watching descriptors since reused
    // for something else.
    EXPECT_FALSE(t->GetReceiveDescriptors(&fds[0], &fds[1])) << c.name << ": none once destroyed";
}

// A program the client starts meanwhile (the browser through xdg-open)
// inherits none of what a transmitter opens: its sockets nor its wake-up
// pipe.
TEST_P(TransmitterWait, EveryDescriptorItOpensClosesOnExec) {
    const WaitCase& c = GetParam();
    // Comparing the lists before and after leaves out the descriptors the test program already
    // had.
    const std::vector<vltest::OpenDescriptor> before = vltest::OpenDescriptors();
    std::unique_ptr<RTPTransmitter> t = c.make();
    if (!t)
        GTEST_SKIP() << c.name << ": no transmitter on loopback here (no IPv6?)";
    const std::vector<vltest::OpenDescriptor> opened =
        vltest::DescriptorsOpenedBetween(before, vltest::OpenDescriptors());
    EXPECT_FALSE(opened.empty()) << c.name << ": at least its wake-up pipe";
    // Every new descriptor is checked by itself, and the message names the one at fault.
    for (const vltest::OpenDescriptor& d : opened)
        EXPECT_TRUE(d.closeOnExec) << c.name << ": " << d.name << " stays open across exec";
}

// Each case name becomes part of a test name, so it may hold only letters, digits and underscores.
// The name "external" is also compared in the descriptor test, so renaming it there and here goes
// together.
INSTANTIATE_TEST_SUITE_P(
    AllThree, TransmitterWait,
    ::testing::Values(WaitCase{"udp_ipv4", ERR_RTP_UDPV4TRANS_NOTWAITING,
                               [] {
                                   RTPUDPv4TransmissionParams p;
                                   // Takes the loopback constant in host byte order, unlike the
                                   // raw socket addresses above, which need htonl.
                                   p.SetBindIP(INADDR_LOOPBACK);
                                   return MakeOnFreePorts<RTPUDPv4Transmitter>(p);
                               },
                               [](RTPTransmitter& t) { SendTo(AF_INET, PortOf(t)); }},
                      WaitCase{"udp_ipv6", ERR_RTP_UDPV6TRANS_NOTWAITING,
                               [] {
                                   RTPUDPv6TransmissionParams p;
                                   p.SetBindIP(in6addr_loopback);
                                   std::list<in6_addr> local = {in6addr_loopback};
                                   p.SetLocalIPList(local);
                                   return MakeOnFreePorts<RTPUDPv6Transmitter>(p);
                               },
                               [](RTPTransmitter& t) { SendTo(AF_INET6, PortOf(t)); }},
                      WaitCase{"external", ERR_RTP_EXTERNALTRANS_NOTWAITING,
                               []() -> std::unique_ptr<RTPTransmitter> {
                                   // Needs no ports and so no search; Init still has to come
                                   // before Create. The lambda states its return type because one
                                   // branch returns nullptr and the other a pointer to the derived
                                   // class.
                                   auto t = std::make_unique<RTPExternalTransmitter>();
                                   RTPExternalTransmissionParams p(&g_sink, 0);
                                   if (t->Init(false) != 0 || t->Create(1400, &p) != 0)
                                       return nullptr;
                                   return t;
                               },
                               [](RTPTransmitter& t) {
                                   auto& external = static_cast<RTPExternalTransmitter&>(t);
                                   RTPTransmissionInfo* info = external.GetTransmissionInfo();
                                   // Goes straight into the transmitter's queue without a socket.
                                   // The info is needed only to reach the injector and is handed
                                   // back afterwards.
                                   static_cast<RTPExternalTransmissionInfo*>(info)->GetPacketInjector()->InjectRTP(
                                       "data", 4, rtptest::kServer);
                                   external.DeleteTransmissionInfo(info);
                               }}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

} // namespace
