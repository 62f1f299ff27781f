// Interval actions and their composition, driven step by step as the action
// manager drives them: progress and completion, Sequence's hand-over between
// children (also across large steps and for instant children), Spawn's
// padding, Repeat's repetitions and the overshoot it carries, RepeatForever,
// DelayTime, ReverseTime, TargetedAction and ActionFloat, with the refusals
// and their log lines.

#include "kite/2d/ActionCallFunc.h"
#include "kite/2d/ActionFade.h"
#include "kite/2d/ActionFloat.h"
#include "kite/2d/ActionInstant.h"
#include "kite/2d/ActionRepeat.h"
#include "kite/2d/ActionReverseTime.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/ActionSpawn.h"
#include "kite/2d/ActionTargeted.h"

#include "ActionTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kite2d;
using kitetest::joined;
using kitetest::RecordingAction;
using kitetest::TestNode;

namespace {

using Journal = std::vector<std::string>;

// Runs actions on a node the way the manager does, without one: start, then
// one step per frame.
class IntervalTest : public kitetest::ActionUnitTest {
protected:
    // Every recorder made here writes to the one journal, as lines such as "a.update:0.5", so the
    // order of events between different actions can be compared, not just the events of each.
    RecordingAction* rec(float duration, const std::string& name) {
        return RecordingAction::create(duration, &journal, name);
    }
    // Starts without stepping, so what an action does in startWithTarget can be checked before its
    // first update.
    void run(Action* action) { action->startWithTarget(target); }
    // Steps `action` with each delta time in turn.
    void steps(Action* action, std::initializer_list<float> dts) {
        // There is no isDone check between steps, unlike in a loop that drops finished actions; a
        // test that steps past the end sees what the action does then.
        for (float dt : dts)
            action->step(dt);
    }

