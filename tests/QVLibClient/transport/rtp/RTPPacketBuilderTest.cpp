/*
 * Drives the packet builder through its life: Init, defaults, building, a new SSRC, Destroy and
 * Init again. The builder draws its starting values from a generator passed in by the test, so a
 * second generator with the same seed can predict them. Each successful build advances the
 * sequence number, the timestamp and the counters, and the tests read that state before and after
 * to check that refused calls leave it alone. Packet octets are checked directly where the layout
 * matters.
 */
#include "transport/rtp/RTPPacketBuilder.h"

#include "transport/rtp/RTPByteOrder.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPRandomRand48.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace qvrtp;

namespace {

// Finds a seed whose third draw (the initial sequence number) is want, so a
// test can start right at the 16-bit wrap. Bounded: about 65536 tries on
// average, microseconds each.
bool SeedForSequence(uint16_t want, uint32_t* seed) {
    // The two 32-bit draws thrown away stand for the SSRC and the timestamp that Init takes first.
    // If Init changed its order of draws, the seed found here would no longer give the wanted
    // sequence number. On failure *seed stays unset, so callers must check the result.
    for (uint32_t s = 1; s < 4000000; s++) {
        RTPRandomRand48 r(s);
        r.GetRandom32();
        r.GetRandom32();
        if (r.GetRandom16() == want) {
            *seed = s;
            return true;
        }
    }
    return false;
}

TEST(RTPPacketBuilderTest, InitDrawsSSRCTimestampAndSequenceInOrder) {
    // ref replays the draws of rnd. The refused Init(0) must not consume a number, or the builder
    // would be out of step with ref in the comparisons below.
    RTPRandomRand48 rnd(99), ref(99);
    RTPPacketBuilder b(rnd);
    EXPECT_EQ(b.Init(0), ERR_RTP_PACKBUILD_INVALIDMAXPACKETSIZE);
    ASSERT_EQ(b.Init(1400), 0);
    EXPECT_EQ(b.Init(1400), ERR_RTP_PACKBUILD_ALREADYINIT);
    const uint32_t ssrc = ref.GetRandom32();
    const uint32_t ts = ref.GetRandom32();
    const uint16_t seq = ref.GetRandom16();
    EXPECT_EQ(b.GetSSRC(), ssrc);
    EXPECT_EQ(b.GetTimestamp(), ts);
    EXPECT_EQ(b.GetSequenceNumber(), seq);
}

TEST(RTPPacketBuilderTest, DefaultsAreCheckedInOrder) {
    RTPRandomRand48 rnd(1);
    RTPPacketBuilder b(rnd);
    const uint8_t d[4] = {1, 2, 3, 4};
    // The short overload takes payload type, marker and timestamp increment from the defaults,
    // while the long one is given them. Before Init both report the same error, ahead of any check
    // on defaults.
    EXPECT_EQ(b.BuildPacket(d, 4), ERR_RTP_PACKBUILD_NOTINIT);
    EXPECT_EQ(b.BuildPacket(d, 4, 127, false, 0), ERR_RTP_PACKBUILD_NOTINIT);
    EXPECT_EQ(b.SetDefaultMark(false), ERR_RTP_PACKBUILD_NOTINIT);
    ASSERT_EQ(b.Init(1400), 0);
    EXPECT_EQ(b.BuildPacket(d, 4), ERR_RTP_PACKBUILD_DEFAULTPAYLOADTYPENOTSET);
    ASSERT_EQ(b.SetDefaultPayloadType(127), 0);
    EXPECT_EQ(b.BuildPacket(d, 4), ERR_RTP_PACKBUILD_DEFAULTMARKNOTSET);
    ASSERT_EQ(b.SetDefaultMark(true), 0);
    EXPECT_EQ(b.BuildPacket(d, 4), ERR_RTP_PACKBUILD_DEFAULTTSINCNOTSET);
    EXPECT_EQ(b.IncrementTimestampDefault(), ERR_RTP_PACKBUILD_DEFAULTTSINCNOTSET);
    ASSERT_EQ(b.SetDefaultTimestampIncrement(90), 0);
    // Read before the build, because the packet carries the current values and the builder then
    // moves on to the next ones.
    const uint16_t seq = b.GetSequenceNumber();
    const uint32_t ts = b.GetTimestamp();
    ASSERT_EQ(b.BuildPacket(d, 4), 0);
    const uint8_t* p = b.GetPacket();
    ASSERT_EQ(b.GetPacketLength(), 16u);
    // 0x80 is version 2 with no padding, no extension and no CSRCs.
    EXPECT_EQ(p[0], 0x80);
    EXPECT_EQ(p[1], 0x81) << "payload type 127 and marker set";
    EXPECT_EQ(RTPRead16(p + 2), seq);
    EXPECT_EQ(RTPRead32(p + 4), ts);
    EXPECT_EQ(RTPRead32(p + 8), b.GetSSRC());
    EXPECT_EQ(b.GetTimestamp(), ts + 90);
    EXPECT_EQ(b.GetSequenceNumber(), uint16_t(seq + 1));
    EXPECT_EQ(b.GetPacketCount(), 1u);
    EXPECT_EQ(b.GetPayloadOctetCount(), 4u);
}

TEST(RTPPacketBuilderTest, SequenceAndTimestampWrapAndFailuresChangeNothing) {
    uint32_t seed;
    ASSERT_TRUE(SeedForSequence(0xFFFF, &seed));
    RTPRandomRand48 rnd(seed);
    RTPPacketBuilder b(rnd);
    ASSERT_EQ(b.Init(100), 0);
    ASSERT_EQ(b.GetSequenceNumber(), 0xFFFF);
    // Bring the timestamp to 2^32 - 10.
    ASSERT_EQ(b.IncrementTimestamp(0xFFFFFFF6u - b.GetTimestamp()), 0);
    const uint8_t d[200] = {};
    // The timestamp stands at 2^32 - 10, so adding 20 leaves 10 after the wrap.
    ASSERT_EQ(b.BuildPacket(d, 10, 127, false, 20), 0);
    EXPECT_EQ(b.GetSequenceNumber(), 0) << "65535 wraps to 0";
    EXPECT_EQ(b.GetTimestamp(), 10u) << "timestamp wraps modulo 2^32";

    // 89 payload octets + 12 = 101 > 100.
    EXPECT_EQ(b.BuildPacket(d, 89, 127, false, 20), ERR_RTP_PACKET_DATAEXCEEDSMAXSIZE);
    EXPECT_EQ(b.GetSequenceNumber(), 0);
    EXPECT_EQ(b.GetTimestamp(), 10u);
    EXPECT_EQ(b.GetPacketCount(), 1u);
    EXPECT_EQ(b.GetPayloadOctetCount(), 10u);
    EXPECT_EQ(b.BuildPacket(d, 4, 72, false, 20), ERR_RTP_PACKET_BADPAYLOADTYPE);
    EXPECT_EQ(b.GetPacketCount(), 1u);
    // 88 + 12 header octets = 100, so the limit itself is allowed.
    ASSERT_EQ(b.BuildPacket(d, 88, 127, false, 20), 0) << "exactly the maximum size";
    EXPECT_EQ(b.GetPacketLength(), 100u);
}

TEST(RTPPacketBuilderTest, PacketTimeFollowsTimestampChangesAndNewSSRC) {
    RTPRandomRand48 rnd(5);
    RTPPacketBuilder b(rnd);
    ASSERT_EQ(b.Init(1400), 0);
    const uint8_t d[4] = {};
    ASSERT_EQ(b.BuildPacket(d, 4, 127, false, 0), 0);
    const RTPTime t0 = b.GetPacketTime();
    const uint32_t ts0 = b.GetPacketTimestamp();
    EXPECT_FALSE(t0.IsZero());
    // Lets the clock move on, so that an unchanged packet time means it was kept and not merely
    // read twice within one tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ASSERT_EQ(b.BuildPacket(d, 4, 127, false, 0), 0);
    EXPECT_EQ(b.GetPacketTime(), t0) << "same timestamp: the packet time stays";

    const uint32_t oldssrc = b.GetSSRC();
    const uint32_t newssrc = b.CreateNewSSRC();
    EXPECT_EQ(b.GetSSRC(), newssrc);
    EXPECT_NE(newssrc, oldssrc);
    EXPECT_EQ(b.GetPacketCount(), 0u);
    EXPECT_EQ(b.GetPayloadOctetCount(), 0u);
    // CreateNewSSRC also drew a new timestamp. Stepping back to ts0, with the unsigned difference
    // taken modulo 2^32, rules out a changed timestamp as the cause, so a later packet time can
    // only come from the new SSRC.
    ASSERT_EQ(b.IncrementTimestamp(ts0 - b.GetTimestamp()), 0);
    ASSERT_EQ(b.GetTimestamp(), ts0);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ASSERT_EQ(b.BuildPacket(d, 4, 127, false, 0), 0);
    EXPECT_GT(b.GetPacketTime(), t0) << "first packet after a new SSRC resets the packet time";

    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const RTPTime t1 = b.GetPacketTime();
    ASSERT_EQ(b.BuildPacket(d, 4, 127, false, 0), 0);
    EXPECT_EQ(b.GetPacketTime(), t1);
    ASSERT_EQ(b.IncrementTimestamp(1), 0);
    ASSERT_EQ(b.BuildPacket(d, 4, 127, false, 0), 0);
    EXPECT_GT(b.GetPacketTime(), t1) << "a changed timestamp resets the packet time";
    EXPECT_EQ(b.GetPacketTimestamp(), ts0 + 1);
}

// Stands in for a source table: CreateNewSSRC calls GotEntry for each candidate and draws again
// while the answer is true. The counter shows how many candidates were tried.
struct FakeSources {
    std::set<uint32_t> taken;
    int asked = 0;
    bool GotEntry(uint32_t ssrc) {
        asked++;
        return taken.count(ssrc) != 0;
    }
};

TEST(RTPPacketBuilderTest, NewSSRCAvoidsTheSourceTable) {
    RTPRandomRand48 rnd(11), ref(11);
    RTPPacketBuilder b(rnd);
    ASSERT_EQ(b.Init(1400), 0);
    // Skips the three draws Init made. The next draw is planted as taken, so the builder must ask
    // twice and settle on the one after it. The new timestamp and sequence number follow from the
    // same stream, in the order Init uses.
    ref.GetRandom32();
    ref.GetRandom32();
    ref.GetRandom16();
    FakeSources sources;
    sources.taken.insert(ref.GetRandom32());
    const uint32_t want = ref.GetRandom32();
    EXPECT_EQ(b.CreateNewSSRC(sources), want);
    EXPECT_EQ(sources.asked, 2);
    EXPECT_EQ(b.GetTimestamp(), ref.GetRandom32());
    EXPECT_EQ(b.GetSequenceNumber(), ref.GetRandom16());
}

TEST(RTPPacketBuilderTest, CSRCListAndExtension) {
    RTPRandomRand48 rnd(3);
    RTPPacketBuilder b(rnd);
    EXPECT_EQ(b.AddCSRC(1), ERR_RTP_PACKBUILD_NOTINIT);
    EXPECT_EQ(b.DeleteCSRC(1), ERR_RTP_PACKBUILD_NOTINIT);
    ASSERT_EQ(b.Init(1400), 0);
    // The CSRC count field has four bits, so 15 entries are the most a header can announce.
    for (uint32_t i = 1; i <= 15; i++)
        ASSERT_EQ(b.AddCSRC(i), 0) << i;
    EXPECT_EQ(b.AddCSRC(16), ERR_RTP_PACKBUILD_CSRCLISTFULL);
    EXPECT_EQ(b.DeleteCSRC(99), ERR_RTP_PACKBUILD_CSRCNOTINLIST);
    // The list was 1 to 15, so 2 sits at index 1. Filling the gap from the end means that the
    // order of entries is not kept across a delete.
    ASSERT_EQ(b.DeleteCSRC(2), 0);
    EXPECT_EQ(b.GetCSRC(1), 15u) << "the last entry moves into the gap";
    EXPECT_EQ(b.AddCSRC(15), ERR_RTP_PACKBUILD_CSRCALREADYINLIST);
    b.ClearCSRCList();
    ASSERT_EQ(b.AddCSRC(0xAABBCCDD), 0);

    const uint8_t ext[4] = {9, 8, 7, 6};
    const uint8_t d[2] = {0x55, 0x66};
    ASSERT_EQ(b.BuildPacketEx(d, 2, 126, true, 0, 0x1234, ext, 1), 0);
    const uint8_t* p = b.GetPacket();
    // Header 12, one CSRC 4, extension header 4, extension data 4 and payload 2 make 26. The
    // extension length argument counts 32-bit words, so 1 means the four octets of ext.
    ASSERT_EQ(b.GetPacketLength(), 12u + 4 + 4 + 4 + 2);
    EXPECT_EQ(p[0], 0x91);
    EXPECT_EQ(p[1], 0x01) << "payload type 126 (bit 7 clear), marker set";
    EXPECT_EQ(RTPRead32(p + 12), 0xAABBCCDDu);
    EXPECT_EQ(RTPRead16(p + 16), 0x1234);
    EXPECT_EQ(RTPRead16(p + 18), 1);
    EXPECT_EQ(p[20], 9);
    EXPECT_EQ(p[24], 0x55);
}

TEST(RTPPacketBuilderTest, MaximumPacketSize) {
    RTPRandomRand48 rnd(3);
    RTPPacketBuilder b(rnd);
    EXPECT_EQ(b.SetMaximumPacketSize(0), ERR_RTP_PACKBUILD_INVALIDMAXPACKETSIZE);
    ASSERT_EQ(b.SetMaximumPacketSize(50), 0) << "allowed before Init";
    // The size given to Init replaces the earlier 50: 9 + 12 = 21 fits 50 but not 20.
    ASSERT_EQ(b.Init(20), 0);
    const uint8_t d[64] = {};
    EXPECT_EQ(b.BuildPacket(d, 9, 1, false, 0), ERR_RTP_PACKET_DATAEXCEEDSMAXSIZE);
    ASSERT_EQ(b.SetMaximumPacketSize(64), 0);
    EXPECT_EQ(b.BuildPacket(d, 52, 1, false, 0), 0);
    b.Destroy();
    EXPECT_FALSE(b.IsInitialized());
    EXPECT_EQ(b.BuildPacket(d, 4, 1, false, 0), ERR_RTP_PACKBUILD_NOTINIT);
    ASSERT_EQ(b.Init(30), 0) << "Init again after Destroy";
}

} // namespace
