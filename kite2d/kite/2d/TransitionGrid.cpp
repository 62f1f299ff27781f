/*
 * Plays grid effects on a NodeGrid that draws a scene as its target. The proxy is not added as a
 * child, so the classes hold it from constructor to destructor and pass enter, exit and visit on
 * to it by hand. Each onEnter builds an effect and gives it to runOnProxy, which ends the
 * transition after it. The turn-off and fade classes work on the outgoing scene only, while the
 * split classes switch the proxy to the incoming scene midway.
 */
#include "kite/2d/TransitionGrid.h"

#include "kite/2d/ActionCallFunc.h"
#include "kite/2d/ActionEase.h"
#include "kite/2d/ActionGrid.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/ActionTiledGrid.h"
#include "kite/2d/NodeGrid.h"
#include "kite/2d/TransitionCreate.h"
#include "kite/base/Director.h"

#include <new>

namespace kite2d {

namespace {

// The retain is the transition's own hold on the proxy, matched by the release in dropProxy. The
// result may be null, so users of the proxy test it.
NodeGrid* newProxy() {
    NodeGrid* proxy = NodeGrid::create();
    if (proxy)
        proxy->retain();
    return proxy;
}

void dropProxy(NodeGrid*& proxy) {
    if (proxy)
        proxy->release();
    proxy = nullptr;
}

// Runs `effect`, then the hand-over, then switches the grid off, on the
// proxy drawing `target`. Without a proxy or an effect the transition hands
// over at once.
void runOnProxy(TransitionScene* transition, NodeGrid* proxy, Node* target, ActionInterval* effect) {
    if (proxy == nullptr || effect == nullptr) {
        transition->hideOutShowIn();
        transition->finish();
        return;
    }
    // No parent enters the proxy, so it is entered here by hand, after it has its target. The
    // callback holds `transition` as a bare pointer, so the sequence must not run on once the
    // transition is gone.
    proxy->setTarget(target);
    proxy->onEnter();
    proxy->runAction(Sequence::create(effect, CallFunc::create([transition] { transition->finish(); }),
                                      StopGrid::create(), nullptr));
}

// The exit has to be passed on by hand too. The classes call this before their base onExit.
void leaveProxy(NodeGrid* proxy) {
    if (proxy == nullptr)
        return;
    proxy->setTarget(nullptr);
    proxy->onExit();
}

} // namespace

// Twelve rows, and as many columns as keep the tiles about square: 960 x 640 gives 12 * 1.5 = 18
// columns, and 1136 x 640 gives 21.3, cut to 21. A height of 0 counts as aspect 1, which avoids
// the division and gives 12 x 12.
Size transitionTileGrid(const Size& winSize) {
    const float aspect = winSize.height > 0 ? winSize.width / winSize.height : 1.0f;
    return Size(static_cast<float>(static_cast<int>(12.0f * aspect)), 12.0f);
}

// ---- TransitionTurnOffTiles

TransitionTurnOffTiles::TransitionTurnOffTiles() : _outSceneProxy(newProxy()) {}
TransitionTurnOffTiles::~TransitionTurnOffTiles() { dropProxy(_outSceneProxy); }

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionTurnOffTiles(), t, scene);
}

// The incoming scene must be drawn first, so that it shows where tiles of the outgoing one go
// missing.
void TransitionTurnOffTiles::sceneOrder() { _isInSceneOnTop = false; }

void TransitionTurnOffTiles::onEnter() {
    TransitionScene::onEnter();
    ActionInterval* effect = TurnOffTiles::create(_duration, transitionTileGrid(Director::getInstance()->getWinSize()));
    // A null effect skips the easing and reaches runOnProxy as null, which then hands over at
    // once.
    runOnProxy(this, _outSceneProxy, _outScene, effect ? easeActionWithAction(effect) : nullptr);
}

void TransitionTurnOffTiles::onExit() {
    leaveProxy(_outSceneProxy);
    TransitionScene::onExit();
}

// The incoming scene is visited directly and the outgoing one through the proxy, which applies the
// grid; visiting _outScene itself would draw it without the effect. With no proxy, onEnter has
// already handed over.
void TransitionTurnOffTiles::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    if (_outSceneProxy == nullptr)
        return;
    if (_isInSceneOnTop) {
        _outSceneProxy->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outSceneProxy->visit(renderer, transform, flags);
    }
}

// Leaves the pace as it is; the split classes ease theirs.
ActionInterval* TransitionTurnOffTiles::easeActionWithAction(ActionInterval* action) { return action; }

// ---- TransitionSplitCols / Rows

