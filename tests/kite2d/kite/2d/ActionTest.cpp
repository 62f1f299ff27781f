// The action base, Speed and Follow: a fresh action's fields, Speed's scaled
// pace and its refusals, Follow's centring with and without a world
// rectangle, its boundaries, offsets and end.

#include "kite/2d/Action.h"
#include "kite/2d/ActionFollow.h"
#include "kite/2d/ActionSpeed.h"

#include "ActionTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kite2d;
using kitetest::ActionFrameTest;
using kitetest::joined;
using kitetest::RecordingAction;
using kitetest::TestNode;

namespace {

// Checks the defaults of Action through a subclass that overrides nothing, then Speed and Follow
// as the action manager steps them. Speed is judged by the journal of a RecordingAction inside it,
// which lists each start, update and stop with its progress, so both the order and the scaled time
// can be compared. Follow is judged by where the layer stands after a frame: the window is 480 x
// 320, so an unclamped layer sits at (240, 160) minus the followed node's position, plus any
// offset.
class PlainAction : public Action {
public:
    PlainAction() = default;
};

using ActionBaseTest = kitetest::ActionUnitTest;

TEST_F(ActionBaseTest, AFreshActionHasNoTagNoFlagsNoTargetsAndDescribesItself) {
    auto* action = new PlainAction();
    EXPECT_EQ(action->getTag(), -1);
    EXPECT_EQ(action->getFlags(), 0u);
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), nullptr);
    EXPECT_EQ(action->description(), "<Action | Tag = -1");
    // By default an action counts as done and gives null for clone and reverse, so a subclass that
    // lasts or can be copied has to override these.
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(action->clone(), nullptr);
    EXPECT_EQ(action->reverse(), nullptr);

    action->startWithTarget(target);
    EXPECT_EQ(action->getTarget(), target);
    EXPECT_EQ(action->getOriginalTarget(), target);
    action->stop();
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), target) << "stop keeps the original target";
    action->setTag(12);
    EXPECT_EQ(action->description(), "<Action | Tag = 12");
    // The action was made with new and never autoreleased, so the test gives up its own reference.
    action->release();
}

using SpeedTest = ActionFrameTest;

TEST_F(SpeedTest, TwiceTheSpeedFinishesAOneSecondActionInHalfASecondFromTheSecondFrame) {
    TestNode* target = runningNode();
    auto* inner = RecordingAction::create(1.0f, &journal, "inner");
    target->runAction(Speed::create(inner, 2.0f));
    frame(125); // the inner action's first step: its clock starts
    // Each 125 ms frame counts as 250 ms for the inner action, a quarter of its second, so four
    // frames (half a second) bring it to 1. The 125 ms of the first frame are not counted, hence
    // the update at 0.
    frames(4, 125);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"inner.start", "inner.update:0", "inner.update:0.25", "inner.update:0.5",
                                        "inner.update:0.75", "inner.update:1", "inner.stop"}))
        << joined(journal);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);
}

TEST_F(SpeedTest, WithoutAnInnerActionItIsRefusedAndNeverStepsNothing) {
    vltest::LogCapture capture(NONE);
    EXPECT_EQ(Speed::create(nullptr, 2.0f), nullptr);
    EXPECT_TRUE(capture.Contains("Kite: Speed::initWithAction error: action is nullptr!")) << capture.Dump();

    TestNode* target = runningNode();
    Speed* speed = Speed::create(RecordingAction::create(1.0f, &journal, "inner"), 1.0f);
    // Since create refuses a null inner action, taking it away afterwards is how the test gets an
    // empty Speed.
    speed->setInnerAction(nullptr);
    target->runAction(speed);
    EXPECT_TRUE(capture.Contains("Speed::startWithTarget error: target(")) << capture.Dump();
    // The refused start leaves the target unset, so the Speed holds no node it will not move.
    EXPECT_EQ(speed->getTarget(), nullptr);
    frame(16);
    // Done at once (nothing to run): gone without stepping anything.
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);
    EXPECT_TRUE(journal.empty()) << joined(journal);
}

TEST(SpeedCopyTest, CloneAndReverseKeepTheSpeedAroundTheInnerCopies) {
    // No fixture clears the autorelease pool for this test, so it brings its own to take the
    // actions made below.
    kite2d::AutoreleasePool pool;
    std::vector<std::string> journal;
    Speed* speed = Speed::create(RecordingAction::create(1.0f, &journal, "inner"), 3.0f);
    Speed* copy = speed->clone();
    Speed* reversed = speed->reverse();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(copy->getSpeed(), 3.0f);
    EXPECT_NE(copy->getInnerAction(), speed->getInnerAction());
    // The mark added by RecordingAction's reverse shows that the inner action itself was reversed,
    // not just cloned. The speed stays 3, without a change of sign.
    EXPECT_EQ(static_cast<RecordingAction*>(reversed->getInnerAction())->name(), "inner~");
    EXPECT_EQ(reversed->getSpeed(), 3.0f);
}

using FollowTest = ActionFrameTest;

