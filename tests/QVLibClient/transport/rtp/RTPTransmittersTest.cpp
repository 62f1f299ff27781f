// The external transmitter, driven by its owner, and the UDP over IPv6 transmitter
// on ::1 (skipped, saying why, where the machine has no IPv6).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <vector>

#include "RTPTestSupport.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPExternalTransmitter.h"
#include "transport/rtp/RTPIPv6Address.h"
#include "transport/rtp/RTPRawPacket.h"
#include "transport/rtp/RTPUDPv4Transmitter.h"
#include "transport/rtp/RTPUDPv6Transmitter.h"

#include "support/common/Descriptors.h"

using namespace qvrtp;

namespace {

// Stands in for the owner's side of the transmitter: counts what it is asked to send and claims
// kServer as its own address.
class Output : public RTPExternalOutput {
public:
    // When false, both send methods return false before the increment is reached, so refused
    // packets are not counted.
    bool accept = true;
    int rtp = 0;
    int rtcp = 0;
    // The increment sits inside the condition so that counting and reporting success take one
    // expression.
    bool SendRTPPacket(const void*, size_t) override { return accept && ++rtp > 0; }
    bool SendRTCPPacket(const void*, size_t) override { return accept && ++rtcp > 0; }
    bool IsOwnAddress(const RTPAddress* a) override { return a != nullptr && a->IsSameAddress(&rtptest::kServer); }
};

// Walks one transmitter from uninitialised through initialised to created. Most expectations
// depend on the state the calls before them left behind, so their order matters.
TEST(ExternalTransmitter, CodesBeforeAndAfterCreate) {
    RTPExternalTransmitter t;
    EXPECT_EQ(t.AddDestination(rtptest::kServer), ERR_RTP_EXTERNALTRANS_NODESTINATIONSSUPPORTED) << "even before Init";
    EXPECT_EQ(t.Create(1400, nullptr), ERR_RTP_EXTERNALTRANS_NOTINIT);
    // The refused request for threads leaves the transmitter uninitialised, which is why
    // Init(false) can succeed next.
    EXPECT_EQ(t.Init(true), ERR_RTP_NOTHREADSUPPORT);
    ASSERT_EQ(t.Init(false), 0);
    EXPECT_EQ(t.Init(false), ERR_RTP_EXTERNALTRANS_ALREADYINIT);
    EXPECT_EQ(t.SendRTPData("x", 1), ERR_RTP_EXTERNALTRANS_NOTCREATED);
    EXPECT_EQ(t.Create(1400, nullptr), ERR_RTP_EXTERNALTRANS_ILLEGALPARAMETERS);
    // Parameters of another transmitter's type are refused with the same code as a null pointer.
    RTPUDPv4TransmissionParams wrong;
    EXPECT_EQ(t.Create(1400, &wrong), ERR_RTP_EXTERNALTRANS_ILLEGALPARAMETERS);

    // A null sender passes Create and shows up at the first send. The 12 is the overhead that
    // GetPacketOverhead returns below.
    RTPExternalTransmissionParams noSender(nullptr, 12);
    ASSERT_EQ(t.Create(1400, &noSender), 0);
    EXPECT_EQ(t.Create(1400, &noSender), ERR_RTP_EXTERNALTRANS_ALREADYCREATED);
    EXPECT_EQ(t.SendRTPData("x", 1), ERR_RTP_EXTERNALTRANS_NOSENDER);
    EXPECT_EQ(t.GetPacketOverhead(), 12u);
    EXPECT_EQ(t.SetReceiveMode(RTPTransmitter::AcceptListed), ERR_RTP_EXTERNALTRANS_BADRECEIVEMODE);
    EXPECT_EQ(t.SetReceiveMode(RTPTransmitter::AcceptEverything), 0);
    EXPECT_EQ(t.AddToAcceptList(rtptest::kServer), ERR_RTP_EXTERNALTRANS_NOACCEPTLIST);
    EXPECT_EQ(t.AddToIgnoreList(rtptest::kServer), ERR_RTP_EXTERNALTRANS_NOIGNORELIST);
    EXPECT_EQ(t.JoinMulticastGroup(rtptest::kServer), ERR_RTP_EXTERNALTRANS_NOMULTICASTSUPPORT);
    EXPECT_FALSE(t.SupportsMulticasting());
    EXPECT_EQ(t.AbortWait(), ERR_RTP_EXTERNALTRANS_NOTWAITING);
    EXPECT_FALSE(t.ComesFromThisTransmitter(&rtptest::kServer)) << "no sender to ask";

    uint8_t name[1];
    // Goes in as the buffer's capacity and comes back as the length the name needs, so a caller
    // can allocate and try again.
    size_t len = 0;
    EXPECT_EQ(t.GetLocalHostName(name, &len), ERR_RTP_TRANS_BUFFERLENGTHTOOSMALL);
    EXPECT_GT(len, 0u) << "the name's length is reported back";
}

// Covers both directions: sends go out through Output, and injected packets come back through the
// wait and GetNextPacket.
TEST(ExternalTransmitter, OwnerSendsAndInjects) {
    Output out;
    RTPExternalTransmitter t;
    ASSERT_EQ(t.Init(false), 0);
    RTPExternalTransmissionParams params(&out, 0);
    ASSERT_EQ(t.Create(100, &params), 0);

    EXPECT_EQ(t.SendRTPData("abc", 3), 0);
    EXPECT_EQ(t.SendRTCPData("abc", 3), 0);
    EXPECT_EQ(out.rtp, 1);
    EXPECT_EQ(out.rtcp, 1);
    // One octet over the maximum of 100 given to Create.
    std::vector<uint8_t> big(101);
    EXPECT_EQ(t.SendRTPData(big.data(), big.size()), ERR_RTP_EXTERNALTRANS_SPECIFIEDSIZETOOBIG);
    out.accept = false;
    EXPECT_EQ(t.SendRTPData("abc", 3), ERR_RTP_EXTERNALTRANS_SENDERROR);
    // The transmitter passes this question on to Output::IsOwnAddress, which says yes to kServer.
    EXPECT_TRUE(t.ComesFromThisTransmitter(&rtptest::kServer));

    auto* info = static_cast<RTPExternalTransmissionInfo*>(t.GetTransmissionInfo());
    RTPExternalInput* in = info->GetPacketInjector();
    // The info object goes back to the transmitter that made it. The injector is used after this,
    // so it must not depend on the info object's lifetime.
    t.DeleteTransmissionInfo(info);

    const uint8_t one[1] = {0x80};
    // An RR in the server's layout: version 2 in the low bits, type 201, and length 1 for (1 + 1)
    // * 4 = 8 octets.
    const uint8_t rr[8] = {0x02, 201, 0, 1, 0, 0, 0, 1};
    // InjectRTPorRTCP sorts by content: the single octet counts as RTP and the RR as RTCP.
    // InjectRTCP takes the caller's word, so the same single octet is queued as RTCP.
    in->InjectRTPorRTCP(one, sizeof(one), rtptest::kServer);
    in->InjectRTPorRTCP(rr, sizeof(rr), rtptest::kServer);
    in->InjectRTCP(one, sizeof(one), rtptest::kServer);

    // Three wake-up bytes wait in the pipe; packets are queued, so the wait is instant.
    const auto t0 = std::chrono::steady_clock::now();
    bool avail = false;
    ASSERT_EQ(t.WaitForIncomingData(RTPTime(2, 0), &avail), 0);
    EXPECT_TRUE(avail);
    // Half a second is far below the 2 s limit, so passing shows that the wait returned because of
    // the data and not because time ran out.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));

    // Packets must come out in the order they were injected, each with the kind it was given on
    // the way in.
    const bool expectedRTP[] = {true, false, false};
    for (bool rtp : expectedRTP) {
        RTPRawPacket* p = t.GetNextPacket();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->IsRTP(), rtp);
        EXPECT_TRUE(p->GetSenderAddress()->IsSameAddress(&rtptest::kServer));
        delete p;
    }
    EXPECT_FALSE(t.NewDataAvailable());

