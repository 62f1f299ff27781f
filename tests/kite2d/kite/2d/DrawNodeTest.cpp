// DrawNode's buffers on Mesa (init makes GL buffers, so these run with the
// test context): the vertices each shape adds and to which buffer, the
// growth of the storage, degenerate input that adds nothing, and the exact
// vertices of the shapes whose geometry the program relies on.

#include "kite/2d/DrawNode.h"
#include "kite/2d/PointArray.h"

#include "DrawTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <vector>

using namespace kite2d;

namespace {

// Opaque red, which the node stores as the bytes (255, 0, 0, 255).
const Color4F kRed(1, 0, 0, 1);

// Numbers of vertices, not of shapes. The braces in the table below follow this order, so {0, 0,
// 2} is one line and {0, 1, 0} one point.
struct Counts {
    int triangles, points, lines;
};

// Lets a failed EXPECT_EQ print the counts by name. It has to sit in the namespace of Counts for
// GoogleTest to find it.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "{triangles " << c.triangles << ", points " << c.points << ", lines " << c.lines << "}";
}

bool operator==(const Counts& a, const Counts& b) {
    return a.triangles == b.triangles && a.points == b.points && a.lines == b.lines;
}

Counts countsOf(const DrawNode* node) {
    return {node->getTriangleVertexCount(), node->getPointVertexCount(), node->getLineVertexCount()};
}

::testing::AssertionResult near(const Vec2& actual, const Vec2& expected, float tolerance = 1e-4f) {
    // The tolerance applies to x and y separately. A NaN fails too, since every comparison with it
    // is false.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual (" << actual.x << ", " << actual.y << "), expected (" << expected.x
                                         << ", " << expected.y << ")";
}

class DrawNodeTest : public drawtest::DrawGLTest {
protected:
    void SetUp() override {
        DrawGLTest::SetUp();
        if (HasFatalFailure())
            return;
        // The argument is the default line width, which clear() must bring back after a test has
        // changed it.
        node = DrawNode::create(2.0f);
        ASSERT_NE(node, nullptr);
        // The test takes a reference of its own, so the node lasts until TearDown.
        node->retain();
    }
    // TearDown runs even when SetUp failed, so node may still be null. The node made GL buffers,
    // hence its release before the base fixture is taken down.
    void TearDown() override {
        if (node)
            node->release();
        DrawGLTest::TearDown();
    }
    DrawNode* node = nullptr;
};

TEST_F(DrawNodeTest, ANewNodeHasItsCapacitiesAndGrowsByAtLeastDoubling) {
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    EXPECT_EQ(node->getPointCapacity(), 64);
    EXPECT_EQ(node->getLineCapacity(), 256);
    EXPECT_EQ(countsOf(node), (Counts{0, 0, 0}));

    // A fan of 202 points is 200 triangles: 600 vertices at once.
    std::vector<Vec2> fan;
    // The last angle is 201 * 0.031 = 6.23, just short of a full turn, so no two points of the fan
    // coincide.
    for (int i = 0; i < 202; ++i)
        fan.emplace_back(std::cos(i * 0.031f) * 50, std::sin(i * 0.031f) * 50);
    node->drawSolidPoly(fan.data(), static_cast<unsigned int>(fan.size()), kRed);
    EXPECT_EQ(node->getTriangleVertexCount(), 600);
    // Storage grows by the larger of its present capacity and the vertices being added. Here 600
    // do not fit in 512, and 600 is the larger, so 512 + 600 = 1112.
    EXPECT_EQ(node->getTriangleCapacity(), 1112) << "512 + 600";
    node->drawSolidPoly(fan.data(), static_cast<unsigned int>(fan.size()), kRed);
    EXPECT_EQ(node->getTriangleVertexCount(), 1200);
    // 600 + 600 = 1200 exceeds 1112, and this time the capacity is larger than the 600 added: 1112
    // + 1112 = 2224.
    EXPECT_EQ(node->getTriangleCapacity(), 2224) << "doubled on the next overflow";

    std::vector<Vec2> many(65, Vec2(1, 1));
    node->drawPoints(many.data(), 65, kRed);
    // One point more than fits: 65 is larger than the capacity of 64, so the growth is by 65 and
    // not by doubling.
    EXPECT_EQ(node->getPointCapacity(), 129) << "64 + 65";
    for (int i = 0; i < 129; ++i)
        node->drawLine(Vec2(0, 0), Vec2(1, 1), kRed);
    // 128 lines fill the 256 vertices exactly; the 129th needs two more and doubles the storage.
    EXPECT_EQ(node->getLineCapacity(), 512) << "256 + 256 when two vertices overflow it";

    node->clear();
    EXPECT_EQ(countsOf(node), (Counts{0, 0, 0}));
    EXPECT_EQ(node->getTriangleCapacity(), 2224) << "clear keeps the storage";
}