    // GoogleTest builds a new fixture object for each test, so the journal starts empty; tests
    // with several phases clear it themselves.
    Journal journal;
};

// ---- ActionInterval

TEST_F(IntervalTest, ProgressStartsOnTheSecondStepAndIsClamped) {
    // `progress` lists the value passed to each update, one entry per step in `dts`; `done` is the
    // state after the last step.
    struct Case {
        const char* name;
        float duration;
        std::vector<float> dts;
        std::vector<float> progress;
        bool done;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The first delta time just starts the clock. In the first row 0.3 yields 0, then 0.25, 0.75
    // and 1.25 seconds have elapsed, and the last is clamped to 1. In the third row 0.99999994 is
    // short of 1 by about 6e-8, less than FLT_EPSILON (about 1.2e-7), so the action is done
    // although its progress is not 1. In the last row infinity divided by infinity is not a number
    // and must come out as 1.
    const std::vector<Case> cases = {
        {"first step not counted", 1.0f, {0.3f, 0.25f, 0.5f, 0.5f}, {0.0f, 0.25f, 0.75f, 1.0f}, true},
        {"not yet done", 1.0f, {0.3f, 0.5f}, {0.0f, 0.5f}, false},
        {"done within FLT_EPSILON", 1.0f, {0.0f, 0.99999994f}, {0.0f, 0.99999994f}, true},
        {"duration 0 sees only update(0)", 0.0f, {0.5f}, {0.0f}, true},
        {"negative time gives 0", 1.0f, {0.0f, -0.5f}, {0.0f, 0.0f}, false},
        {"not a number gives 1", inf, {0.0f, inf}, {0.0f, 1.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingAction* action = rec(c.duration, "a");
        run(action);
        for (float dt : c.dts)
            action->step(dt);
        // Exact float comparison works because the expected values are binary fractions or the
        // very literal that was fed in. A new row should keep to such values.
        EXPECT_EQ(action->updates, c.progress);
        EXPECT_EQ(action->isDone(), c.done);
    }
    // A duration of 0 is stored as FLT_EPSILON, so callers that read the duration of a zero-length
    // interval don't get 0 back.
    EXPECT_EQ(rec(0.0f, "zero")->getDuration(), FLT_EPSILON);
}

TEST_F(IntervalTest, ARestartResetsTheClock) {
    // The restart comes at 0.75. If the old time were kept, the next 0.5 would reach 1.25 and give
    // progress 1; instead it is again an uncounted first step (0), and the second 0.5 gives 0.5.
    RecordingAction* action = rec(1.0f, "a");
    run(action);
    steps(action, {0.0f, 0.75f});
    run(action);
    steps(action, {0.5f, 0.5f});
    EXPECT_EQ(action->updates, (std::vector<float>{0.0f, 0.75f, 0.0f, 0.5f}));
}

// ---- Sequence

TEST_F(IntervalTest, ASequenceOfOneActionEndsItWithUpdateOneAndStopsIt) {
    // The nullptr ends the argument list and is not an element. With a single action the whole
    // second belongs to it, so the hand-over falls on the sequence's own end: that is why "a.stop"
    // appears although nothing here calls stop on the sequence.
    Sequence* sequence = Sequence::create(rec(1.0f, "a"), nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getDuration(), 1.0f);
    run(sequence);
    steps(sequence, {0.1f, 0.5f, 0.5f});
    EXPECT_EQ(journal, (Journal{"a.start", "a.update:0", "a.update:0.5", "a.update:1", "a.stop"})) << joined(journal);
    EXPECT_TRUE(sequence->isDone());
}

TEST_F(IntervalTest, ASequenceOfTwoInstantActionsRunsBothOnItsFirstStep) {
    // Hidden beforehand, so that a Show that ran too early or not at all can be told apart.
    target->setVisible(false);
    int calls = 0;
    Sequence* sequence = Sequence::create(Show::create(), CallFunc::create([&] { ++calls; }), nullptr);
    // Two instant children add up to 0 seconds, and the sequence takes FLT_EPSILON instead. The
    // first step, at progress 0, must then run both children, as there may be no second one:
    // isDone already holds after it.
    EXPECT_EQ(sequence->getDuration(), FLT_EPSILON);
    run(sequence);
    EXPECT_FALSE(target->isVisible()) << "children start lazily";
    sequence->step(0.016f);
    EXPECT_TRUE(target->isVisible());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sequence->isDone());
}

TEST_F(IntervalTest, OneLargeStepFinishesTheFirstChildAndStartsTheSecond) {
    // 1 s + 0.5 s: split 2/3.
    Sequence* sequence = Sequence::create(rec(1.0f, "a"), rec(0.5f, "b"), nullptr);
    EXPECT_EQ(sequence->getDuration(), 1.5f);
    run(sequence);
    // The 0.2 is not counted, so the second step goes from 0 straight to 1.5 of 1.5 seconds. It
    // jumps over the split, yet the first child still gets its update(1) and stop before the
    // second starts. The second gets no update(0), just the value for the time reached.
    steps(sequence, {0.2f, 1.5f});
    EXPECT_EQ(journal, (Journal{"a.start", "a.update:0", "a.update:1", "a.stop", "b.start", "b.update:1"}))
        << joined(journal);
    // The last child is still started when the sequence ends; it is the sequence's stop that
    // passes on to it.
    sequence->stop(); // as the manager does once it is done
    EXPECT_EQ(journal.back(), "b.stop");
}

TEST_F(IntervalTest, TheHandOverGivesEachChildItsOwnProgress) {
    Sequence* sequence = Sequence::create(rec(1.0f, "a"), rec(1.0f, "b"), nullptr);
    run(sequence);
    // Elapsed time runs 0, 0.5, 1.5, 1.75, 2 of 2 seconds, so the sequence is at 0, 0.25, 0.75,
    // 0.875 and 1, with the split at 0.5. Each child's progress is rescaled to its own half: 0.25
    // / 0.5 = 0.5 for a, and (0.75 - 0.5) / 0.5 = 0.5, then 0.75 and 1 for b.
    steps(sequence, {0.0f, 0.5f, 1.0f, 0.25f, 0.25f});
    EXPECT_EQ(journal, (Journal{"a.start", "a.update:0", "a.update:0.5", "a.update:1", "a.stop", "b.start",
                                "b.update:0.5", "b.update:0.75", "b.update:1"}))
        << joined(journal);
}

TEST_F(IntervalTest, TimeRunningBackwardsIntoTheFirstHalfRewindsTheSecondChild) {
    Sequence* sequence = Sequence::create(rec(1.0f, "a"), rec(1.0f, "b"), nullptr);
    run(sequence);
    // update is called directly because a progress that falls is the point here, as it does when
    // something plays the sequence backwards. At 0.75 the second child is active; going to 0.25
    // must first put it back to its start with update(0) and stop it, then restart the first at
    // 0.25 / 0.5 = 0.5.
    sequence->update(0.75f);
    journal.clear();
    sequence->update(0.25f);
    EXPECT_EQ(journal, (Journal{"b.update:0", "b.stop", "a.start", "a.update:0.5"})) << joined(journal);
}

TEST_F(IntervalTest, ListsFoldToTheLeftAndANullElementEndsThem) {
    RecordingAction* c = rec(4.0f, "c");
    // The list becomes ((a, b), c), with 1 + 2 + 4 = 7 seconds. Reversing has to swap the children
    // at both levels; swapping just the outer pair would play c~, a~, b~.
    Sequence* folded = Sequence::create(rec(1.0f, "a"), rec(2.0f, "b"), c, nullptr);
    EXPECT_EQ(folded->getDuration(), 7.0f);
    // Its reverse plays c~, b~, a~ in that order.
    Sequence* reversed = folded->reverse();
    ASSERT_NE(reversed, nullptr);
    run(reversed);
    // One step over the whole length suffices, since a large step still starts each child on the
    // way. The "~" in the names is added by the recorder's reverse.
    steps(reversed, {0.0f, 7.0f});
    Journal starts;
    for (const std::string& line : journal)
        if (line.find(".start") != std::string::npos)
            starts.push_back(line);
    // Start lines alone are compared, so the test pins the order of the children and not their
    // progress values.
    EXPECT_EQ(starts, (Journal{"c~.start", "b~.start", "a~.start"})) << joined(journal);

    // b's own create failed: the list ends at it and c is ignored.
    Sequence* cut = Sequence::create(rec(1.0f, "a"), static_cast<FiniteTimeAction*>(nullptr), c, nullptr);
    // A null in the middle is no error: the result is a sequence of what came before it, here 1
    // second long. With a null in first place nothing comes before it, and create returns null.
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getDuration(), 1.0f);
    EXPECT_EQ(Sequence::create(static_cast<FiniteTimeAction*>(nullptr), nullptr), nullptr);
}

TEST_F(IntervalTest, VectorFormsAndRefusals) {
    Vector<FiniteTimeAction*> actions;
    EXPECT_EQ(Sequence::create(actions), nullptr);
    EXPECT_EQ(Spawn::create(actions), nullptr);
    // The same vector grows from one to three elements. The sequence adds the durations (1 + 2 + 4
    // = 7), while the spawn takes the longest (4).
    actions.pushBack(rec(1.0f, "a"));
    EXPECT_EQ(Sequence::create(actions)->getDuration(), 1.0f);
    actions.pushBack(rec(2.0f, "b"));
    actions.pushBack(rec(4.0f, "c"));
    EXPECT_EQ(Sequence::create(actions)->getDuration(), 7.0f);
    EXPECT_EQ(Spawn::create(actions)->getDuration(), 4.0f);

    // Capturing starts after the vector checks, so the list below holds just the messages of the
    // three refusals that follow, in call order.
    vltest::LogCapture capture(NONE);
    EXPECT_EQ(Sequence::createWithTwoActions(nullptr, rec(1.0f, "a")), nullptr);
    EXPECT_EQ(Spawn::createWithTwoActions(rec(1.0f, "a"), nullptr), nullptr);
    Sequence* sequence = Sequence::create(rec(1.0f, "a"), nullptr);
    // The sequence is valid but has no target. It logs and returns without starting a child, which
    // the empty journal confirms at the end.
    sequence->startWithTarget(nullptr);
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"Kite: Sequence::initWithTwoActions error: action is nullptr!!",
                                        "Kite: Spawn::initWithTwoActions error: action is nullptr!",
                                        "Kite: Sequence::startWithTarget error: target is nullptr!"}))
        << capture.Dump();
    EXPECT_TRUE(journal.empty()) << joined(journal);
}

