// Source table: probation, extended sequence numbers, reception statistics, RTCP
// processing, time-outs, collisions and the bound on hostile floods of SSRCs.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "RTPTestSupport.h"
#include "transport/rtp/RTCPCompoundPacket.h"
#include "transport/rtp/RTCPCompoundPacketBuilder.h"
#include "transport/rtp/RTPCollisionList.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPSources.h"

using namespace qvrtp;
using rtptest::MakeRaw;
using rtptest::RTPBytes;

namespace {

constexpr uint32_t kOwnSSRC = 0x0A0B0C0D;
// The hand-written RTCP byte arrays further down spell this value out as 0x11, 0x22, 0x33, 0x44,
// so a change here has to be made there too.
constexpr uint32_t kPeerSSRC = 0x11223344;

// Replaces the table's notification hooks with counters and inherits its constructors, so a test
// can choose the probation type and still see how often a hook fired. The base versions of the
// hooks are not called.
class RecordingSources : public RTPSources {
public:
    using RTPSources::RTPSources;
    int collisions = 0;
    // Holds the flag of the latest collision, so it means something only once collisions is above
    // zero.
    bool lastCollisionWasRTP = false;
    int newSources = 0;
    int removed = 0;
    int timeouts = 0;
    int byeTimeouts = 0;
    int byePackets = 0;

protected:
    void OnSSRCCollision(RTPSourceData*, const RTPAddress*, bool isRTP) override {
        collisions++;
        lastCollisionWasRTP = isRTP;
    }
    void OnNewSource(RTPSourceData*) override { newSources++; }
    void OnRemoveSource(RTPSourceData*) override { removed++; }
    void OnTimeout(RTPSourceData*) override { timeouts++; }
    void OnBYETimeout(RTPSourceData*) override { byeTimeouts++; }
    void OnBYEPacket(RTPSourceData*) override { byePackets++; }
};

class SourcesTest : public ::testing::Test {
protected:
    // Feed adds its offset to this value as a double. Near 1,000,000 s a double still resolves
    // about 1e-10 s, so steps of 10 ms survive the addition.
    RTPTime t0 = RTPTime(1000000, 0);

    int Feed(RTPSources& s, const std::vector<uint8_t>& bytes, double at, bool rtp = true,
             const RTPAddress& from = rtptest::kServer) {
        RTPRawPacket* raw = MakeRaw(bytes, from, RTPTime(t0.GetDouble() + at), rtp);
        const int r = s.ProcessRawPacket(raw, static_cast<RTPTransmitter*>(nullptr), false);
        // The raw packet is freed whatever the result, while Drain reads queued packets later, so
        // the table must not keep anything that still belongs to raw.
        delete raw;
        return r;
    }

    // Extended sequence numbers of every packet the owner can take now.
    static std::vector<uint32_t> Drain(RTPSources& s) {
        std::vector<uint32_t> out;
        if (!s.GotoFirstSourceWithData())
            return out;
        // GotoFirstSourceWithData has already selected a source, so the body runs before the first
        // move. Packets come out source by source and belong to the caller. The queues end up
        // empty, so a second Drain shows just what arrived in between.
        do {
            while (RTPPacket* p = s.GetNextPacket()) {
                out.push_back(p->GetExtendedSequenceNumber());
                delete p;
            }
        } while (s.GotoNextSourceWithData());
        return out;
    }
};

struct ProbationCase {
    // Becomes the suffix of the test's name, where GoogleTest accepts letters, digits and
    // underscores and needs the names to differ.
    const char* name;
    RTPSources::ProbationType type;
    std::vector<uint16_t> seqs;
    std::vector<uint32_t> delivered;
    bool validated;
};

class ProbationTest : public SourcesTest, public ::testing::WithParamInterface<ProbationCase> {};

// Feeds the whole sequence before the first read, so the delivered list shows both what probation
// held back and what it let through.
TEST_P(ProbationTest, DeliversWhatTheProbationAccepts) {
    const ProbationCase& c = GetParam();
    RTPSources s(c.type);
    for (size_t i = 0; i < c.seqs.size(); i++)
        ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, c.seqs[i], 1000 + 160 * i), 0.02 * i), 0);

    // The entry exists from the first packet on, validated or not: keep_two_only finds one that is
    // not validated and delivers nothing.
    RTPSourceData* src = s.GetSourceInfo(kPeerSSRC);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->IsValidated(), c.validated);
    EXPECT_EQ(Drain(s), c.delivered) << c.name;
}

