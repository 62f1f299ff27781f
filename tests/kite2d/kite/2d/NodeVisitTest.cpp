// The visit on a recording tree: drawing order, the flags and transforms
// handed to draw, the Director's model-view stack, camera masks, and what a
// frame the Director does not draw still does.

#include "kite/2d/Camera.h"

#include "NodeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kite2d;
using namespace nodetest;

namespace {

// Visits a five-node tree by hand and reads the journal for the order of the draws and the flags
// each one got. SetUp builds the tree and empties the journal. A test then calls setDrawing, which
// runs one frame and decides whether the visits after it count as drawn. A visit uses up the
// nodes' dirty state, so the flags of a later visit depend on the earlier ones in the same test.
constexpr MATRIX_STACK_TYPE kModelView = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;

Mat4 translation(float x, float y, float z = 0.0f) {
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

Mat4 scaling(float s) {
    Mat4 m;
    Mat4::createScale(s, s, s, &m);
    return m;
}

::testing::AssertionResult sameMatrix(const Mat4& actual, const Mat4& expected) {
    // Stops at the first element that is off by more than 1e-4 and names it; elements 12 to 14 are
    // the translation.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(actual.m[i] - expected.m[i]) > 1e-4f) {
            std::string text = "element " + std::to_string(i) + ": actual " + std::to_string(actual.m[i]) +
                               ", expected " + std::to_string(expected.m[i]);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

// Holds one reference, to p. The other pointers are borrowed and stay valid only while their
// parents hold the nodes. The Z orders -1, 0 and 1 put children on both sides of the parent's own
// draw.
class NodeVisitTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        p = newNode("p");
        neg = adopt(p, "neg", -1);
        zero = adopt(p, "zero", 0);
        pos = adopt(p, "pos", 1);
        inner = adopt(neg, "inner", 0);
        journal.clear();
    }
    void TearDown() override {
        // The visiting camera is static and some tests point it at a camera that a local Owned has
        // released by now, so it is reset for the next test.
        Camera::_visitingCamera = nullptr;
        p->release();
        DirectorTest::TearDown();
    }
    RecordingNode* adopt(Node* parent, const std::string& name, int z) {
        RecordingNode* child = newNode(name);
        parent->addChild(child, z);
        child->release();
        return child;
    }
    // This address has no object behind it. It may only be handed on and compared, which is all
    // that RecordingNode::draw needs.
    Renderer* const renderer = reinterpret_cast<Renderer*>(0x5eed);

    RecordingNode* p = nullptr;
    RecordingNode* neg = nullptr;
    RecordingNode* zero = nullptr;
    RecordingNode* pos = nullptr;
    RecordingNode* inner = nullptr;
};

TEST_F(NodeVisitTest, NegativeChildrenDrawBeforeTheParentTheOthersAfter) {
    setDrawing(true);
    p->visit(renderer, Mat4::IDENTITY, 0);
    // First visit: every node's transform and size are new.
    EXPECT_EQ(joined(journal), "neg.draw:3, inner.draw:3, p.draw:3, zero.draw:3, pos.draw:3");
    EXPECT_EQ(p->lastRenderer, renderer);

    journal.clear();
    // Nothing changed since the first visit, which used up the dirty state, so the flags are 0. In
    // this journal 1 is the transform bit, 2 the size bit and 3 both.
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal), "neg.draw:0, inner.draw:0, p.draw:0, zero.draw:0, pos.draw:0");

    // A moved node hands the transform bit to its subtree only.
    journal.clear();
    neg->setPosition(1, 2);
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal), "neg.draw:1, inner.draw:1, p.draw:0, zero.draw:0, pos.draw:0");

    // A resized parent hands the size bit on; the parent's flags reach all.
    journal.clear();
    p->setContentSize(Size(10, 10));
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal), "neg.draw:3, inner.draw:3, p.draw:3, zero.draw:3, pos.draw:3");
}

TEST_F(NodeVisitTest, EqualZOrdersDrawInArrivalOrderUntilReordered) {
    adopt(p, "twin", 0);
    setDrawing(true);
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal), "neg.draw:3, inner.draw:3, p.draw:3, zero.draw:3, twin.draw:3, pos.draw:3");
    // The Z order stays 0, but reordering counts as a new arrival, so the node moves behind its
    // twin.
    p->reorderChild(zero, 0);
    journal.clear();
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal), "neg.draw:0, inner.draw:0, p.draw:0, twin.draw:0, zero.draw:0, pos.draw:0");
}

