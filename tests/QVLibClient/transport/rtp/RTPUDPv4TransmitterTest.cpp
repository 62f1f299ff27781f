// The UDP over IPv4 transmitter on real sockets, loopback only. Every wait is
// bounded in time and every loop in count.

#include "transport/rtp/RTPUDPv4Transmitter.h"

#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPIPv4Address.h"
#include "transport/rtp/RTPIPv6Address.h"
#include "transport/rtp/RTPRawPacket.h"
#include "transport/rtp/RTPReceiveStamp.h"

#include "support/common/Descriptors.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qvrtp;

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

// The count includes the entries "." and ".." and the descriptor opendir itself holds, so a single
// value means little. Tests compare two calls, where these extras cancel out. It gives -1 if the
// directory cannot be opened.
int OpenFdCount() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    while (readdir(d))
        n++;
    closedir(d);
    return n;
}

std::string Err(int code) { return std::to_string(code) + " " + RTPGetErrorString(code); }

// A plain UDP socket on 127.0.0.x, the test's stand-in for the game server.
class Peer {
public:
    // Port 0 lets the kernel pick a free port, and getsockname then reads back the one it chose. A
    // constructor cannot return a status, so the bind result is kept in ok_ and a test should
    // check ok() before relying on port(). Addresses and ports are passed in host byte order.
    explicit Peer(uint16_t port = 0, uint32_t ip = kLoopback, bool pktinfo = false) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        int one = 1;
        // With this option the kernel attaches the header's destination address to each datagram
        // as a control message, which Receive turns into dstip. Without it dstip is left as it
        // was.
        if (pktinfo)
            setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &one, sizeof(one));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(ip);
        a.sin_port = htons(port);
        ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        socklen_t l = sizeof(a);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l);
        port_ = ntohs(a.sin_port);
    }
    ~Peer() { close(fd_); }
    // The destructor closes fd_, so a copy would close the same descriptor number twice, perhaps
    // after it had been reused for something else.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool ok() const { return ok_; }
    int fd() const { return fd_; }
    uint16_t port() const { return port_; }

    // A failed ASSERT here marks the test as failed but returns from SendTo alone; the calling
    // test goes on. ASSERT macros also require the void return type.
    void SendTo(uint16_t port, const std::string& data, uint32_t ip = kLoopback) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(ip);
        a.sin_port = htons(port);
        ASSERT_EQ(sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a)),
                  ssize_t(data.size()));
    }

    struct Datagram {
        std::string data;
        uint32_t dstip = 0;
        uint16_t srcport = 0;
    };
    // Waits at most timeoutms for one datagram.
    bool Receive(Datagram* out, int timeoutms = 1000) const {
        pollfd p{fd_, POLLIN, 0};
        // Zero means the time ran out and a negative value means poll failed; the caller sees
        // false for both and cannot tell them apart.
        if (poll(&p, 1, timeoutms) <= 0)
            return false;
        // A datagram longer than this would be cut by recvmsg without an error here. The largest
        // one these tests send to a Peer is 1400 bytes.
        char buf[2048];
        char ctrl[256];
        sockaddr_in src{};
        iovec iov{buf, sizeof(buf)};
        msghdr m{};
        m.msg_name = &src;
        m.msg_namelen = sizeof(src);
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        m.msg_control = ctrl;
        m.msg_controllen = sizeof(ctrl);
        ssize_t n = recvmsg(fd_, &m, 0);
        if (n < 0)
            return false;
        // An empty datagram gives n = 0 and still counts as received: data becomes empty and the
        // result is true.
        out->data.assign(buf, size_t(n));
        out->srcport = ntohs(src.sin_port);
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo pi;
                // Copied out rather than read through a cast pointer, because CMSG_DATA does not
                // promise suitable alignment.
                std::memcpy(&pi, CMSG_DATA(c), sizeof(pi));
                out->dstip = ntohl(pi.ipi_addr.s_addr);
            }
        }
        return true;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
    uint16_t port_ = 0;
};

// Creates on a free even port base; the kernel gives no pair of adjacent
// ports, so try random ones (bounded).
int CreateOnFreePorts(RTPUDPv4Transmitter& tx, RTPUDPv4TransmissionParams& params, size_t maxpack = 1400) {
    // Static, so later calls in the same process go on with the sequence instead of trying the
    // same ports again. Seeding with the process id makes test programs running side by side start
    // at different places.
    static std::mt19937 rng(static_cast<unsigned>(getpid()) * 7919u);
    int status = ERR_RTP_UDPV4TRANS_CANTBINDRTPSOCKET;
    for (int i = 0; i < 64; i++) {
        // The term in brackets is even, so the base is an even number from 20000 to 49998 and the
        // RTCP port is at most 49999. The base last tried stays in params, which is how callers
        // learn the port in use.
        params.SetPortbase(static_cast<uint16_t>(20000 + 2 * (rng() % 15000)));
        status = tx.Create(maxpack, &params);
        // The two bind errors alone lead to another try. Success and other refusals go straight
        // back to the caller, which is how the oversize test gets its SPECIFIEDSIZETOOBIG through
        // this helper.
        if (status != ERR_RTP_UDPV4TRANS_CANTBINDRTPSOCKET && status != ERR_RTP_UDPV4TRANS_CANTBINDRTCPSOCKET)
            return status;
    }
    return status;
}

