// Scheduler: per-frame updates in priority order, timers with repeat, delay
// and catch-up, pausing, and callbacks that unschedule during the update.
// The scheduler takes its time from the caller, so every frame here has an
// exact, chosen delta time.

#include "kite/base/Scheduler.h"

#include "TrackedRef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kite2d;

namespace {

// Distinct target addresses.
int targets[8];
// The tests use these addresses only as keys to tell targets apart; the ints behind them are never
// read. The index must be 0 to 7.
void* T(int i) { return &targets[i]; }

class SchedulerTest : public ::testing::Test {
protected:
    Scheduler scheduler; // a stack object: never retained, destroyed at the end

    // Every call of a recorded callback, as "<name>:<dt>".
    std::vector<std::string> calls;
    // The name is captured by value, so a temporary may be passed. The callback also keeps `this`,
    // so it must not run after the fixture is gone.
    ktSchedulerFunc record(const std::string& name) {
        return [this, name](float dt) { calls.push_back(name + ":" + format(dt)); };
    }
    // "%g" prints six significant digits and drops trailing zeros: 1.0f gives "1", and 0.1f gives
    // "0.1" although the float is not exactly that. The expected strings rely on this.
    static std::string format(float dt) {
        char text[32];
        snprintf(text, sizeof text, "%g", dt);
        return text;
    }
    // Swapping empties the log, so each expectation sees only the calls made since the last take.
    std::vector<std::string> takeCalls() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
};

using Calls = std::vector<std::string>;

// Registration is deliberately shuffled. The two entries at -1 and the two at 0 have others
// registered between them, so their order shows that equals keep their place, and the system
// priority runs ahead of -1 although it was added late.
TEST_F(SchedulerTest, UpdatesRunInPriorityOrderNegativeFirstEqualsInRegistrationOrder) {
    scheduler.schedulePerFrame(record("p5"), T(0), 5, false);
    scheduler.schedulePerFrame(record("m1a"), T(1), -1, false);
    scheduler.schedulePerFrame(record("z"), T(2), 0, false);
    scheduler.schedulePerFrame(record("p3"), T(3), 3, false);
    scheduler.schedulePerFrame(record("m1b"), T(4), -1, false);
    scheduler.schedulePerFrame(record("sys"), T(5), Scheduler::PRIORITY_SYSTEM, false);
    scheduler.schedulePerFrame(record("z2"), T(6), 0, false);
    scheduler.update(0.5f);
    EXPECT_EQ(takeCalls(), (Calls{"sys:0.5", "m1a:0.5", "m1b:0.5", "z:0.5", "z2:0.5", "p3:0.5", "p5:0.5"}));
}

TEST_F(SchedulerTest, TimeScaleMultipliesEveryDeltaTime) {
    scheduler.setTimeScale(0.5f);
    scheduler.schedulePerFrame(record("update"), T(0), 0, false);
    scheduler.schedule(record("timer"), T(1), 0.0f, false, "every frame");
    scheduler.update(0.02f); // starts the timer
    // The per-frame callback already ran in the starting update while the timer did not; dropping
    // that call leaves one comparable frame, with 0.02 * 0.5 = 0.01 for both.
    takeCalls();
    scheduler.update(0.02f);
    EXPECT_EQ(takeCalls(), (Calls{"update:0.01", "timer:0.01"}));
}

TEST_F(SchedulerTest, ReschedulingSamePriorityKeepsTheOldCallbackOtherPriorityReplacesIt) {
    scheduler.schedulePerFrame(record("first"), T(0), 2, false);
    // Asks for a paused entry, yet the target goes on running its first callback, since a second
    // registration at the same priority changes nothing.
    scheduler.schedulePerFrame(record("second"), T(0), 2, true);
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), Calls{"first:1"}) << "same priority: callback and pause state stay";

    scheduler.schedulePerFrame(record("other"), T(1), 1, false);
    // Moving from priority 2 to -3 replaces the callback and also the place in the order: the
    // target now runs ahead of priority 1.
    scheduler.schedulePerFrame(record("moved"), T(0), -3, false);
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), (Calls{"moved:1", "other:1"}));
}

