/*
 * Moves two scenes together like one strip, the incoming one entering as the outgoing one leaves.
 * The drawing order is set by sceneOrder during initialisation; onEnter then calls initScenes and
 * gives each scene its own eased move from action. A variant has to keep its three overrides in
 * step: the start offset and the move must cancel out, so that the incoming scene ends at the
 * origin.
 */
#include "kite/2d/TransitionSlideIn.h"

#include "kite/2d/ActionCallFunc.h"
#include "kite/2d/ActionEase.h"
#include "kite/2d/ActionMove.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/TransitionCreate.h"
#include "kite/base/Director.h"

#include <new>

namespace kite2d {

namespace {

// Half a point short of the window, so the two scenes never leave a seam.
constexpr float kAdjust = 0.5f;

Size winSize() { return Director::getInstance()->getWinSize(); }

} // namespace

TransitionSlideInL* TransitionSlideInL::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionSlideInL(), t, scene);
}

void TransitionSlideInL::onEnter() {
    TransitionScene::onEnter();
    initScenes();
    ActionInterval* in = action();
    // A second call rather than a shared pointer, because one action object can drive only one
    // target.
    ActionInterval* out = action();
    _inScene->runAction(easeActionWithAction(in));
    // Both moves last equally long, so finish can hang on either; here it follows the outgoing
    // scene's.
    _outScene->runAction(Sequence::create(easeActionWithAction(out), CallFunc::create([this] { finish(); }), nullptr));
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

void TransitionSlideInL::sceneOrder() { _isInSceneOnTop = false; }
void TransitionSlideInL::initScenes() { _inScene->setPosition(-(winSize().width - kAdjust), 0); }
// For a 480 point wide window the incoming scene goes from -479.5 to 0 and the outgoing one from 0
// to 479.5, overlapping by half a point all the way.
ActionInterval* TransitionSlideInL::action() { return MoveBy::create(_duration, Vec2(winSize().width - kAdjust, 0)); }

TransitionSlideInR* TransitionSlideInR::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionSlideInR(), t, scene);
}
void TransitionSlideInR::sceneOrder() { _isInSceneOnTop = true; }
void TransitionSlideInR::initScenes() { _inScene->setPosition(winSize().width - kAdjust, 0); }
ActionInterval* TransitionSlideInR::action() {
    return MoveBy::create(_duration, Vec2(-(winSize().width - kAdjust), 0));
}

TransitionSlideInT* TransitionSlideInT::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionSlideInT(), t, scene);
}
void TransitionSlideInT::sceneOrder() { _isInSceneOnTop = false; }
// Starts above the window, so the move below has a negative y; B mirrors both signs.
void TransitionSlideInT::initScenes() { _inScene->setPosition(0, winSize().height - kAdjust); }
ActionInterval* TransitionSlideInT::action() {
    return MoveBy::create(_duration, Vec2(0, -(winSize().height - kAdjust)));
}

TransitionSlideInB* TransitionSlideInB::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionSlideInB(), t, scene);
}
void TransitionSlideInB::sceneOrder() { _isInSceneOnTop = true; }
void TransitionSlideInB::initScenes() { _inScene->setPosition(0, -(winSize().height - kAdjust)); }
ActionInterval* TransitionSlideInB::action() { return MoveBy::create(_duration, Vec2(0, winSize().height - kAdjust)); }

} // namespace kite2d