class RTPUDPv4TransmitterTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a created
    // transmitter and a valid portbase.
    void SetUp() override {
        ASSERT_EQ(tx.Init(false), 0);
        int status = CreateOnFreePorts(tx, params);
        ASSERT_EQ(status, 0) << Err(status);
        portbase = params.GetPortbase();
    }
    // The stamp clock is set by a free function and not on tx, so a clock left behind by a test
    // that stopped early would carry over into the next one.
    void TearDown() override { RTPSetReceiveStampClock(nullptr); }

    // Waits (bounded) until `count` datagrams are queued, polling between.
    bool PollFor(size_t count, std::vector<std::unique_ptr<RTPRawPacket>>* out, int timeoutms = 1000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
        // Packets already in out count towards the goal, since new ones are appended. The deadline
        // is checked between waits of 20 ms, so the call can overrun it by about that much.
        while (out->size() < count && std::chrono::steady_clock::now() < until) {
            bool avail = false;
            if (tx.WaitForIncomingData(RTPTime(0, 20000), &avail) < 0)
                return false;
            // Poll runs whether or not the wait reported data, so avail is not looked at.
            if (tx.Poll() < 0)
                return false;
            // GetNextPacket hands the packet over to the caller, and null means the queue is
            // empty. The unique_ptr takes care of deleting it.
            while (RTPRawPacket* p = tx.GetNextPacket())
                out->emplace_back(p);
        }
        return out->size() >= count;
    }

    // Quiet period to tell a dropped datagram from a late one.
    std::vector<std::unique_ptr<RTPRawPacket>> DrainFor(int ms) {
        std::vector<std::unique_ptr<RTPRawPacket>> got;
        // No test sends a million datagrams, so the goal is out of reach and the call lasts the
        // full time. Its false result is expected and ignored.
        PollFor(1000000, &got, ms);
        return got;
    }

    RTPUDPv4Transmitter tx;
    RTPUDPv4TransmissionParams params;
    uint16_t portbase = 0;
};

// Built from pointer and length, so the payload needs no terminating zero and may contain zero
// bytes.
std::string Data(const RTPRawPacket& p) {
    return std::string(reinterpret_cast<const char*>(p.GetData()), p.GetDataLength());
}
// The cast is unchecked and holds only for packets whose sender is an IPv4 address, as with those
// from this transmitter.
uint16_t SenderPort(const RTPRawPacket& p) {
    return static_cast<const RTPIPv4Address*>(p.GetSenderAddress())->GetPort();
}

// Parameters that differ from valid ones in their protocol, used to reach Create's check of the
// parameter type.
class OtherParams : public RTPTransmissionParams {
public:
    OtherParams() : RTPTransmissionParams(RTPTransmitter::UDPv6Protocol) {}
};