// The first callback removes the entry due next and then its own, so "b" never runs. The third one
// clears the whole scheduler while "d", in a later priority group, is still waiting. The loop has
// to survive both and must not call a removed entry.
TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthersDuringTheUpdate) {
    scheduler.schedulePerFrame(
        [this](float) {
            calls.push_back("a");
            scheduler.unscheduleUpdate(T(1)); // the next entry
            scheduler.unscheduleUpdate(T(0)); // itself
        },
        T(0), 0, false);
    scheduler.schedulePerFrame(record("b"), T(1), 0, false);
    scheduler.schedulePerFrame(
        [this](float) {
            calls.push_back("c");
            scheduler.unscheduleAll();
        },
        T(2), 0, false);
    scheduler.schedulePerFrame(record("d"), T(3), 1, false);
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), (Calls{"a", "c"}));
    // A second frame shows that the removed entries are really gone and were not just passed over
    // once.
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), Calls{});
}

// One row of the timer table. `repeat` counts the firings after the first, so 0 fires once and 2
// fires three times.
struct TimerCase {
    const char* name;
    float interval;
    unsigned int repeat;
    float delay;
    std::vector<float> frames; // delta times after the starting update
    Calls firings; // per frame, "|" between frames
    bool stillScheduled;
};

void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class TimerTableTest : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTableTest, FiresAsScheduled) {
    const TimerCase& c = GetParam();
    scheduler.schedule(record("t"), T(0), c.interval, c.repeat, c.delay, false, "key");
    // The size of this delta is dropped altogether: 100 s would otherwise be enough for every
    // interval and delay in the table.
    scheduler.update(100.0f); // a new timer only starts counting in its first update
    EXPECT_EQ(takeCalls(), Calls{}) << "the first update starts the timer";
    Calls seen;
    for (float dt : c.frames) {
        scheduler.update(dt);
        for (const std::string& call : takeCalls())
            seen.push_back(call);
        // The separator is added even after a silent frame, so the list pins down the frame in
        // which each firing happens, not just the number of firings.
        seen.push_back("|");
    }
    EXPECT_EQ(seen, c.firings);
    EXPECT_EQ(scheduler.isScheduled("key", T(0)), c.stillScheduled);
}

constexpr unsigned int kForever = KT_REPEAT_FOREVER;

