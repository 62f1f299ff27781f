// Transform actions: rotations the shorter way, moves that stack with other
// moves, skews from their reduced start, sizes, hops, Bézier paths checked
// against de Casteljau's construction, scales, clones and the reverses that
// do not exist.

#include "kite/2d/ActionBezier.h"
#include "kite/2d/ActionJump.h"
#include "kite/2d/ActionMove.h"
#include "kite/2d/ActionResize.h"
#include "kite/2d/ActionRotate.h"
#include "kite/2d/ActionScale.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/ActionSkew.h"
#include "kite/2d/ActionSpawn.h"

#include "ActionPathSupport.h"
#include "ActionTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

using namespace kite2d;
using kitetest::ActionFrameTest;
using kitetest::ActionUnitTest;
using kitetest::drive;
using kitetest::near;
using kitetest::TestNode;

namespace {

using RotateTest = ActionUnitTest;

// Starts transform actions on a node, hands them chosen progress values and compares the node's
// property with a value worked out by hand or, for Bézier paths, by deCasteljau. Outside MoveTest
// the actions are driven without frames on the fixture's single target. That node keeps its state
// within a test, so a later expectation often begins where the earlier action left off, and
// reordering the steps changes the numbers. MoveTest goes through the action manager, because
// there several actions share one node. The last tests cover missing reverses and the smallest
// duration.
TEST_F(RotateTest, RotateToTakesTheShorterWayFromTheReducedStart) {
    struct Case {
        float start, destination, middle, end;
    };
    const Case cases[] = {
        {350.0f, 10.0f, 360.0f, 370.0f}, // +20
        {-170.0f, 170.0f, -180.0f, -190.0f}, // −20
        {725.0f, 10.0f, 7.5f, 10.0f}, // 725 is first 5
        {0.0f, 180.0f, 90.0f, 180.0f}, // exactly half a turn keeps its sign
        {10.0f, -350.0f, 10.0f, 10.0f}, // the same angle: no turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.start) + " to " + std::to_string(c.destination));
        target->setRotation(c.start);
        RotateTo* rotate = RotateTo::create(1.0f, c.destination);
        drive(rotate, target, {0.5f});
        EXPECT_FLOAT_EQ(target->getRotationSkewX(), c.middle);
        rotate->update(1.0f);
        EXPECT_FLOAT_EQ(target->getRotationSkewX(), c.end);
        EXPECT_FLOAT_EQ(target->getRotationSkewY(), c.end);
    }
}

TEST_F(RotateTest, TheTwoAngleFormsWriteTheSkewRotationsAndTheVectorFormsThe3DRotation) {
    // Different starting angles for X and Y, so a form that used one start for both would be wrong
    // halfway, even if it ended in the right place.
    target->setRotationSkewX(0.0f);
    target->setRotationSkewY(90.0f);
    drive(RotateTo::create(1.0f, 30.0f, 60.0f), target, {1.0f});
    EXPECT_FLOAT_EQ(target->getRotationSkewX(), 30.0f);
    EXPECT_FLOAT_EQ(target->getRotationSkewY(), 60.0f);
    // The two skew rotations now differ, 30 and 60, and the Z of the 3D rotation reports the X
    // one.
    EXPECT_TRUE(near(target->getRotation3D(), Vec3(0, 0, 30))) << "X and Y of the 3D rotation untouched";

    drive(RotateBy::create(1.0f, 10.0f, -20.0f), target, {0.5f});
    // Halfway through the turn: 30 + 5 here and 60 − 10 below.
    EXPECT_FLOAT_EQ(target->getRotationSkewX(), 35.0f);
    EXPECT_FLOAT_EQ(target->getRotationSkewY(), 50.0f);

    target->setRotation3D(Vec3(10, 20, 30));
    // X turns by +30. Y goes from 20 to −160, exactly −180, and is not flipped to +180. Z goes
    // from 30 to 390, a whole turn, so it does not move and ends at 30 rather than 390.
    drive(RotateTo::create(1.0f, Vec3(40, -160, 390)), target, {1.0f});
    // Each axis the shorter way; a turn of exactly −180 is kept.
    EXPECT_TRUE(near(target->getRotation3D(), Vec3(40, -160, 30)));

    drive(RotateBy::create(1.0f, Vec3(5, 5, 5)), target, {1.0f});
    EXPECT_TRUE(near(target->getRotation3D(), Vec3(45, -155, 35)));
}

TEST_F(RotateTest, ClonesKeepTheirFormAndRotateByReversesItsTurn) {
    target->setRotation3D(Vec3(0, 0, 0));
    RotateBy* by3D = RotateBy::create(2.0f, Vec3(10, 20, 30));
    drive(by3D->clone(), target, {1.0f});
    EXPECT_TRUE(near(target->getRotation3D(), Vec3(10, 20, 30)));
    RotateBy* back = by3D->reverse();
    EXPECT_FLOAT_EQ(back->getDuration(), 2.0f);
    drive(back, target, {1.0f});
    EXPECT_TRUE(near(target->getRotation3D(), Vec3(0, 0, 0)));

    target->setRotationSkewX(0.0f);
    target->setRotationSkewY(0.0f);
    // Cloning the reverse checks both at once: the turn comes out negated on each axis and the
    // copy keeps the two-angle form.
    drive(RotateBy::create(1.0f, 15.0f, 25.0f)->reverse()->clone(), target, {1.0f});
    EXPECT_FLOAT_EQ(target->getRotationSkewX(), -15.0f);
    EXPECT_FLOAT_EQ(target->getRotationSkewY(), -25.0f);
    drive(RotateTo::create(1.0f, 40.0f, 50.0f)->clone(), target, {1.0f});
    EXPECT_FLOAT_EQ(target->getRotationSkewX(), 40.0f);
    EXPECT_FLOAT_EQ(target->getRotationSkewY(), 50.0f);
}

using MoveTest = ActionFrameTest;

TEST_F(MoveTest, TwoMovesOnOneNodeAddUp) {
    TestNode* target = runningNode();
    target->setPosition(Vec2(10, 10));
    target->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    target->runAction(MoveBy::create(0.5f, Vec2(0, 50)));
    frame(16);
    frames(4, 250);
    // The second move is over after two of the four 250 ms frames; the first runs on without
    // undoing it: 10 + 100 and 10 + 50.
    EXPECT_TRUE(near(target->getPosition(), Vec2(110, 60)));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);
}

