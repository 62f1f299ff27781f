// Colour and opacity, cascading from parent to children and switched off.

#include "NodeTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace kite2d;
using namespace nodetest;

namespace kite2d {
// Checks the colour and opacity that nodes display on a chain of parent, child and grandchild. A
// displayed value is the node's own value times the parent's displayed value over 255, truncated
// at each level, and the parent's cascade flag decides whether that happens. The tests flip flags
// and own values link by link and compare the getters after each step. The stream operator makes
// failed colour comparisons readable, and argument-dependent lookup finds it in the colour's
// namespace.
inline std::ostream& operator<<(std::ostream& out, const Color3B& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
} // namespace kite2d

namespace {

class ColorNode : public RecordingNode {
public:
    using RecordingNode::RecordingNode;
    // Counts calls, so that a test can tell a propagated change from a setter that did nothing.
    void updateColor() override { ++colorUpdates; }
    int colorUpdates = 0;
};

class NodeColorTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        parent = new ColorNode(journal, "parent");
        child = adopt(parent, "child");
        grandchild = adopt(child, "grandchild");
    }
    void TearDown() override {
        parent->release();
        DirectorTest::TearDown();
    }
    ColorNode* adopt(Node* to, const char* name) {
        auto* node = new ColorNode(journal, name);
        to->addChild(node);
        node->release();
        return node;
    }
    ColorNode* parent = nullptr;
    ColorNode* child = nullptr;
    ColorNode* grandchild = nullptr;
};

TEST_F(NodeColorTest, OpacityCascadesOnlyThroughParentsThatCascade) {
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "no cascading yet";
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    // 128 x 128 / 255 = 64.25, truncated.
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getOpacity(), 128);
    grandchild->setOpacity(200);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 200) << "the child does not cascade";

    // Switching the flag on recomputes the grandchild at once, from the child's displayed 64; the
    // child's own 128 would give 100.
    child->setCascadeOpacityEnabled(true);
    // 200 x 64 / 255 = 50.2.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 50);
    parent->setOpacity(255);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 100) << "200 x 128 / 255 = 100.4";
    EXPECT_GT(grandchild->colorUpdates, 0);
}

TEST_F(NodeColorTest, SwitchingOpacityCascadeOffRestoresOwnValuesBelow) {
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    parent->setOpacity(100);
    child->setOpacity(200);
    // Truncation happens at each level: 150 x 78 / 255 is 45.9 and gives 45, whereas carrying
    // 78.43 on unrounded would give 46.
    grandchild->setOpacity(150);
    ASSERT_EQ(child->getDisplayedOpacity(), 78); // 200 x 100 / 255
    ASSERT_EQ(grandchild->getDisplayedOpacity(), 45); // 150 x 78 / 255

    // The parent still cascades, yet the child goes back to its own 200: switching opacity off
    // resets the node itself as well as its children.
    child->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 200) << "its own opacity";
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 150) << "255 from above";

    const int updates = child->colorUpdates;
    child->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->colorUpdates, updates) << "unchanged: nothing";
}

TEST_F(NodeColorTest, ColourCascadesPerChannel) {
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 128, 0));
    child->setColor(Color3B(200, 200, 200));
    // 200 x 255 / 255 = 200, 200 x 128 / 255 = 100.4 and 200 x 0 / 255 = 0, truncated.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 100, 0));
    EXPECT_EQ(child->getColor(), Color3B(200, 200, 200));
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE) << "the child does not cascade";
    child->setCascadeColorEnabled(true);
    // 255 x 200 / 255, 255 x 100 / 255, 255 x 0 / 255.
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B(200, 100, 0));
}

TEST_F(NodeColorTest, SwitchingColourCascadeOffWhitensChildrenButKeepsTheNodesOwn) {
    parent->setCascadeColorEnabled(true);
    child->setCascadeColorEnabled(true);
    parent->setColor(Color3B(100, 150, 200));
    child->setColor(Color3B(255, 255, 128));
    grandchild->setColor(Color3B(10, 20, 30));
    const Color3B childBefore = child->getDisplayedColor();
    ASSERT_EQ(childBefore, Color3B(100, 150, 100));

    // Unlike with opacity, the node keeps its cascaded colour. The grandchild is recomputed
    // against white: its red is 10 x 255 / 255 = 10, where it was 10 x 100 / 255 = 3.
    child->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), childBefore);
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B(10, 20, 30));
}

TEST_F(NodeColorTest, AChildAddedUnderACascadingParentTakesItsValues) {
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setColor(Color3B(0, 255, 51));
    parent->setOpacity(51);
    Owned<ColorNode> late(new ColorNode(journal, "late"));
    // Set before the node joins the tree, so addChild has to do the multiplying: 250 x 51 / 255 =
    // 50. Its own colour is still white, so it displays the parent's.
    late->setOpacity(250);
    parent->addChild(late.get());
    EXPECT_EQ(late->getDisplayedColor(), Color3B(0, 255, 51));
    EXPECT_EQ(late->getDisplayedOpacity(), 50);
    EXPECT_FALSE(late->isOpacityModifyRGB());
}

} // namespace
