#pragma once
// Shared pieces of the action tests: a headless Director on a hand-moved
// clock whose action manager is the engine's own (the other collaborators
// are the recording fakes), nodes that take children, and an interval action
// that journals every call made on it.

#include "kite/2d/ActionInterval.h"
#include "kite/2d/ActionManager.h"
#include "kite/2d/Node.h"
#include "kite/2d/Scene.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"

#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kitetest {

// The recording services, with the engine's action manager.
class ActionDirectorServices : public FakeDirectorServices {
public:
    kite2d::DirectorActionManager* newActionManager() override { return kite2d::DirectorServices::newActionManager(); }
};

// Where destroyed test nodes sign off, by name.
inline std::vector<std::string>& destroyedNodes() {
    static std::vector<std::string> names;
    return names;
}

// A node (or scene) with a public constructor that records its destruction.
template <class Base> class Adopting : public Base {
public:
    explicit Adopting(std::string name = std::string()) : _name(std::move(name)) { this->setName(_name); }
    ~Adopting() override { destroyedNodes().push_back(_name); }

    // addChild: the child is retained and enters when this node runs.
    void adopt(kite2d::Node* child) { this->addChild(child); }

    const std::string& name() const { return _name; }

private:
    std::string _name;
};

using TestNode = Adopting<kite2d::Node>;
using TestScene = Adopting<kite2d::Scene>;

// An interval action that journals "<name>.start", "<name>.update:<t>" (six
// digits; `updates` keeps the exact values), "<name>.stop"; its clone is
// "<name>" again, its reverse "<name>~".
class RecordingAction : public kite2d::ActionInterval {
public:
    static RecordingAction* create(float duration, std::vector<std::string>* journal, std::string name) {
        auto* action = new RecordingAction(journal, std::move(name));
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    void startWithTarget(kite2d::Node* target) override {
        ActionInterval::startWithTarget(target);
        note("start");
    }
    void update(float t) override {
        char text[32];
        snprintf(text, sizeof text, "update:%g", t);
        note(text);
        updates.push_back(t);
    }
    void stop() override {
        note("stop");
        ActionInterval::stop();
    }
    RecordingAction* clone() const override { return create(_duration, _journal, _name); }
    RecordingAction* reverse() const override { return create(_duration, _journal, _name + "~"); }

    const std::string& name() const { return _name; }
    std::vector<float> updates; // every progress handed to update

private:
    RecordingAction(std::vector<std::string>* journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    void note(const std::string& what) {
        if (_journal != nullptr)
            _journal->push_back(_name + "." + what);
    }
    std::vector<std::string>* _journal;
    std::string _name;
};

// A Director running a scene in a 480 x 320 window, frames stepped by hand.
// Nodes made with node() take the Director's action manager; the fixture
// holds one reference on each until TearDown, which first removes every
// action (a record holds its node, and its node the manager).
class ActionFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.install();
        director = kite2d::Director::getInstance();
        auto* view = new FakeView(services.journal, kite2d::Size(480, 320));
        director->setOpenGLView(view);
        view->release();
        manager = director->getActionManager();
        scene = new TestScene("scene");
        director->runWithScene(scene);
        director->mainLoop(); // the scene enters
        destroyedNodes().clear();
    }

    void TearDown() override {
        manager->removeAllActions();
        for (kite2d::Node* node : _owned)
            node->release();
        _owned.clear();
        scene->release();
        kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A node with the Director's action manager, held by the fixture.
    TestNode* node(const std::string& name = "node") {
        auto* made = new TestNode(name);
        _owned.push_back(made);
        return made;
    }
    // A node that runs (a child of the running scene).
    TestNode* runningNode(const std::string& name = "node") {
        TestNode* made = node(name);
        scene->adopt(made);
        return made;
    }

    // One frame after `ms` milliseconds of the clock.
    void frame(double ms) {
        services.advance(std::chrono::microseconds(static_cast<long long>(ms * 1000.0)));
        director->mainLoop();
    }
    void frames(int count, double ms) {
        for (int i = 0; i < count; ++i)
            frame(ms);
    }

    ActionDirectorServices services;
    kite2d::Director* director = nullptr;
    kite2d::ActionManager* manager = nullptr;
    TestScene* scene = nullptr;
    std::vector<std::string> journal;

private:
    std::vector<kite2d::Node*> _owned;
};

// The same Director for tests that drive actions by hand: a node to run them
// on, no frames.
class ActionUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.install();
        kite2d::Director::getInstance();
        target = new TestNode("target");
    }
    void TearDown() override {
        target->release();
        kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    ActionDirectorServices services;
    TestNode* target = nullptr;
};

// The journal as one indented line per entry, for assertion messages.
inline std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

} // namespace kitetest