// One row of the table: a call on a fresh node and the vertices it must leave in each buffer. The
// name also becomes part of the test's name.
struct ShapeCase {
    const char* name;
    std::function<void(DrawNode*)> draw;
    Counts expected;
};

// Without this GoogleTest would print the parameter as raw bytes.
std::ostream& operator<<(std::ostream& out, const ShapeCase& c) { return out << c.name; }

// A zigzag of count points: (0, 0), (10, 10), (20, 0), (30, 10) for four. The table calls it
// inside its lambdas, so the array is made when the case runs and not during static
// initialisation.
PointArray* controlPoints(int count) {
    PointArray* points = PointArray::create(count);
    for (int i = 0; i < count; ++i)
        points->addControlPoint(Vec2(10.0f * i, (i % 2) * 10.0f));
    return points;
}

// Anticlockwise with y pointing up. The outline test relies on this winding for the side on which
// the normals lie.
const Vec2 kSquare[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Vec2 kPolyline[] = {{0, 0}, {10, 0}, {10, 10}};
// Goes out to (10, 0) and straight back: no mitre at the tip.
const Vec2 kSpike[] = {{0, 0}, {10, 0}, {5, 0}, {5, 5}};
const Color4F kBorder(0, 1, 0, 1);
// Differs from kBorder in its alpha alone; a width of 1 with this colour must add no outline.
const Color4F kNoBorder(0, 1, 0, 0);

// Triangles take three vertices and lines two. A fan of n points gives n - 2 triangles, so the
// square has 6 vertices, and its outline adds two triangles for each of four edges: 6 + 24 = 30. A
// segment is six triangles, its body and two caps. A circle of 10 segments is 10 chords and a
// closing line, 22 vertices; the line to the centre makes it 24. Curves add one line per segment.
const ShapeCase kShapes[] = {
    {"segment", [](DrawNode* n) { n->drawSegment(Vec2(0, 0), Vec2(10, 0), 2, kRed); }, {18, 0, 0}},
    {"dot", [](DrawNode* n) { n->drawDot(Vec2(5, 5), 3, kRed); }, {6, 0, 0}},
    {"triangle", [](DrawNode* n) { n->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), kRed); }, {3, 0, 0}},
    {"square", [](DrawNode* n) { n->drawPolygon(kSquare, 4, kRed, 0, kBorder); }, {6, 0, 0}},
    {"square, outlined", [](DrawNode* n) { n->drawPolygon(kSquare, 4, kRed, 1, kBorder); }, {30, 0, 0}},
    {"square, border colour transparent",
     [](DrawNode* n) { n->drawPolygon(kSquare, 4, kRed, 1, kNoBorder); },
     {6, 0, 0}},
    {"solid rect", [](DrawNode* n) { n->drawSolidRect(Vec2(0, 0), Vec2(4, 4), kRed); }, {6, 0, 0}},
    {"solid circle, 8 segments", [](DrawNode* n) { n->drawSolidCircle(Vec2(0, 0), 5, 0, 8, kRed); }, {18, 0, 0}},
    {"circle, 10 segments", [](DrawNode* n) { n->drawCircle(Vec2(0, 0), 5, 0, 10, false, kRed); }, {0, 0, 22}},
    {"circle, 10 segments, line to centre",
     [](DrawNode* n) { n->drawCircle(Vec2(0, 0), 5, 0, 10, true, kRed); },
     {0, 0, 24}},
    {"line", [](DrawNode* n) { n->drawLine(Vec2(0, 0), Vec2(1, 1), kRed); }, {0, 0, 2}},
    {"rect", [](DrawNode* n) { n->drawRect(Vec2(0, 0), Vec2(4, 4), kRed); }, {0, 0, 8}},
    {"rect of four points",
     [](DrawNode* n) { n->drawRect(Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0, 4), kRed); },
     {0, 0, 8}},
    {"open polyline of 3", [](DrawNode* n) { n->drawPoly(kPolyline, 3, false, kRed); }, {0, 0, 4}},
    {"closed polyline of 3", [](DrawNode* n) { n->drawPoly(kPolyline, 3, true, kRed); }, {0, 0, 6}},
    {"quad bezier, 5 segments",
     [](DrawNode* n) { n->drawQuadBezier(Vec2(0, 0), Vec2(5, 10), Vec2(10, 0), 5, kRed); },
     {0, 0, 10}},
    {"cubic bezier, 4 segments",
     [](DrawNode* n) { n->drawCubicBezier(Vec2(0, 0), Vec2(0, 10), Vec2(10, 10), Vec2(10, 0), 4, kRed); },
     {0, 0, 8}},
    {"cardinal spline, 8 segments",
     [](DrawNode* n) { n->drawCardinalSpline(controlPoints(4), 0.5f, 8, kRed); },
     {0, 0, 16}},
    {"catmull-rom, 3 segments", [](DrawNode* n) { n->drawCatmullRom(controlPoints(2), 3, kRed); }, {0, 0, 6}},
    {"point", [](DrawNode* n) { n->drawPoint(Vec2(1, 1), 4, kRed); }, {0, 1, 0}},
    {"points", [](DrawNode* n) { n->drawPoints(kSquare, 4, kRed); }, {0, 4, 0}},

    // Degenerate input adds nothing (no negative counts, no division by 0).
    {"polygon of 2 without outline", [](DrawNode* n) { n->drawPolygon(kSquare, 2, kRed, 0, kBorder); }, {0, 0, 0}},
    {"polygon of 2 with outline (it turns straight back)",
     [](DrawNode* n) { n->drawPolygon(kSquare, 2, kRed, 1, kBorder); },
     {0, 0, 0}},
    {"polygon of 0", [](DrawNode* n) { n->drawPolygon(kSquare, 0, kRed, 1, kBorder); }, {0, 0, 0}},
    {"polygon of -3", [](DrawNode* n) { n->drawPolygon(kSquare, -3, kRed, 1, kBorder); }, {0, 0, 0}},
    {"null polygon", [](DrawNode* n) { n->drawPolygon(nullptr, 4, kRed, 1, kBorder); }, {0, 0, 0}},
    {"outlined polygon with a 180-degree spike",
     [](DrawNode* n) { n->drawPolygon(kSpike, 4, kRed, 1, kBorder); },
     {0, 0, 0}},
    {"filled polygon with a spike (no outline, no mitre)",
     [](DrawNode* n) { n->drawPolygon(kSpike, 4, kRed, 0, kBorder); },
     {6, 0, 0}},
    {"solid poly of 2", [](DrawNode* n) { n->drawSolidPoly(kSquare, 2, kRed); }, {0, 0, 0}},
    {"solid circle, 0 segments", [](DrawNode* n) { n->drawSolidCircle(Vec2(0, 0), 5, 0, 0, kRed); }, {0, 0, 0}},
    {"solid circle, 2 segments", [](DrawNode* n) { n->drawSolidCircle(Vec2(0, 0), 5, 0, 2, kRed); }, {0, 0, 0}},
    {"circle, 0 segments", [](DrawNode* n) { n->drawCircle(Vec2(0, 0), 5, 0, 0, true, kRed); }, {0, 0, 0}},
    {"polyline of 0", [](DrawNode* n) { n->drawPoly(kPolyline, 0, true, kRed); }, {0, 0, 0}},
    {"open polyline of 1", [](DrawNode* n) { n->drawPoly(kPolyline, 1, false, kRed); }, {0, 0, 0}},
    {"closed polyline of 1", [](DrawNode* n) { n->drawPoly(kPolyline, 1, true, kRed); }, {0, 0, 2}},
    {"quad bezier, 0 segments",
     [](DrawNode* n) { n->drawQuadBezier(Vec2(0, 0), Vec2(5, 10), Vec2(10, 0), 0, kRed); },
     {0, 0, 0}},
    {"cubic bezier, 0 segments",
     [](DrawNode* n) { n->drawCubicBezier(Vec2(0, 0), Vec2(0, 10), Vec2(10, 10), Vec2(10, 0), 0, kRed); },
     {0, 0, 0}},
    {"cardinal spline without control points",
     [](DrawNode* n) { n->drawCardinalSpline(PointArray::create(0), 0.5f, 8, kRed); },
     {0, 0, 0}},
    {"cardinal spline of null", [](DrawNode* n) { n->drawCardinalSpline(nullptr, 0.5f, 8, kRed); }, {0, 0, 0}},
    {"cardinal spline, 0 segments",
     [](DrawNode* n) { n->drawCardinalSpline(controlPoints(4), 0.5f, 0, kRed); },
     {0, 0, 0}},
    {"no points", [](DrawNode* n) { n->drawPoints(nullptr, 4, kRed); }, {0, 0, 0}},
};