    // Nothing queued: the wait drains the stale bytes and times out without data.
    avail = true;
    // The flag is preset to true, so a false afterwards proves that the call wrote it. The packets
    // were taken without a wait, which is how wake-up bytes can outlive them.
    ASSERT_EQ(t.WaitForIncomingData(RTPTime(0, 20000), &avail), 0);
    EXPECT_FALSE(avail);
}

// Injecting and reading share one thread, so a write that blocked on a full pipe would hang the
// test in the loop.
TEST(ExternalTransmitter, ManyInjectionsWithNobodyWaitingNeverBlock) {
    Output out;
    RTPExternalTransmitter t;
    ASSERT_EQ(t.Init(false), 0);
    RTPExternalTransmissionParams params(&out, 0);
    ASSERT_EQ(t.Create(1400, &params), 0);
    const uint8_t b[4] = {0x80, 0, 0, 1};
    // More wake-up bytes than a pipe holds (64 KiB).
    for (int i = 0; i < 70000; i++)
        t.InjectRTP(b, sizeof(b), rtptest::kServer);
    int n = 0;
    while (RTPRawPacket* p = t.GetNextPacket()) {
        delete p;
        n++;
    }
    // No packet may be lost when wake-up bytes no longer fit: the queue holds the data and the
    // pipe merely signals.
    EXPECT_EQ(n, 70000);
}

