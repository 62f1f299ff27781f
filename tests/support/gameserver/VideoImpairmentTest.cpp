// The video sender's impairment plans and its ledger, which the recovery
// tests judge the client by: plans repeat from their seed and keep to their
// rates and bounds; the ledger's decodable frames, damage and expected
// lost-packet count follow the frame assembly's rules.
#include "support/gameserver/PacketImpairment.h"
#include "support/gameserver/SentFrameLedger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

namespace {

using gameserver::FramePlan;
using gameserver::ImpairmentOptions;
using gameserver::PacketImpairment;
using gameserver::SentFrameLedger;

ImpairmentOptions Options(uint64_t seed) {
    ImpairmentOptions o;
    o.seed = seed;
    o.loss = 0.05;
    o.frameLoss = 0.01;
    o.duplicate = 0.04;
    o.reorder = 0.1;
    return o;
}

bool SamePlan(const FramePlan& a, const FramePlan& b) {
    return a.order == b.order && a.late == b.late && a.dropped == b.dropped;
}

TEST(PacketImpairment, PlansRepeatFromTheSeed) {
    PacketImpairment a(Options(42)), b(Options(42)), c(Options(43));
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        const FramePlan pa = a.Plan(12), pb = b.Plan(12), pc = c.Plan(12);
        EXPECT_TRUE(SamePlan(pa, pb)) << "plan " << i;
        differs = differs || !SamePlan(pa, pc);
    }
    EXPECT_TRUE(differs) << "another seed gives other plans";
}

TEST(PacketImpairment, RatesAndBounds) {
    PacketImpairment impairment(Options(7));
    const size_t frames = 20000, packets = 10;
    size_t dropped = 0, lostWhole = 0, duplicates = 0, moved = 0, kept = 0;
    for (size_t f = 0; f < frames; ++f) {
        const FramePlan plan = impairment.Plan(packets);
        dropped += plan.dropped;
        lostWhole += plan.dropped == packets ? 1 : 0;
        // Distinct packets in first-sent order; a repeat is a duplicate.
        std::vector<size_t> first;
        std::set<size_t> seen;
        for (size_t i : plan.order) {
            ASSERT_LT(i, packets);
            if (seen.insert(i).second)
                first.push_back(i);
            else
                ++duplicates;
        }
        for (size_t i : plan.late) {
            ASSERT_EQ(seen.count(i), 1u) << "a late duplicate of a packet that was sent";
            ++duplicates;
        }
        ASSERT_EQ(first.size() + plan.dropped, packets);
        // Reordering moves a packet by one place among those kept.
        std::vector<size_t> sorted = first;
        std::sort(sorted.begin(), sorted.end());
        for (size_t k = 0; k < first.size(); ++k) {
            const size_t rank = static_cast<size_t>(std::find(sorted.begin(), sorted.end(), first[k]) - sorted.begin());
            ASSERT_LE(rank > k ? rank - k : k - rank, 1u) << "frame " << f;
            moved += rank != k ? 1 : 0;
        }
        kept += first.size();
    }
    const double total = static_cast<double>(frames * packets);
    // Packet loss on top of whole frames: 0.01 + 0.99 x 0.05; each within
    // about five standard deviations.
    EXPECT_NEAR(static_cast<double>(dropped) / total, 0.0595, 0.004);
    EXPECT_NEAR(static_cast<double>(lostWhole) / frames, 0.01, 0.004);
    EXPECT_NEAR(static_cast<double>(duplicates) / static_cast<double>(kept), 0.04, 0.004);
    EXPECT_GT(moved, 0u);
}

struct Sent {
    uint16_t frame;
    bool key;
    size_t packets, sent;
};

struct LedgerCase {
    const char* name;
    std::vector<Sent> frames;
    std::vector<bool> decodable;
    uint64_t lost;
};
// Printed by its name in test listings.
void PrintTo(const LedgerCase& c, std::ostream* os) { *os << c.name; }

class Ledger : public ::testing::TestWithParam<LedgerCase> {};

TEST_P(Ledger, DecodableFramesAndLostPackets) {
    const LedgerCase& c = GetParam();
    SentFrameLedger ledger;
    for (const Sent& s : c.frames)
        ledger.Add(s.frame, s.key, s.packets, s.sent);
    ASSERT_EQ(ledger.Frames().size(), c.decodable.size());
    for (size_t i = 0; i < c.decodable.size(); ++i)
        EXPECT_EQ(ledger.Frames()[i].decodable, c.decodable[i]) << c.name << ": frame " << c.frames[i].frame;
    EXPECT_EQ(ledger.ExpectedLostPackets(), c.lost) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Ledger,
    ::testing::Values(
        LedgerCase{"whole", {{1, true, 5, 5}, {2, false, 3, 3}, {3, false, 3, 3}}, {true, true, true}, 0},
        // A damaged frame breaks the chain until the next key frame.
        LedgerCase{"damaged",
                   {{1, true, 5, 5}, {2, false, 3, 1}, {3, false, 3, 3}, {4, true, 5, 5}, {5, false, 3, 3}},
                   {true, false, false, true, true},
                   2},
        // A frame lost whole counts 5, whatever its size.
        LedgerCase{"lost_whole", {{1, true, 5, 5}, {2, false, 9, 0}, {3, false, 3, 3}}, {true, false, false}, 5},
        // A damaged key frame: nothing decodable until the next key frame.
        LedgerCase{"damaged_key", {{1, true, 5, 4}, {2, false, 3, 3}, {3, true, 5, 5}}, {false, false, true}, 1},
        // The stream starting at frame 4: 5 for each of 1, 2 and 3.
        LedgerCase{"late_start", {{4, true, 5, 5}, {5, false, 3, 3}}, {true, true}, 15},
        // The last frame arrived damaged: nothing has submitted it yet.
        LedgerCase{"open_at_the_end", {{1, true, 5, 5}, {2, false, 3, 2}}, {true, false}, 0},
        // Both start at 65534, so 5 x 65533 for the frames before it. Through
        // the wrap no frame is skipped; a skip across it counts nothing.
        LedgerCase{"wrap",
                   {{65534, true, 5, 5}, {65535, false, 3, 3}, {1, false, 3, 3}, {2, false, 3, 0}, {3, false, 3, 3}},
                   {true, true, true, false, false},
                   5 * 65533u + 5},
        LedgerCase{"skip_across_the_wrap",
                   {{65534, true, 5, 5}, {65535, false, 3, 0}, {1, false, 3, 3}},
                   {true, false, false},
                   5 * 65533u}),
    [](const ::testing::TestParamInfo<LedgerCase>& info) { return std::string(info.param.name); });

} // namespace