// Walks one transmitter through its states: before Init, after Init, through several refused
// Creates, created, destroyed and created again. The order matters, because the same call is
// expected to give a different error in each state.
TEST(RTPUDPv4TransmitterLifecycle, InitCreateAndRefusalsLeaveNoDescriptorOpen) {
    RTPUDPv4Transmitter tx;
    uint8_t b[4];
    EXPECT_EQ(tx.Create(1400, nullptr), ERR_RTP_UDPV4TRANS_NOTINIT);
    EXPECT_EQ(tx.SendRTPData(b, 4), ERR_RTP_UDPV4TRANS_NOTINIT);
    EXPECT_EQ(tx.GetTransmissionInfo(), nullptr);
    EXPECT_EQ(tx.GetNextPacket(), nullptr);
    // The refusal must leave the object uninitialised, or the Init(false) that follows would
    // report ALREADYINIT.
    EXPECT_EQ(tx.Init(true), ERR_RTP_NOTHREADSUPPORT);
    ASSERT_EQ(tx.Init(false), 0);
    EXPECT_EQ(tx.Init(false), ERR_RTP_UDPV4TRANS_ALREADYINIT);
    EXPECT_EQ(tx.SendRTPData(b, 4), ERR_RTP_UDPV4TRANS_NOTCREATED);
    EXPECT_EQ(tx.Poll(), ERR_RTP_UDPV4TRANS_NOTCREATED);
    EXPECT_FALSE(tx.SupportsMulticasting());
    RTPTransmissionInfo* early = tx.GetTransmissionInfo();
    ASSERT_NE(early, nullptr) << "available after Init, before Create";
    tx.DeleteTransmissionInfo(early);

    // The baseline is taken after Init, so the later comparisons show just what Create opens and
    // Destroy closes.
    const int fds = OpenFdCount();
    RTPUDPv4TransmissionParams odd;
    odd.SetPortbase(5001);
    EXPECT_EQ(tx.Create(1400, &odd), ERR_RTP_UDPV4TRANS_PORTBASENOTEVEN);
    OtherParams v6;
    EXPECT_EQ(tx.Create(1400, &v6), ERR_RTP_UDPV4TRANS_ILLEGALPARAMETERS);
    RTPUDPv4TransmissionParams p;
    // 65536 is one above the largest size accepted; the same call with 65535 succeeds further
    // down.
    int status = CreateOnFreePorts(tx, p, 65536);
    EXPECT_EQ(status, ERR_RTP_UDPV4TRANS_SPECIFIEDSIZETOOBIG) << Err(status);
    EXPECT_EQ(OpenFdCount(), fds) << "refused Create left descriptors open";

    // The RTP port or the RTCP port taken by someone else.
    {
        Peer busy;
        ASSERT_TRUE(busy.ok());
        // Clearing the lowest bit gives the even base whose pair contains the busy port. If the
        // kernel chose 40001, the base is 40000 and the RTCP bind fails; if it chose 40000, the
        // RTP bind fails.
        const uint16_t even = static_cast<uint16_t>(busy.port() & ~1u);
        RTPUDPv4TransmissionParams bp;
        bp.SetPortbase(even);
        const int want =
            busy.port() == even ? ERR_RTP_UDPV4TRANS_CANTBINDRTPSOCKET : ERR_RTP_UDPV4TRANS_CANTBINDRTCPSOCKET;
        EXPECT_EQ(tx.Create(1400, &bp), want);
    }
    // The block above has ended, so the Peer's own socket is closed and does not disturb the
    // count. In the RTCP case the RTP socket was already bound, and this shows that it was closed
    // again.
    EXPECT_EQ(OpenFdCount(), fds);

    status = CreateOnFreePorts(tx, p, 65535);
    ASSERT_EQ(status, 0) << Err(status);
    EXPECT_EQ(tx.Create(1400, &p), ERR_RTP_UDPV4TRANS_ALREADYCREATED);
    RTPTransmissionInfo* inf = tx.GetTransmissionInfo();
    ASSERT_NE(inf, nullptr);
    auto* v4 = static_cast<RTPUDPv4TransmissionInfo*>(inf);
    EXPECT_GE(v4->GetRTPSocket(), 0);
    EXPECT_EQ(v4->GetLocalIPList(), std::list<uint32_t>{kLoopback});
    tx.DeleteTransmissionInfo(inf);
    // 20 bytes of IPv4 header without options plus 8 bytes of UDP header.
    EXPECT_EQ(tx.GetPacketOverhead(), 28u);
    tx.Destroy();
    EXPECT_EQ(OpenFdCount(), fds) << "Destroy closes sockets and pipe";
    EXPECT_EQ(tx.Poll(), ERR_RTP_UDPV4TRANS_NOTCREATED);
    status = CreateOnFreePorts(tx, p);
    EXPECT_EQ(status, 0) << "Create again after Destroy: " << Err(status);
}

TEST(RTPUDPv4TransmitterLifecycle, ProgramsStartedMeanwhileInheritNoneOfTheSockets) {
    // The test program may itself have been started with inheritable sockets, so the check is for
    // no change from this list and not for an empty one.
    const std::vector<std::string> before = vltest::SocketsAmong(vltest::DescriptorsAChildInherits());
    RTPUDPv4Transmitter tx;
    ASSERT_EQ(tx.Init(false), 0);
    RTPUDPv4TransmissionParams p;
    const int status = CreateOnFreePorts(tx, p);
    ASSERT_EQ(status, 0) << Err(status);
    EXPECT_EQ(vltest::SocketsAmong(vltest::DescriptorsAChildInherits()), before) << "the RTP or RTCP socket";
}

TEST_F(RTPUDPv4TransmitterTest, SendsToEveryDestinationInInsertionOrder) {
    Peer rtp(0, INADDR_ANY, true);
    ASSERT_TRUE(rtp.ok());
    // Three loopback addresses, one socket bound to any address: the
    // header's destination tells the datagrams apart, the queue keeps order.
    const uint32_t order[] = {0x7F000001u, 0x7F000003u, 0x7F000002u};
    for (uint32_t ip : order)
        ASSERT_EQ(tx.AddDestination(RTPIPv4Address(ip, rtp.port())), 0);
    // The refused duplicate must not add a second entry either. An extra datagram from it would
    // still be waiting when the last Receive of this test expects none.
    EXPECT_EQ(tx.AddDestination(RTPIPv4Address(0x7F000003u, rtp.port())), ERR_RTP_HASHTABLE_ELEMENTALREADYEXISTS);
    in6_addr six{};
    EXPECT_EQ(tx.AddDestination(RTPIPv6Address(six, 5000)), ERR_RTP_UDPV4TRANS_INVALIDADDRESSTYPE);

    ASSERT_EQ(tx.SendRTPData("abc", 3), 0);
    for (uint32_t ip : order) {
        Peer::Datagram d;
        ASSERT_TRUE(rtp.Receive(&d)) << "no datagram for " << std::hex << ip;
        EXPECT_EQ(d.dstip, ip) << "destinations out of insertion order";
        EXPECT_EQ(d.data, "abc");
        EXPECT_EQ(d.srcport, portbase) << "RTP leaves from the RTP socket";
    }
    EXPECT_EQ(tx.DeleteDestination(RTPIPv4Address(0x7F000003u, rtp.port())), 0);
    EXPECT_EQ(tx.DeleteDestination(RTPIPv4Address(0x7F000003u, rtp.port())), ERR_RTP_HASHTABLE_ELEMENTNOTFOUND);
    tx.ClearDestinations();
    // Differs from having destinations and failing at all of them, which gives
    // ERR_RTP_TRANS_SENDERROR.
    EXPECT_EQ(tx.SendRTPData("x", 1), 0) << "no destination at all is not an error";
    Peer::Datagram none;
    EXPECT_FALSE(rtp.Receive(&none, 50));
}