// Three numbers in a row validate a source. In the restart rows 12 does not follow 10, so the run
// starts again at 12 and is complete at 14. Keep then delivers 10, 12, 13 and 14, Drop just the
// completing 14, and None accepts the very first packet.
INSTANTIATE_TEST_SUITE_P(
    Sources, ProbationTest,
    ::testing::Values(ProbationCase{"keep_run_of_three", RTPSources::ProbationKeep, {10, 11, 12}, {10, 11, 12}, true},
                      ProbationCase{
                          "keep_restart", RTPSources::ProbationKeep, {10, 12, 13, 14}, {10, 12, 13, 14}, true},
                      ProbationCase{"keep_two_only", RTPSources::ProbationKeep, {10, 11}, {}, false},
                      ProbationCase{"drop_run_of_three", RTPSources::ProbationDrop, {10, 11, 12}, {12}, true},
                      ProbationCase{"drop_restart", RTPSources::ProbationDrop, {10, 12, 13, 14}, {14}, true},
                      ProbationCase{"none_first_accepted", RTPSources::ProbationNone, {10, 11}, {10, 11}, true}),
    [](const ::testing::TestParamInfo<ProbationCase>& i) { return std::string(i.param.name); });

struct ExtSeqCase {
    const char* name;
    std::vector<uint16_t> seqs;
    std::vector<uint32_t> extended; // per packet, as delivered in order
    // The source's highest number after the whole input, read once the queue is drained. A late
    // packet must not lower it: 200 then 100 leaves 200.
    uint32_t highest;
};

class ExtendedSequenceTest : public SourcesTest, public ::testing::WithParamInterface<ExtSeqCase> {};

TEST_P(ExtendedSequenceTest, NumbersPacketsAcrossWraps) {
    const ExtSeqCase& c = GetParam();
    RTPSources s(RTPSources::ProbationNone);
    for (size_t i = 0; i < c.seqs.size(); i++)
        ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, c.seqs[i], 0), 0.01 * i), 0);
    EXPECT_EQ(Drain(s), c.extended) << c.name;
    EXPECT_EQ(s.GetSourceInfo(kPeerSSRC)->INF_GetExtendedHighestSequenceNumber(), c.highest) << c.name;
}

// A first number of 0 is extended to 65536, one cycle up, and 0 after 65535 gives the same value.
// An old 100 after 200 stays 100 instead of becoming 65636, and the queue hands it out ahead of
// 200.
INSTANTIATE_TEST_SUITE_P(Sources, ExtendedSequenceTest,
                         ::testing::Values(ExtSeqCase{"first_zero", {0, 1}, {65536, 65537}, 65537},
                                           ExtSeqCase{"wrap", {65535, 0, 1}, {65535, 65536, 65537}, 65537},
                                           ExtSeqCase{"old_packet", {200, 100}, {100, 200}, 200},
                                           ExtSeqCase{"duplicate_queued_once", {5, 6, 6, 7}, {5, 6, 7}, 7}),
                         [](const ::testing::TestParamInfo<ExtSeqCase>& i) { return std::string(i.param.name); });

