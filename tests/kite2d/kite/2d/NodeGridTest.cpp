// NodeGrid through the real Renderer on Mesa: without a grid it draws like a
// plain node (pixels read back), inside a render group of its own bracketed
// by its two commands; an active grid effect (a recording fake: the grids
// themselves come later) captures between them and gets its projection
// switched and restored; an inactive one changes nothing; the visit hands on
// only the transform bit.

#include "kite/2d/DrawNode.h"
#include "kite/2d/NodeGrid.h"
#include "kite/2d/NodeGridEffect.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/renderer/RenderQueue.h"
#include "kite/renderer/Renderer.h"

#include "DrawTestSupport.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace kite2d;

namespace {

using Log = std::vector<std::string>;

// Queues one custom command that writes its name into the log when the
// renderer runs it, and remembers what its last visit was given.
class LoggingNode : public Node {
public:
    static LoggingNode* create(Log* log, const std::string& name, int localZOrder = 0) {
        auto* node = new (std::nothrow) LoggingNode();
        node->init();
        node->autorelease();
        node->_log = log;
        node->setName(name);
        node->setLocalZOrder(localZOrder);
        return node;
    }
    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        lastTransform = parentTransform;
        lastFlags = parentFlags;
        Node::visit(renderer, parentTransform, parentFlags);
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        ++draws;
        _command.init(_globalZOrder, transform, flags);
        _command.func = [this] { _log->push_back(getName()); };
        renderer->addCommand(&_command);
    }
    Mat4 lastTransform;
    uint32_t lastFlags = 99;
    int draws = 0;

private:
    Log* _log = nullptr;
    CustomCommand _command;
};

class FakeGrid : public NodeGridEffect {
public:
    static FakeGrid* create(Log* log, bool active) {
        auto* grid = new FakeGrid();
        grid->autorelease();
        grid->_log = log;
        grid->active = active;
        return grid;
    }
    bool isActive() const override { return active; }
    void set2DProjection() override {
        _log->push_back("set2DProjection");
        Director::getInstance()->setProjection(Director::Projection::_2D);
    }
    void beforeDraw() override { _log->push_back("beforeDraw"); }
    void afterDraw(Node* target) override { _log->push_back("afterDraw " + target->getName()); }
    bool active = true;

private:
    Log* _log = nullptr;
};

class NodeGridTest : public drawtest::DrawGLTest {
protected:
    // Visits `root` as a frame would and runs the renderer.
    void frame(Node* root, uint32_t flags = Node::FLAGS_TRANSFORM_DIRTY) {
        root->visit(renderer, Mat4::IDENTITY, flags);
        renderer->render();
    }
    Log log;
};

TEST_F(NodeGridTest, WithoutAGridItDrawsLikeAPlainNodeInsideItsOwnGroup) {
    // The same shapes under a plain node and under a grid node at the same
    // place.
    auto shapes = [] {
        DrawNode* node = DrawNode::create(1.0f);
        node->drawDot(Vec2(30.3f, 40.2f), 20, Color4F(1, 0, 0, 1));
        node->drawSegment(Vec2(10.2f, 100.3f), Vec2(150.1f, 60.4f), 6, Color4F(0, 1, 0, 0.5f));
        node->drawLine(Vec2(0, 5.5f), Vec2(100, 5.5f), Color4F(1, 1, 1, 1));
        node->drawPoint(Vec2(120, 120), 4, Color4F(0, 0, 1, 1));
        return node;
    };
    Node* plain = Node::create("plain");
    plain->setPosition(Vec2(40, 30));
    plain->setScale(1.5f);
    plain->addChild(shapes());
    frame(plain);
    glFinish();
    const vltest::PixelBlock expected = vltest::ReadPixels(0, 0, width(), height());
    ASSERT_GT(vltest::CountDifferent(expected, vltest::Rgba{0, 0, 0, 255}, 0), 1000u) << "something was drawn";

    clearWindow();
    NodeGrid* grid = NodeGrid::create();
    ASSERT_NE(grid, nullptr);
    grid->setPosition(Vec2(40, 30));
    grid->setScale(1.5f);
    grid->addChild(shapes());
    frame(grid);
    glFinish();
    const vltest::PixelBlock actual = vltest::ReadPixels(0, 0, width(), height());
    drawtest::SavePicture(actual, "nodegrid_without_grid");
    size_t different = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i)
        different += actual.pixels[i] == expected.pixels[i] ? 0 : 1;
    EXPECT_EQ(different, 0u) << "the same pixels as under a plain node";

    // What it queues: its group in the current queue; in the group's queue
    // the two grid commands around the target's and the children's.
    renderer->clean();
    LoggingNode* target = LoggingNode::create(&log, "target");
    target->retain();
    grid = NodeGrid::create();
    grid->setTarget(target);
    grid->addChild(LoggingNode::create(&log, "behind", -1));
    grid->addChild(LoggingNode::create(&log, "front", 1));
    grid->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(renderer->getRenderQueue(0)->size(), 1) << "the group only";
    ASSERT_NE(renderer->getCurrentRenderQueueID(), -1);
    EXPECT_EQ(renderer->getCurrentRenderQueueID(), 0) << "the group was popped";
    renderer->render();
    EXPECT_EQ(drawtest::Lines(log), "target\nbehind\nfront\n");
    EXPECT_EQ(target->getParent(), nullptr) << "the target is not a child";
    target->release();
}

