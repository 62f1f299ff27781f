/*
 * Compares the seeded generator with the C library's drand48 family and checks the basic behaviour
 * of the one that reads the system's random device. Equal seeds must give equal streams bit for
 * bit, whichever mix of widths is drawn, because all draws advance one 48-bit state. The
 * device-backed generator has no predictable output, so only its Init rules and value ranges are
 * tested.
 */
#include "transport/rtp/RTPRandomRand48.h"
#include "transport/rtp/RTPRandomURandom.h"

#include "transport/rtp/RTPErrors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using qvrtp::RTPRandomRand48;
using qvrtp::RTPRandomURandom;

namespace {

// glibc's reentrant drand48 family on an explicit state, set the way srand48
// sets it: high 32 bits the seed, low 16 bits 0x330E.
struct GlibcRand48 {
    // The 48-bit state in three words, lowest first. jrand48 and erand48 advance it in place, so
    // both methods below continue the same stream.
    unsigned short x[3];
    explicit GlibcRand48(uint32_t seed) {
        x[0] = 0x330E;
        x[1] = static_cast<unsigned short>(seed & 0xFFFF);
        x[2] = static_cast<unsigned short>(seed >> 16);
    }
    uint32_t Next32() { return static_cast<uint32_t>(jrand48(x)); }
    double NextDouble() { return erand48(x); }
};

TEST(RTPRandomRand48Test, MatchesGlibcDrand48FamilyBitForBit) {
    const uint32_t seeds[] = {0u, 1u, 0x12345678u, 0xFFFFFFFFu, 0x80000000u};
    for (uint32_t seed : seeds) {
        RTPRandomRand48 ours(seed);
        GlibcRand48 ref(seed);
        for (int i = 0; i < 2000; i++) {
            // Mixed calls share one state, as they do in a session.
            switch (i % 4) {
            case 0: {
                uint32_t want = ref.Next32();
                ASSERT_EQ(ours.GetRandom32(), want) << "seed " << seed << " step " << i;
                break;
            }
            case 1: {
                double want = ref.NextDouble();
                double got = ours.GetRandomDouble();
                // Compares the bytes of the doubles, which is stricter than == and would tell 0.0
                // from -0.0.
                ASSERT_EQ(std::memcmp(&got, &want, sizeof(double)), 0)
                    << "seed " << seed << " step " << i << " got " << got << " want " << want;
                break;
            }
            case 2: {
                // Narrow values are the top bits of a full 32-bit draw, so a 16-bit or 8-bit
                // request uses up a whole step of the state.
                uint16_t want = static_cast<uint16_t>(ref.Next32() >> 16);
                ASSERT_EQ(ours.GetRandom16(), want) << "seed " << seed << " step " << i;
                break;
            }
            default: {
                uint8_t want = static_cast<uint8_t>(ref.Next32() >> 24);
                ASSERT_EQ(ours.GetRandom8(), want) << "seed " << seed << " step " << i;
                break;
            }
            }
        }
    }
}

TEST(RTPRandomRand48Test, MatchesGlobalSrand48AndMrand48) {
    // srand48 sets state shared by the whole process, so it is called right before each comparison
    // loop.
    srand48(424242);
    RTPRandomRand48 ours(424242);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(ours.GetRandom32(), static_cast<uint32_t>(mrand48())) << "step " << i;
    srand48(7);
    ours.SetSeed(7);
    for (int i = 0; i < 100; i++) {
        double want = drand48();
        ASSERT_EQ(ours.GetRandomDouble(), want) << "step " << i;
    }
}

TEST(RTPRandomRand48Test, SeedZeroStartsAt0x330EAndDoublesStayBelowOne) {
    RTPRandomRand48 r(0);
    EXPECT_EQ(r.GetState(), 0x330Eu);
    RTPRandomRand48 s(0xDEADBEEF);
    // The seed fills the upper 32 of 48 bits; the 64-bit cast keeps the shift from losing them.
    EXPECT_EQ(s.GetState(), (uint64_t(0xDEADBEEF) << 16) | 0x330E);
    for (int i = 0; i < 1000; i++) {
        double d = s.GetRandomDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
}

TEST(RTPRandomURandomTest, ReadsZeroBeforeInitAndRefusesSecondInit) {
    RTPRandomURandom r;
    EXPECT_EQ(r.GetRandom32(), 0u);
    EXPECT_EQ(r.GetRandom16(), 0u);
    EXPECT_EQ(r.GetRandom8(), 0u);
    EXPECT_EQ(r.GetRandomDouble(), 0.0);
    // The message after << is evaluated only if the assertion fails, so on success Init has run
    // once and the next line makes the second call.
    ASSERT_EQ(r.Init(), 0) << qvrtp::RTPGetErrorString(r.Init());
    EXPECT_EQ(r.Init(), qvrtp::ERR_RTP_RTPRANDOMURANDOM_ALREADYOPEN);
    // 64 draws of 32 bits all zero would mean the device is not read.
    uint32_t any = 0;
    for (int i = 0; i < 64; i++)
        any |= r.GetRandom32();
    EXPECT_NE(any, 0u);
    for (int i = 0; i < 1000; i++) {
        double d = r.GetRandomDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
}

} // namespace