bool HaveIPv6Loopback() {
    const int s = socket(AF_INET6, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    // Zeroing leaves the port at 0, which lets the kernel choose a free one. A failed bind
    // therefore points to the address and not to a port in use.
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(s);
    return ok;
}

// Gives the tests transmitters bound to ::1 and a bounded way to collect what arrives.
class UDPv6Test : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running.
    void SetUp() override {
        if (!HaveIPv6Loopback())
            GTEST_SKIP() << "no IPv6 on this machine: cannot bind a UDP socket to ::1";
    }

    // Creates t on a free even port base; returns it.
    uint16_t CreateOnFreePorts(RTPUDPv6Transmitter& t, uint16_t avoid = 0) {
        std::mt19937 rng(std::random_device{}());
        // Init happens here, so a test must pass in a transmitter that has not been initialised.
        EXPECT_EQ(t.Init(false), 0);
        for (int attempt = 0; attempt < 20; attempt++) {
            // Gives even bases from 30000 to 49998. The base carries RTP and base + 1 carries
            // RTCP.
            const uint16_t base = static_cast<uint16_t>(30000 + 2 * (rng() % 10000));
            // Passes over the pair another transmitter in the same test holds. This uses up one of
            // the 20 attempts.
            if (base == avoid)
                continue;
            RTPUDPv6TransmissionParams p;
            p.SetPortbase(base);
            p.SetBindIP(in6addr_loopback);
            std::list<in6_addr> local = {in6addr_loopback};
            p.SetLocalIPList(local);
            // A failed Create leaves the transmitter initialised but not created, so the next
            // attempt can reuse it.
            if (t.Create(1400, &p) == 0)
                return base;
        }
        // ADD_FAILURE records the failure and carries on, and ASSERT macros cannot be used in a
        // function that returns a value. Callers therefore have to check for 0 themselves.
        ADD_FAILURE() << "no free port pair on ::1";
        return 0;
    }

    static std::vector<RTPRawPacket*> PollUntil(RTPUDPv6Transmitter& t, size_t count) {
        std::vector<RTPRawPacket*> got;
        // The bound on rounds turns missing packets into a short result instead of a hang. The
        // result can also exceed count, since a round takes whatever is queued. The caller owns
        // the packets and must check the size.
        for (int spin = 0; spin < 200 && got.size() < count; spin++) {
            bool avail = false;
            EXPECT_EQ(t.WaitForIncomingData(RTPTime(0, 10000), &avail), 0);
            EXPECT_EQ(t.Poll(), 0);
            while (RTPRawPacket* p = t.GetNextPacket())
                got.push_back(p);
        }
        return got;
    }
};

TEST_F(UDPv6Test, CreateChecks) {
    RTPUDPv6Transmitter t;
    EXPECT_EQ(t.Create(1400, nullptr), ERR_RTP_UDPV6TRANS_NOTINIT);
    ASSERT_EQ(t.Init(false), 0);
    RTPUDPv4TransmissionParams v4;
    EXPECT_EQ(t.Create(1400, &v4), ERR_RTP_UDPV6TRANS_ILLEGALPARAMETERS);
    RTPUDPv6TransmissionParams odd;
    odd.SetPortbase(5001);
    // The base has to be even because RTCP takes the odd port above it.
    EXPECT_EQ(t.Create(1400, &odd), ERR_RTP_UDPV6TRANS_PORTBASENOTEVEN);
    // The refused Create calls must leave nothing half created.
    EXPECT_EQ(t.Poll(), ERR_RTP_UDPV6TRANS_NOTCREATED);
    // 40 octets of IPv6 header plus 8 of UDP header.
    EXPECT_EQ(t.GetPacketOverhead(), 48u);
}