TEST_F(IntervalTest, CloneCopiesTheChildrenAndTheCopyRunsOnItsOwn) {
    Sequence* sequence = Sequence::create(rec(1.0f, "a"), rec(1.0f, "b"), nullptr);
    Sequence* copy = sequence->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDuration(), 2.0f);
    // The cloned recorders keep their names and write to the same journal. As the original
    // sequence is not started, each line must come from the copy's children.
    run(copy);
    steps(copy, {0.0f, 2.0f});
    EXPECT_EQ(journal, (Journal{"a.start", "a.update:0", "a.update:1", "a.stop", "b.start", "b.update:1"}))
        << joined(journal);
    // If the two shared children or a clock, running the copy to its end could show up here as a
    // finished original.
    EXPECT_FALSE(sequence->isDone()) << "the original never ran";
}

// ---- Spawn

TEST_F(IntervalTest, TheShorterSideOfASpawnIsPaddedAndEndsOnItsOwnTime) {
    // A 0 s action beside a 0.25 s one is completed on the first step.
    Spawn* spawn = Spawn::create(rec(0.25f, "long"), rec(0.0f, "short"), nullptr);
    EXPECT_EQ(spawn->getDuration(), 0.25f);
    run(spawn);
    // The 0.1 is an uncounted first step, so progress is 0. The long side starts together with the
    // spawn; the short one sits in a padded sequence whose children start lazily, hence
    // "short.start" after "long.update:0". Being without length, it gets update(1) and stop at
    // once.
    spawn->step(0.1f);
    EXPECT_EQ(journal, (Journal{"long.start", "long.update:0", "short.start", "short.update:1", "short.stop"}))
        << joined(journal);

    // 0.5 s beside 1 s: the shorter one ends at half time with update(1).
    journal.clear();
    Spawn* uneven = Spawn::create(rec(0.5f, "a"), rec(1.0f, "b"), nullptr);
    run(uneven);
    // Elapsed time is 0, 0.25, 0.75 and 1 second. The shorter action runs twice as fast in
    // relation to the whole: at 0.25 it is at 0.25 / 0.5 = 0.5, and at 0.75 it is past its end, so
    // it gets update(1) and stop while the other is at 0.75.
    steps(uneven, {0.0f, 0.25f, 0.5f, 0.25f});
    EXPECT_EQ(journal, (Journal{"b.start", "a.start", "a.update:0", "b.update:0", "a.update:0.5", "b.update:0.25",
                                "a.update:1", "a.stop", "b.update:0.75", "b.update:1"}))
        << joined(journal);
    journal.clear();
    // The shorter side was already stopped at half time and must not be stopped again, so the
    // longer one alone reports a stop.
    uneven->stop();
    EXPECT_EQ(journal, (Journal{"b.stop"})) << joined(journal);
}