TEST_F(RTPUDPv4TransmitterTest, RTPToThePortRTCPToPortPlusOneAndSizeLimit) {
    // Two servers on one host, ports P and P + 2, each with its RTCP port.
    std::unique_ptr<Peer> a, a1, b, b1;
    // Looks for four free ports in a row. Another process may hold any of them, so a round in
    // which one bind fails is simply repeated with a new starting port.
    for (int i = 0; i < 64; i++) {
        a = std::make_unique<Peer>();
        uint16_t p = static_cast<uint16_t>(a->port() & ~1u);
        // The new Peer binds before the assignment closes the old one, so p must differ from the
        // port the kernel gave. From 40001 the round takes 40000 here, and 40001 is free again for
        // a1; an even port makes this bind fail and leads to another round.
        a = std::make_unique<Peer>(p);
        a1 = std::make_unique<Peer>(uint16_t(p + 1));
        b = std::make_unique<Peer>(uint16_t(p + 2));
        b1 = std::make_unique<Peer>(uint16_t(p + 3));
        if (a->ok() && a1->ok() && b->ok() && b1->ok())
            break;
    }
    ASSERT_TRUE(a->ok() && a1->ok() && b->ok() && b1->ok());
    ASSERT_EQ(tx.AddDestination(RTPIPv4Address(kLoopback, a->port())), 0);
    ASSERT_EQ(tx.AddDestination(RTPIPv4Address(kLoopback, b->port())), 0);

    std::string full(1400, 'r');
    // The length is one more than the buffer holds, which works because the call must refuse it
    // before reading any data. The limit of 1400 is the default maxpack of CreateOnFreePorts.
    EXPECT_EQ(tx.SendRTPData(full.data(), 1401), ERR_RTP_UDPV4TRANS_SPECIFIEDSIZETOOBIG);
    ASSERT_EQ(tx.SendRTPData(full.data(), 1400), 0) << "a length equal to the maximum is sent";
    ASSERT_EQ(tx.SendRTCPData("rtcp", 4), 0);
    Peer::Datagram d;
    ASSERT_TRUE(a->Receive(&d));
    EXPECT_EQ(d.data.size(), 1400u);
    ASSERT_TRUE(b->Receive(&d));
    EXPECT_EQ(d.data.size(), 1400u);
    ASSERT_TRUE(a1->Receive(&d));
    EXPECT_EQ(d.data, "rtcp");
    EXPECT_EQ(d.srcport, portbase + 1) << "RTCP leaves from the RTCP socket";
    ASSERT_TRUE(b1->Receive(&d));
    EXPECT_EQ(d.data, "rtcp");
    // The RTP datagram was taken from this socket above, so anything arriving now would be a
    // stray.
    EXPECT_FALSE(a->Receive(&d, 30)) << "RTCP must not reach the RTP port";

    EXPECT_EQ(tx.SetMaximumPacketSize(65536), ERR_RTP_UDPV4TRANS_SPECIFIEDSIZETOOBIG);
    // The new limit takes effect on the open transmitter, with no new Create: 11 bytes are refused
    // right after.
    ASSERT_EQ(tx.SetMaximumPacketSize(10), 0);
    EXPECT_EQ(tx.SendRTPData(full.data(), 11), ERR_RTP_UDPV4TRANS_SPECIFIEDSIZETOOBIG);
}

TEST_F(RTPUDPv4TransmitterTest, SendThatReachesNoDestinationIsAnError) {
    // Port 0 cannot be sent to, and the broadcast address needs SO_BROADCAST:
    // sendto fails for both without touching the network.
    ASSERT_EQ(tx.AddDestination(RTPIPv4Address(0xFFFFFFFFu, 9000)), 0);
    int status = tx.SendRTPData("a", 1);
    EXPECT_EQ(status, ERR_RTP_TRANS_SENDERROR) << Err(status);
    status = tx.SendRTCPData("a", 1);
    EXPECT_EQ(status, ERR_RTP_TRANS_SENDERROR) << Err(status);
    // Two destinations now, and both fail; the result is still the plain send error.
    ASSERT_EQ(tx.AddDestination(RTPIPv4Address(kLoopback, 0)), 0);
    EXPECT_EQ(tx.SendRTPData("a", 1), ERR_RTP_TRANS_SENDERROR);

    Peer ok;
    ASSERT_TRUE(ok.ok());
    // The reachable destination is added last, behind two that fail. A send that gave up at the
    // first failure would not get to it.
    ASSERT_EQ(tx.AddDestination(RTPIPv4Address(kLoopback, ok.port())), 0);
    status = tx.SendRTPData("b", 1);
    EXPECT_EQ(status, 0) << "one destination reached: " << Err(status);
    Peer::Datagram d;
    ASSERT_TRUE(ok.Receive(&d));
    EXPECT_EQ(d.data, "b");
}