TEST_F(FollowTest, WithoutAWorldTheTargetKeepsTheFollowedNodeInTheMiddle) {
    TestNode* layer = runningNode("layer");
    TestNode* hero = runningNode("hero");
    hero->setPosition(100, 50);
    layer->runAction(Follow::create(hero));
    frame(16);
    EXPECT_EQ(layer->getPosition(), Vec2(140, 110)); // (240, 160) - (100, 50)
    hero->setPosition(-20, 400);
    frame(16);
    // Following is worked out afresh from the node each frame: 240 + 20 and 160 − 400.
    EXPECT_EQ(layer->getPosition(), Vec2(260, -240));

    Follow* shifted = Follow::createWithOffset(hero, 10, -30);
    // The first Follow has to go, or both would write the layer's position in the same frame.
    layer->stopAllActions();
    layer->runAction(shifted);
    frame(16);
    // The offset is added to the centred position: 260 + 10 and −240 − 30.
    EXPECT_EQ(layer->getPosition(), Vec2(270, -270));
}

TEST_F(FollowTest, WorldRectanglesClampTheTarget) {
    struct Case {
        const char* name;
        Rect world;
        Vec2 hero;
        Vec2 expected;
    };
    // Unclamped positions are (240, 160) minus the hero. At (990, 990) that is (−750, −830), held
    // at (−520, −680); at (5, 5) it is (235, 155), held at (0, 0). The inside case gives (−260,
    // −340), within both ranges.
    const Case cases[] = {
        // The window's own size at the origin: fully covered, never moves.
        {"world = window", Rect(0, 0, 480, 320), Vec2(400, 300), Vec2(7, 7)},
        // Left -520, right 0, top 0, bottom -680 for a 1000 x 1000 world.
        {"inside", Rect(0, 0, 1000, 1000), Vec2(500, 500), Vec2(-260, -340)},
        {"clamped low", Rect(0, 0, 1000, 1000), Vec2(990, 990), Vec2(-520, -680)},
        {"clamped high", Rect(0, 0, 1000, 1000), Vec2(5, 5), Vec2(0, 0)},
        // 100 points narrower than the window: left 100 and right 0 meet at
        // 50, where X stays; Y still follows.
        {"narrow", Rect(0, 0, 380, 1000), Vec2(300, 400), Vec2(50, -240)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNode* layer = runningNode("layer");
        // A starting point that differs from the centred and clamped results, so the first case
        // can tell a layer left alone from one moved to a computed place.
        layer->setPosition(7, 7);
        TestNode* hero = runningNode("hero");
        hero->setPosition(c.hero);
        layer->runAction(Follow::create(hero, c.world));
        frame(16);
        EXPECT_EQ(layer->getPosition(), c.expected) << layer->getPosition().x << ", " << layer->getPosition().y;
        layer->stopAllActions();
    }
}

TEST_F(FollowTest, ItEndsWhenTheFollowedNodeStopsRunningAndRefusesNoNode) {
    TestNode* layer = runningNode("layer");
    TestNode* hero = runningNode("hero");
    Follow* follow = Follow::create(hero, Rect::ZERO);
    EXPECT_FALSE(follow->isDone());
    EXPECT_EQ(hero->getReferenceCount(), 3u) << "the fixture, the scene and the follow";
    layer->runAction(follow);
    frame(16);
    // The hero is told to exit directly, without being removed from the scene, so only its running
    // state changes.
    hero->onExit();
    EXPECT_TRUE(follow->isDone());
    // The Follow is done at once, but its record goes only when the manager steps it again.
    frame(16);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(layer), 0);

    vltest::LogCapture capture(NONE);
    EXPECT_EQ(Follow::create(nullptr), nullptr);
    EXPECT_TRUE(capture.Contains("Kite: Follow::initWithTarget error: followedNode is nullptr!")) << capture.Dump();
}

TEST_F(FollowTest, CloneAndReverseFollowTheSameNodeTheSameWay) {
    TestNode* hero = runningNode("hero");
    Follow* follow = Follow::createWithOffset(hero, 5, 6, Rect(0, 0, 1000, 1000));
    // Following has no opposite direction, so the reverse is expected to behave just as the clone
    // does.
    std::vector<Follow*> copies = {follow->clone(), follow->reverse()};
    for (Follow* copy : copies) {
        ASSERT_NE(copy, nullptr);
        copy->retain(); // each outlives the frames of the one before
    }
    for (Follow* copy : copies) {
        EXPECT_NE(copy, follow);
        EXPECT_TRUE(copy->isBoundarySet());
        TestNode* layer = runningNode("layer");
        hero->setPosition(500, 500);
        layer->runAction(copy);
        frame(16);
        // 240 − 500 + 5 and 160 − 500 + 6. Both lie inside the limits of the 1000 x 1000 world, so
        // clamping does not hide the offset.
        EXPECT_EQ(layer->getPosition(), Vec2(-255, -334));
        layer->stopAllActions();
        // Balances the retain above, once the layer has dropped the action.
        copy->release();
    }
}

} // namespace