// Catch-up: 0.35 s holds three intervals of 0.1 and leaves about 0.05, which the next 0.05 s
// completes to a fourth firing. Delay: two frames of 1.0 s reach the delay of 2.0, and that firing
// is passed the delay, not the interval; the next comes 0.5 s later. With interval 0 the callback
// gets the frame's own delta time.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerTableTest,
    ::testing::Values(
        // repeat 2: three firings at 1.0, 2.0 and 3.0 s, then it cancels itself.
        TimerCase{"RepeatTwiceFiresThreeTimes",
                  1.0f,
                  2,
                  0.0f,
                  {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
                  {"|", "t:1", "|", "|", "t:1", "|", "|", "t:1", "|", "|", "|"},
                  false},
        // One long frame fires several times with the interval each time.
        TimerCase{"CatchUpInOneFrame",
                  0.1f,
                  kForever,
                  0.0f,
                  {0.35f, 0.05f},
                  {"t:0.1", "t:0.1", "t:0.1", "|", "t:0.1", "|"},
                  true},
        TimerCase{
            "DelayFirstThenInterval", 0.5f, kForever, 2.0f, {1.0f, 1.0f, 0.5f}, {"|", "t:2", "|", "t:0.5", "|"}, true},
        TimerCase{"DelayAndRepeatZeroFiresOnce", 0.5f, 0, 1.0f, {1.0f, 1.0f}, {"t:1", "|", "|"}, false},
        TimerCase{"IntervalZeroFiresEachFrameWithItsTime",
                  0.0f,
                  kForever,
                  0.0f,
                  {0.25f, 0.5f},
                  {"t:0.25", "|", "t:0.5", "|"},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, AStallFiresAShortTimerAtMostTheCatchUpLimitInOneFrame) {
    int fired = 0;
    // `fired` is a local captured by reference while the scheduler belongs to the fixture, so no
    // update may run after this test body.
    scheduler.schedule([&](float) { ++fired; }, T(0), 1.0f / 60.0f, false, "60 Hz");
    // Starts the timer without adding any time; many tests below use a zero update for this.
    scheduler.update(0.0f);
    scheduler.update(5.0f); // 300 intervals
    EXPECT_EQ(fired, static_cast<int>(Timer::MAX_CATCH_UP_FIRINGS));
    // The rest of the stall is skipped, not spread over the next frames.
    fired = 0;
    scheduler.update(1.0f / 60.0f);
    // A range, because part of an interval may be left over from the stall and rounding decides
    // whether it completes a second firing. A backlog of the skipped intervals would give far
    // more.
    EXPECT_LE(fired, 2);
    EXPECT_GE(fired, 1);
}

TEST_F(SchedulerTest, RepeatLimitedTimerStillFiresItsFullCountAfterAStall) {
    int fired = 0;
    // Repeat 39 means 40 firings in all.
    scheduler.schedule([&](float) { ++fired; }, T(0), 0.01f, 39, 0.0f, false, "forty");
    scheduler.update(0.0f);
    // Each 10 s frame spans 1000 intervals, far more than the 40 needed, but the catch-up limit
    // may spread the firings over several frames. The bound of 10 frames ends the loop if the
    // timer never finishes.
    for (int frame = 0; frame < 10 && scheduler.isScheduled("forty", T(0)); ++frame)
        scheduler.update(10.0f);
    EXPECT_EQ(fired, 40);
    EXPECT_FALSE(scheduler.isScheduled("forty", T(0)));
}

TEST_F(SchedulerTest, ReschedulingAKeyChangesOnlyTheInterval) {
    scheduler.schedule(record("t"), T(0), 1.0f, 1, 0.0f, false, "key");
    scheduler.update(0.0f);
    scheduler.update(0.75f);
    // Same key: interval 0.5 from now on; elapsed (0.75) and repeat (1) stay.
    scheduler.schedule(record("ignored"), T(0), 0.5f, kForever, 0.0f, false, "key");
    // No time passes, but the 0.75 s already counted exceeds the new interval of 0.5, so the timer
    // fires at once and keeps 0.25.
    scheduler.update(0.0f);
    EXPECT_EQ(takeCalls(), Calls{"t:0.5"});
    // 0.25 + 0.5 = 0.75 is past the interval again; this is the second and last firing that repeat
    // 1 allows. The callback is still the first one, as "ignored" never shows up.
    scheduler.update(0.5f);
    EXPECT_EQ(takeCalls(), Calls{"t:0.5"});
    EXPECT_FALSE(scheduler.isScheduled("key", T(0))) << "repeat 1 kept: two firings in all";
}

// Both timers belong to the same target. When the first one removes itself, the second moves into
// its place, and a loop that then simply stepped on would miss it; "next:1" in the same frame
// shows that it does not.
TEST_F(SchedulerTest, ATimerThatUnschedulesItselfDoesNotMakeTheNextTimerSkip) {
    // The callback captures a plain pointer, which adds no reference, so the count stays 1 until
    // the release at the end.
    auto* witness = new kitetest::TrackedRef(1);
    kitetest::TrackedRef::resetLog();
    scheduler.schedule(
        [this, witness](float) {
            calls.push_back("self");
            // Removes the timer whose callback is running at this moment.
            scheduler.unschedule("self", T(0));
            // Still alive: the scheduler holds the running timer until its
            // step ends, so its callback and captures are valid here.
            calls.push_back(witness->getReferenceCount() == 1 ? "alive" : "?");
        },
        T(0), 0.0f, false, "self");
    scheduler.schedule(record("next"), T(0), 0.0f, false, "next");
    scheduler.update(0.0f);
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), (Calls{"self", "alive", "next:1"}));
    EXPECT_FALSE(scheduler.isScheduled("self", T(0)));
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), Calls{"next:1"});
    witness->release();
}

TEST_F(SchedulerTest, ATimerMayUnscheduleEverythingOfTheTargetThatFollowsIt) {
    // The entry that follows the current one in the timer table is freed by
    // the callback; the loop must not step onto it afterwards.
    scheduler.schedule(
        [this](float) {
            calls.push_back("a");
            // The order matters to the test: first the entry that follows, then the entry being
            // run, so neither the current position nor its old successor remains valid.
            scheduler.unscheduleAllForTarget(T(1));
            scheduler.unscheduleAllForTarget(T(0));
        },
        T(0), 0.0f, false, "a");
    scheduler.schedule(record("b"), T(1), 0.0f, false, "b");
    scheduler.schedule(record("c"), T(2), 0.0f, false, "c");
    scheduler.update(0.0f);
    scheduler.update(1.0f);
    // "c" still gets its turn in the very frame in which the two entries before it disappeared.
    EXPECT_EQ(takeCalls(), (Calls{"a", "c:1"}));
    EXPECT_FALSE(scheduler.isScheduled("a", T(0)));
    EXPECT_FALSE(scheduler.isScheduled("b", T(1)));
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), Calls{"c:1"});
}

