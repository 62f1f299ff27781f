// Node transforms and point conversions against GLM: the node-to-parent
// matrix for every transform property (and their mixes), parent chains,
// inverses, affine forms, the bounding box and the screen-point hit test.

#include "kite/2d/Camera.h"
#include "kite/math/AffineTransform.h"

#include "GlmOracle.h"
#include "NodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kite2d;
using namespace nodetest;

namespace {

// The properties of one node, set through the node's setters and rebuilt in
// GLM the textbook way: translate, rotate (Euler quaternion, Z clockwise),
// scale, skew, then move the anchor to the origin.
struct Props {
    const char* what;
    float x = 0, y = 0, z = 0;
    float anchorX = 0, anchorY = 0, width = 0, height = 0;
    bool ignoreAnchor = false;
    float rotationX = 0, rotationY = 0, rotationZX = 0, rotationZY = 0;
    float scaleX = 1, scaleY = 1, scaleZ = 1;
    float skewX = 0, skewY = 0;
};

// Sets the properties on a fresh node in a fixed order. Only the two Z rotations depend on that
// order, because setRotation3D writes its z value to both Z-X and Z-Y.
void apply(Node* node, const Props& p) {
    node->setContentSize(Size(p.width, p.height));
    node->setAnchorPoint(Vec2(p.anchorX, p.anchorY));
    node->setPosition3D(Vec3(p.x, p.y, p.z));
    node->setIgnoreAnchorPointForPosition(p.ignoreAnchor);
    node->setRotation3D(Vec3(p.rotationX, p.rotationY, p.rotationZX));
    // Z-Y is set on its own only where it differs, and after setRotation3D, which would overwrite
    // it. For "rotation skew" both angles are 30 first, then Z-Y goes back to 0.
    if (p.rotationZY != p.rotationZX)
        node->setRotationSkewY(p.rotationZY);
    node->setScaleX(p.scaleX);
    node->setScaleY(p.scaleY);
    node->setScaleZ(p.scaleZ);
    node->setSkewX(p.skewX);
    node->setSkewY(p.skewY);
}

// Computes the expected node-to-parent matrix without calling the node. GLM indexes its matrices
// as [column][row], so mix[1][0] is the x part of the second column.
glm::mat4 oracle(const Props& p) {
    // The anchor is a fraction of the content size: 0.5, 0.5 on 100 x 50 gives the point (50, 25).
    const float ax = p.anchorX * p.width;
    const float ay = p.anchorY * p.height;
    glm::vec3 translation(p.x, p.y, p.z);
    // Adding the anchor here balances the final move by minus the anchor. In "anchor ignored" the
    // corner (0, 0) goes to (-50, -25), then by (60, 45) to (10, 20), which is the position
    // itself.
    if (p.ignoreAnchor)
        translation += glm::vec3(ax, ay, 0);
    // With two different Z angles the quaternion holds the X and Y tilts only and the Z turn comes
    // from the mix matrix below; with Z in both it would be applied twice.
    const bool skewed = p.rotationZX != p.rotationZY;
    // The Z angle is negated because a positive angle turns counterclockwise in GLM and clockwise
    // on a node.
    const glm::quat q(
        glm::vec3(glm::radians(p.rotationX), glm::radians(p.rotationY), skewed ? 0.0f : -glm::radians(p.rotationZX)));
    glm::mat4 rotation = glm::mat4_cast(q);
    if (skewed) {
        // The X axis turns by the Z-X angle, the Y axis by the Z-Y angle.
        const float a = -glm::radians(p.rotationZX);
        const float b = -glm::radians(p.rotationZY);
        glm::mat4 mix(1.0f);
        // Column 0, where the X axis lands, is built from b, and column 1, where the Y axis lands,
        // from a. With equal angles this is a plain rotation. For "rotation skew" (30 and 0)
        // column 0 stays (1, 0) and column 1 becomes (0.5, 0.866), so only the Y axis leans.
        mix[0][0] = std::cos(b);
        mix[1][0] = -std::sin(a);
        mix[0][1] = std::sin(b);
        mix[1][1] = std::cos(a);
        // The mix goes on the left, so the tilts act on a point first and the flat Z turn after
        // them.
        rotation = mix * rotation;
    }
    glm::mat4 skew(1.0f);
    // Skew X shifts x in proportion to y: at 20 degrees the point (0, 10) moves by 10 * tan 20,
    // about 3.64, to the right. Skew Y does the same to y in proportion to x.
    skew[1][0] = std::tan(glm::radians(p.skewX));
    skew[0][1] = std::tan(glm::radians(p.skewY));
    // The rightmost factor acts first: anchor to the origin, skew, scale, rotation, then
    // translation. In the "anchor" case the corner (0, 0) goes to (-50, -25) and ends at (-40,
    // -5).
    return glm::translate(glm::mat4(1.0f), translation) * rotation *
           glm::scale(glm::mat4(1.0f), glm::vec3(p.scaleX, p.scaleY, p.scaleZ)) * skew *
           glm::translate(glm::mat4(1.0f), glm::vec3(-ax, -ay, 0));
}

// The values fill Props by position, so the order of its fields matters, and fields left out keep
// their defaults. Other tests pick cases by index (2, 5, 7, 11, 12 and 13), so a new case belongs
// at the end. Case 5 is "rotation about the anchor", 11 is "skew" and 12 is "everything".
const Props kCases[] = {
    {"identity"},
    {"position", 10, 20, 3},
    {"anchor", 10, 20, 0, 0.5f, 0.5f, 100, 50},
    {"anchor ignored", 10, 20, 0, 0.5f, 0.5f, 100, 50, true},
    {"rotation", 5, 6, 0, 0, 0, 0, 0, false, 0, 0, 30, 30},
    {"rotation about the anchor", 5, 6, 0, 0.25f, 0.75f, 40, 20, false, 0, 0, -135, -135},
    {"rotation skew", 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 30, 0},
    {"rotation skew both", 7, 0, 0, 0.5f, 0.5f, 10, 10, false, 0, 0, 20, 65},
    {"rotation 3D", 1, 2, 3, 0, 0, 0, 0, false, 15, 25, 35, 35},
    {"tilt with rotation skew", 0, 0, 0, 0, 0, 0, 0, false, 10, -20, 5, 50},
    {"scale", 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 2, 3, 4},
    {"skew", 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 1, 1, 1, 20, -10},
    {"everything", 12, -7, 2, 0.3f, 0.6f, 64, 48, false, 5, 10, 40, 40, 1.5f, 0.5f, 2, 15, 25},
    {"everything, anchor ignored", 12, -7, 2, 0.3f, 0.6f, 64, 48, true, 0, 0, 20, 70, -1, 2, 1, -5, 8},
};

// Owns the parentless nodes of a test. A node from newNode comes with one reference, which keep()
// takes over; a child is released by the test itself once its parent holds it.
class NodeTransformTest : public DirectorTest {
protected:
    RecordingNode* keep(RecordingNode* node) {
        nodes.emplace_back(node);
        return node;
    }
    void TearDown() override {
        // Done by hand because members are destroyed only after TearDown has returned, and by then
        // the base class has already cleared the pool.
        nodes.clear();
        DirectorTest::TearDown();
    }
    // Nodes are reference counted, so the smart pointer gives its reference back and does not
    // delete the node.
    struct Release {
        void operator()(Node* node) const { node->release(); }
    };
    std::vector<std::unique_ptr<Node, Release>> nodes;
};

TEST_F(NodeTransformTest, EveryPropertyBuildsTheMatrixGlmBuilds) {
    for (const Props& p : kCases) {
        SCOPED_TRACE(p.what);
        // A fresh node for each case, so no property is left over from the case before.
        RecordingNode* node = keep(newNode(p.what));
        apply(node, p);
        EXPECT_TRUE(matrixNear(node->getNodeToParentTransform(), oracle(p)));
        EXPECT_TRUE(matrixNear(node->getParentToNodeTransform(), glm::inverse(oracle(p)), 1e-3f));

        const AffineTransform affine = node->getNodeToParentAffineTransform();
        const glm::mat4 m = oracle(p);
        // The affine form keeps the x and y rows of three columns: a and b are where the X axis
        // lands, c and d where the Y axis lands, tx and ty the translation. So x' = a * x + c * y
        // + tx.
        const float expected[6] = {m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]};
        const float actual[6] = {affine.a, affine.b, affine.c, affine.d, affine.tx, affine.ty};
        // The tolerance grows with values above 1: an expected 50 may be off by 0.05, an expected
        // 0.5 by 0.001.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-3f * std::fmax(1.0f, std::fabs(expected[i]))) << "affine " << i;
    }
}

