// Point arrays and spline moves: clamped lookups and the out-of-range
// answers, the cardinal spline against the Hermite form with tangents
// s × (p2 − p0), actions that pass through their points at the segment
// boundaries, moves that stay added, the relative reverse, and arrays too
// short to move along.

#include "kite/2d/ActionCardinalSpline.h"
#include "kite/2d/ActionMove.h"
#include "kite/2d/CardinalSpline.h"
#include "kite/2d/PointArray.h"

#include "ActionPathSupport.h"
#include "ActionTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace kite2d;
using kitetest::ActionFrameTest;
using kitetest::ActionUnitTest;
using kitetest::drive;
using kitetest::near;
using kitetest::TestNode;

namespace {

// Builds point arrays from literal lists, reads them back and compares them point by point, then
// moves nodes along them with spline actions. Expected positions inside a segment come from
// hermite, which works in double apart from the engine, while segment boundaries are mostly
// compared exactly with the points themselves. Tests on the unit fixture feed progress by hand
// through drive or update. Tests on the frame fixture let the action manager step the actions: the
// first frame only starts their clock, so they step 16 ms before the frames that count.
PointArray* points(std::initializer_list<Vec2> list) {
    PointArray* array = PointArray::create(static_cast<ssize_t>(list.size()));
    for (const Vec2& p : list)
        array->addControlPoint(p);
    return array;
}

// Indexes stay within 0 to count − 1, so the clamping of lookups never hides a wrong count here,
// and an empty array gives an empty vector without a lookup that would throw.
std::vector<Vec2> contents(const PointArray* array) {
    std::vector<Vec2> out;
    for (ssize_t i = 0; i < array->count(); ++i)
        out.push_back(array->getControlPointAtIndex(i));
    return out;
}

std::string text(const std::vector<Vec2>& list) {
    std::string out;
    for (const Vec2& p : list)
        out += kitetest::text(p) + " ";
    return out;
}

// The size check returns before the loop, so a shorter result is never read past its end. It
// leaves only this helper: the calling test goes on after the failure.
void expectPoints(const PointArray* array, const std::vector<Vec2>& expected) {
    const std::vector<Vec2> actual = contents(array);
    ASSERT_EQ(actual.size(), expected.size()) << text(actual) << "vs " << text(expected);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(near(actual[i], expected[i])) << "point " << i;
}

using PointArrayTest = ActionUnitTest;

TEST_F(PointArrayTest, LookupsClampAndAnEmptyArrayOrABadReplaceThrows) {
    PointArray* array = points({{1, 1}, {2, 2}, {3, 3}});
    EXPECT_TRUE(near(array->getControlPointAtIndex(-5), Vec2(1, 1)));
    // With three points, count + 3 is index 6, which clamps to index 2, the last point.
    EXPECT_TRUE(near(array->getControlPointAtIndex(array->count() + 3), Vec2(3, 3)));
    // Replacing does not clamp as lookups do: with three points the valid indexes are 0 to 2, so 3
    // is the first refused.
    EXPECT_THROW(array->replaceControlPoint(Vec2(9, 9), 3), std::out_of_range);
    EXPECT_THROW(array->replaceControlPoint(Vec2(9, 9), -1), std::out_of_range);
    // The 4 passed to create adds no points, so the lookup has nothing to clamp to and throws.
    EXPECT_THROW(PointArray::create(4)->getControlPointAtIndex(0), std::out_of_range);

    vltest::LogCapture capture(NONE);
    // Bad inserts and removals log and leave the array alone instead of throwing. An insert may
    // use index count to append, so with three points 4 is the first refused, while for a removal
    // it is 3.
    array->insertControlPoint(Vec2(9, 9), 4);
    array->insertControlPoint(Vec2(9, 9), -1);
    array->removeControlPointAtIndex(3);
    EXPECT_EQ(capture.Count("outside"), 3u) << capture.Dump();
    expectPoints(array, {{1, 1}, {2, 2}, {3, 3}});

    // Step by step, naming points by their x: 0 1 2 3, then 0 1 2 3 4 (index 4 equals the count,
    // an append), then 0 1 2.5 3 4, then 0 2.5 3 4.
    array->insertControlPoint(Vec2(0, 0), 0);
    array->insertControlPoint(Vec2(4, 4), 4);
    array->replaceControlPoint(Vec2(2.5f, 2.5f), 2);
    array->removeControlPointAtIndex(1);
    expectPoints(array, {{0, 0}, {2.5f, 2.5f}, {3, 3}, {4, 4}});
}

TEST_F(PointArrayTest, CopiesAreDeepAndReversesRunBackwards) {
    PointArray* array = points({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    PointArray* copy = array->clone();
    copy->replaceControlPoint(Vec2(-1, -1), 0);
    EXPECT_TRUE(near(array->getControlPointAtIndex(0), Vec2(1, 0))) << "the clone holds its own points";

    expectPoints(array->reverse(), {{5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}});
    // This also shows that reverse left the original alone: had it turned the array itself round,
    // the inline reverse would bring back 1 to 5 and the next check would fail.
    array->reverseInline();
    expectPoints(array, {{5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}});
    // Dropping one point makes the count even, so the inline reverse is tried both with a middle
    // point that stays put and without one.
    array->removeControlPointAtIndex(0);
    array->reverseInline();
    expectPoints(array, {{1, 0}, {2, 0}, {3, 0}, {4, 0}});

    EXPECT_EQ(PointArray::create(0)->reverse()->count(), 0);
    PointArray* one = points({{7, 7}});
    one->reverseInline();
    expectPoints(one, {{7, 7}});

    // A handed-over vector replaces (and frees) the old points.
    auto* owned = new std::vector<Vec2*>{new Vec2(8, 8), new Vec2(9, 9)};
    array->setControlPoints(owned);
    // The array keeps the very vector it was given, not a copy, so the test must not delete it.
    EXPECT_EQ(array->getControlPoints(), owned);
    expectPoints(array, {{8, 8}, {9, 9}});
}

// The Hermite curve from p1 to p2 with tangents s × (p2 − p0) and
// s × (p3 − p1), in double.
Vec2 hermite(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, double tension, double t) {
    // The scale falls as tension rises: tension −0.5 gives 0.75, 0 gives 0.5, 0.5 gives 0.25, and
    // 1 gives 0, which removes both tangents.
    const double s = (1.0 - tension) / 2.0;
    // At t = 0 only h00 is 1 and the rest are 0, which gives p1; at t = 1 only h01 is 1, which
    // gives p2. At t = 0.5 the weights are 0.5, 0.125, 0.5 and −0.125.
    const double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
    const double h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
    auto axis = [&](double a0, double a1, double a2, double a3) {
        return h00 * a1 + h10 * s * (a2 - a0) + h01 * a2 + h11 * s * (a3 - a1);
    };
    return Vec2(static_cast<float>(axis(p0.x, p1.x, p2.x, p3.x)), static_cast<float>(axis(p0.y, p1.y, p2.y, p3.y)));
}

TEST(CardinalSplineTest, MatchesTheHermiteFormForEveryTension) {
    const Vec2 p0(-40, 10), p1(0, 0), p2(100, 50), p3(130, -80);
    for (float tension : {-0.5f, 0.0f, 0.5f, 1.0f}) {
        for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f}) {
            SCOPED_TRACE("tension " + std::to_string(tension) + ", t " + std::to_string(t));
            EXPECT_TRUE(
                near(ktCardinalSplineAt(p0, p1, p2, p3, tension, t), hermite(p0, p1, p2, p3, tension, t), 1e-3f));
        }
    }
    // Without tangents the middle is half of p1 plus half of p2, so (0, 0) and (100, 50) give (50,
    // 25) with no tolerance.
    EXPECT_TRUE(near(ktCardinalSplineAt(p0, p1, p2, p3, 1.0f, 0.5f), Vec2(50, 25), 0.0f)) << "tension 1: a line";
    EXPECT_EQ(ktCardinalSplineAt(p0, p1, p2, p3, 0.3f, 0.0f), p1);
    EXPECT_EQ(ktCardinalSplineAt(p0, p1, p2, p3, 0.3f, 1.0f), p2);
}

using SplineActionTest = ActionFrameTest;

TEST_F(SplineActionTest, ASplineToPassesThroughEachPointAtItsSegmentBoundary) {
    TestNode* target = runningNode();
    target->setPosition(Vec2(-7, -7));
    const Vec2 a(0, 0), b(100, 40), c(160, 200);
    // Three points make two segments, so each takes one of the two seconds: 500 ms is the middle
    // of A to B, 1000 ms is B and 2000 ms is C.
    target->runAction(CardinalSplineTo::create(2.0f, points({a, b, c}), 0.2f));
    frame(16);
    EXPECT_EQ(target->getPosition(), a);
    frame(500);
    EXPECT_TRUE(near(target->getPosition(), hermite(a, a, b, c, 0.2, 0.5), 1e-3f)) << "the first segment repeats A";
    frame(500);
    EXPECT_EQ(target->getPosition(), b);
    frame(1000);
    EXPECT_EQ(target->getPosition(), c);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);
}