// Every row gets a node of its own from DrawNodeTest::SetUp, so counts start from zero.
class DrawNodeShapeTest : public DrawNodeTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(DrawNodeShapeTest, AddsItsVerticesToItsBuffer) {
    GetParam().draw(node);
    EXPECT_EQ(countsOf(node), GetParam().expected);
    // Whatever went in is finite.
    for (int i = 0; i < node->getTriangleVertexCount(); ++i) {
        // Texture coordinates are checked as well as positions, so a division by zero in working
        // out an outline would show up in either.
        const V2F_C4B_T2F& v = node->getTriangleVertices()[i];
        ASSERT_TRUE(std::isfinite(v.vertices.x) && std::isfinite(v.vertices.y) && std::isfinite(v.texCoords.u) &&
                    std::isfinite(v.texCoords.v))
            << "triangle vertex " << i;
    }
    for (int i = 0; i < node->getLineVertexCount(); ++i)
        ASSERT_TRUE(std::isfinite(node->getLineVertices()[i].vertices.x)) << "line vertex " << i;
}

// ValuesIn copies the rows, and each becomes a test of its own, so one failing shape does not hide
// the others.
INSTANTIATE_TEST_SUITE_P(Shapes, DrawNodeShapeTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                             // GoogleTest wants names of letters, digits and underscores, so
                             // "square, outlined" becomes "square__outlined". Names must stay
                             // unique after this: two rows that differ in punctuation alone would
                             // clash.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(DrawNodeTest, ClearRestoresTheDefaultLineWidth) {
    node->setLineWidth(5);
    EXPECT_EQ(node->getLineWidth(), 5.0f);
    node->drawDot(Vec2(0, 0), 1, kRed);
    node->clear();
    // The 2 given to create() in SetUp, not the 5 set above.
    EXPECT_EQ(node->getLineWidth(), 2.0f);
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    // Source and destination are compared one by one; after clear() the node blends for
    // premultiplied alpha.
    EXPECT_EQ(node->getBlendFunc().src, BlendFunc::ALPHA_PREMULTIPLIED.src);
    EXPECT_EQ(node->getBlendFunc().dst, BlendFunc::ALPHA_PREMULTIPLIED.dst);
}