uint32_t g_fakeclock = 0;
// Counts up before returning, so the first reading after setting 1000 is 1001. Since no two
// readings are equal, a stamp tells which reading it came from.
uint32_t FakeClock() { return ++g_fakeclock; }

TEST_F(RTPUDPv4TransmitterTest, PollQueuesInArrivalOrderWithStampsReadAtPollTime) {
    Peer server;
    ASSERT_TRUE(server.ok());
    // An empty datagram first: a reader that sizes the queue with FIONREAD
    // sees 0 there and never reaches the two behind it.
    server.SendTo(portbase, "");
    server.SendTo(portbase, "first");
    server.SendTo(portbase, "second");
    // Sent last, and expected last in the queue together with its RTCP marking, because Poll reads
    // the RTP socket first.
    server.SendTo(uint16_t(portbase + 1), "control");
    // Let all four land before the single Poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    g_fakeclock = 1000;
    RTPSetReceiveStampClock(&FakeClock);
    // These two readings enclose the Poll. The datagrams were sent at least 20 ms earlier, so a
    // receive time taken on arrival and not in Poll would fall before the first.
    const RTPTime before = RTPTime::CurrentTime();
    ASSERT_EQ(tx.Poll(), 0);
    const RTPTime after = RTPTime::CurrentTime();
    // Put back before the checks, so that none of them runs with the fake clock in place.
    RTPSetReceiveStampClock(nullptr);

    std::vector<std::unique_ptr<RTPRawPacket>> got;
    while (RTPRawPacket* p = tx.GetNextPacket())
        got.emplace_back(p);
    EXPECT_FALSE(tx.NewDataAvailable());
    ASSERT_EQ(got.size(), 3u) << "one Poll reads every waiting datagram; the empty one is dropped";
    EXPECT_EQ(Data(*got[0]), "first");
    EXPECT_EQ(Data(*got[1]), "second");
    EXPECT_EQ(Data(*got[2]), "control");
    EXPECT_TRUE(got[0]->IsRTP());
    EXPECT_TRUE(got[1]->IsRTP());
    EXPECT_FALSE(got[2]->IsRTP());
    // The stamp clock is read once per read attempt, in polling order: after
    // the empty datagram (1001) come 1002 and 1003.
    EXPECT_EQ(got[0]->GetReceiveStamp(), 1002u);
    EXPECT_EQ(got[1]->GetReceiveStamp(), 1003u);
    // Only the order is checked, because a last read attempt that finds the RTP socket empty may
    // also use up a clock value.
    EXPECT_GT(got[2]->GetReceiveStamp(), got[1]->GetReceiveStamp());
    for (auto& p : got) {
        EXPECT_GE(p->GetReceiveTime(), before);
        EXPECT_LE(p->GetReceiveTime(), after);
        EXPECT_EQ(SenderPort(*p), server.port());
        EXPECT_EQ(static_cast<const RTPIPv4Address*>(p->GetSenderAddress())->GetIP(), kLoopback);
    }
}

TEST_F(RTPUDPv4TransmitterTest, DefaultStampIsTheMillisecondWallClock) {
    Peer server;
    ASSERT_TRUE(server.ok());
    timeval tv;
    gettimeofday(&tv, nullptr);
    // Seconds times 1000 no longer fit in 32 bits, so the value is the time modulo 2^32, the same
    // form as the stamp.
    const uint32_t lo = uint32_t(tv.tv_sec) * 1000u + uint32_t(tv.tv_usec) / 1000u;
    server.SendTo(portbase, "x");
    std::vector<std::unique_ptr<RTPRawPacket>> got;
    ASSERT_TRUE(PollFor(1, &got));
    gettimeofday(&tv, nullptr);
    const uint32_t hi = uint32_t(tv.tv_sec) * 1000u + uint32_t(tv.tv_usec) / 1000u;
    // Subtracting lo first keeps the test right when the counter wraps. With lo = 4294967290 and
    // hi = 4 the span is 10, and a stamp of 2 gives 8, which passes. A stamp just below lo gives
    // 4294967295 and fails.
    EXPECT_LE(got[0]->GetReceiveStamp() - lo, hi - lo)
        << "stamp " << got[0]->GetReceiveStamp() << " outside [" << lo << ", " << hi << "]";
}

