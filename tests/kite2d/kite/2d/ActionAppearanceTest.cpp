// Blinks and tints: visibility by half-slices and restored only by stop,
// colours truncated and wrapped to 8 bits, clones and reverses.

#include "kite/2d/ActionBlink.h"
#include "kite/2d/ActionTint.h"

#include "ActionTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kite2d;
using kitetest::ActionFrameTest;
using kitetest::ActionUnitTest;
using kitetest::TestNode;

namespace {

// Checks Blink and the two tints both by calling update with a chosen t and, for Blink, through
// the manager with frames of known length in milliseconds. Blink derives visibility from the
// position within a slice and saves the starting state, which stop puts back. TintTo moves towards
// a fixed colour, while TintBy adds deltas to whatever colour the target has when the action
// starts. Colour checks are exact, so rounding instead of truncating would fail them.
std::string text(const Color3B& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

::testing::AssertionResult colorIs(const Node* node, const Color3B& expected) {
    if (node->getColor() == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << text(node->getColor()) << ", expected " << text(expected);
}

using BlinkTest = ActionFrameTest;

TEST_F(BlinkTest, ThreeBlinksShowTheSecondHalfOfEachSecondAndStopRestoresTheStart) {
    TestNode* target = runningNode();
    target->setVisible(false);
    target->runAction(Blink::create(3.0f, 3));
    // The first frame only starts the action; its 16 ms do not count, so the next frame brings the
    // elapsed time to 0.25 s.
    frame(16);
    std::vector<bool> seen;
    // Three blinks in 3 s give slices of 1 s, shown only past their middle: 0.75 s, 1.75 s and
    // 2.75 s among these samples. The twelfth quarter is left out because it ends the action.
    for (int quarter = 0; quarter < 11; ++quarter) {
        frame(250);
        seen.push_back(target->isVisible());
    }
    // Elapsed 0.25 s to 2.75 s.
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false, false, false, true, false, false, false, true}))
        << "0.5 s is the slice's middle: not shown";
    frame(250);
    EXPECT_FALSE(target->isVisible()) << "stopped at the end: back to hidden";
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);
}

TEST_F(BlinkTest, RemovalThroughTheManagerDoesNotRestoreTheVisibility) {
    TestNode* target = runningNode();
    target->setVisible(true);
    target->runAction(Blink::create(1.0f, 1));
    frame(16);
    // A quarter into the only slice, so the node is in its hidden half when the action is removed.
    frame(250);
    EXPECT_FALSE(target->isVisible());
    target->stopAllActions();
    frame(16);
    EXPECT_FALSE(target->isVisible());
}

using BlinkUnitTest = ActionUnitTest;

TEST_F(BlinkUnitTest, ZeroBlinksHideUntilStoppedAndANegativeCountIsRefused) {
    target->setVisible(true);
    Blink* never = Blink::create(1.0f, 0);
    never->startWithTarget(target);
    // No slice exists that could have a shown half, so the node stays hidden even close to the
    // end.
    for (float t : {0.0f, 0.3f, 0.99f})
        never->update(t);
    EXPECT_FALSE(target->isVisible());
    never->stop();
    EXPECT_TRUE(target->isVisible());
    // Stop also lets go of the target, besides restoring its visibility.
    EXPECT_EQ(never->getTarget(), nullptr);

    Blink* blink = Blink::create(2.0f, 4);
    // Clone and reverse must both keep the count of 4. A slice is then 0.25 of t: 0.2 lies past
    // its middle at 0.125, and 0.3 is only 0.05 into the second slice.
    for (Blink* copy : {blink->clone(), blink->reverse()}) {
        EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
        copy->startWithTarget(target);
        copy->update(0.2f); // the second half of the first of four slices
        EXPECT_TRUE(target->isVisible());
        copy->update(0.3f);
        EXPECT_FALSE(target->isVisible());
        // Puts the node back to visible, so the second copy starts from the same state as the
        // first.
        copy->stop();
    }

    vltest::LogCapture capture(NONE);
    EXPECT_EQ(Blink::create(1.0f, -1), nullptr);
    // Comparing the whole list also proves that nothing else was logged.
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"Kite: Blink::initWithDuration error:blinks should be >= 0"});
}

using TintTest = ActionUnitTest;

TEST_F(TintTest, TintToTruncatesEachComponent) {
    target->setColor(Color3B(0, 100, 200));
    TintTo* tint = TintTo::create(1.0f, Color3B(255, 0, 101));
    tint->startWithTarget(target);
    tint->update(0.5f);
    // Halfway values are 127.5, 50 and 150.5; the fractions are dropped both when a component
    // rises and when it falls.
    EXPECT_TRUE(colorIs(target, Color3B(127, 50, 150)));
    tint->update(1.0f);
    EXPECT_TRUE(colorIs(target, Color3B(255, 0, 101)));
    // A TintTo knows only its end colour, so there is nothing to reverse to and the result is
    // null.
    EXPECT_EQ(TintTo::create(1.0f, 1, 2, 3)->reverse(), nullptr);

    TintTo* copy = TintTo::create(2.0f, 10, 20, 30)->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    // Starts from the colour the first tint left behind; the end colour does not depend on it.
    copy->startWithTarget(target);
    copy->update(1.0f);
    EXPECT_TRUE(colorIs(target, Color3B(10, 20, 30)));
}

TEST_F(TintTest, TintByWrapsPastTheEndsOfAByte) {
    struct Case {
        Color3B start;
        // Deltas are signed and wider than a byte, so -100 and 300 can be given as they are.
        int16_t dr, dg, db;
        float t;
        Color3B expected;
    };
    const Case cases[] = {
        {{200, 0, 0}, 100, 0, 0, 1.0f, {44, 0, 0}}, // 300 mod 256
        {{200, 0, 0}, 100, 0, 0, 0.5f, {250, 0, 0}},
        {{50, 50, 50}, -100, -50, 300, 1.0f, {206, 0, 94}}, // −50 and 350 wrap
        {{10, 20, 30}, 5, -5, 0, 0.5f, {12, 17, 30}}, // 12.5 and 17.5 truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + text(c.start) + " at t " + std::to_string(c.t));
        // Set before startWithTarget, since the deltas count from the colour found at that moment.
        target->setColor(c.start);
        TintBy* tint = TintBy::create(1.0f, c.dr, c.dg, c.db);
        tint->startWithTarget(target);
        tint->update(c.t);
        EXPECT_TRUE(colorIs(target, c.expected));
    }
}

TEST_F(TintTest, TintByReversesItsDeltas) {
    target->setColor(Color3B(100, 100, 100));
    TintBy* tint = TintBy::create(1.0f, 50, -30, 10);
    tint->startWithTarget(target);
    tint->update(1.0f);
    EXPECT_TRUE(colorIs(target, Color3B(150, 70, 110)));
    TintBy* back = tint->reverse();
    // The reverse adds -50, 30 and -10 to the current colour, so it returns to 100, 100, 100 only
    // because it starts where the first tint ended.
    back->startWithTarget(target);
    back->update(1.0f);
    EXPECT_TRUE(colorIs(target, Color3B(100, 100, 100)));
    TintBy* again = tint->clone();
    again->startWithTarget(target);
    again->update(1.0f);
    EXPECT_TRUE(colorIs(target, Color3B(150, 70, 110)));
}

} // namespace
