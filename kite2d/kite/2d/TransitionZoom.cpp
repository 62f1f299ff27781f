/*
 * Swaps two scenes by scaling them, combined with spinning, jumping or a shifted centre. Each
 * onEnter first lets the base class enter the incoming scene, then sets the starting scales and
 * anchors, and finally starts one action per scene. The action that ends last, or one of two that
 * end together, carries the call to finish.
 */
#include "kite/2d/TransitionZoom.h"

#include "kite/2d/ActionCallFunc.h"
#include "kite/2d/ActionEase.h"
#include "kite/2d/ActionJump.h"
#include "kite/2d/ActionRotate.h"
#include "kite/2d/ActionScale.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/ActionSpawn.h"
#include "kite/2d/TransitionCreate.h"
#include "kite/base/Director.h"

#include <new>

namespace kite2d {

TransitionRotoZoom* TransitionRotoZoom::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionRotoZoom(), t, scene);
}

void TransitionRotoZoom::onEnter() {
    TransitionScene::onEnter();
    // Must match the shrink factor below: the reversed action multiplies the scale by 1000, which
    // brings 0.001 back to 1.
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    // With a duration of 2 seconds the outgoing scene shrinks through two full turns in the first
    // second and rests in the next. The reversed sequence rests first and then unwinds, so the
    // scenes take turns.
    ActionInterval* rotozoom = Sequence::create(
        Spawn::create(ScaleBy::create(_duration / 2, 0.001f), RotateBy::create(_duration / 2, 360 * 2), nullptr),
        DelayTime::create(_duration / 2), nullptr);
    _outScene->runAction(rotozoom);
    _inScene->runAction(Sequence::create(rotozoom->reverse(), CallFunc::create([this] { finish(); }), nullptr));
}

TransitionJumpZoom* TransitionJumpZoom::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionJumpZoom(), t, scene);
}

void TransitionJumpZoom::onEnter() {
    TransitionScene::onEnter();
    const Size s = Director::getInstance()->getWinSize();
    _inScene->setScale(0.5f);
    // One window width to the right, exactly what the jump takes back.
    _inScene->setPosition(s.width, 0);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    ActionInterval* jump = JumpBy::create(_duration / 4, Vec2(-s.width, 0), s.width / 4, 2);
    ActionInterval* scaleIn = ScaleTo::create(_duration / 4, 1.0f);
    ActionInterval* scaleOut = ScaleTo::create(_duration / 4, 0.5f);
    // Each scene gets its own jump: one action object cannot run on two
    // targets (the second start would rebind the first scene's jump).
    ActionInterval* jumpOut = jump;
    ActionInterval* jumpIn = jump->clone();

    // Four equal quarters: the outgoing scene shrinks, then jumps out to the left; the incoming
    // one waits for both, jumps in at half size, then grows to full size.
    _outScene->runAction(Sequence::create(scaleOut, jumpOut, nullptr));
    _inScene->runAction(Sequence::create(DelayTime::create(_duration / 2), Sequence::create(jumpIn, scaleIn, nullptr),
                                         CallFunc::create([this] { finish(); }), nullptr));
}

TransitionShrinkGrow* TransitionShrinkGrow::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionShrinkGrow(), t, scene);
}

void TransitionShrinkGrow::onEnter() {
    TransitionScene::onEnter();
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    // The scenes scale about different points, so the outgoing one shrinks towards a third of its
    // width while the incoming one grows from two thirds.
    _inScene->setAnchorPoint(Vec2(2 / 3.0f, 0.5f));
    _outScene->setAnchorPoint(Vec2(1 / 3.0f, 0.5f));

    ActionInterval* scaleOut = ScaleTo::create(_duration, 0.01f);
    ActionInterval* scaleIn = ScaleTo::create(_duration, 1.0f);
    _inScene->runAction(easeActionWithAction(scaleIn));
    _outScene->runAction(
        Sequence::create(easeActionWithAction(scaleOut), CallFunc::create([this] { finish(); }), nullptr));
}

ActionInterval* TransitionShrinkGrow::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

} // namespace kite2d