// Adding a target while the timer table is being walked must not upset the walk. Of the four
// updates, the first starts the spawner, the second fires it and starts the new timer, and the
// last two fire the new timer.
TEST_F(SchedulerTest, CallbacksMayScheduleNewTimersDuringTheUpdate) {
    scheduler.schedule(
        [this](float) {
            calls.push_back("spawner");
            scheduler.schedule(record("spawned"), T(4), 0.0f, false, "spawned");
            // Without this the spawner would fire, and schedule the same key again, in each later
            // frame.
            scheduler.unschedule("spawner", T(3));
        },
        T(3), 0.0f, false, "spawner");
    scheduler.update(0.0f);
    scheduler.update(1.0f);
    scheduler.update(1.0f);
    scheduler.update(1.0f);
    // The new target joins the table at its end: its first update (the same
    // frame) only starts it.
    EXPECT_EQ(takeCalls(), (Calls{"spawner", "spawned:1", "spawned:1"}));
}

// T(0) has both a negative per-frame update and a timer, so one target is paused in one role and
// runs on in the other.
TEST_F(SchedulerTest, PauseAllWithMinPriorityPausesTimersAndUpdatesAtOrAboveIt) {
    scheduler.schedulePerFrame(record("neg"), T(0), -5, false);
    scheduler.schedulePerFrame(record("zero"), T(1), 0, false);
    scheduler.schedulePerFrame(record("one"), T(2), 1, false);
    scheduler.schedulePerFrame(record("nine"), T(3), 9, false);
    scheduler.schedule(record("timer"), T(0), 0.0f, false, "k");
    scheduler.update(0.0f);
    takeCalls();

    std::set<void*> paused = scheduler.pauseAllTargetsWithMinPriority(1);
    // T(0) is in the set because of its timer, which has no priority and is always included; T(2)
    // and T(3) are there for their priorities 1 and 9. T(1), at 0, is below the limit.
    EXPECT_EQ(paused, (std::set<void*>{T(0), T(2), T(3)}));
    EXPECT_TRUE(scheduler.isTargetPaused(T(0))) << "the timer entry's flag answers for a target with timers";
    EXPECT_FALSE(scheduler.isTargetPaused(T(1)));
    EXPECT_TRUE(scheduler.isTargetPaused(T(2)));
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), (Calls{"neg:1", "zero:1"})) << "T(0)'s update is negative and not paused";

    scheduler.resumeTargets(paused);
    scheduler.update(1.0f);
    // Timers run after the per-frame updates of all priorities. The timer gets 1, not 2, so the
    // paused frame was not saved up for it.
    EXPECT_EQ(takeCalls(), (Calls{"neg:1", "zero:1", "one:1", "nine:1", "timer:1"}));

    // Without a minimum priority the negative and zero updates stop as well, so T(1) joins the
    // set.
    EXPECT_EQ(scheduler.pauseAllTargets(), (std::set<void*>{T(0), T(1), T(2), T(3)}));
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), Calls{});
}

