// The reporting target: health window and settle event, game-event queue,
// pause bookkeeping on an injected clock, input-lag bookkeeping.
#include "EngineTestSupport.h"

#include "engine/QVReportingBase.h"
#include "log/QVLogTopics.h"
#include "osa/OSAEvent.h"

#include <gtest/gtest.h>

namespace {

using namespace enginetest;

// Counts the settle event's signals without waiting.
int DrainEvent(COSAEvent& event) {
    // Counting consumes the signals, so a later call sees just those set since this one. The cap
    // of 100 ends the loop should the event stay signalled.
    int n = 0;
    while (n < 100 && event.WaitEvent(0))
        ++n;
    return n;
}

TEST(ReportingHealthString, NamesAndInvalidValues) {
    // Ratings 0 to 4 have names. The values just past either end, 5 and -1, and the largest int
    // must all give the fallback text.
    struct Case {
        int value;
        const char* text;
    } cases[] = {{0, "None"},
                 {1, "Poor"},
                 {2, "Acceptable"},
                 {3, "Good"},
                 {4, "Excellent"},
                 {5, "??? INVALID ???"},
                 {-1, "??? INVALID ???"},
                 {0x7FFFFFFF, "??? INVALID ???"}};
    for (const Case& c : cases)
        EXPECT_STREQ(connectionHealthString(static_cast<tReportingConnectionHealth>(c.value)), c.text)
            << "value " << c.value;
}

class ReportingHealth : public ::testing::Test {
protected:
    // Ratings go to the fixture's shared target, so a run of equal ratings carries on from one
    // call to the next within a test.
    void Add(int rating, int times) {
        for (int i = 0; i < times; ++i)
            target.UpdateConnectionHealth(static_cast<tReportingConnectionHealth>(rating));
    }
    // Declared before the target, which is given its address: members are destroyed in reverse
    // order, so the event outlives the target.
    COSAEvent settle;
    CQVReportingBase target{&settle};
};

TEST_F(ReportingHealth, EmptyWindowReadsZero) {
    EXPECT_EQ(target.GetConnectionHealth(), 0);
    EXPECT_EQ(target.GetSmoothedConnectionHealth(), 0);
}

TEST_F(ReportingHealth, SmoothedIsMeanRoundedHalfUp) {
    // Worked means: {3, 4} is 3.5 and rounds to 4, {2, 3, 3} is 2.67 and gives 3, {1, 2} is 1.5
    // and gives 2, {4, 0, 0} is 1.33 and gives 1, {1, 1, 1, 2} is 1.25 and gives 1. The last
    // rating often differs from the mean, which tells the two getters apart.
    struct Case {
        std::vector<int> ratings;
        int smoothed;
        int last;
    } cases[] = {{{3, 4}, 4, 4}, {{2, 3, 3}, 3, 3}, {{1, 2}, 2, 2}, {{4, 0, 0}, 1, 0}, {{1, 1, 1, 2}, 1, 2}};
    for (const Case& c : cases) {
        // A fresh target per case keeps the ratings of earlier cases out of the mean.
        CQVReportingBase t(nullptr);
        for (int r : c.ratings)
            t.UpdateConnectionHealth(static_cast<tReportingConnectionHealth>(r));
        EXPECT_EQ(t.GetSmoothedConnectionHealth(), c.smoothed) << "ratings " << ::testing::PrintToString(c.ratings);
        EXPECT_EQ(t.GetConnectionHealth(), c.last);
    }
}

TEST_F(ReportingHealth, SettleEventFiresOnceOnTenEqualRatingsAndAgainAfterAChange) {
    Add(3, 9);
    EXPECT_EQ(DrainEvent(settle), 0) << "nine ratings are not a full window";
    Add(3, 1);
    EXPECT_EQ(DrainEvent(settle), 1) << "the tenth equal rating settles";
    Add(3, 1);
    EXPECT_EQ(DrainEvent(settle), 0) << "an eleventh equal rating is not a new edge";
    // A single different rating breaks the run, so the count towards ten equal ratings starts
    // again with the 3s that follow it.
    Add(2, 1);
    Add(3, 9);
    EXPECT_EQ(DrainEvent(settle), 0) << "only nine equal since the change";
    Add(3, 1);
    EXPECT_EQ(DrainEvent(settle), 1) << "ten equal again after the 2";
}

TEST_F(ReportingHealth, AfterAResetTenNewRatingsAreNeeded) {
    Add(4, 10);
    EXPECT_EQ(DrainEvent(settle), 1);
    // Nine more 4s make nineteen equal ratings in a row, yet the window holds nine, so nothing
    // fires until the tenth fills it.
    target.ResetConnectionHealthWindow();
    EXPECT_EQ(target.GetConnectionHealth(), 0);
    // The run length survives the reset, the count does not.
    Add(4, 9);
    EXPECT_EQ(DrainEvent(settle), 0);
    Add(4, 1);
    EXPECT_EQ(DrainEvent(settle), 1);
}

TEST_F(ReportingHealth, ADetachedEventIsNeverSet) {
    target.SetSettleEvent(nullptr);
    Add(4, 10);
    EXPECT_EQ(DrainEvent(settle), 0) << "the owner detached it";
    COSAEvent other;
    target.SetSettleEvent(&other);
    // The rating changes from 4 to 1 to start a new run. Further 4s would extend a run already
    // past its tenth rating and would not signal the new event.
    Add(1, 10);
    EXPECT_EQ(DrainEvent(other), 1);
    // The second event is a local that dies before the fixture's target, so its address is taken
    // back first.
    target.SetSettleEvent(nullptr);
}

TEST(ReportingHealthNoEvent, RatingsAreStoredAndLogged) {
    CaptureLog log;
    // The topic level is a global shared with other tests, so it is saved here and put back before
    // the checks.
    const int32_t saved = LOG_CONNECTION_QUALITY;
    LOG_CONNECTION_QUALITY = INFO;
    CQVReportingBase target(nullptr);
    for (int i = 0; i < 12; ++i)
        target.UpdateConnectionHealth(REPORTING_HEALTH_GOOD);
    LOG_CONNECTION_QUALITY = saved;
    EXPECT_EQ(target.GetConnectionHealth(), 3);
    // Twelve ratings leave ten in the window, its capacity, while the log has a line for all
    // twelve.
    EXPECT_EQ(target.GetConnectionHealthWindow().GetCount(), 10u);
    EXPECT_EQ(log.Count("Connection: New health stat: 3"), 12);
}

TEST(ReportingGameEvents, ArriveInOrderAndFalseWhenEmpty) {
    CQVReportingBase target(nullptr);
    target.ReportGameEvent(0, "first");
    target.ReportGameEvent(2, "second");
    // Neither value occurs in a queued event, so the checks after the failed retrieve can show
    // that it leaves both outputs alone.
    int player = -7;
    std::string text = "untouched";
    ASSERT_TRUE(target.RetrieveEvent(player, text));
    EXPECT_EQ(player, 0);
    EXPECT_EQ(text, "first");
    ASSERT_TRUE(target.RetrieveEvent(player, text));
    EXPECT_EQ(player, 2);
    EXPECT_EQ(text, "second");
    player = -7;
    text = "untouched";
    EXPECT_FALSE(target.RetrieveEvent(player, text));
    EXPECT_EQ(player, -7);
    EXPECT_EQ(text, "untouched");
}

TEST(ReportingGameEvents, FilledOnOneThreadDrainedOnAnother) {
    CQVReportingBase target(nullptr);
    constexpr int kEvents = 500;
    std::thread producer([&] {
        for (int i = 0; i < kEvents; ++i)
            target.ReportGameEvent(i, std::to_string(i));
    });
    int next = 0;
    // Hits and misses both use up a spin, so a lost event ends the loop at the cap instead of
    // hanging the test. With a single producer the numbers must come out in strict order.
    for (int spins = 0; next < kEvents && spins < 200000; ++spins) {
        int player;
        std::string text;
        if (!target.RetrieveEvent(player, text)) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(player, next);
        ASSERT_EQ(text, std::to_string(next));
        ++next;
    }
    producer.join();
    EXPECT_EQ(next, kEvents);
}

class ReportingPause : public ::testing::Test {
protected:
    void SetUp() override { target.SetTimeProvider(&clock); }
    CaptureLog log;
    // Declared before the target, which keeps using it as its time source, so the clock is
    // destroyed after it.
    FakeClock clock;
    CQVReportingBase target{nullptr};
};

TEST_F(ReportingPause, StatesBeforeAnyServerReport) {
    EXPECT_FALSE(target.IsPauseStateOutOfSync());
    EXPECT_TRUE(target.IsPauseStateConfirmed()) << "both times start as all ones";
    target.ReportClientPauseState(true);
    EXPECT_FALSE(target.IsPauseStateOutOfSync()) << "no server state recorded yet";
    // The last server time is still all ones: callers check the first server
    // time before they ask.
    EXPECT_TRUE(target.IsPauseStateConfirmed());
    EXPECT_EQ(target.GetFirstServerPauseTime(), CQVReportingBase::kNoTime);
}

TEST_F(ReportingPause, ConfirmationAndSync) {
    // Timeline: the client asks for pause at 5000, the server agrees at 5020, the client asks to
    // resume at 5050 and the server follows at that same 5050.
    clock.Set(5000);
    target.ReportClientPauseState(true);
    clock.Advance(20);
    target.ReportServerPauseState(true);
    EXPECT_TRUE(target.IsPauseStateConfirmed());
    EXPECT_FALSE(target.IsPauseStateOutOfSync());
    EXPECT_EQ(target.GetFirstServerPauseTime(), 5020u);
    clock.Advance(30);
    target.ReportClientPauseState(false);
    EXPECT_FALSE(target.IsPauseStateConfirmed()) << "server has not reported since the request";
    EXPECT_TRUE(target.IsPauseStateOutOfSync());
    target.ReportServerPauseState(false);
    EXPECT_EQ(target.GetFirstServerPauseTime(), 5020u) << "the first time stays";
    EXPECT_EQ(target.GetLastServerPauseTime(), 5050u);
    EXPECT_EQ(log.Count("First server pause state recorded"), 1);
}

TEST_F(ReportingPause, LateDisagreementIsLoggedOnlyAfterMoreThan1000ms) {
    // The limit is exclusive: 1000 ms of disagreement logs nothing, 1001 logs an error. Agreement
    // after 5000 ms is no error either.
    struct Case {
        uint32_t elapsed;
        bool disagree;
        int errors;
    } cases[] = {{1000, true, 0}, {1001, true, 1}, {5000, false, 0}, {10, true, 0}};
    for (const Case& c : cases) {
        CQVReportingBase t(nullptr);
        t.SetTimeProvider(&clock);
        // Near the wrap: elapsed time is unsigned 32-bit arithmetic.
        clock.Set(0xFFFFFF00u);
        t.ReportClientPauseState(true);
        // The start lies 256 ms below the wrap, so advancing by 1001 leaves the clock at 745.
        // Unsigned subtraction of the start from 745 still gives 1001, where a plain comparison
        // would see time running backwards.
        clock.Advance(c.elapsed);
        // Drops the lines of earlier cases and of the client's request, so the counts below belong
        // to this server report.
        log.Clear();
        t.ReportServerPauseState(!c.disagree);
        EXPECT_EQ(log.Count("but server is not in sync", "ERROR"), c.errors) << "elapsed " << c.elapsed;
        if (c.errors) {
            EXPECT_EQ(log.Count("Client requested pause state true " + std::to_string(c.elapsed) + "ms ago"), 1);
        }
    }
}

TEST(ReportingInputLag, AcknowledgementsReadMergeAndClear) {
    CaptureLog log;
    CQVReportingBase target(nullptr);
    // The stale 99 shows that a read replaces the caller's set and empties it when the frame has
    // no entry.
    std::set<uint16_t> out = {99};
    target.ReadInputIndexes(5, out);
    EXPECT_TRUE(out.empty()) << "no entry for frame 5";

    target.ReportReceivedInputIndexes(5, {1, 2});
    target.ReportReceivedInputIndexes(7, {3});
    target.ReportReceivedInputIndexes(9, {4});
    target.ReportReceivedInputIndexes(7, {5, 3});
    target.ReadInputIndexes(7, out);
    EXPECT_EQ(out, (std::set<uint16_t>{3, 5})) << "duplicate acknowledgements merge";
    EXPECT_EQ(log.Count("Duplicate acknowledgement for frame 7", "WARNING"), 1);

    // Frame 8 lies above the listed 5 and 7, but clearing needs an exact entry: without one, the
    // older frames stay too.
    target.ClearDataForFrameIndex(8);
    EXPECT_EQ(target.GetAcknowledgedFrameCount(), 3u) << "a frame without an entry changes nothing";
    EXPECT_EQ(log.Count("Trying to delete info for frame 8 that is not in list"), 1);

    target.ClearDataForFrameIndex(7);
    EXPECT_EQ(target.GetAcknowledgedFrameCount(), 1u) << "frames 5 and 7 go, 9 stays";
    target.ReadInputIndexes(9, out);
    EXPECT_EQ(out, (std::set<uint16_t>{4}));
}

TEST(ReportingInputLag, SentIndexesClearUpToTheGivenOne) {
    CaptureLog log;
    CQVReportingBase target(nullptr);
    for (uint16_t i : {10, 11, 12, 20})
        target.ReportSentInputIndex(i);
    // 13 was never sent, so 10, 11 and 12 stay although they are lower. Clearing by 12, which is
    // listed, removes it and those before it.
    target.ClearDataForInputIndex(13);
    EXPECT_EQ(target.GetSentInputIndexCount(), 4u);
    EXPECT_EQ(log.Count("Trying to delete info for input index 13 that is not in list", "WARNING"), 1);
    target.ClearDataForInputIndex(12);
    EXPECT_EQ(target.GetSentInputIndexCount(), 1u) << "10, 11 and 12 erased, 20 kept";
}

TEST(ReportingFrameTiming, KeepsTheLatestValues) {
    CQVReportingBase target(nullptr);
    target.ReportFrameTiming(1, 2, 3);
    // All six values differ, so a stale or swapped field would show in the checks.
    target.ReportFrameTiming(4, 5, 6);
    uint32_t a, b, c;
    target.GetFrameTiming(a, b, c);
    EXPECT_EQ(a, 4u);
    EXPECT_EQ(b, 5u);
    EXPECT_EQ(c, 6u);
}

} // namespace