TEST_F(SourcesTest, CountsLossFromTheExtendedHighestNumber) {
    RTPSources s(RTPSources::ProbationNone);
    for (uint16_t seq = 1; seq <= 10; seq++) {
        if (seq == 4 || seq == 7)
            continue;
        ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, seq, seq * 160u), 0.02 * seq), 0);
    }
    const RTPSourceData* src = s.GetSourceInfo(kPeerSSRC);
    EXPECT_EQ(src->INF_GetNumPacketsReceived(), 8u);
    // The base is one below the first number received, 1, so the expected count is 10 - 0 = 10 and
    // not 9. With 4 and 7 left out, 10 - 8 gives the loss of 2.
    EXPECT_EQ(src->INF_GetBaseSequenceNumber(), 0u);
    EXPECT_EQ(src->INF_GetExtendedHighestSequenceNumber(), 10u);
    EXPECT_EQ(src->INF_GetPacketsLost(), 2) << "expected 10, received 8";
}

TEST_F(SourcesTest, JitterFollowsRfc3550A8) {
    RTPSources s(RTPSources::ProbationNone);
    // 8 kHz clock, 20 ms packets (160 ticks): on time gives D = 0.
    ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, 1, 160), 0.00), 0);
    // The unit is stored in the source's entry, so a first packet has to create that entry before
    // the unit can be set.
    s.GetSourceInfo(kPeerSSRC)->SetTimestampUnit(1.0 / 8000.0);
    ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, 2, 320), 0.02), 0);
    EXPECT_EQ(s.GetSourceInfo(kPeerSSRC)->INF_GetJitter(), 0u);
    // 10 ms late: D = 240 - 160 = 80 ticks, J = 80 / 16 = 5.
    ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, 3, 480), 0.05), 0);
    EXPECT_EQ(s.GetSourceInfo(kPeerSSRC)->INF_GetJitter(), 5u);
    // Back on time: |D| = 80 again, J = 5 + 75/16 = 9.69, kept as 9.
    ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, 4, 640), 0.06), 0);
    EXPECT_EQ(s.GetSourceInfo(kPeerSSRC)->INF_GetJitter(), 9u);
}

TEST_F(SourcesTest, HostileTimestampsKeepJitterInRange) {
    RTPSources s(RTPSources::ProbationNone);
    ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, 1, 0), 0.0), 0);
    // At 1e-12 s per tick, the 1000 s between two arrivals amount to 1e15 ticks, far beyond 32
    // bits.
    s.GetSourceInfo(kPeerSSRC)->SetTimestampUnit(1e-12);
    // The sequence numbers stay in order, so just the timing is odd. The timestamp product exceeds
    // 32 bits from i = 33 on and wraps, which is defined for unsigned values.
    for (uint16_t i = 2; i < 200; i++)
        ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, i, i * 0x7FFFFFFu), 1000.0 * i), 0);
    EXPECT_LE(s.GetSourceInfo(kPeerSSRC)->INF_GetJitter(), 0xFFFFFFFFu);
}

// Copies the packet out of the builder's own buffer so that Feed can take it. Call it after
// EndBuild.
std::vector<uint8_t> Compound(RTCPCompoundPacketBuilder& b) {
    return std::vector<uint8_t>(b.GetCompoundPacketData(), b.GetCompoundPacketData() + b.GetCompoundPacketLength());
}