TEST_F(SchedulerTest, NewTargetTakesThePauseStateAndKeepsItForLaterTimers) {
    scheduler.schedule(record("a"), T(0), 0.0f, true, "a");
    // The target already exists and is paused, so the `false` passed here has no effect.
    scheduler.schedule(record("b"), T(0), 0.0f, false, "b");
    scheduler.update(0.0f);
    // A paused timer is not even started: after the resume it still needs one update to start
    // before it can fire.
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), Calls{});
    scheduler.resumeTarget(T(0));
    scheduler.update(1.0f); // starts both
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), (Calls{"a:1", "b:1"}));
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerUpdatesAndDropsEveryTimer) {
    scheduler.schedulePerFrame(record("sys"), T(0), Scheduler::PRIORITY_SYSTEM, false);
    scheduler.schedulePerFrame(record("neg"), T(1), -1, false);
    scheduler.schedulePerFrame(record("zero"), T(2), 0, false);
    scheduler.schedulePerFrame(record("pos"), T(3), 4, false);
    scheduler.schedule(record("timer"), T(4), 0.0f, false, "k");
    // The limit is inclusive: -1, 0 and 4 go, and only the system update, which lies below -1,
    // remains. Timers go whatever the limit is.
    scheduler.unscheduleAllWithMinPriority(-1);
    scheduler.update(1.0f);
    scheduler.update(1.0f);
    EXPECT_EQ(takeCalls(), (Calls{"sys:1", "sys:1"}));
    EXPECT_FALSE(scheduler.isScheduled("k", T(4)));

    // Ignored arguments.
    scheduler.unschedule("", T(0));
    scheduler.unschedule("k", nullptr);
    scheduler.unscheduleUpdate(nullptr);
    // T(7) was never scheduled, so there is nothing to find for it.
    scheduler.unscheduleUpdate(T(7));
    scheduler.unscheduleAllForTarget(nullptr);
}

// A Ref target with a selector and an update method.
class Ticker : public Ref {
public:
    // Has the signature a selector timer calls, and keeps each delta time it is passed.
    void tick(float dt) { ticks.push_back(dt); }
    // scheduleUpdate() calls this by its name; no selector is passed.
    void update(float dt) { updates.push_back(dt); }
    std::vector<float> ticks, updates;
};

TEST_F(SchedulerTest, SelectorTimersAndScheduleUpdate) {
    Ticker* ticker = new Ticker();
    scheduler.schedule(KT_SCHEDULE_SELECTOR(Ticker::tick), ticker, 0.25f, 1, 0.0f, false);
    scheduler.scheduleUpdate(ticker, 0, false);
    EXPECT_TRUE(scheduler.isScheduled(KT_SCHEDULE_SELECTOR(Ticker::tick), ticker));
    EXPECT_FALSE(scheduler.isScheduled(KT_SCHEDULE_SELECTOR(Ticker::update), ticker));
    // The timer uses the first frame to start, fires in the second and third, and is gone by the
    // fourth. The per-frame update needs no start and so runs in all four.
    for (int i = 0; i < 4; ++i)
        scheduler.update(0.25f);
    EXPECT_EQ(ticker->ticks, (std::vector<float>{0.25f, 0.25f}));
    EXPECT_EQ(ticker->updates.size(), 4u);
    EXPECT_FALSE(scheduler.isScheduled(KT_SCHEDULE_SELECTOR(Ticker::tick), ticker)) << "repeat 1: two firings";

    // The overload without repeat and delay. The selector can be scheduled again after its first
    // timer ran out.
    scheduler.schedule(KT_SCHEDULE_SELECTOR(Ticker::tick), ticker, 0.0f, false);
    scheduler.unschedule(KT_SCHEDULE_SELECTOR(Ticker::tick), ticker);
    EXPECT_FALSE(scheduler.isScheduled(KT_SCHEDULE_SELECTOR(Ticker::tick), ticker));
    // The per-frame update is still registered, so it is removed before the test gives up its
    // reference to the target.
    scheduler.unscheduleAllForTarget(ticker);
    ticker->release();
}

// Uses no fixture, because the scheduler has to be destroyed inside the test for the count to be
// read afterwards.
TEST(SchedulerLifetimeTest, DestructionReleasesTimersAndTheirCallbacks) {
    auto witness = std::make_shared<int>(0);
    {
        Scheduler scheduler;
        scheduler.schedule([witness](float) {}, T(0), 1.0f, false, "k");
        scheduler.schedule([witness](float) {}, T(1), 1.0f, 3, 0.5f, true, "paused");
        scheduler.schedulePerFrame([witness](float) {}, T(2), 0, false);
        scheduler.schedulePerFrame([witness](float) {}, T(3), -7, true);
        // One for the local plus one for each of the four entries, paused or not; no stray copy of
        // a callback remains from registering it.
        EXPECT_EQ(witness.use_count(), 5);
    }
    EXPECT_EQ(witness.use_count(), 1) << "every timer and update entry went with the scheduler";
}

} // namespace