TEST_F(DrawNodeTest, ASegmentIsARectangleWithCapsWhoseTextureCoordinatesRoundThem) {
    // Along +x from a to b, radius 2: n = (0, 1), t = (-1, 0).
    node->drawSegment(Vec2(10, 20), Vec2(30, 20), 2, Color4F(0, 0, 1, 0.5f));
    // Six triangles, two for each cap and two for the body, with the shared corners repeated
    // instead of indexed.
    ASSERT_EQ(node->getTriangleVertexCount(), 18);
    // The pointer leads into the node's own storage, so it is fetched after the drawing that might
    // make that storage grow.
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    struct Expected {
        Vec2 position, texCoords;
    };
    // P0..P7 of the cap beyond b, the body and the cap beyond a.
    const Vec2 p0(32, 18), p1(32, 22), p2(30, 18), p3(30, 22), p4(10, 18), p5(10, 22), p6(8, 18), p7(8, 22);
    // n is the unit normal and t points from b back towards a. A corner lies at its end of the
    // segment plus its texture coordinates times the radius: p0 = (30, 20) - ((0, 1) + (-1, 0)) *
    // 2 = (32, 18).
    const Vec2 n(0, 1), t(-1, 0);
    // The coordinates measure the distance from the end in radii. They have length 1 along the
    // sides of the body and the square root of 2 at the cap corners, so a cut at length 1 leaves
    // round caps.
    const Expected expected[18] = {
        {p0, -(n + t)}, {p1, n - t}, {p2, -n}, {p3, n},     {p1, n - t}, {p2, -n}, {p3, n},     {p4, -n},    {p2, -n},
        {p3, n},        {p4, -n},    {p5, n},  {p6, t - n}, {p4, -n},    {p5, n},  {p6, t - n}, {p7, t + n}, {p5, n},
    };
    for (int i = 0; i < 18; ++i) {
        EXPECT_TRUE(near(v[i].vertices, expected[i].position)) << "vertex " << i;
        EXPECT_TRUE(near(Vec2(v[i].texCoords.u, v[i].texCoords.v), expected[i].texCoords)) << "vertex " << i;
        // An alpha of 0.5 is 127.5 of 255, stored as 127; rounding would give 128.
        EXPECT_EQ(v[i].colors, Color4B(0, 0, 255, 127)) << "Color4B(Color4F) truncates; vertex " << i;
    }
}