TEST_F(UDPv6Test, ProgramsStartedMeanwhileInheritNoneOfTheSockets) {
    // Taken before the transmitter opens its sockets and used as the baseline, since the process
    // may already hold sockets of its own.
    const std::vector<std::string> before = vltest::SocketsAmong(vltest::DescriptorsAChildInherits());
    RTPUDPv6Transmitter t;
    ASSERT_NE(CreateOnFreePorts(t), 0);
    EXPECT_EQ(vltest::SocketsAmong(vltest::DescriptorsAChildInherits()), before) << "the RTP or RTCP socket";
}

TEST_F(UDPv6Test, DestinationsHashOnTheirLastFourOctets) {
    in6_addr a{};
    in6_addr b{};
    b.s6_addr[14] = 0x20;
    b.s6_addr[15] = 0x7D; // 8317
    EXPECT_EQ(RTPUDPv6Trans_GetHashIndex_IPv6Dest(RTPIPv6Destination(a, 5000)), 0u);
    // 0x207D is 8317, and it lands in slot 0 together with the all-zero address, as an index taken
    // modulo 8317 does.
    EXPECT_EQ(RTPUDPv6Trans_GetHashIndex_IPv6Dest(RTPIPv6Destination(b, 5000)), 0u);
}

TEST_F(UDPv6Test, ExchangesRTPAndRTCPOnLoopback) {
    RTPUDPv6Transmitter rx;
    RTPUDPv6Transmitter tx;
    const uint16_t rxBase = CreateOnFreePorts(rx);
    const uint16_t txBase = CreateOnFreePorts(tx, rxBase);
    ASSERT_NE(rxBase, 0);
    ASSERT_NE(txBase, 0);

    const RTPIPv6Address dest(in6addr_loopback, rxBase);
    ASSERT_EQ(tx.AddDestination(dest), 0);
    EXPECT_EQ(tx.AddDestination(dest), ERR_RTP_HASHTABLE_ELEMENTALREADYEXISTS);
    // An IPv4 address is refused by its type.
    EXPECT_EQ(tx.AddDestination(rtptest::kServer), ERR_RTP_UDPV6TRANS_INVALIDADDRESSTYPE);
    ASSERT_EQ(tx.SendRTPData("rtp!", 4), 0);
    ASSERT_EQ(tx.SendRTCPData("rtcp", 4), 0);
    // One octet over the 1400 that CreateOnFreePorts passes to Create.
    std::vector<uint8_t> big(1401);
    EXPECT_EQ(tx.SendRTPData(big.data(), big.size()), ERR_RTP_UDPV6TRANS_SPECIFIEDSIZETOOBIG);

    std::vector<RTPRawPacket*> got = PollUntil(rx, 2);
    ASSERT_EQ(got.size(), 2u);
    int rtp = 0;
    for (RTPRawPacket* p : got) {
        // The two packets come through separate sockets, so their order is not fixed. The loop
        // counts RTP packets instead of relying on positions.
        rtp += p->IsRTP() ? 1 : 0;
        // Has to hold before the cast below, which does not check the type itself.
        ASSERT_EQ(p->GetSenderAddress()->GetAddressType(), RTPAddress::AddressIPv6);
        const auto* from = static_cast<const RTPIPv6Address*>(p->GetSenderAddress());
        EXPECT_EQ(from->GetPort(), p->IsRTP() ? txBase : txBase + 1);
        // Both transmitters sit on ::1, so the port is what tells them apart.
        EXPECT_TRUE(tx.ComesFromThisTransmitter(from));
        EXPECT_FALSE(rx.ComesFromThisTransmitter(from));
        delete p;
    }
    EXPECT_EQ(rtp, 1);
}