TEST_F(NodeTransformTest, ChainsMultiplyUpToTheRootOrTheAncestor) {
    RecordingNode* root = keep(newNode("root"));
    RecordingNode* middle = newNode("middle");
    RecordingNode* leaf = newNode("leaf");
    root->addChild(middle);
    middle->addChild(leaf);
    // The parent holds its own reference from addChild, so the one from newNode is given back.
    // Only the root is kept, and the rest of the chain lives through it.
    middle->release();
    leaf->release();
    apply(root, kCases[12]);
    apply(middle, kCases[5]);
    apply(leaf, kCases[7]);
    // The root's matrix stands leftmost, since a point of the leaf passes through the leaf's
    // matrix first, then the middle's, then the root's.
    const glm::mat4 world = oracle(kCases[12]) * oracle(kCases[5]) * oracle(kCases[7]);

    EXPECT_TRUE(matrixNear(leaf->getNodeToWorldTransform(), world, 1e-3f));
    // With a null ancestor the product runs to the root, the same as the world transform.
    EXPECT_TRUE(matrixNear(leaf->getNodeToParentTransform(nullptr), world, 1e-3f));
    // The result maps into the ancestor's own space, so the ancestor's matrix is not part of it:
    // up to the middle node only the leaf's matrix is left, up to the root the middle's times the
    // leaf's.
    EXPECT_TRUE(matrixNear(leaf->getNodeToParentTransform(middle), oracle(kCases[7])));
    EXPECT_TRUE(matrixNear(leaf->getNodeToParentTransform(root), oracle(kCases[5]) * oracle(kCases[7]), 1e-3f));
    EXPECT_TRUE(matrixNear(leaf->getWorldToNodeTransform(), glm::inverse(world), 1e-3f));

    // The affine chain holds the x/y part of the same product (no tilts
    // here, so nothing of z leaks into it).
    RecordingNode* flatRoot = keep(newNode("flat"));
    RecordingNode* flatLeaf = newNode("flatLeaf");
    flatRoot->addChild(flatLeaf);
    flatLeaf->release();
    apply(flatRoot, kCases[5]);
    apply(flatLeaf, kCases[11]);
    const glm::mat4 flat = oracle(kCases[5]) * oracle(kCases[11]);
    const AffineTransform affine = flatLeaf->getNodeToWorldAffineTransform();
    EXPECT_NEAR(affine.a, flat[0][0], 1e-4f);
    EXPECT_NEAR(affine.b, flat[0][1], 1e-4f);
    EXPECT_NEAR(affine.c, flat[1][0], 1e-4f);
    EXPECT_NEAR(affine.d, flat[1][1], 1e-4f);
    EXPECT_NEAR(affine.tx, flat[3][0], 1e-3f);
    EXPECT_NEAR(affine.ty, flat[3][1], 1e-3f);
    const AffineTransform inverse = flatLeaf->getWorldToNodeAffineTransform();
    const glm::mat4 flatInverse = glm::inverse(flat);
    // Only the translation is compared, but it depends on the whole inverse: it is the old
    // translation, negated and sent through the inverted x/y part.
    EXPECT_NEAR(inverse.tx, flatInverse[3][0], 1e-3f);
    EXPECT_NEAR(inverse.ty, flatInverse[3][1], 1e-3f);
}