TEST_F(SourcesTest, ReportWithoutOwnBlockStillRefreshesTheSender) {
    RTPSources s;
    ASSERT_EQ(s.CreateOwnSSRC(kOwnSSRC), 0);
    RTCPCompoundPacketBuilder b;
    ASSERT_EQ(b.InitBuild(1400), 0);
    ASSERT_EQ(b.StartSenderReport(kPeerSSRC, RTPNTPTime(3900000000u, 0), 1000, 10, 1000), 0);
    // This block reports on an SSRC that is neither the own one nor the peer's. The sender report
    // is therefore stored, while RR_HasInfo stays false for lack of a block about us.
    ASSERT_EQ(b.AddReportBlock(0x99999999u, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(b.EndBuild(), 0);

    ASSERT_EQ(Feed(s, Compound(b), 7.0, false), 0);
    const RTPSourceData* peer = s.GetSourceInfo(kPeerSSRC);
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->SR_HasInfo());
    EXPECT_FALSE(peer->RR_HasInfo());
    // Exact equality works because Feed computes the arrival time with the same double addition.
    EXPECT_EQ(peer->INF_GetLastMessageTime(), RTPTime(t0.GetDouble() + 7.0));
}

TEST_F(SourcesTest, ByeNamingTheOwnSSRCChangesNothing) {
    RecordingSources s;
    ASSERT_EQ(s.CreateOwnSSRC(kOwnSSRC), 0);
    RTCPCompoundPacketBuilder b;
    ASSERT_EQ(b.InitBuild(1400), 0);
    // A compound has to begin with a report under RFC 3550, so an RR without blocks leads in the
    // BYE.
    ASSERT_EQ(b.StartReceiverReport(kPeerSSRC), 0);
    const uint32_t own = kOwnSSRC;
    ASSERT_EQ(b.AddBYEPacket(&own, 1, "bye", 3), 0);
    ASSERT_EQ(b.EndBuild(), 0);

    ASSERT_EQ(Feed(s, Compound(b), 1.0, false), 0);
    EXPECT_FALSE(s.GetOwnSourceInfo()->ReceivedBYE());
    EXPECT_EQ(s.byePackets, 0);
    // The one active member is the own entry. A peer known just from a report without blocks does
    // not count.
    EXPECT_EQ(s.GetActiveMemberCount(), 1);
}

TEST_F(SourcesTest, IllegalSDESItemStopsTheCompoundAfterEarlierItems) {
    RTPSources s;
    // RR without blocks, then SDES: chunk with CNAME "abc", then an item of type 9.
    const std::vector<uint8_t> bytes = {
        0x02, 201, 0,   1,   0x11, 0x22, 0x33, 0x44, // RR
        0x0A, 202, 0,   4,   0x11, 0x22, 0x33, 0x44, // SDES, 1 chunk
        1,    3,   'a', 'b', 'c',  9,    1,    'x',  0, 0, 0, 0, // items, end, pad
    };
    // The error does not undo earlier work: the CNAME ahead of the bad item is already stored. The
    // SDES length of 4 means (4 + 1) * 4 = 20 octets, made up of header, SSRC and 12 octets of
    // items, so the type 9 is the sole irregularity.
    EXPECT_EQ(Feed(s, bytes, 1.0, false), ERR_RTP_SOURCES_ILLEGALSDESTYPE);
    const RTPSourceData* peer = s.GetSourceInfo(kPeerSSRC);
    ASSERT_NE(peer, nullptr);
    size_t len = 0;
    const uint8_t* cname = peer->GetSDESInfo().GetCNAME(&len);
    ASSERT_EQ(len, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cname), len), "abc");
    EXPECT_TRUE(peer->IsValidated()) << "a first CNAME validates the entry";
}