TEST_F(MoveTest, MovesKeepWhatElseMovedTheNode) {
    // A jump, a Bézier and a MoveTo beside user code that nudges the node:
    // each nudge stays; the MoveTo's own target is reached relative to where
    // it found the node.
    TestNode* target = runningNode();
    target->setPosition(Vec2(0, 0));
    target->runAction(JumpBy::create(1.0f, Vec2(40, 0), 30.0f, 2));
    // The end position comes first in this struct, followed by the two control points, so this
    // curve ends 60 up.
    _ktBezierConfig curve{Vec2(0, 60), Vec2(50, 20), Vec2(-50, 40)};
    target->runAction(BezierBy::create(1.0f, curve));
    frame(16);
    frame(500);
    // Moves the node between two frames, as other code might. The actions have to carry this on
    // instead of writing positions counted from their own start.
    target->setPosition(target->getPosition() + Vec2(5, -5));
    frame(500);
    // The jump brings (40, 0), the curve (0, 60) and the nudge (5, −5).
    EXPECT_TRUE(near(target->getPosition(), Vec2(45, 55)));
}

using MoveUnitTest = ActionUnitTest;

TEST_F(MoveUnitTest, AMoveToFromAVec2AlsoBringsZToZeroButAMoveByLeavesZ) {
    target->setPosition3D(Vec3(0, 0, 8));
    drive(MoveBy::create(1.0f, Vec2(10, 20)), target, {1.0f});
    EXPECT_TRUE(near(target->getPosition3D(), Vec3(10, 20, 8)));
    drive(MoveTo::create(1.0f, Vec2(50, 60)), target, {0.5f});
    // Built from a Vec2, the MoveTo aims at Z 0, so halfway from (10, 20, 8) to (50, 60, 0) the
    // node is at (30, 40, 4).
    EXPECT_TRUE(near(target->getPosition3D(), Vec3(30, 40, 4)));
    MoveTo* to = MoveTo::create(1.0f, Vec3(1, 2, 3));
    drive(to->clone(), target, {1.0f});
    EXPECT_TRUE(near(target->getPosition3D(), Vec3(1, 2, 3)));
    drive(MoveBy::create(1.0f, Vec3(1, 1, 1))->reverse(), target, {1.0f});
    // The reversed move subtracts 1 on each axis from the (1, 2, 3) reached before.
    EXPECT_TRUE(near(target->getPosition3D(), Vec3(0, 1, 2)));
}