TEST_F(NodeTransformTest, PointsConvertThroughTheWorldTransform) {
    RecordingNode* root = keep(newNode("root"));
    RecordingNode* leaf = newNode("leaf");
    root->addChild(leaf);
    leaf->release();
    apply(root, kCases[5]);
    apply(leaf, kCases[12]);
    const glm::mat4 world = oracle(kCases[5]) * oracle(kCases[12]);
    // The anchor of case 12 in points is (0.3 * 64, 0.6 * 48) = (19.2, 28.8). The two AR
    // conversions below measure from this point and not from the node's corner.
    const Vec2 anchor = leaf->getAnchorPointInPoints();

    for (const Vec2 point : {Vec2(0, 0), Vec2(3, 4), Vec2(-20, 55.5f)}) {
        // Points lie in the node's z = 0 plane, and w = 1 lets the translation act on them.
        const glm::vec4 w = world * glm::vec4(point.x, point.y, 0, 1);
        const Vec2 toWorld = leaf->convertToWorldSpace(point);
        EXPECT_NEAR(toWorld.x, w.x, 1e-3f);
        EXPECT_NEAR(toWorld.y, w.y, 1e-3f);
        // The same numbers are now read as a world point at z = 0 and taken back with the inverse.
        const glm::vec4 n = glm::inverse(world) * glm::vec4(point.x, point.y, 0, 1);
        const Vec2 toNode = leaf->convertToNodeSpace(point);
        EXPECT_NEAR(toNode.x, n.x, 1e-3f);
        EXPECT_NEAR(toNode.y, n.y, 1e-3f);
        const Vec2 toNodeAR = leaf->convertToNodeSpaceAR(point);
        // Going into the node, the anchor is subtracted after the conversion, because the result
        // is in node space.
        EXPECT_NEAR(toNodeAR.x, n.x - anchor.x, 1e-3f);
        EXPECT_NEAR(toNodeAR.y, n.y - anchor.y, 1e-3f);
        // Going out, the anchor is added before the conversion, because the input is in node
        // space. The point (0, 0) therefore stands for (19.2, 28.8) in the node.
        const glm::vec4 wAR = world * glm::vec4(point.x + anchor.x, point.y + anchor.y, 0, 1);
        const Vec2 toWorldAR = leaf->convertToWorldSpaceAR(point);
        EXPECT_NEAR(toWorldAR.x, wAR.x, 1e-3f);
        EXPECT_NEAR(toWorldAR.y, wAR.y, 1e-3f);
    }
}