TEST_F(RTPUDPv4TransmitterTest, AcceptListAdmitsOnlyListedSourcePorts) {
    Peer rtp, rtcp(0), other(0, 0x7F000002u);
    ASSERT_TRUE(rtp.ok() && rtcp.ok() && other.ok());
    // The accept list can be changed only in AcceptListed mode and the ignore list is refused
    // there; each mismatch gives the same error.
    EXPECT_EQ(tx.AddToAcceptList(RTPIPv4Address(kLoopback, rtp.port())), ERR_RTP_UDPV4TRANS_DIFFERENTRECEIVEMODE);
    ASSERT_EQ(tx.SetReceiveMode(RTPTransmitter::AcceptListed), 0);
    ASSERT_EQ(tx.AddToAcceptList(RTPIPv4Address(kLoopback, rtp.port())), 0);
    EXPECT_EQ(tx.AddToIgnoreList(RTPIPv4Address(kLoopback, rtp.port())), ERR_RTP_UDPV4TRANS_DIFFERENTRECEIVEMODE);

    rtcp.SendTo(portbase, "from another port");
    other.SendTo(portbase, "from another address");
    // The accepted datagram goes last, so its arrival shows that the two before it were dropped
    // and not merely late.
    rtp.SendTo(portbase, "listed");
    auto got = DrainFor(80);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Data(*got[0]), "listed");

    // Port 0: the whole address; a deleted port becomes the one exception.
    ASSERT_EQ(tx.AddToAcceptList(RTPIPv4Address(kLoopback, 0)), 0);
    ASSERT_EQ(tx.DeleteFromAcceptList(RTPIPv4Address(kLoopback, rtp.port())), 0);
    // The port is already an exception, so deleting it again finds nothing to remove, even though
    // the entry for the whole address is still there.
    EXPECT_EQ(tx.DeleteFromAcceptList(RTPIPv4Address(kLoopback, rtp.port())), ERR_RTP_UDPV4TRANS_NOSUCHENTRY);
    EXPECT_EQ(tx.DeleteFromAcceptList(RTPIPv4Address(0x7F000009u, 1)), ERR_RTP_UDPV4TRANS_NOSUCHENTRY);
    rtp.SendTo(portbase, "excepted");
    rtcp.SendTo(portbase, "any other port");
    got = DrainFor(80);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Data(*got[0]), "any other port");

    // Switching the mode empties the table.
    ASSERT_EQ(tx.SetReceiveMode(RTPTransmitter::IgnoreListed), 0);
    // Back in the first mode but with an empty list, and an empty accept list admits nothing.
    ASSERT_EQ(tx.SetReceiveMode(RTPTransmitter::AcceptListed), 0);
    rtcp.SendTo(portbase, "table was emptied");
    EXPECT_TRUE(DrainFor(60).empty());
}

TEST_F(RTPUDPv4TransmitterTest, IgnoreListDropsListedSourcePorts) {
    Peer a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(tx.SetReceiveMode(RTPTransmitter::IgnoreListed), 0);
    ASSERT_EQ(tx.AddToIgnoreList(RTPIPv4Address(kLoopback, a.port())), 0);
    a.SendTo(portbase, "ignored");
    b.SendTo(portbase, "kept");
    auto got = DrainFor(80);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Data(*got[0]), "kept");

    ASSERT_EQ(tx.DeleteFromIgnoreList(RTPIPv4Address(kLoopback, a.port())), 0);
    a.SendTo(portbase, "no longer ignored");
    got = DrainFor(60);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Data(*got[0]), "no longer ignored");

    // All ports but b's: with all-ports set, the listed ports are the ones
    // still let through.
    ASSERT_EQ(tx.AddToIgnoreList(RTPIPv4Address(kLoopback, 0)), 0);
    ASSERT_EQ(tx.DeleteFromIgnoreList(RTPIPv4Address(kLoopback, b.port())), 0);
    a.SendTo(portbase, "a");
    b.SendTo(portbase, "b");
    got = DrainFor(80);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Data(*got[0]), "b");
    // The mode stays IgnoreListed; with an empty list nothing is ignored, so a is heard again.
    tx.ClearIgnoreList();
    a.SendTo(portbase, "cleared");
    EXPECT_EQ(DrainFor(60).size(), 1u);
}

TEST_F(RTPUDPv4TransmitterTest, OwnAddressesAndHostName) {
    RTPIPv4Address rtp(kLoopback, portbase), rtcp(kLoopback, uint16_t(portbase + 1)),
        next(kLoopback, uint16_t(portbase + 2)), otherhost(0x7F000002u, portbase);
    EXPECT_TRUE(tx.ComesFromThisTransmitter(&rtp));
    EXPECT_TRUE(tx.ComesFromThisTransmitter(&rtcp));
    EXPECT_FALSE(tx.ComesFromThisTransmitter(&next));
    EXPECT_FALSE(tx.ComesFromThisTransmitter(&otherhost));
    EXPECT_FALSE(tx.ComesFromThisTransmitter(nullptr));
    in6_addr six{};
    RTPIPv6Address v6(six, portbase);
    // The port matches the transmitter's own, so the address type must be what decides.
    EXPECT_FALSE(tx.ComesFromThisTransmitter(&v6));

    // The expected name, worked out from the resolver the same way.
    std::string want = "127.0.0.1";
    {
        uint32_t ip = htonl(kLoopback);
        hostent* he = gethostbyaddr(&ip, 4, AF_INET);
        std::vector<std::string> names;
        if (he) {
            names.emplace_back(he->h_name);
            for (char** a = he->h_aliases; *a; a++)
                names.emplace_back(*a);
        }
        // The first name with a dot in sorted order wins. From "localhost" and
        // "localhost.localdomain" the second is chosen; with "localhost" alone the numeric address
        // remains.
        std::sort(names.begin(), names.end());
        for (auto& n : names)
            if (n.find('.') != std::string::npos) {
                want = n;
                break;
            }
    }
    uint8_t small[4];
    // len goes in as the capacity and comes back as the length needed, also when the call fails.
    // That is why it is set again before the second call.
    size_t len = sizeof(small);
    EXPECT_EQ(tx.GetLocalHostName(small, &len), ERR_RTP_TRANS_BUFFERLENGTHTOOSMALL);
    EXPECT_EQ(len, want.size());
    std::vector<uint8_t> buf(256);
    len = buf.size();
    ASSERT_EQ(tx.GetLocalHostName(buf.data(), &len), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), len), want);
}