TEST_F(SplineActionTest, AtTheEndTheNodeIsExactlyOnTheLastPointForEveryTension) {
    for (float tension : {0.0f, 0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE("tension " + std::to_string(tension));
        TestNode* target = runningNode();
        target->runAction(CardinalSplineTo::create(0.5f, points({{0, 0}, {13, 7}, {-3.25f, 9.5f}}), tension));
        frame(16);
        frame(200);
        frame(300);
        EXPECT_EQ(target->getPosition(), Vec2(-3.25f, 9.5f));
    }
}

TEST_F(SplineActionTest, AMoveDuringTheSplineStaysAddedAfterItEnds) {
    TestNode* target = runningNode();
    target->runAction(CatmullRomTo::create(1.0f, points({{0, 0}, {100, 0}, {100, 100}})));
    target->runAction(MoveBy::create(0.25f, Vec2(0, 30)));
    frame(16);
    frames(2, 250);
    frame(500);
    // The MoveBy is over after the first 250 ms, yet its 30 points are still there when the spline
    // ends: (100, 100) plus (0, 30). A spline that wrote bare curve positions would end at (100,
    // 100).
    EXPECT_TRUE(near(target->getPosition(), Vec2(100, 130)));
}

TEST_F(SplineActionTest, TheReverseOfASplineByWalksItsStepsBackFromWhereItStarts) {
    CardinalSplineBy* by = CardinalSplineBy::create(1.0f, points({{0, 0}, {10, 0}, {10, 10}}), 0.0f);
    CardinalSplineBy* back = by->reverse();
    ASSERT_NE(back, nullptr);
    back->retain(); // run after frames that empty the autorelease pool
    // The forward steps are (10, 0) and (0, 10). Reversed they are negated and taken last first,
    // (0, −10) then (−10, 0), and summed from (0, 0).
    expectPoints(back->getPoints(), {{0, 0}, {0, -10}, {-10, -10}});
    expectPoints(CatmullRomBy::create(1.0f, points({{0, 0}, {10, 0}, {10, 10}}))->reverse()->getPoints(),
                 {{0, 0}, {0, -10}, {-10, -10}});

    TestNode* target = runningNode();
    target->setPosition(Vec2(50, 50));
    target->runAction(by);
    frame(16);
    frames(2, 500);
    EXPECT_EQ(target->getPosition(), Vec2(60, 60));
    target->runAction(back);
    frame(16);
    frame(500);
    EXPECT_EQ(target->getPosition(), Vec2(60, 50));
    frame(500);
    EXPECT_EQ(target->getPosition(), Vec2(50, 50));
    back->release();
}

using SplineUnitTest = ActionUnitTest;

TEST_F(SplineUnitTest, ClonesCopyThePointsAndReversesOfAbsoluteSplinesReverseThem) {
    PointArray* array = points({{0, 0}, {10, 20}, {30, 40}});
    CardinalSplineTo* to = CardinalSplineTo::create(3.0f, array, 0.25f);
    CardinalSplineTo* copy = to->clone();
    EXPECT_NE(copy->getPoints(), array);
    expectPoints(copy->getPoints(), contents(array));
    EXPECT_FLOAT_EQ(copy->getDuration(), 3.0f);
    expectPoints(to->reverse()->getPoints(), {{30, 40}, {10, 20}, {0, 0}});
    expectPoints(CatmullRomTo::create(1.0f, array)->reverse()->getPoints(), {{30, 40}, {10, 20}, {0, 0}});

    // The Catmull-Rom classes are tension 0.5.
    drive(CatmullRomTo::create(1.0f, array)->clone(), target, {0.3f});
    const Vec2 catmull = target->getPosition();
    // This run starts where the first one left the node, and still must give the same position
    // exactly, because the points are absolute.
    drive(CardinalSplineTo::create(1.0f, array, 0.5f), target, {0.3f});
    EXPECT_EQ(target->getPosition(), catmull);
}

TEST_F(SplineUnitTest, FewerThanTwoPointsAreRefusedAndAnArrayEmptiedWhileRunningMovesNothing) {
    vltest::LogCapture capture(NONE);
    EXPECT_EQ(CardinalSplineTo::create(1.0f, points({{1, 1}}), 0.5f), nullptr);
    EXPECT_EQ(CardinalSplineBy::create(1.0f, PointArray::create(0), 0.5f), nullptr);
    EXPECT_EQ(CatmullRomTo::create(1.0f, nullptr), nullptr);
    EXPECT_EQ(CatmullRomBy::create(1.0f, points({{1, 1}})), nullptr);
    // The four creators share one message, so the count also covers the By and Catmull-Rom forms.
    EXPECT_EQ(capture.Count("CardinalSplineTo::initWithDuration error: needs at least 2 points"), 4u) << capture.Dump();

    PointArray* array = points({{0, 0}, {10, 10}});
    CardinalSplineTo* to = CardinalSplineTo::create(1.0f, array, 0.5f);
    target->setPosition(Vec2(3, 3));
    to->startWithTarget(target);
    to->update(0.5f);
    const Vec2 before = target->getPosition();
    // The action reads the array it was given, so removing points here changes the spline while it
    // runs: one point is left for the next update and none for the last.
    array->removeControlPointAtIndex(1);
    EXPECT_NO_THROW(to->update(0.75f));
    array->removeControlPointAtIndex(0);
    EXPECT_NO_THROW(to->update(1.0f));
    EXPECT_EQ(target->getPosition(), before);
    EXPECT_NO_THROW(to->clone());
}

} // namespace