TEST_F(IntervalTest, AStoppedSpawnStopsBothSides) {
    // Sides of equal length need no padding, so both start directly in startWithTarget, in the
    // order given, and both are still running when the spawn is stopped.
    Spawn* spawn = Spawn::create(rec(1.0f, "a"), rec(1.0f, "b"), nullptr);
    run(spawn);
    spawn->step(0.0f);
    journal.clear();
    spawn->stop();
    EXPECT_EQ(journal, (Journal{"a.stop", "b.stop"})) << joined(journal);
    EXPECT_EQ(spawn->getTarget(), nullptr);

    // A stopped spawn can still be reversed: stopping clears the target but not the children. Each
    // side is reversed in place, keeping the order a, b.
    Spawn* reversed = spawn->reverse();
    ASSERT_NE(reversed, nullptr);
    journal.clear();
    run(reversed);
    EXPECT_EQ(journal, (Journal{"a~.start", "b~.start"})) << joined(journal);
}

// ---- Repeat

TEST_F(IntervalTest, ARepeatFinishesEachRepetitionAndCarriesTheOvershootIntoTheNext) {
    // Four repetitions of 0.25 s: deadlines at progress 0.25, 0.5, 0.75, 1.
    Repeat* repeat = Repeat::create(rec(0.25f, "r"), 4);
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->getDuration(), 1.0f);
    run(repeat);
    // Progress runs 0, 0.125, 0.375, 0.75, 1. At 0.375 the overshoot past the first deadline is
    // 0.125 of a 0.25 s repetition, which is the 0.5 the second one receives. Dropping it would
    // make the repeat lag behind by up to a step at each deadline.
    steps(repeat, {0.0f, 0.125f, 0.25f, 0.375f, 0.25f});
    EXPECT_EQ(journal, (Journal{"r.start", "r.update:0",
                                // 0.125: half of the first repetition
                                "r.update:0.5",
                                // 0.375: the first ends, the second is half way
                                "r.update:1", "r.stop", "r.start", "r.update:0.5",
                                // 0.75: two deadlines in one step; the fourth starts at 0
                                "r.update:1", "r.stop", "r.start", "r.update:1", "r.stop", "r.start", "r.update:0",
                                // 1: the last repetition ends on update(1) and stays stopped
                                "r.update:1", "r.stop", "r.start", "r.stop"}))
        << joined(journal);
    EXPECT_TRUE(repeat->isDone());
}