using SkewTest = ActionUnitTest;

TEST_F(SkewTest, SkewToStartsFromTheSkewReducedModulo180OnXAnd360OnY) {
    struct Case {
        float startX, startY, toX, toY, middleX, middleY;
    };
    // The middles are taken from the reduced start: 200 becomes 20 and is at 10 halfway to 0, and
    // −190 becomes −10 and is at −5. From 170 to −170 the difference of −340 is replaced by +20,
    // so X is at 180; from 10 to 350 the +340 becomes −20, so Y is at 0.
    const Case cases[] = {
        {200.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f}, // X from 20
        {0.0f, 400.0f, 0.0f, 0.0f, 0.0f, 20.0f}, // Y from 40
        {-190.0f, -370.0f, 0.0f, 0.0f, -5.0f, -5.0f}, // negatives keep their sign
        {170.0f, 10.0f, -170.0f, 350.0f, 180.0f, 0.0f}, // the shorter way: +20 and −20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("skew (" + std::to_string(c.startX) + ", " + std::to_string(c.startY) + ")");
        target->setSkewX(c.startX);
        target->setSkewY(c.startY);
        drive(SkewTo::create(1.0f, c.toX, c.toY), target, {0.5f});
        EXPECT_FLOAT_EQ(target->getSkewX(), c.middleX);
        EXPECT_FLOAT_EQ(target->getSkewY(), c.middleY);
    }
}

TEST_F(SkewTest, SkewByAddsToTheReducedStartAndItsReverseTakesItBack) {
    target->setSkewX(190.0f); // 10 once reduced
    target->setSkewY(5.0f);
    SkewBy* by = SkewBy::create(1.0f, 30.0f, -20.0f);
    drive(by, target, {1.0f});
    EXPECT_FLOAT_EQ(target->getSkewX(), 40.0f);
    EXPECT_FLOAT_EQ(target->getSkewY(), -15.0f);
    drive(by->reverse(), target, {1.0f});
    // The reverse subtracts the 30 from 40 and gives 10, not the 190 first set: the reduction at
    // the start is not undone.
    EXPECT_FLOAT_EQ(target->getSkewX(), 10.0f);
    EXPECT_FLOAT_EQ(target->getSkewY(), 5.0f);
    drive(by->clone(), target, {1.0f});
    // Running the clone from 10 gives 40 again, so the copy carries the amount to add and not an
    // end value.
    EXPECT_FLOAT_EQ(target->getSkewX(), 40.0f);
}

using ResizeTest = ActionUnitTest;

