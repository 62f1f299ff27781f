/*
 * Runs two scenes side by side until the incoming one can take over. Initialisation retains both
 * scenes and fixes the drawing order, onEnter starts the incoming scene, and draw visits both on
 * each frame. A subclass's last action calls finish, which schedules setNewScene; that replaces
 * the transition in the Director, and onExit and cleanup then settle the outgoing scene.
 */
#include "kite/2d/TransitionScene.h"

#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/Log.h"

#include <new>

namespace kite2d {

namespace {

void setDispatcherEnabled(bool enabled) {
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
        dispatcher->setEnabled(enabled);
}

void resetPlacement(Node* scene, bool visible) {
    scene->setVisible(visible);
    scene->setPosition(0, 0);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->setAdditionalTransform(static_cast<const Mat4*>(nullptr));
}

} // namespace

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    auto* transition = new (std::nothrow) TransitionScene();
    if (transition == nullptr)
        return nullptr;
    // On failure both scene pointers are null, so the destructor run by this release gives back no
    // scene reference.
    if (!transition->initWithDuration(duration, scene)) {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

TransitionScene::~TransitionScene() {
    if (_inScene)
        _inScene->release();
    if (_outScene)
        _outScene->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    Director* director = Director::getInstance();
    // A transition towards nothing would hand the Director a null scene; one
    // towards the running scene would enter and leave the same scene at once.
    if (scene == nullptr) {
        log("TransitionScene: no incoming scene; the transition is refused");
        return false;
    }
    if (scene == director->getRunningScene()) {
        log("TransitionScene: the incoming scene is the running scene; the transition is refused");
        return false;
    }
    if (!Scene::init())
        return false;

    _duration = duration;
    _inScene = scene;
    _inScene->retain();
    _outScene = director->getRunningScene();
    if (_outScene == nullptr) {
        _outScene = Scene::create();
        if (_outScene == nullptr) {
            // Released and cleared together, or the destructor would release the incoming scene a
            // second time.
            _inScene->release();
            _inScene = nullptr;
            return false;
        }
        // Counts as running from here on.
        _outScene->onEnter();
    }
    _outScene->retain();
    // A virtual call made after construction, so a subclass's override decides the order.
    sceneOrder();
    return true;
}

void TransitionScene::sceneOrder() { _isInSceneOnTop = true; }

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    if (_inScene == nullptr || _outScene == nullptr)
        return;
    // The scene visited last is painted over the other one.
    if (_isInSceneOnTop) {
        _outScene->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outScene->visit(renderer, transform, flags);
    }
}

void TransitionScene::finish() {
    if (_inScene == nullptr || _outScene == nullptr)
        return;
    resetPlacement(_inScene, true);
    resetPlacement(_outScene, false);
    // The hand-over waits for the scheduler because finish is called from inside an action that
    // one of the scenes is still running.
    schedule(KT_SCHEDULE_SELECTOR(TransitionScene::setNewScene), 0);
}

void TransitionScene::setNewScene(float /*dt*/) {
    // An interval of 0 fires on every update, so the callback removes itself to hand over only
    // once.
    unschedule(KT_SCHEDULE_SELECTOR(TransitionScene::setNewScene));
    Director* director = Director::getInstance();
    // Still tells how this transition was installed: true after
    // replaceScene, false after pushScene.
    _isSendCleanupToScene = director->isSendCleanupToScene();
    director->replaceScene(_inScene);
    // Undoes the hiding done by finish, so that a scene kept after pushScene is visible when it
    // runs again.
    _outScene->setVisible(true);
}

void TransitionScene::hideOutShowIn() {
    if (_inScene == nullptr || _outScene == nullptr)
        return;
    _inScene->setVisible(true);
    _outScene->setVisible(false);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    setDispatcherEnabled(false);
    if (_outScene)
        _outScene->onExitTransitionDidStart();
    if (_inScene)
        _inScene->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    setDispatcherEnabled(true);
    // The outgoing scene was only told in onEnter that its exit had started; its real exit happens
    // here. The incoming scene has already entered, so it just learns that the transition is over.
    if (_outScene)
        _outScene->onExit();
    if (_inScene)
        _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // After pushScene the outgoing scene stays in use, so its actions and schedules must survive.
    // The flag is set in setNewScene.
    if (_isSendCleanupToScene && _outScene)
        _outScene->cleanup();
}

TransitionSceneOriented* TransitionSceneOriented::create(float duration, Scene* scene, Orientation orientation) {
    auto* transition = new (std::nothrow) TransitionSceneOriented();
    if (transition == nullptr)
        return nullptr;
    if (!transition->initWithDuration(duration, scene, orientation)) {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

bool TransitionSceneOriented::initWithDuration(float duration, Scene* scene, Orientation orientation) {
    if (!TransitionScene::initWithDuration(duration, scene))
        return false;
    // Stored after the base initialisation, so a sceneOrder override called from there still sees
    // orientation 0.
    _orientation = orientation;
    return true;
}

} // namespace kite2d
