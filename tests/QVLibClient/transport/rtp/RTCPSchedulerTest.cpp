// RTCP scheduler: report intervals, reconsideration and BYE back-off, with a clock
// stepped by hand and chosen random values instead of sleeps.

#include <gtest/gtest.h>

#include <string>

#include "RTPTestSupport.h"
#include "transport/rtp/RTCPCompoundPacketBuilder.h"
#include "transport/rtp/RTCPScheduler.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPSources.h"

using namespace qvrtp;

namespace {

// Equals e - 1.5, the divisor RFC 3550 uses because timer reconsideration makes reports leave more
// often than the computed interval intends.
constexpr double kCompensation = 1.21828;

// The own SSRC is an active member as well, so after AddMembers(n) the table counts n + 1.
class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sched.SetClock(&clock);
        RTCPSchedulerParams p;
        // The client's settings: 2000000 bytes/s x 0.05 for RTCP.
        ASSERT_EQ(p.SetRTCPBandwidth(100000.0), 0);
        sched.SetParameters(p);
        sched.SetHeaderOverhead(28);
        ASSERT_EQ(sources.CreateOwnSSRC(1), 0);
    }

    // Members validated through a CNAME, as a peer's first SDES does.
    void AddMembers(int n) {
        for (int i = 0; i < n; i++) {
            // Each member gets its own address, derived from the same index as its SSRC; tests
            // that later act for a member must rebuild the matching pair.
            const RTPIPv4Address a(0x0A000001u + static_cast<uint32_t>(i), 7000);
            ASSERT_EQ(sources.ProcessSDESNormalItem(1000 + i, RTCPSDESPacket::CNAME, 3, "abc", clock.Now(), &a), 0);
        }
    }

    // First time IsTime answers true, stepping 1 ms at a time up to limit seconds.
    double SecondsUntilDue(double limit) {
        const double start = clock.Now().GetDouble();
        for (int i = 0; i < static_cast<int>(limit * 1000); i++) {
            if (sched.IsTime())
                return clock.Now().GetDouble() - start;
            clock.Advance(0.001);
        }
        // A negative result cannot pass for a delay, so a report that never comes due fails the
        // comparisons in the tests.
        return -1;
    }

    rtptest::ManualClock clock{RTPTime(5000, 0)};
    rtptest::ScriptedRandom random;
    RTPSources sources;
    // Declared last because it is constructed from sources and random, and members are initialised
    // in declaration order.
    RTCPScheduler sched{sources, random};
};

TEST_F(SchedulerTest, ParameterChecks) {
    RTCPSchedulerParams p;
    EXPECT_EQ(p.SetRTCPBandwidth(-1.0), ERR_RTP_SCHEDPARAMS_INVALIDBANDWIDTH);
    EXPECT_EQ(p.SetSenderBandwidthFraction(1.5), ERR_RTP_SCHEDPARAMS_BADFRACTION);
    EXPECT_EQ(p.SetSenderBandwidthFraction(-0.1), ERR_RTP_SCHEDPARAMS_BADFRACTION);
    // One microsecond below the smallest accepted minimum of 1 s.
    EXPECT_EQ(p.SetMinimumTransmissionInterval(RTPTime(0, 999999)), ERR_RTP_SCHEDPARAMS_BADMINIMUMINTERVAL);
    EXPECT_EQ(p.SetMinimumTransmissionInterval(RTPTime(1, 0)), 0);
    // The refused setters changed nothing: 1000 and 0.25 are the values the object started with.
    EXPECT_DOUBLE_EQ(p.GetRTCPBandwidth(), 1000.0);
    EXPECT_DOUBLE_EQ(p.GetSenderBandwidthFraction(), 0.25);
}

struct IntervalCase {
    // Becomes the suffix of the test name, so it must be unique and limited to characters that
    // GoogleTest accepts there.
    const char* name;
    double random;
};