TEST_F(SourcesTest, SilentSourcesTimeOutAtTheMultipliers) {
    RecordingSources s(RTPSources::ProbationNone);
    ASSERT_EQ(s.CreateOwnSSRC(kOwnSSRC), 0);
    ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, 1, 0), 0.0), 0);
    ASSERT_EQ(s.GetSenderCount(), 1);
    const RTPTime td(5, 0);
    auto at = [&](double sec) { return RTPTime(t0.GetDouble() + sec); };
    auto times = [&](double m) { return RTPTime(td.GetDouble() * m); };

    s.MultipleTimeouts(at(9.9), times(2), times(1), times(5), times(25));
    EXPECT_EQ(s.GetSenderCount(), 1) << "sender flag lasts 2 intervals";
    s.MultipleTimeouts(at(10.1), times(2), times(1), times(5), times(25));
    EXPECT_EQ(s.GetSenderCount(), 0);
    EXPECT_TRUE(s.GotEntry(kPeerSSRC));

    s.MultipleTimeouts(at(24.9), times(2), times(1), times(5), times(25));
    EXPECT_TRUE(s.GotEntry(kPeerSSRC)) << "member lasts 5 intervals";
    s.MultipleTimeouts(at(25.1), times(2), times(1), times(5), times(25));
    EXPECT_FALSE(s.GotEntry(kPeerSSRC));
    EXPECT_EQ(s.timeouts, 1);
    // One expiry fires both hooks, OnTimeout and OnRemoveSource.
    EXPECT_EQ(s.removed, 1);
    EXPECT_TRUE(s.GotEntry(kOwnSSRC)) << "the own entry never times out";
    EXPECT_EQ(s.GetTotalCount(), 1);
}

TEST_F(SourcesTest, SameSSRCFromAnotherAddressIsACollision) {
    RecordingSources s(RTPSources::ProbationNone);
    ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, 1, 0), 0.0), 0);
    // The port matches the first sender's, so the host alone makes this a collision. Feed still
    // returns 0, as a collision is not an error to the caller.
    const RTPIPv4Address other(0x7F000002u, 6000);
    ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, 2, 0), 0.1, true, other), 0);
    EXPECT_EQ(s.collisions, 1);
    EXPECT_TRUE(s.lastCollisionWasRTP);
    EXPECT_EQ(s.GetSourceInfo(kPeerSSRC)->INF_GetNumPacketsReceived(), 1u) << "the colliding packet is ignored";

    // RTCP from the same host on the next port is the same member, not a collision.
    const RTPIPv4Address rtcpPort(0x7F000001u, 6001);
    const std::vector<uint8_t> rr = {0x02, 201, 0, 1, 0x11, 0x22, 0x33, 0x44};
    ASSERT_EQ(Feed(s, rr, 0.2, false, rtcpPort), 0);
    EXPECT_EQ(s.collisions, 1);
}

TEST_F(SourcesTest, CSRCsOfAValidatedSourceGetEntries) {
    RTPSources s(RTPSources::ProbationNone);
    // ProbationNone validates the source on this first packet, which is the condition for its
    // CSRCs to get entries.
    ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, 1, 0, 4, {0xC1, 0xC2}), 0.0), 0);
    ASSERT_NE(s.GetSourceInfo(0xC1), nullptr);
    EXPECT_TRUE(s.GetSourceInfo(0xC1)->IsCSRC());
    // The peer and its two CSRCs make three; no own SSRC was created here.
    EXPECT_EQ(s.GetActiveMemberCount(), 3);
}

TEST_F(SourcesTest, FloodOfNewSSRCsStaysBoundedAndKeepsTheServer) {
    RTPSources s;
    ASSERT_EQ(s.CreateOwnSSRC(kOwnSSRC), 0);
    // Three packets in order validate the server before the flood begins, since validation is what
    // protects its entry.
    for (uint16_t seq = 1; seq <= 3; seq++)
        ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, seq, 0), 0.01 * seq), 0);
    ASSERT_TRUE(s.GetSourceInfo(kPeerSSRC)->IsValidated());
    // Empties the queue so that the last Drain shows packet 4 alone.
    Drain(s);

    // A fixed seed makes the generator yield the same numbers on each run.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; i++)
        ASSERT_EQ(Feed(s, RTPBytes(rng(), static_cast<uint16_t>(rng()), 0, 64), 1.0), 0);

    EXPECT_LE(static_cast<size_t>(s.GetTotalCount()), s.GetMaximumSourceCount());
    EXPECT_TRUE(s.GotEntry(kPeerSSRC)) << "validated members are never evicted";
    EXPECT_TRUE(s.GotEntry(kOwnSSRC));

    // The server keeps being heard while the flood goes on.
    ASSERT_EQ(Feed(s, RTPBytes(kPeerSSRC, 4, 0), 2.0), 0);
    EXPECT_EQ(Drain(s), std::vector<uint32_t>{4});
}

