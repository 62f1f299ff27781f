/*
 * Provides the fixture that event tests derive from. Its constructor links a dispatcher, a scene
 * and a camera, enters the scene and tells the dispatcher which scene is running. A test then
 * files listeners and dispatches events, and compares the joined log with an expected string.
 * Listeners made here belong to the autorelease pool until it is cleared after the test.
 */
#pragma once
// Shared pieces of the event tests: a dispatcher that shows its dirty flags,
// a running fake scene with one camera, a call log, and listener makers that
// write their name to the log.

#include "kite/2d/Camera.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/EventCustom.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventKeyboard.h"
#include "kite/base/EventListenerCustom.h"
#include "kite/base/EventListenerKeyboard.h"
#include "kite/base/EventListenerMouse.h"
#include "kite/base/EventListenerTouch.h"
#include "kite/base/EventMouse.h"
#include "kite/base/EventTouch.h"
#include "kite/base/Touch.h"
#include "support/kitenodes/FakeNodeTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kitetest {

using Log = std::vector<std::string>;

// Puts one space between entries, so "a" and "b" give "a b". An empty log gives an empty string.
inline std::string join(const Log& log) {
    std::string out;
    for (const auto& entry : log)
        out += (out.empty() ? "" : " ") + entry;
    return out;
}

// Shows what the dispatcher keeps to itself.
class InspectableDispatcher : public kite2d::EventDispatcher {
public:
    // Returns -1 when the ID has no entry, which keeps that case apart from a stored flag of 0.
    // Using find means that asking never adds an entry.
    int dirtyFlag(const std::string& listenerID) const {
        auto it = _priorityDirtyFlagMap.find(listenerID);
        return it == _priorityDirtyFlagMap.end() ? -1 : it->second;
    }
    size_t waitingAdditions() const { return _toAddedListeners.size(); }
    size_t waitingRemovals() const { return _toRemovedListeners.size(); }
    int dispatchDepth() const { return _inDispatch; }
    bool hasNodeList(kite2d::Node* node) const { return _nodeListenersMap.count(node) != 0; }
};

class EventTestBase : public ::testing::Test {
protected:
    // The scene is built with the dispatcher's pointer, so dispatcherRef must be declared before
    // sceneRef. Members are destroyed in reverse, which lets the scene go first.
    EventTestBase()
        : dispatcherRef(new InspectableDispatcher()), sceneRef(new FakeScene(dispatcherRef.get(), "scene")) {
        dispatcher = dispatcherRef.get();
        scene = sceneRef.get();
        dispatcher->setEnabled(true);
        camera = scene->addNew<FakeCamera>("camera");
        camera->setDepth(0);
        scene->onEnter();
        // The lambda reads runningScene on each call, so a test can swap or null the running scene
        // later without setting the source again.
        dispatcher->setRunningSceneSource([this] { return runningScene; });
        runningScene = scene;
    }

    ~EventTestBase() override {
        // Runs before the members are destroyed, so pooled objects are released while the
        // dispatcher and scene still exist.
        kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
        // Fails any test whose dispatch leaves a visiting camera set.
        EXPECT_EQ(kite2d::Camera::getVisitingCamera(), nullptr);
    }

    void TearDown() override { kite2d::PoolManager::getInstance()->getCurrentPool()->clear(); }

    // A running node under the scene.
    FakeNode* node(const std::string& name, int localZOrder = 0, kite2d::Node* parent = nullptr) {
        if (parent == nullptr)
            return scene->addNew<FakeNode>(name, localZOrder);
        // The cast is unchecked, so a given parent must really be a FakeNode.
        return static_cast<FakeNode*>(parent)->addNew<FakeNode>(name, localZOrder);
    }

    // A keyboard listener that logs its name on presses and runs `then`.
    kite2d::EventListenerKeyboard* keys(const std::string& name, std::function<void(kite2d::Event*)> then = {}) {
        auto* listener = kite2d::EventListenerKeyboard::create();
        // The name is logged before `then` runs, so it shows up even if `then` stops the event or
        // changes listeners. Both are captured by value and outlive this call.
        listener->onKeyPressed = [this, name, then](kite2d::EventKeyboard::KeyCode, kite2d::Event* event) {
            log.push_back(name);
            if (then)
                then(event);
        };
        return listener;
    }

    void pressKey() {
        kite2d::EventKeyboard event(kite2d::EventKeyboard::KeyCode::KEY_A, true);
        dispatcher->dispatchEvent(&event);
    }

    Owned<InspectableDispatcher> dispatcherRef;
    Owned<FakeScene> sceneRef;
    InspectableDispatcher* dispatcher;
    FakeScene* scene;
    FakeCamera* camera;
    kite2d::Scene* runningScene = nullptr;
    Log log;
};

} // namespace kitetest