TEST_F(IntervalTest, ARepeatOfASixthOfASecondFiveTimes) {
    // 1/6 and 1/12 have no exact binary form, so deadlines and elapsed time can miss each other by
    // a rounding error. The test makes sure this neither loses a repetition nor adds one.
    RecordingAction* inner = rec(1.0f / 6.0f, "r");
    Repeat* repeat = Repeat::create(inner, 5);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 5.0f / 6.0f);
    run(repeat);
    repeat->step(0.0f);
    // Ten twelfths of a second, and one more for the rounding of the sum.
    for (int i = 0; i < 11 && !repeat->isDone(); ++i)
        repeat->step(1.0f / 12.0f);
    EXPECT_TRUE(repeat->isDone());
    int ends = 0;
    // The inner progress is derived by subtraction and may fall a hair below 0, hence the small
    // tolerance there; the upper limit of 1 is strict. Counting exact 1.0f values works because a
    // finished repetition is ended with update(1) itself and not with a computed value near it.
    for (float t : inner->updates) {
        EXPECT_GE(t, -1e-5f);
        EXPECT_LE(t, 1.0f);
        if (t == 1.0f)
            ++ends;
    }
    EXPECT_EQ(ends, 5) << "one update(1) per repetition";
    EXPECT_EQ(journal.back(), "r.stop");
    // Half way through each repetition between the deadlines.
    EXPECT_NEAR(inner->updates[1], 0.5f, 1e-5f);
}

TEST_F(IntervalTest, RepeatEdgeCases) {
    // Zero times: FLT_EPSILON long, done after its first step, which only
    // gives the inner action update(0).
    RecordingAction* inner = rec(1.0f, "r");
    Repeat* none = Repeat::create(inner, 0);
    EXPECT_EQ(none->getDuration(), FLT_EPSILON);
    run(none);
    none->step(0.5f);
    EXPECT_TRUE(none->isDone());
    EXPECT_EQ(inner->updates, std::vector<float>{0.0f});

    // An instant inner action runs every repetition on the first step.
    int calls = 0;
    // Three repetitions of an instant action have no length to spread over frames, so all three
    // calls must come from the one step.
    Repeat* instant = Repeat::create(CallFunc::create([&] { ++calls; }), 3);
    run(instant);
    instant->step(0.016f);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(instant->isDone());

    vltest::LogCapture capture(NONE);
    // A null inner action is refused without a log line, in contrast to RepeatForever further
    // down, which does log.
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_TRUE(capture.Messages().empty()) << capture.Dump();

    // Reversing keeps the count and reverses the inner action: 2 x 1 s stays 2 s, and the inner
    // name becomes "c~".
    Repeat* copy = Repeat::create(rec(1.0f, "c"), 2)->reverse();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<RecordingAction*>(copy->getInnerAction())->name(), "c~");
    EXPECT_EQ(copy->getDuration(), 2.0f);
}

// ---- RepeatForever

TEST_F(IntervalTest, RepeatForeverCarriesTheOvershootModuloTheInnerDuration) {
    struct Case {
        float step;
        float carried;
    };
    // With 2.5 s on a 1 s action the overshoot is 1.5, and modulo 1 that leaves 0.5. The inner
    // action gets update(1) once, restarts with 0 and goes on at 0.5: the whole repetition in
    // between is skipped, where Repeat would finish each one.
    for (const Case& c : {Case{2.5f, 0.5f}, Case{1.25f, 0.25f}}) {
        SCOPED_TRACE(c.step);
        journal.clear();
        RecordingAction* inner = rec(1.0f, "r");
        RepeatForever* forever = RepeatForever::create(inner);
        run(forever);
        steps(forever, {0.0f, c.step});
        EXPECT_EQ(inner->updates, (std::vector<float>{0.0f, 1.0f, 0.0f, c.carried}));
        // The inner clock must hold the carried time as well, or the next step would count on from
        // 0.
        EXPECT_EQ(inner->getElapsed(), c.carried);
        EXPECT_FALSE(forever->isDone());
        // The last journal line is still the update, so no "r.stop" was written.
        forever->stop();
        EXPECT_EQ(journal.back(), "r.update:" + std::string(c.carried == 0.5f ? "0.5" : "0.25"))
            << "stop leaves the inner action running";
    }
    vltest::LogCapture capture(NONE);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"Kite: RepeatForever::initWithAction error:action is nullptr!"});
}

