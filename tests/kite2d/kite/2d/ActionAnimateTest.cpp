// The Animate action on sprites in the engine's window: where each frame
// starts within a loop, loops, the original frame put back by stop with the
// blend function kept, the frame-displayed event through the Director's
// dispatcher, animations whose delays sum to zero, reverses and clones, and
// targets that are not sprites.

#include "kite/2d/ActionAnimate.h"
#include "kite/2d/Animation.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/SpriteFrame.h"
#include "kite/base/EventCustom.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerCustom.h"
#include "kite/renderer/Texture2D.h"

#include "SceneTestSupport.h"
#include "WindowSceneTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using namespace kite2d;
using scenetest::Owned;
using scenetest::retained;

namespace {

// Drives Animate directly with chosen values of t, and in a few tests through the action manager
// with real engine frames. The fixture cuts six sprite frames from one texture, and a test
// recognises what a sprite shows by comparing pointers with them. Sprites usually start on frame
// 5, which the short animations here do not use, so both a change and a restore are visible. Two
// rules run through the tests: t covers all loops together, and only stop, not removal, puts the
// original frame back.
class AnimateTest : public windowscene::WindowSceneTest {
protected:
    void SetUp() override {
        WindowSceneTest::SetUp();
        atlas = solid(64, 8, {90, 90, 90, 255});
        // A failure here leaves SetUp early with atlas null and no frames, which is why TearDown
        // checks the atlas before releasing it.
        ASSERT_NE(atlas, nullptr);
        atlas->retain();
        for (int i = 0; i < 6; ++i) {
            // Slices are 8 wide and side by side: frame 5 covers x from 40 to 48 of the 64-wide
            // atlas.
            SpriteFrame* frame = SpriteFrame::createWithTexture(atlas, Rect(i * 8.0f, 0, 8, 8));
            // The vector holds raw pointers, so the fixture keeps its own reference to each frame
            // and gives it up in TearDown.
            frame->retain();
            frames.push_back(frame);
        }
    }
    void TearDown() override {
        for (SpriteFrame* frame : frames)
            frame->release();
        frames.clear();
        if (atlas != nullptr)
            atlas->release();
        WindowSceneTest::TearDown();
    }

    // An animation of frames 0.. with these delay units; frames whose index
    // is in `noted` carry user info {"index": i}.
    Animation* animation(const std::vector<float>& units, float delayPerUnit, unsigned int loops,
                         const std::vector<int>& noted = {}) {
        Vector<AnimationFrame*> entries;
        // Entry i takes frames[i] without a bounds check, so units may hold at most six values.
        for (size_t i = 0; i < units.size(); ++i) {
            // Stays empty for an index that is not in noted; the event test relies on such a frame
            // staying silent.
            ValueMap info;
            for (int n : noted)
                if (n == static_cast<int>(i))
                    info["index"] = Value(n);
            entries.pushBack(AnimationFrame::create(frames[i], units[i], info));
        }
        return Animation::create(entries, delayPerUnit, loops);
    }

    // Which of our frames the sprite shows (-1: none of them).
    int shown(Sprite* sprite) const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (sprite->getSpriteFrame() == frames[i])
                return static_cast<int>(i);
        return -1;
    }

    Texture2D* atlas = nullptr;
    std::vector<SpriteFrame*> frames;
};