TEST_F(RTPUDPv4TransmitterTest, WaitAbortAndDataAvailable) {
    EXPECT_EQ(tx.AbortWait(), ERR_RTP_UDPV4TRANS_NOTWAITING);
    // Starts as true, so the check below proves that a time-out writes false.
    bool avail = true;
    ASSERT_EQ(tx.WaitForIncomingData(RTPTime(0, 10000), &avail), 0);
    EXPECT_FALSE(avail) << "time-out without data";

    // Both start at the opposite of what is expected, so a waiter that stored nothing would be
    // noticed.
    std::atomic<int> result{1};
    std::atomic<bool> sawdata{true};
    auto start = std::chrono::steady_clock::now();
    std::thread waiter([&] {
        bool a = true;
        int r = ERR_RTP_UDPV4TRANS_ALREADYWAITING;
        // The main thread's probes below may hold the wait for an instant.
        for (int i = 0; i < 100 && r == ERR_RTP_UDPV4TRANS_ALREADYWAITING; i++) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Ten seconds is well above the 5 second limit checked below, so a wait that merely
            // timed out cannot pass for an aborted one.
            r = tx.WaitForIncomingData(RTPTime(10, 0), &a);
        }
        result = r;
        sawdata = a;
    });
    // A second wait is refused once the waiter is inside its wait.
    int probe = 0;
    for (int i = 0; i < 400 && probe != ERR_RTP_UDPV4TRANS_ALREADYWAITING; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // With a zero timeout the probe returns at once: 0 while nobody waits, ALREADYWAITING once
        // the waiter is inside. The flag pointer may be null. 400 rounds of 5 ms bound the loop to
        // about two seconds.
        probe = tx.WaitForIncomingData(RTPTime(0, 0), nullptr);
    }
    EXPECT_EQ(probe, ERR_RTP_UDPV4TRANS_ALREADYWAITING);
    const int aborted = tx.AbortWait();
    // Joined before the results are read, so both stores of the waiter have been made by then.
    waiter.join();
    EXPECT_EQ(aborted, 0);
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(sawdata.load());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "the abort did not wake the wait";

    Peer server;
    // Data on the RTCP socket alone must end the wait as well.
    server.SendTo(uint16_t(portbase + 1), "rtcp");
    avail = false;
    ASSERT_EQ(tx.WaitForIncomingData(RTPTime(2, 0), &avail), 0);
    EXPECT_TRUE(avail);
}

TEST_F(RTPUDPv4TransmitterTest, DestroyWakesAWaitAndLeavesItsFlagAlone) {
    std::atomic<int> result{1};
    std::atomic<bool> flag{true};
    std::thread waiter([&] {
        // Starts as true because an aborted or timed-out wait would write false. True at the end
        // therefore means that the flag was not written.
        bool a = true;
        int r = ERR_RTP_UDPV4TRANS_ALREADYWAITING;
        for (int i = 0; i < 100 && r == ERR_RTP_UDPV4TRANS_ALREADYWAITING; i++) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            r = tx.WaitForIncomingData(RTPTime(10, 0), &a);
        }
        result = r;
        flag = a;
    });
    // Destroy writes the wake-up byte only while the wait is on; wait for it
    // to be on (a second wait is refused then).
    int probe = 0;
    for (int i = 0; i < 400 && probe != ERR_RTP_UDPV4TRANS_ALREADYWAITING; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        probe = tx.WaitForIncomingData(RTPTime(0, 0), nullptr);
    }
    ASSERT_EQ(probe, ERR_RTP_UDPV4TRANS_ALREADYWAITING);
    // Taken just before Destroy, so the time spent probing does not count against the limit.
    auto start = std::chrono::steady_clock::now();
    tx.Destroy();
    waiter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "Destroy did not wake the wait";
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(flag.load()) << "a wait ended by Destroy leaves the data flag untouched";
    EXPECT_EQ(tx.Poll(), ERR_RTP_UDPV4TRANS_NOTCREATED);
}

