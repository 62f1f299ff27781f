// Fades: truncation of the interpolated opacity, a zero-length fade alone and
// inside a Spawn, the reverse returning to the start opacity of its partner,
// and a reverse that outlives the fade it was made from.

#include "kite/2d/ActionEase.h"
#include "kite/2d/ActionFade.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/ActionSpawn.h"
#include "kite/2d/ActionTargeted.h"

#include "ActionTestSupport.h"

#include <gtest/gtest.h>

using namespace kite2d;
using kitetest::ActionFrameTest;
using kitetest::TestNode;

namespace {

using FadeTest = ActionFrameTest;

TEST_F(FadeTest, AFadeInTruncatesOnTheWayAndEndsOpaque) {
    TestNode* target = runningNode();
    target->setOpacity(0);
    target->runAction(FadeIn::create(0.5f));
    frame(16);
    EXPECT_EQ(target->getOpacity(), 0);
    frame(250);
    EXPECT_EQ(target->getOpacity(), 127); // 127.5
    frame(250);
    EXPECT_EQ(target->getOpacity(), 255);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);
}

TEST_F(FadeTest, AZeroLengthFadeAloneChangesNothingButInsideASpawnItCompletes) {
    TestNode* alone = runningNode("alone");
    alone->setOpacity(0);
    alone->runAction(FadeIn::create(0.0f));
    frame(16);
    EXPECT_EQ(alone->getOpacity(), 0) << "it only ever got update(0)";
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(alone), 0);

    // A 0.25 s fade beside a 0 s one: the short side is padded, and completed
    // on the spawn's first step.
    TestNode* shown = runningNode("shown");
    TestNode* other = runningNode("other");
    shown->setOpacity(0);
    other->setOpacity(0);
    shown->runAction(
        Spawn::create(TargetedAction::create(other, FadeIn::create(0.25f)), FadeIn::create(0.0f), nullptr));
    frame(16);
    EXPECT_EQ(shown->getOpacity(), 255);
    EXPECT_EQ(other->getOpacity(), 0);
    frame(125);
    EXPECT_EQ(other->getOpacity(), 127);
    frame(125);
    EXPECT_EQ(other->getOpacity(), 255);
}

TEST_F(FadeTest, TheReverseOfAFadeReturnsToWhereItsPartnerStarted) {
    struct Case {
        bool fadeIn;
        uint8_t start;
    };
    for (const Case& c : {Case{true, 40}, Case{false, 200}}) {
        SCOPED_TRACE(c.fadeIn ? "FadeIn" : "FadeOut");
        TestNode* target = runningNode();
        target->setOpacity(c.start);
        FadeTo* fade = c.fadeIn ? static_cast<FadeTo*>(FadeIn::create(0.5f)) : FadeOut::create(0.5f);
        fade->retain(); // reversed again below, after its sequence is gone
        target->runAction(Sequence::create(fade, fade->reverse(), nullptr));
        frame(16);
        frame(500);
        EXPECT_EQ(target->getOpacity(), c.fadeIn ? 255 : 0);
        frame(500);
        EXPECT_EQ(target->getOpacity(), c.start);
        // A clone does not carry the partner: it fades all the way.
        target->runAction(fade->reverse()->clone());
        frame(16);
        frame(500);
        EXPECT_EQ(target->getOpacity(), c.fadeIn ? 0 : 255);
        target->stopAllActions();
        fade->release();
    }
}

TEST_F(FadeTest, AReverseKeepsItsPartnerAlive) {
    TestNode* target = runningNode();
    target->setOpacity(30);
    FadeIn* fade = FadeIn::create(0.25f);
    FadeTo* back = fade->reverse();
    EXPECT_EQ(fade->getReferenceCount(), 2u) << "the pool's and the reverse's";
    back->retain();
    target->runAction(fade);
    frames(3, 250); // the fade ran and is gone; the pool let go of it
    EXPECT_EQ(target->getOpacity(), 255);
    EXPECT_EQ(fade->getReferenceCount(), 1u) << "only the reverse holds it now";
    target->runAction(back); // reads the partner's start opacity
    back->release();
    frames(3, 250);
    EXPECT_EQ(target->getOpacity(), 30);
}

TEST_F(FadeTest, EasedFadesWrapTheirOvershootToEightBits) {
    TestNode* target = runningNode();
    target->setOpacity(0);
    // backEaseIn(0.25) is about -0.0641: (255 * -0.0641) truncates to -16,
    // whose low 8 bits are 240.
    target->runAction(EaseBackIn::create(FadeTo::create(1.0f, 255)));
    frame(16);
    frame(250);
    EXPECT_EQ(target->getOpacity(), 240);
}

TEST_F(FadeTest, AFadeToCopiesItsGoalAndHasNoReverse) {
    FadeTo* fade = FadeTo::create(0.5f, 99);
    EXPECT_EQ(fade->reverse(), nullptr);
    TestNode* target = runningNode();
    target->setOpacity(0);
    target->runAction(fade->clone());
    frame(16);
    frame(500);
    EXPECT_EQ(target->getOpacity(), 99);
}

} // namespace