TransitionSplitCols::TransitionSplitCols() : _gridProxy(newProxy()) {}
TransitionSplitCols::~TransitionSplitCols() { dropProxy(_gridProxy); }

TransitionSplitCols* TransitionSplitCols::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionSplitCols(), t, scene);
}

// Half the duration, because onEnter plays the action twice, forwards and reversed: a 1-second
// transition splits for 0.5 and closes for 0.5.
ActionInterval* TransitionSplitCols::action() { return SplitCols::create(_duration / 2.0f, 3); }

// Called between the two halves. The proxy and its running sequence stay the same; only the scene
// drawn through the grid changes.
void TransitionSplitCols::switchTargetToInscene() {
    if (_gridProxy)
        _gridProxy->setTarget(_inScene);
}

void TransitionSplitCols::onEnter() {
    TransitionScene::onEnter();
    ActionInterval* split = action();
    // If either the split or its reverse is missing, the whole sequence becomes null and the
    // transition hands over without an effect.
    ActionInterval* back = split ? split->reverse() : nullptr;
    ActionInterval* seq =
        back ? Sequence::create(split, CallFunc::create([this] { switchTargetToInscene(); }), back, nullptr) : nullptr;
    runOnProxy(this, _gridProxy, _outScene, seq ? easeActionWithAction(seq) : nullptr);
}

void TransitionSplitCols::onExit() {
    leaveProxy(_gridProxy);
    TransitionScene::onExit();
}

// One visit is enough, since the proxy draws whichever scene is its target at the time.
void TransitionSplitCols::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    if (_gridProxy)
        _gridProxy->visit(renderer, transform, flags);
}

ActionInterval* TransitionSplitCols::easeActionWithAction(ActionInterval* action) {
    // The easing spans the whole sequence, not each half. EaseInOut maps 0.5 to 0.5, so the change
    // of target still falls at half time, where the movement is fastest.
    return EaseInOut::create(action, 3.0f);
}

TransitionSplitRows* TransitionSplitRows::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionSplitRows(), t, scene);
}

ActionInterval* TransitionSplitRows::action() { return SplitRows::create(_duration / 2.0f, 3); }

// ---- TransitionFadeTR and kin

TransitionFadeTR::TransitionFadeTR() : _outSceneProxy(newProxy()) {}
TransitionFadeTR::~TransitionFadeTR() { dropProxy(_outSceneProxy); }

TransitionFadeTR* TransitionFadeTR::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionFadeTR(), t, scene);
}

void TransitionFadeTR::sceneOrder() { _isInSceneOnTop = false; }

// Takes the full duration, unlike the split actions, because the effect is played once.
ActionInterval* TransitionFadeTR::actionWithSize(const Size& size) { return FadeOutTRTiles::create(_duration, size); }

void TransitionFadeTR::onEnter() {
    TransitionScene::onEnter();
    // The grid size is worked out here and passed in, so a variant has to supply only its own tile
    // action.
    ActionInterval* effect = actionWithSize(transitionTileGrid(Director::getInstance()->getWinSize()));
    runOnProxy(this, _outSceneProxy, _outScene, effect ? easeActionWithAction(effect) : nullptr);
}

void TransitionFadeTR::onExit() {
    leaveProxy(_outSceneProxy);
    TransitionScene::onExit();
}

void TransitionFadeTR::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    if (_outSceneProxy == nullptr)
        return;
    // The proxy must come last when the incoming scene is not on top, or that scene would cover
    // the fading tiles.
    if (_isInSceneOnTop) {
        _outSceneProxy->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outSceneProxy->visit(renderer, transform, flags);
    }
}

ActionInterval* TransitionFadeTR::easeActionWithAction(ActionInterval* action) { return action; }

TransitionFadeBL* TransitionFadeBL::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionFadeBL(), t, scene);
}
ActionInterval* TransitionFadeBL::actionWithSize(const Size& size) { return FadeOutBLTiles::create(_duration, size); }

TransitionFadeUp* TransitionFadeUp::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionFadeUp(), t, scene);
}
ActionInterval* TransitionFadeUp::actionWithSize(const Size& size) { return FadeOutUpTiles::create(_duration, size); }

TransitionFadeDown* TransitionFadeDown::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionFadeDown(), t, scene);
}
// As in the other variants, _duration and `size` pass through unchanged; the kind of tile action
// is the whole difference.
ActionInterval* TransitionFadeDown::actionWithSize(const Size& size) {
    return FadeOutDownTiles::create(_duration, size);
}

} // namespace kite2d