TEST_F(DrawNodeTest, AnOutlineIsMitredBorderWidthOnEachSideOfTheEdges) {
    node->drawPolygon(kSquare, 4, kRed, 2, kBorder);
    // 6 for the fan, then 6 for each of the four edges, in that order; the indices below depend on
    // it.
    ASSERT_EQ(node->getTriangleVertexCount(), 30);
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    // The fan, in the fill colour with coordinates (0, 0).
    const Vec2 fan[6] = {kSquare[0], kSquare[1], kSquare[2], kSquare[0], kSquare[2], kSquare[3]};
    // Fan vertices carry zero texture coordinates, while those of the border have length 1.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(near(v[i].vertices, fan[i])) << "fan vertex " << i;
        EXPECT_EQ(v[i].colors, Color4B(255, 0, 0, 255));
        EXPECT_EQ(v[i].texCoords.u, 0.0f);
    }
    // The square winds anticlockwise, so the left normals point in: the
    // "inner" corners lie outside by (2, 2) at each corner and the "outer"
    // ones inside, a band 2 wide each side of every edge.
    Vec2 low(1e9f, 1e9f), high(-1e9f, -1e9f);
    // The box around all 24 border vertices. Its limits start far outside on the wrong side, so
    // the first vertex replaces them.
    for (int i = 6; i < 30; ++i) {
        low.x = std::min(low.x, v[i].vertices.x), low.y = std::min(low.y, v[i].vertices.y);
        high.x = std::max(high.x, v[i].vertices.x), high.y = std::max(high.y, v[i].vertices.y);
        EXPECT_EQ(v[i].colors, Color4B(0, 255, 0, 255));
        // Border coordinates are unit normals of the edges, not the longer mitre vectors, so their
        // length is 1 even at the corners.
        EXPECT_NEAR(std::hypot(v[i].texCoords.u, v[i].texCoords.v), 1.0f, 1e-5f) << "border vertex " << i;
    }
    // At (0, 0) the unit normals of the adjoining edges are (0, 1) and (1, 0). Their mitre is the
    // sum divided by one plus the dot product, (1, 1) / 1, and times the width 2 it moves the
    // corner to (-2, -2). For a spike the dot product is -1 and the divisor 0.
    EXPECT_TRUE(near(low, Vec2(-2, -2)));
    EXPECT_TRUE(near(high, Vec2(12, 12)));
    // First edge (0, 0) -> (10, 0), normal (0, 1): inner0 = (0, 0) - (1, 1) * 2,
    // inner1 = (10, 0) - (-1, 1) * 2, outer1 = (10, 0) + (-1, 1) * 2.
    EXPECT_TRUE(near(v[6].vertices, Vec2(-2, -2)));
    EXPECT_TRUE(near(v[7].vertices, Vec2(12, -2)));
    // Minus the normal of the first edge, since this vertex lies on the side the normal points
    // away from.
    EXPECT_TRUE(near(Vec2(v[6].texCoords.u, v[6].texCoords.v), Vec2(0, -1)));
    // The other side of the band: the corner (10, 0) moved inwards by the same mitre. The box
    // above cannot see this side.
    EXPECT_TRUE(near(v[8].vertices, Vec2(8, 2)));
}