TEST_F(NodeGridTest, AnActiveGridCapturesBetweenTheTwoCommandsAndGetsItsProjectionForTheVisit) {
    NodeGrid* grid = NodeGrid::create(Rect(0, 0, 64, 32));
    EXPECT_TRUE(grid->getGridRect().equals(Rect(0, 0, 64, 32)));
    FakeGrid* effect = FakeGrid::create(&log, true);
    grid->setGrid(effect);
    EXPECT_EQ(grid->getGrid(), effect);
    grid->setName("grid");
    grid->setTarget(LoggingNode::create(&log, "target"));
    grid->addChild(LoggingNode::create(&log, "child"));

    director->setProjection(Director::Projection::_3D);
    grid->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D) << "restored after the visit";
    EXPECT_EQ(drawtest::Lines(log), "set2DProjection\n") << "during the visit";
    renderer->render();
    EXPECT_EQ(drawtest::Lines(log), "set2DProjection\nbeforeDraw\ntarget\nchild\nafterDraw grid\n");

    // Inactive: the projection is neither switched nor restored, and the
    // commands do nothing.
    log.clear();
    effect->active = false;
    director->setProjection(Director::Projection::CUSTOM);
    grid->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(director->getProjection(), Director::Projection::CUSTOM);
    renderer->render();
    EXPECT_EQ(drawtest::Lines(log), "target\nchild\n");
    director->setProjection(Director::Projection::_2D);

    // Taken away: it is released, and the node draws plainly.
    effect->retain();
    const unsigned int held = effect->getReferenceCount();
    grid->setGrid(nullptr);
    EXPECT_EQ(effect->getReferenceCount(), held - 1);
    effect->release();
    EXPECT_EQ(grid->getGrid(), nullptr);
}

TEST_F(NodeGridTest, OnlyTheTransformBitReachesTheChildren) {
    Node* parent = Node::create("parent");
    NodeGrid* grid = NodeGrid::create();
    parent->addChild(grid);
    grid->setPosition(Vec2(10, 20));
    LoggingNode* child = LoggingNode::create(&log, "child");
    grid->addChild(child);

    frame(parent);
    EXPECT_EQ(child->lastFlags, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_FLOAT_EQ(child->lastTransform.m[12], 10.0f);
    EXPECT_FLOAT_EQ(child->lastTransform.m[13], 20.0f);

    // Nothing changed: the children get 0.
    frame(parent, 0);
    EXPECT_EQ(child->lastFlags, 0u);

    // A content-size bit from above does not reach through the grid node.
    grid->visit(renderer, Mat4::IDENTITY, Node::FLAGS_CONTENT_SIZE_DIRTY);
    renderer->render();
    EXPECT_EQ(child->lastFlags, 0u) << "content-size bit dropped";

    // Its own move does; and so does the transform bit from above, which
    // makes it recompute from the new parent transform.
    grid->setPosition(Vec2(30, 40));
    frame(parent, 0);
    EXPECT_EQ(child->lastFlags, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_FLOAT_EQ(child->lastTransform.m[12], 30.0f);
    Mat4 moved;
    Mat4::createTranslation(100, 0, 0, &moved);
    grid->visit(renderer, moved, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
    EXPECT_FLOAT_EQ(child->lastTransform.m[12], 130.0f);

    // Hidden, nothing of it is visited.
    const int draws = child->draws;
    grid->setVisible(false);
    frame(parent);
    EXPECT_EQ(child->draws, draws);
}

TEST_F(NodeGridTest, TheTargetIsHeldOnceAndGivenBack) {
    Node* first = Node::create("first");
    first->retain();
    const unsigned int base = first->getReferenceCount();
    {
        AutoreleasePool pool;
        NodeGrid* grid = NodeGrid::create();
        grid->setTarget(first);
        EXPECT_EQ(first->getReferenceCount(), base + 1);
        grid->setTarget(first);
        EXPECT_EQ(first->getReferenceCount(), base + 1) << "the same target again";
        grid->setTarget(nullptr);
        EXPECT_EQ(first->getReferenceCount(), base);
        EXPECT_EQ(grid->getTarget(), nullptr);
        grid->setTarget(first);
    }
    EXPECT_EQ(first->getReferenceCount(), base) << "given back when the grid node goes";
    first->release();
}

} // namespace