TEST_F(NodeTransformTest, TheWindowSpaceIsTheWorldSeenFromTheTopLeft) {
    director->setProjection(Director::Projection::_2D);
    RecordingNode* node = keep(newNode("n"));
    node->setPosition(100, 40);
    // In world space the point is (100 + 10, 40 + 20) = (110, 60). The window counts y down from
    // the top, so y becomes 320 - 60 = 260.
    const Vec2 window = node->convertToWindowSpace(Vec2(10, 20));
    EXPECT_NEAR(window.x, 110, 1e-3f);
    EXPECT_NEAR(window.y, viewSize.height - 60, 1e-3f);
}

TEST_F(NodeTransformTest, TheBoundingBoxHoldsTheTransformedCorners) {
    for (const Props& p : {kCases[2], kCases[5], kCases[11], kCases[13]}) {
        SCOPED_TRACE(p.what);
        RecordingNode* node = keep(newNode(p.what));
        apply(node, p);
        const glm::mat4 m = oracle(p);
        // The limits start inverted, so the first corner replaces all four of them.
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        // All four corners are needed: under the -135 degree turn of case 5 or the negative X
        // scale of case 13, the lowest x or y need not come from (0, 0).
        for (const glm::vec2 corner :
             {glm::vec2(0, 0), glm::vec2(p.width, 0), glm::vec2(0, p.height), glm::vec2(p.width, p.height)}) {
            const glm::vec4 c = m * glm::vec4(corner, 0, 1);
            minX = std::min(minX, c.x);
            minY = std::min(minY, c.y);
            maxX = std::max(maxX, c.x);
            maxY = std::max(maxY, c.y);
        }
        const Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.origin.x, minX, 1e-3f);
        EXPECT_NEAR(box.origin.y, minY, 1e-3f);
        EXPECT_NEAR(box.size.width, maxX - minX, 1e-3f);
        EXPECT_NEAR(box.size.height, maxY - minY, 1e-3f);
    }
}

TEST_F(NodeTransformTest, AnchoredPositionsPlaceTheAnchorOrTheCorner) {
    RecordingNode* node = keep(newNode("n"));
    node->setPosition(10, 20);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(Size(100, 50));
    const Mat4& m = node->getNodeToParentTransform();
    // Elements 12 to 14 hold the translation, as the matrix is stored by columns. The anchor (50,
    // 25) lands on the position (10, 20), so the corner lies at 10 - 50 = -40 and 20 - 25 = -5.
    EXPECT_FLOAT_EQ(m.m[12], -40);
    EXPECT_FLOAT_EQ(m.m[13], -5);
    EXPECT_FLOAT_EQ(m.m[14], 0);
    // From here the position places the corner. The anchor point itself keeps its value, as the
    // last check shows; it is only left out of the placement.
    node->setIgnoreAnchorPointForPosition(true);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 10);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[13], 20);
    EXPECT_TRUE(node->getAnchorPointInPoints().equals(Vec2(50, 25)));
}