TEST_F(NodeVisitTest, DrawGetsTheModelViewTransformWhichTheStackHoldsMeanwhile) {
    p->setPosition(10, 20);
    zero->setPosition(5, 5);
    zero->setScale(2);
    const Mat4 parent = translation(100, 0, -3);
    // The node's origin goes to (5, 5), then (15, 25), then (115, 25, -3).
    const Mat4 expected = parent * translation(10, 20) * translation(5, 5) * scaling(2);

    director->loadMatrix(kModelView, translation(7, 7));
    Mat4 stackDuringDraw;
    zero->onDraw = [&] { stackDuringDraw = director->getMatrix(kModelView); };
    setDrawing(true);
    // Loaded again because setDrawing has run a whole frame since the first load, and a frame may
    // leave another matrix on the stack.
    director->loadMatrix(kModelView, translation(7, 7));
    p->visit(renderer, parent, 0);

    EXPECT_TRUE(sameMatrix(zero->lastTransform, expected));
    EXPECT_TRUE(sameMatrix(zero->getModelViewTransform(), expected));
    EXPECT_TRUE(sameMatrix(stackDuringDraw, expected));
    // The visit works from the parent matrix it is given, not from (7, 7) on the stack, and leaves
    // that entry as it was.
    EXPECT_TRUE(sameMatrix(director->getMatrix(kModelView), translation(7, 7))) << "popped back";
    EXPECT_TRUE(sameMatrix(p->lastTransform, parent * translation(10, 20)));
}

TEST_F(NodeVisitTest, AFrameThatIsNotDrawnDrawsWithTheLastTransformsAndFlagsZero) {
    p->setPosition(10, 0);
    setDrawing(true);
    p->visit(renderer, Mat4::IDENTITY, 0);
    const Mat4 drawn = zero->lastTransform;

    setDrawing(false);
    p->setPosition(50, 0);
    director->loadMatrix(kModelView, translation(3, 3));
    Mat4 stackDuringDraw;
    zero->onDraw = [&] { stackDuringDraw = director->getMatrix(kModelView); };
    // A camera that sees none of them is not consulted either.
    Owned<Camera> camera(retained(Camera::create()));
    // The nodes' masks do not contain this flag, so in a drawn frame the camera would hide them
    // all.
    camera->setCameraFlag(4);
    Camera::_visitingCamera = camera.get();
    journal.clear();
    // The position, the parent matrix and the flags all differ from the drawn visit, and none of
    // them may reach draw.
    p->visit(renderer, translation(1000, 0), 7);
    EXPECT_EQ(joined(journal), "neg.draw:0, inner.draw:0, p.draw:0, zero.draw:0, pos.draw:0");
    EXPECT_TRUE(sameMatrix(zero->lastTransform, drawn));
    EXPECT_TRUE(sameMatrix(stackDuringDraw, translation(3, 3))) << "the stack is not touched";
}

TEST_F(NodeVisitTest, AnUndrawnFrameStillSortsAndSkipsInvisibleSubtrees) {
    setDrawing(false);
    // The new order must take effect without a drawn frame: at -5 the node now comes before its
    // parent. Hiding neg takes inner out as well.
    zero->setLocalZOrder(-5);
    neg->setVisible(false);
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal), "zero.draw:0, p.draw:0, pos.draw:0");
}

TEST_F(NodeVisitTest, AnInvisibleNodeNeitherDrawsNorVisitsItsChildren) {
    setDrawing(true);
    p->visit(renderer, Mat4::IDENTITY, 0);
    neg->setVisible(false);
    journal.clear();
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal), "p.draw:0, zero.draw:0, pos.draw:0");

    // Shown again, it comes back with its transform marked.
    neg->setVisible(true);
    journal.clear();
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal), "neg.draw:1, inner.draw:1, p.draw:0, zero.draw:0, pos.draw:0");
}