TEST_F(SourcesTest, ProbationQueuesStayUnderTheByteBound) {
    RTPSources s;
    // Big packets out of sequence never validate; each entry may hold 32 of them.
    for (int i = 0; i < 300; i++) {
        // Forty SSRCs take turns, so two packets of one source lie 40 * 7 = 280 sequence numbers
        // apart and cannot form a run.
        const uint32_t ssrc = 0x5000 + static_cast<uint32_t>(i % 40);
        ASSERT_EQ(Feed(s, RTPBytes(ssrc, static_cast<uint16_t>(i * 7), 0, 60000), 0.0), 0);
        // Checked after each packet, because the bound has to hold throughout and not just at the
        // end.
        ASSERT_LE(s.GetQueuedBytes(), RTPSources::kMaxQueuedBytes) << "after packet " << i;
    }
    s.Clear();
    EXPECT_EQ(s.GetQueuedBytes(), 0u);
}

TEST_F(SourcesTest, GarbageDatagramsAreDroppedSilently) {
    RTPSources s;
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; i++) {
        // Lengths run from 0 to 79. For the empty case MakeRaw passes a null data pointer.
        std::vector<uint8_t> junk(rng() % 80);
        for (auto& b : junk)
            b = static_cast<uint8_t>(rng());
        if (!junk.empty() && (i & 1))
            junk[0] = static_cast<uint8_t>((junk[0] & 0x3F) | 0x80); // looks like RTP version 2
        // Bit 0 of i forces the version bits and bit 1 selects RTP or RTCP, so four rounds cover
        // the four combinations.
        const int r = Feed(s, junk, 0.0, (i & 2) != 0);
        // Junk that does not parse gives 0. The SDES code remains possible, because random RTCP
        // may be well formed up to an illegal item.
        ASSERT_TRUE(r == 0 || r == ERR_RTP_SOURCES_ILLEGALSDESTYPE) << "result " << r;
    }
    EXPECT_LE(static_cast<size_t>(s.GetTotalCount()), s.GetMaximumSourceCount());
}

TEST(CollisionList, RemembersAddressesUntilTheyExpire) {
    RTPCollisionList list;
    bool created = false;
    EXPECT_EQ(list.UpdateAddress(nullptr, RTPTime(10, 0), &created), ERR_RTP_COLLISIONLIST_BADADDRESS);
    ASSERT_EQ(list.UpdateAddress(&rtptest::kServer, RTPTime(10, 0), &created), 0);
    EXPECT_TRUE(created);
    ASSERT_EQ(list.UpdateAddress(&rtptest::kServer, RTPTime(20, 0), &created), 0);
    EXPECT_FALSE(created);
    // Entries last seen before now minus the delay go. Here the limit is 25 - 10 = 15 and the
    // entry dates from 20; at 31 the limit is 21 and it expires.
    list.Timeout(RTPTime(25, 0), RTPTime(10, 0));
    EXPECT_TRUE(list.HasAddress(&rtptest::kServer)) << "refreshed at 20, limit 15";
    list.Timeout(RTPTime(31, 0), RTPTime(10, 0));
    EXPECT_FALSE(list.HasAddress(&rtptest::kServer));

    for (uint32_t i = 0; i < 1000; i++) {
        const RTPIPv4Address a(0x0A000000u + i, 5000);
        ASSERT_EQ(list.UpdateAddress(&a, RTPTime(40, 0), &created), 0);
    }
    // UpdateAddress keeps returning 0 while the list is full. The loop count has to be at least
    // kMaxEntries for this equality to hold.
    EXPECT_EQ(list.GetCount(), RTPCollisionList::kMaxEntries);
}

} // namespace