TEST_F(NodeTransformTest, RotationsTurnClockwiseAndRotationSkewsKeepTheQuaternionFlat) {
    RecordingNode* node = keep(newNode("n"));
    node->setRotation(30);
    Vec3 turned;
    // The node has no position or size, so w = 1 adds no translation. The X axis ends at (cos 30,
    // -sin 30) = (0.866, -0.5), and a negative y means a clockwise turn.
    node->getNodeToParentTransform().transformVector(1, 0, 0, 1, &turned);
    EXPECT_NEAR(turned.x, std::cos(glm::radians(30.0f)), 1e-6f);
    EXPECT_NEAR(turned.y, -0.5f, 1e-6f) << "clockwise";
    EXPECT_FLOAT_EQ(node->getRotation(), 30);
    EXPECT_NEAR(node->getRotation3D().z, 30, 1e-4f);

    RecordingNode* skewed = keep(newNode("s"));
    // This sets the Z-X angle alone. The two Z angles now differ (30 and 0), so the quaternion
    // stays the identity, the same split that oracle() makes.
    skewed->setRotationSkewX(30);
    EXPECT_FLOAT_EQ(skewed->getRotation(), 30);
    EXPECT_FLOAT_EQ(skewed->getRotationSkewY(), 0);
    const Quaternion q = skewed->getRotationQuat();
    EXPECT_FLOAT_EQ(q.z, 0);
    EXPECT_FLOAT_EQ(q.w, 1);

    // Rotation Z-X already 30 (Z-Y 45): setRotation(30) changes nothing.
    skewed->setRotationSkewY(45);
    // A copy and not a reference, since the getter may return the node's own matrix, which a later
    // rebuild would change under the comparison.
    const Mat4 before = skewed->getNodeToParentTransform();
    skewed->setRotation(30);
    EXPECT_FLOAT_EQ(skewed->getRotationSkewY(), 45);
    // A tolerance of 0: the matrix must be exactly the same, not just close.
    EXPECT_TRUE(matrixNear(skewed->getNodeToParentTransform(), toGlm(before), 0));

    // A quaternion in: the Euler angles follow (Z-X = Z-Y).
    RecordingNode* turnedByQuat = keep(newNode("q"));
    // A turn of -50 degrees about +Z is clockwise, which the node reports as a rotation of +50.
    turnedByQuat->setRotationQuat(Quaternion(Vec3(0, 0, 1), glm::radians(-50.0f)));
    EXPECT_NEAR(turnedByQuat->getRotation(), 50, 1e-3f);
    EXPECT_NEAR(turnedByQuat->getRotationSkewY(), 50, 1e-3f);
}

TEST_F(NodeTransformTest, ScaleSettersCompareAndScaleTheColumns) {
    RecordingNode* node = keep(newNode("n"));
    // The form with two values sets X and Y only; the form with one value, used further down, sets
    // Z as well.
    node->setScale(2, 3);
    const Mat4& m = node->getNodeToParentTransform();
    // Without rotation or skew the scales stand on the diagonal, at elements 0, 5 and 10.
    EXPECT_FLOAT_EQ(m.m[0], 2);
    EXPECT_FLOAT_EQ(m.m[5], 3);
    EXPECT_FLOAT_EQ(m.m[10], 1) << "Z stays";
    // With different scales on X and Y, getScale gives the X one.
    EXPECT_FLOAT_EQ(node->getScale(), 2);
    node->setScale(5);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 5);
}

TEST_F(NodeTransformTest, NormalizedPositionsSetOnlyWhenTheValueChanges) {
    RecordingNode* parent = keep(newNode("parent"));
    parent->setContentSize(Size(200, 100));
    RecordingNode* fresh = newNode("fresh");
    RecordingNode* moved = newNode("moved");
    parent->addChild(fresh);
    parent->addChild(moved);
    fresh->release();
    moved->release();
    fresh->setPosition(7, 7);
    // The value equals the one a new node already stores, so the setter changes nothing and the
    // absolute position (7, 7) stays in force.
    fresh->setPositionNormalized(Vec2(0, 0));
    moved->setPositionNormalized(Vec2(0.5f, 0.5f));
    setDrawing(true);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_TRUE(fresh->getPosition().equals(Vec2(7, 7))) << "(0, 0) was stored already: not turned on";
    // The visit turns the fraction into points: 0.5 * 200 = 100 and 0.5 * 100 = 50.
    EXPECT_TRUE(moved->getPosition().equals(Vec2(100, 50)));

    // An absolute position turns the normalized one off but leaves its stored value. Setting (0.5,
    // 0.5) again therefore finds no change and does not turn it back on; otherwise the visit would
    // move the node to (200, 200).
    moved->setPosition(3, 3);
    moved->setPositionNormalized(Vec2(0.5f, 0.5f));
    parent->setContentSize(Size(400, 400));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_TRUE(moved->getPosition().equals(Vec2(3, 3))) << "the same value again changes nothing";
}