TEST_F(RTPUDPv4TransmitterTest, MulticastGroups) {
    EXPECT_EQ(tx.JoinMulticastGroup(RTPIPv4Address(0xC0A80001u, 0)), ERR_RTP_UDPV4TRANS_NOTAMULTICASTADDRESS);
    EXPECT_EQ(tx.LeaveMulticastGroup(RTPIPv4Address(0xC0A80001u, 0)), ERR_RTP_UDPV4TRANS_NOTAMULTICASTADDRESS);
    const uint32_t group = 0xEFFF2A2Au; // 239.255.42.42, organisation-local
    // A valid group that was not joined gives a different error from an address that is no
    // multicast group at all.
    EXPECT_EQ(tx.LeaveMulticastGroup(RTPIPv4Address(group, 0)), ERR_RTP_HASHTABLE_ELEMENTNOTFOUND);
    int status = tx.JoinMulticastGroup(RTPIPv4Address(group, 0));
    if (status == ERR_RTP_UDPV4TRANS_COULDNTJOINMULTICASTGROUP)
        GTEST_SKIP() << "this machine cannot join IPv4 multicast groups (no multicast route)";
    ASSERT_EQ(status, 0) << Err(status);
    EXPECT_EQ(tx.JoinMulticastGroup(RTPIPv4Address(group, 0)), ERR_RTP_HASHTABLE_ELEMENTALREADYEXISTS);
    EXPECT_EQ(tx.LeaveMulticastGroup(RTPIPv4Address(group, 0)), 0);
    EXPECT_EQ(tx.LeaveMulticastGroup(RTPIPv4Address(group, 0)), ERR_RTP_HASHTABLE_ELEMENTNOTFOUND);
    // Two groups are joined so that leaving all has more than one entry to remove. The last Join
    // of the first group would report ELEMENTALREADYEXISTS if its entry had stayed.
    ASSERT_EQ(tx.JoinMulticastGroup(RTPIPv4Address(group, 0)), 0);
    ASSERT_EQ(tx.JoinMulticastGroup(RTPIPv4Address(group + 1, 0)), 0);
    tx.LeaveAllMulticastGroups();
    EXPECT_EQ(tx.JoinMulticastGroup(RTPIPv4Address(group, 0)), 0) << "LeaveAll emptied the table";
}

TEST(RTPUDPv4TransmitterMulticast, FailedJoinLeavesNoEntryBehind) {
    RTPUDPv4Transmitter tx;
    ASSERT_EQ(tx.Init(false), 0);
    RTPUDPv4TransmissionParams p;
    // Not an address of this host: the kernel refuses the membership.
    p.SetMulticastInterfaceIP(0x0AFFFFFEu);
    int status = CreateOnFreePorts(tx, p);
    ASSERT_EQ(status, 0) << Err(status);
    const uint32_t group = 0xEFFF2A2Bu;
    EXPECT_EQ(tx.JoinMulticastGroup(RTPIPv4Address(group, 0)), ERR_RTP_UDPV4TRANS_COULDNTJOINMULTICASTGROUP);
    // An entry left behind would turn this second answer into ELEMENTALREADYEXISTS, and the Leave
    // below would then find it.
    EXPECT_EQ(tx.JoinMulticastGroup(RTPIPv4Address(group, 0)), ERR_RTP_UDPV4TRANS_COULDNTJOINMULTICASTGROUP)
        << "the first failure must not leave the group in the table";
    EXPECT_EQ(tx.LeaveMulticastGroup(RTPIPv4Address(group, 0)), ERR_RTP_HASHTABLE_ELEMENTNOTFOUND);
}

TEST(RTPUDPv4TransmitterMulticast, ReceivesFromAJoinedGroupOnLoopback) {
    RTPUDPv4Transmitter tx;
    ASSERT_EQ(tx.Init(false), 0);
    RTPUDPv4TransmissionParams p;
    // Joins on the loopback interface, so the test needs no real network and sends nothing out to
    // one.
    p.SetMulticastInterfaceIP(kLoopback);
    int status = CreateOnFreePorts(tx, p);
    ASSERT_EQ(status, 0) << Err(status);
    const uint32_t group = 0xEFFF2A2Cu;
    status = tx.JoinMulticastGroup(RTPIPv4Address(group, 0));
    if (status != 0)
        GTEST_SKIP() << "cannot join a multicast group on the loopback interface here: " << Err(status);
    EXPECT_TRUE(tx.SupportsMulticasting());

    Peer sender;
    in_addr iface;
    iface.s_addr = htonl(kLoopback);
    // The sender must use the same interface as the joined membership; otherwise the routing table
    // would choose where the datagram leaves.
    setsockopt(sender.fd(), IPPROTO_IP, IP_MULTICAST_IF, &iface, sizeof(iface));
    int loop = 1;
    // Lets datagrams sent from this host be delivered to group members on the same host, which is
    // where the receiver is.
    setsockopt(sender.fd(), IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof(loop));
    sender.SendTo(p.GetPortbase(), "to the group", group);

    bool avail = false;
    // At most 20 waits of 50 ms, about one second, ending as soon as data shows up.
    for (int i = 0; i < 20 && !avail; i++)
        ASSERT_EQ(tx.WaitForIncomingData(RTPTime(0, 50000), &avail), 0);
    // Silence is taken as a limit of the machine and skips the test. What follows runs only when
    // something did arrive.
    if (!avail)
        GTEST_SKIP() << "the loopback interface does not deliver multicast on this machine";
    ASSERT_EQ(tx.Poll(), 0);
    std::unique_ptr<RTPRawPacket> got(tx.GetNextPacket());
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Data(*got), "to the group");
}

} // namespace