TEST_F(ResizeTest, ResizeToReachesItsSizeAndResizeByGoesBackWithItsReverse) {
    target->setContentSize(Size(100, 50));
    drive(ResizeTo::create(1.0f, Size(200, 0)), target, {0.25f});
    // A quarter of the way: 100 + 25 wide and 50 − 12.5 high.
    EXPECT_TRUE(target->getContentSize().equals(Size(125, 37.5f)));
    ResizeBy* by = ResizeBy::create(1.0f, Size(-20, 40));
    drive(by->clone(), target, {1.0f});
    // The resize is relative to the size just reached: 125 − 20 and 37.5 + 40.
    EXPECT_TRUE(target->getContentSize().equals(Size(105, 77.5f)));
    drive(by->reverse(), target, {1.0f});
    EXPECT_TRUE(target->getContentSize().equals(Size(125, 37.5f)));
    drive(ResizeTo::create(1.0f, Size(7, 8))->clone(), target, {1.0f});
    EXPECT_TRUE(target->getContentSize().equals(Size(7, 8)));
}

using JumpTest = ActionUnitTest;

TEST_F(JumpTest, TwoHopsReachTheirHeightAtAQuarterAndThreeQuartersAndTouchDownBetween) {
    struct Sample {
        float t, x, y;
    };
    // Delta (100, 20): the straight line rises 20 over the jump.
    const Sample samples[] = {{0.0f, 0, 0},    {0.25f, 25, 55}, {0.5f, 50, 10},
                              {0.75f, 75, 65}, {1.0f, 100, 20}, {0.125f, 12.5f, 2.5f + 37.5f}};
    target->setPosition(Vec2(0, 0));
    JumpBy* jump = JumpBy::create(1.0f, Vec2(100, 20), 50.0f, 2);
    jump->startWithTarget(target);
    // The last sample goes back from 1 to 0.125, so the position has to follow from the progress
    // given, not from progress that only rises.
    for (const Sample& s : samples) {
        SCOPED_TRACE("t = " + std::to_string(s.t));
        jump->update(s.t);
        EXPECT_TRUE(near(target->getPosition(), Vec2(s.x, s.y)));
    }
}

TEST_F(JumpTest, ZeroJumpsGoStraightAndJumpToAimsFromWhereItStarts) {
    target->setPosition(Vec2(10, 10));
    drive(JumpBy::create(1.0f, Vec2(10, 10), 80.0f, 0), target, {0.5f});
    // With no jumps the height of 80 plays no part, and the node is halfway along the straight
    // line.
    EXPECT_TRUE(near(target->getPosition(), Vec2(15, 15)));
    JumpTo* to = JumpTo::create(1.0f, Vec2(100, 0), 10.0f, 1);
    drive(to->clone(), target, {0.5f});
    // From (15, 15) to (100, 0) the way is (85, −15). Half of it leads to (57.5, 7.5), and the top
    // of the single hop adds 10.
    EXPECT_TRUE(near(target->getPosition(), Vec2(57.5f, 17.5f)));
    to->startWithTarget(target);
    to->update(1.0f);
    // The original action starts from the clone's halfway point and still lands on its target, so
    // the way to go is worked out at each start and not at creation.
    EXPECT_TRUE(near(target->getPosition(), Vec2(100, 0)));
    drive(JumpBy::create(1.0f, Vec2(30, 40), 5.0f, 3)->reverse(), target, {1.0f});
    // The delta is negated on both axes: 100 − 30 and 0 − 40.
    EXPECT_TRUE(near(target->getPosition(), Vec2(70, -40)));
}

TEST_F(JumpTest, ANegativeNumberOfJumpsIsRefusedWithALogLine) {
    vltest::LogCapture capture(NONE);
    EXPECT_EQ(JumpBy::create(1.0f, Vec2(1, 1), 10.0f, -1), nullptr);
    EXPECT_EQ(JumpTo::create(1.0f, Vec2(1, 1), 10.0f, -1), nullptr);
    // The messages are compared whole and in order, spacing included, so an extra log line or a
    // changed letter fails here.
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"Kite: JumpBy::initWithDuration error: Number of jumps must be >= 0",
                                        "Kite: JumpTo::initWithDuration error:Number of jumps must be >= 0"}));
}

using BezierTest = ActionUnitTest;