TEST_F(NodeTransformTest, AnAdditionalTransformFollowsTheNodesOwnAndGoesAway) {
    RecordingNode* node = keep(newNode("n"));
    const Props p = kCases[5];
    apply(node, p);
    node->setAdditionalTransform(nullptr);
    EXPECT_TRUE(matrixNear(node->getNodeToParentTransform(), oracle(p))) << "none to remove";

    const glm::mat4 extra =
        glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 9)) * glm::scale(glm::mat4(1.0f), glm::vec3(2, 2, 1));
    Mat4 extraMatrix(glm::value_ptr(extra));
    node->setAdditionalTransform(&extraMatrix);
    // The extra matrix stands on the right, so it acts on a point before the node's own transform
    // does.
    EXPECT_TRUE(matrixNear(node->getNodeToParentTransform(), oracle(p) * extra));
    EXPECT_TRUE(matrixNear(node->getParentToNodeTransform(), glm::inverse(oracle(p) * extra), 1e-3f));

    // A property change rebuilds the node's part under the same extra.
    node->setPositionX(-30);
    Props moved = p;
    moved.x = -30;
    // The extra must be in the product exactly once after the rebuild, neither lost nor multiplied
    // in again.
    EXPECT_TRUE(matrixNear(node->getNodeToParentTransform(), oracle(moved) * extra));

    // Affine form: a translation by (5, 6).
    node->setAdditionalTransform(AffineTransformMake(1, 0, 0, 1, 5, 6));
    EXPECT_TRUE(matrixNear(node->getNodeToParentTransform(),
                           oracle(moved) * glm::translate(glm::mat4(1.0f), glm::vec3(5, 6, 0))));

    node->setAdditionalTransform(nullptr);
    // No property changes between the removal and this read, so the removal itself has to bring
    // back the node's own matrix.
    EXPECT_TRUE(matrixNear(node->getNodeToParentTransform(), oracle(moved))) << "removed at once";
    EXPECT_TRUE(matrixNear(node->getParentToNodeTransform(), glm::inverse(oracle(moved)), 1e-3f));
}

TEST_F(NodeTransformTest, AGivenTransformHoldsUntilAPropertyChanges) {
    RecordingNode* node = keep(newNode("n"));
    node->setPosition(4, 4);
    // Read first so that an inverse of the old transform has been asked for; the check below then
    // shows that the given matrix does not leave that one in use.
    node->getParentToNodeTransform();
    const glm::mat4 given =
        glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0, 0, 1)) * glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    node->setNodeToParentTransform(Mat4(glm::value_ptr(given)));
    EXPECT_TRUE(matrixNear(node->getNodeToParentTransform(), given));
    EXPECT_TRUE(matrixNear(node->getParentToNodeTransform(), glm::inverse(given), 1e-3f))
        << "the inverse follows the given matrix";
    node->setSkewX(0); // unchanged value: still the given matrix
    EXPECT_TRUE(matrixNear(node->getNodeToParentTransform(), given));
    // A real change drops the given matrix as a whole. The expected result comes from the
    // properties alone, position (4, 4) and skew 1, with nothing of the given rotation or
    // translation.
    node->setSkewX(1);
    Props p{"skewed"};
    p.x = p.y = 4;
    p.skewX = 1;
    EXPECT_TRUE(matrixNear(node->getNodeToParentTransform(), oracle(p)));
}

// ---- the screen-point hit test

class ScreenPointTest : public NodeTransformTest {};