TEST_F(AnimateTest, FramesStartAtTheirShareOfALoopAndTheLastLoopIsFinished) {
    Owned<Sprite> sprite(retained(Sprite::createWithSpriteFrame(frames[5])));
    // Units 1, 2, 1: frames start at 0, 0.25 and 0.75 of each loop.
    Animate* animate = Animate::create(animation({1, 2, 1}, 0.25f, 2));
    ASSERT_NE(animate, nullptr);
    // Four units of 0.25 s make a loop of 1 s, played twice.
    EXPECT_FLOAT_EQ(animate->getDuration(), 2.0f);
    animate->startWithTarget(sprite.get());
    struct Step {
        float t;
        int frame;
    };
    // t is a share of both loops, so it is doubled to get seconds. 0.125 is 0.25 s, exactly where
    // frame 1 starts, and 0.375 is 0.75 s, where frame 2 starts. 0.5 opens the second loop at
    // frame 0, and 0.65 is 0.3 s into it. At 1.0 the last frame stays instead of wrapping to frame
    // 0.
    const Step steps[] = {{0.0f, 0},  {0.1f, 0}, {0.125f, 1}, {0.37f, 1}, {0.375f, 2},
                          {0.49f, 2}, {0.5f, 0}, {0.6f, 0},   {0.65f, 1}, {1.0f, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE("t = " + std::to_string(s.t));
        animate->update(s.t);
        EXPECT_EQ(shown(sprite.get()), s.frame);
        EXPECT_EQ(animate->getCurrentFrameIndex(), s.frame);
    }
}

TEST_F(AnimateTest, StopPutsBackTheOriginalFrameKeepingTheBlendFunctionButRemovalDoesNot) {
    Owned<Sprite> sprite(retained(Sprite::createWithSpriteFrame(frames[5])));
    // A non-default blend function is set first, so that a frame change or a restore that reset it
    // would be noticed.
    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    Animation* restoring = animation({1, 1}, 0.1f, 1);
    restoring->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(restoring);
    animate->startWithTarget(sprite.get());
    // Two equal frames split t at 0.5, so 0.7 shows the second one.
    animate->update(0.7f);
    EXPECT_EQ(shown(sprite.get()), 1);
    EXPECT_EQ(sprite->getBlendFunc().src, BlendFunc::ADDITIVE.src);
    EXPECT_EQ(sprite->getBlendFunc().dst, BlendFunc::ADDITIVE.dst);
    animate->stop();
    EXPECT_EQ(shown(sprite.get()), 5);
    EXPECT_EQ(sprite->getBlendFunc().dst, BlendFunc::ADDITIVE.dst);

    // Without the flag the last frame stays.
    Animate* plain = Animate::create(animation({1, 1}, 0.1f, 1));
    plain->startWithTarget(sprite.get());
    plain->update(1.0f);
    plain->stop();
    EXPECT_EQ(shown(sprite.get()), 1);

    // Through the action manager: the first step shows frame 0; removing the
    // action does not stop it, so frame 0 stays.
    scene->addChild(sprite.get());
    // The previous part left frame 1 showing. Going back to 5 makes it possible to tell a restore
    // (5) from the frame the action leaves behind (0).
    sprite->setSpriteFrame(frames[5]);
    sprite->runAction(Animate::create(restoring));
    frame();
    EXPECT_EQ(shown(sprite.get()), 0);
    sprite->stopAllActions();
    frame();
    EXPECT_EQ(shown(sprite.get()), 0);
    sprite->removeFromParent();
}

TEST_F(AnimateTest, FramesWithUserInfoAnnounceThemselvesEvenSeveralInOneStep) {
    Owned<Sprite> sprite(retained(Sprite::createWithSpriteFrame(frames[5])));
    struct Seen {
        Node* target;
        int index;
    };
    std::vector<Seen> seen;
    // The listener writes to seen by reference, so it has to be removed before the test returns
    // and seen is destroyed.
    EventListenerCustom* listener = director->getEventDispatcher()->addCustomEventListener(
        "KTAnimationFrameDisplayedNotification", [&](EventCustom* event) {
            auto* info = static_cast<AnimationFrame::DisplayedEventInfo*>(event->getUserData());
            seen.push_back({info->target, info->userInfo->at("index").asInt()});
        });
    Animate* animate = Animate::create(animation({1, 1, 1, 1}, 0.1f, 1, {1, 2, 3}));
    animate->startWithTarget(sprite.get());
    animate->update(0.0f);
    EXPECT_TRUE(seen.empty()) << "frame 0 has no user info";
    // Four equal frames start at 0, 0.25, 0.5 and 0.75, so 0.3 passes only the start of frame 1.
    animate->update(0.3f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, sprite.get());
    EXPECT_EQ(seen[0].index, 1);
    animate->update(1.0f); // a slow frame: 2 and 3 in one step
    // Stops the test if an event is missing, because the next lines index into seen.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].index, 2);
    EXPECT_EQ(seen[2].index, 3);
    EXPECT_EQ(shown(sprite.get()), 3);
    director->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(AnimateTest, DelaysSummingToZeroAreAZeroLengthAnimation) {
    for (const auto& units : {std::vector<float>{0, 0, 0}, std::vector<float>{1, 1, 1}}) {
        // The total is zero either way: 3 x 0 units of 0.5 s, or 3 units of 0 s.
        const float delayPerUnit = units[0] == 0 ? 0.5f : 0.0f; // no units, or no time per unit
        SCOPED_TRACE(units[0] == 0 ? "zero units" : "zero delay per unit");
        Owned<Sprite> sprite(retained(Sprite::createWithSpriteFrame(frames[5])));
        Animate* animate = Animate::create(animation(units, delayPerUnit, 3));
        ASSERT_NE(animate, nullptr);
        // The duration is a tiny positive number rather than 0, even with three loops asked for.
        EXPECT_FLOAT_EQ(animate->getDuration(), FLT_EPSILON);
        scene->addChild(sprite.get());
        sprite->runAction(animate);
        frame();
        // With zero units every frame is due at the start, so the last one, 2, is left showing.
        // With zero delay per unit the frames still have their shares of the loop, and the single
        // step shows only frame 0.
        EXPECT_EQ(shown(sprite.get()), units[0] == 0 ? 2 : 0) << "zero units: every frame at once";
        // One engine frame is enough to start and finish the action, so the manager has already
        // dropped it.
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
        EXPECT_FALSE(std::isnan(sprite->getPosition().x));
        sprite->removeFromParent();
    }
}

TEST_F(AnimateTest, ReversesPlayClonedFramesBackwardsAndClonesPlayAClone) {
    Animation* source = animation({1, 2, 3}, 0.1f, 2, {2});
    source->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(source);
    // Units 1, 2, 3 come back as 3, 2, 1, and the user info travels with its entry: index 2 is now
    // first. Loops, the restore flag and the duration carry over.
    Animate* back = animate->reverse();
    ASSERT_NE(back, nullptr);
    Animation* reversed = back->getAnimation();
    ASSERT_EQ(reversed->getFrames().size(), 3);
    EXPECT_FLOAT_EQ(reversed->getFrames().at(0)->getDelayUnits(), 3.0f);
    EXPECT_FLOAT_EQ(reversed->getFrames().at(2)->getDelayUnits(), 1.0f);
    EXPECT_EQ(reversed->getFrames().at(0)->getUserInfo().at("index").asInt(), 2);
    EXPECT_NE(reversed->getFrames().at(0), source->getFrames().at(2)) << "cloned entries";
    // The copy goes deep: the sprite frame inside the entry is a new object too, so shown() would
    // not recognise it.
    EXPECT_NE(reversed->getFrames().at(0)->getSpriteFrame(), frames[2]);
    EXPECT_TRUE(reversed->getRestoreOriginalFrame());
    EXPECT_EQ(reversed->getLoops(), 2u);
    EXPECT_FLOAT_EQ(back->getDuration(), animate->getDuration());

    Animate* copy = animate->clone();
    EXPECT_NE(copy->getAnimation(), source);
    // Unlike reverse, clone makes a new Animation that shares its entries with the source, so a
    // change made to an entry through one is seen by the other.
    EXPECT_EQ(copy->getAnimation()->getFrames().at(1), source->getFrames().at(1));
    // Six units of 0.1 s, twice.
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.2f);
}

TEST_F(AnimateTest, ANullAnimationIsRefusedAndAPlainNodeIsLeftAlone) {
    vltest::LogCapture capture(NONE);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_TRUE(capture.Contains("Animate::initWithAnimation: argument Animation must be non-nullptr"))
        << capture.Dump();

    Owned<Node> plain(retained(Node::create("plain")));
    // Frame 1 carries user info and the restore flag is set, so the run below meets frame changes,
    // the event and the restore with a target that has no sprite frame.
    Animation* restoring = animation({1, 1}, 0.1f, 1, {1});
    restoring->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(restoring);
    animate->startWithTarget(plain.get());
    // Passes the start of frame 1 at 0.5.
    animate->update(0.6f);
    animate->stop();
    EXPECT_TRUE(capture.Contains("the target is not a Sprite")) << capture.Dump();
}

} // namespace