// De Casteljau's construction of the cubic through (0, 0), c1, c2, end, in
// double.
Vec2 deCasteljau(const _ktBezierConfig& c, double t) {
    auto lerp = [](double a, double b, double u) { return a + (b - a) * u; };
    // The curve starts at the origin, so the result is an offset: a caller adds the node's start
    // unless that is (0, 0).
    const double px[4] = {0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x};
    const double py[4] = {0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y};
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = px[i];
        y[i] = py[i];
    }
    // Four points are blended to three, then two, then one, which is left in slot 0. Going up
    // through i allows one array: slot i + 1 still holds the value of the previous level when slot
    // i is written. For X values 0, 0, 100, 100 at t = 0.5 the levels are 0 50 100, then 25 75,
    // then 50.
    for (int level = 3; level > 0; --level)
        for (int i = 0; i < level; ++i) {
            x[i] = lerp(x[i], x[i + 1], t);
            y[i] = lerp(y[i], y[i + 1], t);
        }
    return Vec2(static_cast<float>(x[0]), static_cast<float>(y[0]));
}

TEST_F(BezierTest, BezierByFollowsTheCubicFromItsStart) {
    const _ktBezierConfig curve{Vec2(300, -40), Vec2(80, 200), Vec2(250, -150)};
    const Vec2 start(20, 30);
    target->setPosition(start);
    BezierBy* bezier = BezierBy::create(2.0f, curve);
    bezier->startWithTarget(target);
    for (float t : {0.0f, 0.1f, 0.33f, 0.5f, 0.8f, 1.0f}) {
        SCOPED_TRACE("t = " + std::to_string(t));
        bezier->update(t);
        EXPECT_TRUE(near(target->getPosition(), start + deCasteljau(curve, t), 1e-3f));
    }
    // The reverse walks the same curve back.
    BezierBy* back = bezier->reverse();
    // The reverse starts where the loop above left the node, so that loop has to finish at t = 1.
    // Progress 0.2 on the way back is then 0.8 on the curve.
    back->startWithTarget(target);
    for (float t : {0.2f, 0.5f, 1.0f}) {
        SCOPED_TRACE("back, t = " + std::to_string(t));
        back->update(t);
        EXPECT_TRUE(near(target->getPosition(), start + deCasteljau(curve, 1.0 - t), 1e-3f));
    }
}

TEST_F(BezierTest, BezierToTakesItsPointsAsAbsolute) {
    const _ktBezierConfig curve{Vec2(100, 100), Vec2(0, 100), Vec2(100, 0)};
    target->setPosition(Vec2(50, -50));
    BezierTo* to = BezierTo::create(1.0f, curve);
    drive(to, target, {1.0f});
    // Relative points would have ended at (150, 50); absolute ones end at (100, 100) wherever the
    // node began.
    EXPECT_TRUE(near(target->getPosition(), Vec2(100, 100)));
    // From the origin, absolute and relative points are the same, so deCasteljau can be used as it
    // stands; halfway it gives (50, 50).
    target->setPosition(Vec2(0, 0));
    drive(to->clone(), target, {0.5f});
    EXPECT_TRUE(near(target->getPosition(), deCasteljau(curve, 0.5)));
}

using ScaleTest = ActionUnitTest;

