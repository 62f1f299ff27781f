#pragma once
// Shared pieces of the node tests: a headless Director on the recording
// fakes (tests/support/kitefakes) whose draw-this-frame value the test sets,
// and a node that writes its life-cycle calls and draws into one journal.

#include "kite/2d/Node.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"

#include "support/kitefakes/FakeDirectorServices.h"
#include "support/kitefakes/Owned.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nodetest {

using Journal = std::vector<std::string>;

inline std::string joined(const Journal& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : ", ") + line;
    return text;
}

// A node that notes "<name>.<call>" for its life-cycle calls and draws.
class RecordingNode : public kite2d::Node {
public:
    RecordingNode(Journal& journal, const std::string& name) : _journal(journal) { setName(name); }

    using Node::draw;
    using Node::visit;

    void onEnter() override {
        note("onEnter");
        Node::onEnter();
    }
    void onExit() override {
        note("onExit");
        Node::onExit();
    }
    void onEnterTransitionDidFinish() override {
        note("onEnterTransitionDidFinish");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("onExitTransitionDidStart");
        Node::onExitTransitionDidStart();
    }
    void cleanup() override {
        note("cleanup");
        Node::cleanup();
    }
    void draw(kite2d::Renderer* renderer, const kite2d::Mat4& transform, uint32_t flags) override {
        note("draw:" + std::to_string(flags));
        lastRenderer = renderer;
        lastTransform = transform;
        ++draws;
        if (onDraw)
            onDraw();
    }
    void update(float delta) override {
        note("update");
        updates.push_back(delta);
        Node::update(delta);
    }

    void note(const std::string& what) { _journal.push_back(getName() + "." + what); }

    // Public views of protected state the tests check.
    bool transformUpdated() const { return _transformUpdated; }
    bool reorderDirty() const { return _reorderChildDirty; }

    kite2d::Renderer* lastRenderer = nullptr;
    kite2d::Mat4 lastTransform;
    int draws = 0;
    std::vector<float> updates;
    std::function<void()> onDraw;

private:
    Journal& _journal;
};

using kitetest::Owned;
using kitetest::retained;

// A Director on the fakes, with a view of viewSize points (480 x 320). Nodes are made
// after SetUp (they take the Director's services) and go before TearDown.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.install();
        director = kite2d::Director::getInstance();
        auto* view = new kitetest::FakeView(services.journal, viewSize);
        director->setOpenGLView(view);
        view->release();
        services.journal.clear();
    }

    // Autoreleased objects go now, while the Director still lives.
    void TearDown() override { kite2d::PoolManager::getInstance()->getCurrentPool()->clear(); }

    // Runs one frame and leaves the Director drawing the next (or not).
    void setDrawing(bool drawing) {
        director->setFramesToDraw(drawing ? -1 : 0);
        services.advance(std::chrono::milliseconds(16));
        director->mainLoop();
        ASSERT_EQ(director->isDrawingFrame(), drawing);
    }

    RecordingNode* newNode(const std::string& name) { return new RecordingNode(journal, name); }

    // The design size in points (set before SetUp runs).
    kite2d::Size viewSize{480, 320};
    kitetest::FakeDirectorServices services;
    kite2d::Director* director = nullptr;
    Journal journal;
};

} // namespace nodetest
