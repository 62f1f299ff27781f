/*
 * Slides an incoming scene over a resting one by parking it one window size off screen and moving
 * it to the origin. Each variant changes only the parking spot in initScenes; onEnter, the move
 * and its easing are shared. The last step of the sequence calls finish, which leads to the
 * hand-over.
 */
#include "kite/2d/TransitionMoveIn.h"

#include "kite/2d/ActionCallFunc.h"
#include "kite/2d/ActionEase.h"
#include "kite/2d/ActionMove.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/TransitionCreate.h"
#include "kite/base/Director.h"

#include <new>

namespace kite2d {

TransitionMoveInL* TransitionMoveInL::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionMoveInL(), t, scene);
}

void TransitionMoveInL::onEnter() {
    TransitionScene::onEnter();
    // Must come before runAction, since the move starts from wherever the scene stands.
    initScenes();
    _inScene->runAction(
        Sequence::create(easeActionWithAction(action()), CallFunc::create([this] { finish(); }), nullptr));
}

// The target is absolute, so one action serves all four edges: with a 480 point wide window, L
// travels from -480 to 0 and R from 480 to 0.
ActionInterval* TransitionMoveInL::action() { return MoveTo::create(_duration, Vec2(0, 0)); }

ActionInterval* TransitionMoveInL::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

void TransitionMoveInL::initScenes() { _inScene->setPosition(-Director::getInstance()->getWinSize().width, 0); }

TransitionMoveInR* TransitionMoveInR::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionMoveInR(), t, scene);
}

void TransitionMoveInR::initScenes() { _inScene->setPosition(Director::getInstance()->getWinSize().width, 0); }

TransitionMoveInT* TransitionMoveInT::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionMoveInT(), t, scene);
}

void TransitionMoveInT::initScenes() { _inScene->setPosition(0, Director::getInstance()->getWinSize().height); }

TransitionMoveInB* TransitionMoveInB::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionMoveInB(), t, scene);
}

void TransitionMoveInB::initScenes() { _inScene->setPosition(0, -Director::getInstance()->getWinSize().height); }

} // namespace kite2d