TEST_F(NodeVisitTest, CameraMasksDecideWhoDrawsButHiddenNodesAreStillWalked) {
    Owned<Camera> camera(retained(Camera::create()));
    camera->setCameraFlag(2);
    // The second argument spreads the mask to the whole subtree, so this call has to come before
    // the single masks below, which it would overwrite.
    p->setCameraMask(1, true);
    EXPECT_EQ(inner->getCameraMask(), 1);
    inner->setCameraMask(2, false);
    // A node draws if its mask shares a bit with the camera's flag: 3 & 2 is 2, so pos draws,
    // while zero with 1 & 2 = 0 does not. Likewise neg stays hidden, but its child inner has mask
    // 2 and draws.
    pos->setCameraMask(3, false);

    setDrawing(true);
    Camera::_visitingCamera = camera.get();
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal), "inner.draw:3, pos.draw:3");
    EXPECT_TRUE(neg->transformUpdated()) << "a node the camera does not see keeps its dirty state";
    EXPECT_FALSE(inner->transformUpdated());

    // Without a visiting camera no mask is tested, so all five nodes draw.
    Camera::_visitingCamera = nullptr;
    journal.clear();
    p->visit(renderer, Mat4::IDENTITY, 0);
    // The hidden nodes' own dirty state reaches the whole subtree now.
    EXPECT_EQ(joined(journal), "neg.draw:3, inner.draw:3, p.draw:3, zero.draw:3, pos.draw:3");
}

TEST_F(NodeVisitTest, TheBareFormsUseTheDirectorsRendererAndMatrix) {
    services.renderer = reinterpret_cast<Renderer*>(0xd1);
    setDrawing(true);
    director->loadMatrix(kModelView, translation(0, 9));
    // The visit starts at zero itself, so the transform of p plays no part and the matrix on top
    // of the stack takes the parent's place.
    zero->visit();
    EXPECT_EQ(zero->lastRenderer, services.renderer);
    EXPECT_EQ(journal.back(), "zero.draw:3");
    EXPECT_TRUE(sameMatrix(zero->lastTransform, translation(0, 9)));

    journal.clear();
    // The bare draw skips the visit and passes a fixed flag of 1, though nothing has changed since
    // the last draw.
    zero->draw();
    EXPECT_EQ(joined(journal), "zero.draw:1");
    EXPECT_TRUE(sameMatrix(zero->lastTransform, translation(0, 9)));
}

TEST_F(NodeVisitTest, ANormalizedPositionFollowsTheParentsSize) {
    p->setContentSize(Size(200, 100));
    zero->setPositionNormalized(Vec2(0.5f, 0.25f));
    setDrawing(true);
    p->visit(renderer, Mat4::IDENTITY, 0);
    // The fractions apply to the parent's size at the visit: 0.5 * 200 = 100 and 0.25 * 100 = 25.
    // With a 40 x 40 parent they give (20, 10).
    EXPECT_TRUE(zero->getPosition().equals(Vec2(100, 25)));
    EXPECT_TRUE(sameMatrix(zero->lastTransform, translation(100, 25)));

    p->setContentSize(Size(40, 40));
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_TRUE(zero->getPosition().equals(Vec2(20, 10)));

    // An absolute position turns it off for good.
    zero->setPosition(1, 1);
    p->setContentSize(Size(80, 80));
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_TRUE(zero->getPosition().equals(Vec2(1, 1)));

    // A root with a normalized position keeps its place.
    p->setPositionNormalized(Vec2(1, 1));
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_TRUE(p->getPosition().equals(Vec2::ZERO));
}

TEST_F(NodeVisitTest, ADrawThatChangesTheChildListDoesNotDerailTheVisit) {
    RecordingNode* extra = nullptr;
    // This runs in the middle of p's visit, after the negative child and before the others. The
    // added node must still draw in the same visit, and the removed one must only be cleaned up.
    p->onDraw = [&] {
        // Guards against adding a second node should p draw again.
        if (extra == nullptr) {
            extra = newNode("extra");
            p->addChild(extra, 0);
            extra->release();
        }
        p->removeChild(pos);
    };
    setDrawing(true);
    p->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal), "neg.draw:3, inner.draw:3, p.draw:3, pos.cleanup, zero.draw:3, extra.draw:3");
}

} // namespace