TEST_F(UDPv6Test, ZeroLengthDatagramDoesNotBlockTheOnesBehindIt) {
    RTPUDPv6Transmitter rx;
    const uint16_t base = CreateOnFreePorts(rx);
    ASSERT_NE(base, 0);
    // A plain socket stands in for the sender, so the test controls the exact datagrams, the empty
    // one included.
    const int s = socket(AF_INET6, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_addr = in6addr_loopback;
    to.sin6_port = htons(base);
    // sendto returns the number of octets sent, so 0 is success here and -1 would be failure.
    ASSERT_EQ(sendto(s, "", 0, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
    ASSERT_EQ(sendto(s, "data", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 4);
    close(s);

    std::vector<RTPRawPacket*> got = PollUntil(rx, 1);
    // The empty datagram yields no packet. The one behind it must still arrive without a further
    // send.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetDataLength(), 4u);
    for (RTPRawPacket* p : got)
        delete p;
}

TEST_F(UDPv6Test, AcceptListFiltersSenders) {
    RTPUDPv6Transmitter rx;
    RTPUDPv6Transmitter tx;
    const uint16_t rxBase = CreateOnFreePorts(rx);
    const uint16_t txBase = CreateOnFreePorts(tx, rxBase);
    ASSERT_NE(txBase, 0);
    // The accept list can be filled only in AcceptListed mode, so SetReceiveMode has to come
    // first.
    EXPECT_EQ(rx.AddToAcceptList(RTPIPv6Address(in6addr_loopback, txBase)), ERR_RTP_UDPV6TRANS_DIFFERENTRECEIVEMODE);
    ASSERT_EQ(rx.SetReceiveMode(RTPTransmitter::AcceptListed), 0);
    ASSERT_EQ(rx.AddToAcceptList(RTPIPv6Address(in6addr_loopback, txBase)), 0);
    ASSERT_EQ(tx.AddDestination(RTPIPv6Address(in6addr_loopback, rxBase)), 0);
    ASSERT_EQ(tx.SendRTCPData("drop", 4), 0); // from txBase + 1: not listed
    ASSERT_EQ(tx.SendRTPData("keep", 4), 0); // from txBase: accepted
    std::vector<RTPRawPacket*> got = PollUntil(rx, 1);
    // PollUntil stops at the first packet. One more Poll catches a wrongly accepted packet that
    // was still waiting in a socket.
    ASSERT_EQ(rx.Poll(), 0);
    while (RTPRawPacket* p = rx.GetNextPacket())
        got.push_back(p);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0]->IsRTP());
    for (RTPRawPacket* p : got)
        delete p;
    EXPECT_EQ(rx.DeleteFromAcceptList(RTPIPv6Address(in6addr_loopback, 1234)), ERR_RTP_UDPV6TRANS_NOSUCHENTRY);
}

TEST_F(UDPv6Test, MulticastAddressesStartWithFF) {
    RTPUDPv6Transmitter t;
    ASSERT_NE(CreateOnFreePorts(t), 0);
    in6_addr linkLocal{};
    ASSERT_EQ(inet_pton(AF_INET6, "fe80::1", &linkLocal), 1);
    EXPECT_EQ(t.JoinMulticastGroup(RTPIPv6Address(linkLocal, 5000)), ERR_RTP_UDPV6TRANS_NOTAMULTICASTADDRESS);
    in6_addr allNodes{};
    ASSERT_EQ(inet_pton(AF_INET6, "ff02::1", &allNodes), 1);
    const int r = t.JoinMulticastGroup(RTPIPv6Address(allNodes, 5000));
    // A refusal by the kernel depends on the machine and ends in a skip; other nonzero codes still
    // fail below.
    if (r == ERR_RTP_UDPV6TRANS_COULDNTJOINMULTICASTGROUP)
        GTEST_SKIP() << "the kernel refused to join ff02::1 here (no multicast-capable interface)";
    ASSERT_EQ(r, 0);
    EXPECT_EQ(t.JoinMulticastGroup(RTPIPv6Address(allNodes, 5000)), ERR_RTP_HASHTABLE_ELEMENTALREADYEXISTS);
    EXPECT_EQ(t.LeaveMulticastGroup(RTPIPv6Address(allNodes, 5000)), 0);
    // The group was left one line earlier, so leaving it again finds no entry.
    EXPECT_EQ(t.LeaveMulticastGroup(RTPIPv6Address(allNodes, 5000)), ERR_RTP_HASHTABLE_ELEMENTNOTFOUND);
}

TEST_F(UDPv6Test, HostNameBufferTooSmall) {
    RTPUDPv6Transmitter t;
    ASSERT_NE(CreateOnFreePorts(t), 0);
    uint8_t small[1];
    size_t len = sizeof(small);
    const int r = t.GetLocalHostName(small, &len);
    EXPECT_EQ(r, ERR_RTP_TRANS_BUFFERLENGTHTOOSMALL);
    EXPECT_GT(len, 1u);
    // The buffer is exactly as long as the reported length, so the name must fit without a spare
    // octet.
    std::vector<uint8_t> name(len);
    EXPECT_EQ(t.GetLocalHostName(name.data(), &len), 0);
}

} // namespace