TEST_F(ScaleTest, ScaleToWithTwoFactorsDrivesZToOne) {
    target->setScaleX(2.0f);
    target->setScaleY(2.0f);
    target->setScaleZ(3.0f);
    drive(ScaleTo::create(1.0f, 4.0f, 0.0f), target, {0.5f});
    EXPECT_FLOAT_EQ(target->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(target->getScaleY(), 1.0f);
    // No Z factor was given, yet Z heads for 1: halfway from 3 it is at 2.
    EXPECT_FLOAT_EQ(target->getScaleZ(), 2.0f);
    // A single factor applies to all three axes, Z included, unlike the two-factor form above.
    drive(ScaleTo::create(1.0f, 0.5f)->clone(), target, {1.0f});
    EXPECT_FLOAT_EQ(target->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(target->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(target->getScaleZ(), 0.5f);
}

TEST_F(ScaleTest, ScaleByMultipliesAndItsReverseDivides) {
    target->setScale(0.5f, 0.5f);
    ScaleBy* by = ScaleBy::create(1.0f, 2.0f);
    drive(by, target, {1.0f});
    EXPECT_FLOAT_EQ(target->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(target->getScaleY(), 1.0f);
    // The two-argument setScale left Z at 1, so the single factor of 2 doubles it to 2 while X and
    // Y go from 0.5 to 1.
    EXPECT_FLOAT_EQ(target->getScaleZ(), 2.0f) << "Z started at 1";
    drive(by->reverse(), target, {0.5f});
    // The reverse scales by one half, so from 1 the way leads to 0.5 and its middle is 0.75.
    EXPECT_FLOAT_EQ(target->getScaleX(), 0.75f);
    drive(ScaleBy::create(1.0f, 3.0f, 4.0f)->clone(), target, {1.0f});
    // The factors multiply the scale the reverse stopped at, 0.75, and not the 0.5 set at the
    // start.
    EXPECT_FLOAT_EQ(target->getScaleX(), 0.75f * 3.0f);
    EXPECT_FLOAT_EQ(target->getScaleY(), 0.75f * 4.0f);
}

using ReverseTest = ActionUnitTest;

TEST_F(ReverseTest, TheAbsoluteActionsHaveNoReverseSoSequencesAndSpawnsOverThemHaveNone) {
    const _ktBezierConfig curve{Vec2(1, 1), Vec2(0, 1), Vec2(1, 0)};
    const std::vector<std::pair<std::string, FiniteTimeAction*>> absolute = {
        {"RotateTo", RotateTo::create(1.0f, 10.0f)},
        {"MoveTo", MoveTo::create(1.0f, Vec2(1, 1))},
        {"SkewTo", SkewTo::create(1.0f, 1.0f, 1.0f)},
        {"ResizeTo", ResizeTo::create(1.0f, Size(1, 1))},
        {"JumpTo", JumpTo::create(1.0f, Vec2(1, 1), 1.0f, 1)},
        {"BezierTo", BezierTo::create(1.0f, curve)},
        {"ScaleTo", ScaleTo::create(1.0f, 2.0f)},
    };
    for (const auto& entry : absolute) {
        SCOPED_TRACE(entry.first);
        // Without this, a creator that returned null would crash on the call below instead of
        // failing by name.
        ASSERT_NE(entry.second, nullptr);
        EXPECT_EQ(entry.second->reverse(), nullptr);
        // A new capture for each entry, so the single message expected below belongs to this
        // sequence alone.
        vltest::LogCapture capture(NONE);
        // The sequence reverses both of its parts, and the null from the absolute one is refused
        // when the reversed sequence is put together. The last nullptr only ends the argument
        // list.
        EXPECT_EQ(Sequence::create(MoveBy::create(1.0f, Vec2(1, 0)), entry.second, nullptr)->reverse(), nullptr);
        EXPECT_EQ(capture.Messages(),
                  std::vector<std::string>{"Kite: Sequence::initWithTwoActions error: action is nullptr!!"});
        // The absolute action comes first here and second in the sequence, so a missing reverse is
        // tried in either place.
        EXPECT_EQ(Spawn::create(entry.second, MoveBy::create(1.0f, Vec2(1, 0)), nullptr)->reverse(), nullptr);
    }
}

TEST_F(ReverseTest, AZeroDurationBecomesTheSmallestDuration) {
    EXPECT_FLOAT_EQ(MoveBy::create(0.0f, Vec2(1, 1))->getDuration(), FLT_EPSILON);
    // A negative duration is treated like zero, whereas the 2.5 below passes through creation and
    // clone unchanged.
    EXPECT_FLOAT_EQ(ScaleBy::create(-3.0f, 2.0f)->getDuration(), FLT_EPSILON);
    EXPECT_FLOAT_EQ(JumpTo::create(2.5f, Vec2(1, 1), 1.0f, 0)->clone()->getDuration(), 2.5f);
}

} // namespace