class FirstReportTest : public SchedulerTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(FirstReportTest, FirstReportDueAfterHalfTheMinimumRandomised) {
    AddMembers(1);
    random.SetFallback(GetParam().random);
    EXPECT_FALSE(sched.IsTime()) << "the first call only arms the timer";
    // The random value in [0, 1) scales the interval by 0.5 to 1.5. For 0.5 this gives 2.5 x 1.0 /
    // 1.21828 = 2.05 s. With two members the bandwidth share asks for far less, so the minimum
    // decides.
    const double expected = 2.5 * (GetParam().random + 0.5) / kCompensation;
    const double due = SecondsUntilDue(10.0);
    EXPECT_NEAR(due, expected, 0.0015) << "random " << GetParam().random;

    // After a report went out the full 5 s minimum applies.
    RTCPCompoundPacketBuilder b;
    ASSERT_EQ(b.InitBuild(1400), 0);
    ASSERT_EQ(b.StartReceiverReport(1), 0);
    ASSERT_EQ(b.EndBuild(), 0);
    // Reporting the sent packet ends the initial phase with its halved minimum; for 0.5 the wait
    // grows from 2.05 s to 4.10 s.
    sched.AnalyseOutgoing(b);
    EXPECT_NEAR(SecondsUntilDue(10.0), 5.0 * (GetParam().random + 0.5) / kCompensation, 0.0015);
}

INSTANTIATE_TEST_SUITE_P(Scheduler, FirstReportTest,
                         ::testing::Values(IntervalCase{"low", 0.0}, IntervalCase{"middle", 0.5},
                                           IntervalCase{"high", 0.999999}),
                         [](const ::testing::TestParamInfo<IntervalCase>& i) { return std::string(i.param.name); });

TEST_F(SchedulerTest, ReconsiderationOnlyPushesTheReportLater) {
    AddMembers(1);
    random.Queue(0.0); // armed for 1.03 s
    random.Queue(0.9); // at 1.03 s the new interval says 2.87 s from the arming
    // When the timer expires again at 2.87 s another value is drawn. Being 0.9 too, it yields the
    // same interval, and the report leaves instead of moving again.
    random.SetFallback(0.9);
    EXPECT_FALSE(sched.IsTime());
    const double due = SecondsUntilDue(10.0);
    EXPECT_NEAR(due, 2.5 * 1.4 / kCompensation, 0.0015);
}

TEST_F(SchedulerTest, DeterministicIntervalCountsAtLeastOneMember) {
    // This table has no own entry, so its member count is 0. Multiplying by 0 would give the 2.5 s
    // minimum instead of 13.3 s.
    RTPSources empty;
    RTCPScheduler s(empty, random);
    RTCPSchedulerParams p;
    ASSERT_EQ(p.SetRTCPBandwidth(100.0), 0);
    s.SetParameters(p);
    // One member, receiver: 1000 / (0.75 x 100) = 13.3 s, above the 2.5 s minimum.
    EXPECT_NEAR(s.CalculateDeterministicInterval(false).GetDouble(), 1000.0 / 75.0, 1e-6);
}

TEST_F(SchedulerTest, ZeroBandwidthFallsBackToTheMinimumInterval) {
    RTCPSchedulerParams p;
    ASSERT_EQ(p.SetRTCPBandwidth(0.0), 0);
    sched.SetParameters(p);
    // The bandwidth is a divisor in the interval formula, so 0 needs a path of its own.
    EXPECT_DOUBLE_EQ(sched.CalculateDeterministicInterval(false).GetDouble(), 2.5);
    EXPECT_FALSE(sched.IsTime());
    EXPECT_GT(SecondsUntilDue(10.0), 0.0) << "reports still leave";
}

TEST_F(SchedulerTest, AverageSizeMovesBySixteenth) {
    RTCPCompoundPacketBuilder b;
    ASSERT_EQ(b.InitBuild(1400), 0);
    ASSERT_EQ(b.StartReceiverReport(7), 0);
    ASSERT_EQ(b.EndBuild(), 0);
    sched.AnalyseIncoming(b); // 8 + 28 octets
    // (1000 x 15 + 36) / 16 = 939.75, which the cast truncates to 939. The starting average is
    // 1000.
    EXPECT_EQ(sched.GetAverageRTCPPacketSize(), static_cast<size_t>(1000 * 15.0 / 16 + 36.0 / 16));
}