// ---- DelayTime, ExtraAction, ReverseTime, TargetedAction, ActionFloat

TEST_F(IntervalTest, DelayAndFillerCopies) {
    DelayTime* delay = DelayTime::create(0.75f);
    EXPECT_EQ(delay->clone()->getDuration(), 0.75f);
    EXPECT_EQ(delay->reverse()->getDuration(), 0.75f);
    ExtraAction* extra = ExtraAction::create();
    // This filler keeps a true 0, unlike an interval action, which turns 0 into FLT_EPSILON.
    EXPECT_EQ(extra->getDuration(), 0.0f);
    EXPECT_NE(extra->clone(), extra);
    EXPECT_NE(extra->reverse(), nullptr);
}

TEST_F(IntervalTest, ReverseTimePlaysAClonedActionBackwards) {
    RecordingAction* original = rec(1.0f, "a");
    ReverseTime* backwards = ReverseTime::create(original);
    ASSERT_NE(backwards, nullptr);
    run(backwards);
    // Progress 0, 0.25, 1 is handed on as 1 - t, giving 1, 0.75, 0. The wrapped action therefore
    // begins at its end state.
    steps(backwards, {0.0f, 0.25f, 0.75f});
    EXPECT_TRUE(original->updates.empty()) << "the wrapped action is a clone";
    EXPECT_EQ(journal, (Journal{"a.start", "a.update:1", "a.update:0.75", "a.update:0"})) << joined(journal);
    // Reversing the reversal yields the action playing forwards, but as a further copy: the name
    // is "a" without "~", and the pointer is not the one passed in.
    FiniteTimeAction* forwards = backwards->reverse();
    ASSERT_NE(forwards, nullptr);
    EXPECT_NE(forwards, original);
    EXPECT_EQ(static_cast<RecordingAction*>(forwards)->name(), "a");

    vltest::LogCapture capture(NONE);
    EXPECT_EQ(ReverseTime::create(nullptr), nullptr);
    EXPECT_EQ(
        capture.Messages(),
        std::vector<std::string>{"Kite: ReverseTime::initWithAction error: action is null or action equal to _other"});
}

TEST_F(IntervalTest, TargetedActionChangesOnlyItsForcedTarget) {
    // Created with new, so the test owns a reference until the release below; the action's own
    // reference makes the count 2.
    auto* other = new TestNode("other");
    other->setOpacity(0);
    target->setOpacity(0);
    TargetedAction* targeted = TargetedAction::create(other, FadeTo::create(1.0f, 200));
    ASSERT_NE(targeted, nullptr);
    EXPECT_EQ(other->getReferenceCount(), 2u) << "the forced target is retained";
    run(targeted);
    // Half of a fade from 0 to 200 gives 100. The node that runs the action also starts at 0, so a
    // fade that reached it too would show.
    steps(targeted, {0.0f, 0.5f});
    EXPECT_EQ(other->getOpacity(), 100);
    EXPECT_EQ(target->getOpacity(), 0);
    targeted->stop();
    // Unlike the spawn above, stopping does not clear the target here.
    EXPECT_EQ(targeted->getTarget(), target) << "its own target stays";
    other->release();

    vltest::LogCapture capture(NONE);
    EXPECT_EQ(TargetedAction::create(target, nullptr), nullptr);
    EXPECT_TRUE(capture.Contains("TargetedAction::initWithTarget error: action is nullptr!")) << capture.Dump();
}

TEST_F(IntervalTest, ActionFloatRunsFromItsStartToItsEndAndBack) {
    std::vector<float> values;
    // The callback keeps a reference to `values`, which must outlive both this action and its
    // reverse.
    ActionFloat* action = ActionFloat::create(1.0f, 10.0f, 20.0f, [&](float v) { values.push_back(v); });
    run(action);
    steps(action, {0.0f, 0.5f, 0.5f});
    EXPECT_EQ(values, (std::vector<float>{10.0f, 15.0f, 20.0f}));
    values.clear();
    // The reverse swaps the two ends and keeps the same callback, so its values land in the same
    // vector.
    ActionFloat* back = action->reverse();
    run(back);
    steps(back, {0.0f, 1.0f});
    EXPECT_EQ(values, (std::vector<float>{20.0f, 10.0f}));
}

} // namespace