TEST_F(DrawNodeTest, DotsPointsAndCurvesPutTheirValuesWhereTheProgramsReadThem) {
    node->drawDot(Vec2(5, 5), 3, kRed);
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    // The square around the centre, 5 - 3 = 2 to 5 + 3 = 8 each way, as two triangles sharing the
    // diagonal from (2, 2) to (8, 8).
    const Vec2 corners[6] = {{2, 2}, {2, 8}, {8, 8}, {2, 2}, {8, 8}, {8, 2}};
    // The same corners in radii from the centre, so the circle inscribed in the square has length
    // 1, as with the segment's caps.
    const Vec2 coords[6] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(near(v[i].vertices, corners[i])) << "dot vertex " << i;
        EXPECT_TRUE(near(Vec2(v[i].texCoords.u, v[i].texCoords.v), coords[i])) << "dot vertex " << i;
    }

    node->drawPoint(Vec2(1, 2), 7.5f, kRed);
    // Index 0 is right although a dot was drawn before: dots go to the triangle buffer and leave
    // the point buffer empty.
    EXPECT_EQ(node->getPointVertices()[0].texCoords.u, 7.5f) << "the point size rides in u";
    EXPECT_EQ(node->getPointVertices()[0].texCoords.v, 0.0f);

    // The quadratic curve through its midpoint, the last point exactly the
    // destination, chained as separate lines.
    node->drawQuadBezier(Vec2(0, 0), Vec2(5, 10), Vec2(10, 0), 2, kRed);
    const V2F_C4B_T2F* l = node->getLineVertices();
    // Two segments of two vertices; the joint is stored twice, as the end of one line and the
    // start of the next.
    ASSERT_EQ(node->getLineVertexCount(), 4);
    EXPECT_TRUE(near(l[0].vertices, Vec2(0, 0)));
    // Halfway the weights are 1/4, 1/2 and 1/4: x = 0 + 2.5 + 2.5 = 5 and y = 0 + 5 + 0 = 5.
    EXPECT_TRUE(near(l[1].vertices, Vec2(5, 5)));
    EXPECT_TRUE(near(l[2].vertices, Vec2(5, 5)));
    EXPECT_TRUE(near(l[3].vertices, Vec2(10, 0)));

    // A circle's last rim point repeats the first; the centre comes last.
    node->clear();
    node->drawCircle(Vec2(100, 50), 10, 0, 4, true, kRed);
    // Fetched again after the new drawing, since the storage may have moved if it grew.
    l = node->getLineVertices();
    ASSERT_EQ(node->getLineVertexCount(), 12);
    EXPECT_TRUE(near(l[0].vertices, Vec2(110, 50)));
    // A quarter turn of radius 10 from (110, 50). The looser tolerance allows for the rounding of
    // the sine and cosine of float angles.
    EXPECT_TRUE(near(l[1].vertices, Vec2(100, 60), 1e-3f));
    // The fourth chord ends at a full turn, where the computed sine is not exactly 0, so this is
    // near the first point but need not equal it bit for bit.
    EXPECT_TRUE(near(l[7].vertices, Vec2(110, 50), 1e-3f)) << "point 4 repeats point 0";
    EXPECT_TRUE(near(l[9].vertices, Vec2(100, 50))) << "then the centre";
    EXPECT_TRUE(near(l[11].vertices, Vec2(110, 50))) << "and the closing line to the first";
}

TEST_F(DrawNodeTest, ACardinalSplineStepsByOneOverTheControlPointCount) {
    // Control points on a line: the spline stays on it, from the first
    // point to the last, reaching the last piece only at the end.
    PointArray* points = PointArray::create(3);
    // Evenly spaced along y = 0, so x alone tells how far along the spline a step has come.
    for (float x : {0.0f, 30.0f, 60.0f})
        points->addControlPoint(Vec2(x, 0));
    node->drawCardinalSpline(points, 0.5f, 3, kRed);
    // Three segments, one line each, joined end to end.
    ASSERT_EQ(node->getLineVertexCount(), 6);
    const V2F_C4B_T2F* l = node->getLineVertices();
    // dt 0, 1/3, 2/3, 1 with delta 1/3: p = 0, 1, 2 at lt = 0, then the end.
    EXPECT_TRUE(near(l[0].vertices, Vec2(0, 0)));
    // This value pins the step down. With a spacing of 1/2, one over the number of pieces, a dt of
    // 1/3 would fall inside the first piece, short of x = 30.
    EXPECT_TRUE(near(l[1].vertices, Vec2(30, 0), 1e-3f));
    // The second step already reaches the last control point, so the third adds nothing to the
    // length and also ends at 60.
    EXPECT_TRUE(near(l[3].vertices, Vec2(60, 0), 1e-3f));
    EXPECT_TRUE(near(l[5].vertices, Vec2(60, 0), 1e-3f));
}

} // namespace