TEST_F(ScreenPointTest, RefusesWithoutACameraOrAnArea) {
    Owned<Camera> camera(retained(Camera::create()));
    // No valid call could be mistaken for this start value, so a refused call that still wrote a
    // hit would show.
    Vec3 hit(-1, -1, -1);
    EXPECT_FALSE(isScreenPointInRect(Vec2(1, 1), nullptr, Mat4::IDENTITY, Rect(0, 0, 10, 10), &hit));
    // A zero width is refused just as the negative height in the next call is, even with a camera
    // present.
    EXPECT_FALSE(isScreenPointInRect(Vec2(1, 1), camera.get(), Mat4::IDENTITY, Rect(0, 0, 0, 10), &hit));
    EXPECT_FALSE(isScreenPointInRect(Vec2(1, 1), camera.get(), Mat4::IDENTITY, Rect(0, 0, 10, -1), &hit));
    EXPECT_EQ(hit.x, -1) << "untouched";
}

TEST_F(ScreenPointTest, TheRayMeetsTheNodesPlaneWhereGlmSays) {
    // Both projections: under the default 3D camera the z = 0 plane is the
    // window one to one, as under the 2D one.
    for (Director::Projection projection : {Director::Projection::_2D, Director::Projection::_3D}) {
        SCOPED_TRACE(projection == Director::Projection::_2D ? "2D" : "3D");
        director->setProjection(projection);
        // Made inside the loop, after the projection is set, so that each round has a camera of
        // its own.
        Owned<Camera> camera(retained(Camera::create()));
        RecordingNode* node = keep(newNode("button"));
        node->setPosition(200, 150);
        node->setContentSize(Size(80, 40));
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setRotation(20);
        node->setScale(1.5f);
        const Rect rect(0, 0, 80, 40);
        const Mat4 worldToLocal = node->getWorldToNodeTransform();

        const glm::mat4 view = toGlm(camera->getViewMatrix());
        const glm::mat4 proj = toGlm(camera->getProjectionMatrix());
        const glm::vec4 viewport(0, 0, viewSize.width, viewSize.height);
        const glm::mat4 local = toGlm(worldToLocal);
        // One point at the centre, one inside near an edge and one outside. In node space (200,
        // 150) is the centre (40, 20). The point (150, 140) is (-50, -10) from it; turned back by
        // 20 degrees and divided by 1.5 that is about (-29.0, -17.7), so it lands near (11.0,
        // 2.3). The point (400, 20) lands near (194.9, -15.8).
        for (const Vec2 point : {Vec2(200, 150), Vec2(150, 140), Vec2(400, 20)}) {
            SCOPED_TRACE(std::to_string(point.x) + ", " + std::to_string(point.y));
            // GLM's ray: unproject the window point at both depths, into the
            // node's space, and meet the z = 0 plane there.
            const glm::vec3 nearWorld = glm::unProject(glm::vec3(point.x, point.y, -1), view, proj, viewport);
            const glm::vec3 farWorld = glm::unProject(glm::vec3(point.x, point.y, 1), view, proj, viewport);
            const glm::vec3 nearLocal = glm::vec3(local * glm::vec4(nearWorld, 1));
            const glm::vec3 farLocal = glm::vec3(local * glm::vec4(farWorld, 1));
            float distance = 0;
            const glm::vec3 direction = glm::normalize(farLocal - nearLocal);
            // The plane is tried with its normal both ways, so it does not matter from which side
            // the ray comes. The distance is the one from the call that succeeded.
            ASSERT_TRUE(glm::intersectRayPlane(nearLocal, direction, glm::vec3(0), glm::vec3(0, 0, 1), distance) ||
                        glm::intersectRayPlane(nearLocal, direction, glm::vec3(0), glm::vec3(0, 0, -1), distance));
            const glm::vec3 expected = nearLocal + direction * distance;

            Vec3 hit;
            const bool inside = isScreenPointInRect(point, camera.get(), worldToLocal, rect, &hit);
            // The hit is checked before the inside test and for the outside point too: it is
            // filled whenever the ray meets the plane, not only within the rectangle.
            EXPECT_TRUE(vecNear(hit, expected, 2e-3f));
            EXPECT_EQ(inside, expected.x >= 0 && expected.x <= 80 && expected.y >= 0 && expected.y <= 40);
            // The plane is the window one to one: the hit is the point in the
            // node's space.
            // The 3D camera's eye distance (height / 1.1566) is a rounded
            // 2 tan 30 degrees: its plane is the window to within 0.2 %.
            const float tolerance = projection == Director::Projection::_2D ? 0.01f : 0.5f;
            const Vec2 inNode = node->convertToNodeSpace(point);
            EXPECT_NEAR(hit.x, inNode.x, tolerance);
            EXPECT_NEAR(hit.y, inNode.y, tolerance);
        }
    }
}

} // namespace