TEST_F(SchedulerTest, ByeLeavesAtOnceBelowFiftyMembers) {
    AddMembers(48); // 49 active with the own entry
    ASSERT_EQ(sources.GetActiveMemberCount(), 49);
    // Arms the ordinary timer and shows that no report is due yet, so the later true can only come
    // from the BYE.
    EXPECT_FALSE(sched.IsTime());
    sched.ScheduleBYEPacket(100);
    EXPECT_TRUE(sched.IsBYEScheduled());
    EXPECT_TRUE(sched.IsTime()) << "immediate BYE with 49 members";
    // The successful IsTime call consumed the BYE; asking a second time would not announce it
    // again.
    EXPECT_FALSE(sched.IsBYEScheduled());
}

TEST_F(SchedulerTest, ByeBacksOffFromFiftyMembers) {
    AddMembers(49);
    ASSERT_EQ(sources.GetActiveMemberCount(), 50);
    random.SetFallback(0.5);
    sched.ScheduleBYEPacket(100);
    EXPECT_FALSE(sched.IsTime());
    // BYE interval: max(2.5 s, 1 x 128 / 75000) x 1.0 / 1.21828.
    const double due = SecondsUntilDue(10.0);
    EXPECT_NEAR(due, 2.5 / kCompensation, 0.0015);
}

TEST_F(SchedulerTest, SecondByeScheduleChangesNothing) {
    AddMembers(60);
    sched.ScheduleBYEPacket(100);
    const RTPTime next = sched.GetNextRTCPTime();
    clock.Advance(0.5);
    // Neither the later clock nor the larger packet size may restart a back-off that is already
    // running.
    sched.ScheduleBYEPacket(5000);
    EXPECT_EQ(sched.GetNextRTCPTime(), next);
}

TEST_F(SchedulerTest, ReverseReconsiderationBringsTheReportCloser) {
    AddMembers(3); // 4 members
    random.SetFallback(0.5);
    // Arms the timer while 4 members are known, which gives the later decrease a count to compare
    // with.
    EXPECT_FALSE(sched.IsTime());
    const double armed = clock.Now().GetDouble();
    const double before = sched.GetNextRTCPTime().GetDouble() - armed;
    // Two members leave through a BYE: 2 of 4 remain.
    for (uint32_t ssrc : {1000u, 1001u}) {
        const RTPIPv4Address a(0x0A000001u + (ssrc - 1000), 7000);
        ASSERT_EQ(sources.ProcessBYE(ssrc, 0, nullptr, clock.Now(), &a), 0);
    }
    ASSERT_EQ(sources.GetActiveMemberCount(), 2);
    sched.ActiveMemberDecrease();
    // The clock has not moved since arming, so the whole remaining time is scaled: 2.05 s x 2 / 4
    // = 1.03 s.
    EXPECT_NEAR(sched.GetNextRTCPTime().GetDouble() - armed, before * 2.0 / 4.0, 1e-5);
}

TEST_F(SchedulerTest, TransmissionDelayCountsDown) {
    AddMembers(1);
    random.SetFallback(0.5);
    // No IsTime call comes before this, so asking for the delay has to arm the timer itself.
    const double d0 = sched.GetTransmissionDelay().GetDouble();
    EXPECT_NEAR(d0, 2.5 / kCompensation, 1e-5);
    clock.Advance(1.0);
    EXPECT_NEAR(sched.GetTransmissionDelay().GetDouble(), d0 - 1.0, 1e-5);
    clock.Advance(5.0);
    // Six seconds have passed against a delay of about 2.05 s; the result stops at zero instead of
    // going negative.
    EXPECT_TRUE(sched.GetTransmissionDelay().IsZero());
}

} // namespace
