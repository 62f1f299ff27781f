// DrawPrimitives on Mesa under a private Xvfb: immediate draws with the
// Director's matrices, read back and compared with pictures python3-cairo
// draws of the same shapes (its own Bézier curves for ours), the draw colour
// and point size, the vertex counts of the draws, and the program kept until
// free().

#include "kite/2d/DrawPrimitives.h"
#include "kite/2d/PointArray.h"
#include "kite/base/Director.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/Renderer.h"

#include "DrawTestSupport.h"
#include "support/common/TempDir.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace kite2d;
using vltest::Rgba;

namespace {

// What clearWindow leaves in each pixel, since its clear alpha of 1 reads back as 255.
const Rgba kBlack{0, 0, 0, 255};

// DrawPrimitives keeps its colour, point size and program in static state, so one test's settings
// would reach the next. SetUp therefore sets the colour and size afresh and TearDown gives the
// program back. The draws go straight to GL, so the tests call read() and never renderAndRead().
class DrawPrimitivesTest : public drawtest::DrawGLTest {
protected:
    void SetUp() override {
        DrawGLTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the lines below would run with no usable context or Director.
        if (HasFatalFailure())
            return;
        DrawPrimitives::setDrawColor4F(1, 1, 1, 1);
        DrawPrimitives::setPointSize(1);
        // Blending as the engine's 2D default leaves it: straight colours.
        glDisable(GL_BLEND);
    }
    void TearDown() override {
        // Runs before the base TearDown, which checks for GL errors, so an error raised by free()
        // still fails the test.
        DrawPrimitives::free();
        // The Director outlives the test, and one test below raises the scale to 2.
        director->setContentScaleFactor(1.0f);
        DrawGLTest::TearDown();
    }
    vltest::PixelBlock read() {
        glFinish();
        return vltest::ReadPixels(0, 0, width(), height());
    }
    // Returns JSON that is still open: the caller appends its shapes, separated by commas, and
    // closes the list and the object with "]}".
    std::string header(bool antialias) const {
        return R"({"width": )" + std::to_string(width()) + R"(, "height": )" + std::to_string(height()) +
               R"(, "background": [0, 0, 0, 1], "antialias": )" + (antialias ? "true" : "false") + R"(, "shapes": [)";
    }
    vltest::TempDir dir{"kite-drawprimitives"};
};

TEST_F(DrawPrimitivesTest, FilledShapesMatchCairosPictureOfThem) {
    const Vec2 quad[] = {{20.3f, 20.2f}, {110.1f, 30.4f}, {90.2f, 100.3f}, {30.4f, 90.1f}};
    // The corners of the quad and the rectangle lie off pixel centres and pixel borders, so
    // neither rasteriser has to break a tie at a corner.
    DrawPrimitives::drawSolidPoly(quad, 4, Color4F(0, 0, 1, 1));
    DrawPrimitives::drawSolidRect(Vec2(140.4f, 20.3f), Vec2(230.2f, 60.1f), Color4F(1, 0, 1, 1));
    // drawSolidCircle takes no colour of its own and uses the draw colour. The green of 128 goes
    // into the reference as 128 / 255, about 0.502, since the JSON colours run from 0 to 1.
    DrawPrimitives::setDrawColor4B(255, 128, 0, 255);
    // Radius 50 with scales 1.0 and 0.6 gives half axes of 50 and 30, the factors used for the rim
    // points below. The 0.3 is the starting angle in radians.
    DrawPrimitives::drawSolidCircle(Vec2(180.2f, 170.3f), 50.0f, 0.3f, 48, 1.0f, 0.6f);
    const vltest::PixelBlock ours = read();
    drawtest::SavePicture(ours, "drawprimitives_filled", dir.Path());

    // The ellipse as the rim points the fan runs through.
    std::string ellipse;
    // 48 points are enough because the polygon closes itself. The first one, at angle 0.3, is
    // about (227.97, 179.17): 50 * cos(0.3) + 180.2 and 30 * sin(0.3) + 170.3.
    for (int i = 0; i < 48; ++i) {
        const float a = 6.2831855f / 48 * i + 0.3f;
        ellipse += (i ? "," : "") + std::string("[") + std::to_string(50 * std::cos(a) + 180.2f) + "," +
                   std::to_string(30 * std::sin(a) + 170.3f) + "]";
    }
    const std::string shapes = header(true) + R"(
        {"polygon": [[20.3, 20.2], [110.1, 30.4], [90.2, 100.3], [30.4, 90.1]], "color": [0, 0, 1, 1]},
        {"polygon": [[140.4, 20.3], [230.2, 20.3], [230.2, 60.1], [140.4, 60.1]], "color": [1, 0, 1, 1]},
        {"polygon": [)" + ellipse +
                               R"(], "color": [1, )" + std::to_string(128 / 255.0) + R"(, 0, 1]}
    ]})";
    const std::string reference = dir.File("reference.png");
    std::string why;
    ASSERT_TRUE(drawtest::DrawReference(shapes, reference, &why)) << why;
    const drawtest::Comparison c = drawtest::CompareWithReference(ours, reference, 24);
    // Has to stop the test here: when the reference cannot be read the pixel counts stay 0, and
    // the checks on them would pass.
    ASSERT_EQ(c.error, "");
    // This also catches a fill that was left out, because a black pixel in the middle of a wide
    // shape has no black neighbour in the reference. The neighbourhood test forgives an edge that
    // is one pixel off all the way round, so the area ratio below limits that to 2 percent.
    EXPECT_EQ(c.misplaced, 0u) << "first: " << c.firstMisplaced;
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(c.sumRatio[channel], 1.0, 0.02) << "channel " << channel << ": the shapes' area";
    EXPECT_EQ(renderer->getDrawnBatches(), 3);
    // The quad and the rectangle have 4 vertices each, and the fan has one more than its 48
    // segments. The counters start at zero because SetUp clears them after its own frame.
    EXPECT_EQ(renderer->getDrawnVertices(), 4 + 4 + 49);
}

// Hairlines against cairo's 1-pixel strokes drawn without antialiasing,
// compared both ways so a missing piece fails as well as a misplaced one.
// The curves are cairo's own cubic Bézier curves (a quadratic one raised to
// the cubic with the same path), drawn by ours as 64 straight pieces.
TEST_F(DrawPrimitivesTest, LinesAndCurvesMatchCairosStrokes) {
    const Vec2 origin(20.2f, 150.3f), control(90.4f, 250.1f), destination(160.3f, 150.2f);
    const Vec2 c1(140.1f, 20.4f), c2(180.3f, 140.2f), c3(240.2f, 20.1f), c4(240.4f, 100.3f);
    const Vec2 zigzag[] = {{20.3f, 20.4f}, {60.2f, 100.1f}, {100.4f, 30.3f}};
    DrawPrimitives::drawLine(Vec2(10.2f, 120.3f), Vec2(120.4f, 140.2f));
    // Closed, so a third line runs from the last point back to the first, as "closed" asks of the
    // reference.
    DrawPrimitives::drawPoly(zigzag, 3, true);
    DrawPrimitives::drawQuadBezier(origin, control, destination, 64);
    DrawPrimitives::drawCubicBezier(c1, c2, c3, c4, 64);
    const vltest::PixelBlock ours = read();
    drawtest::SavePicture(ours, "drawprimitives_lines", dir.Path());

    auto point = [](const Vec2& p) { return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + "]"; };
    // The same quadratic as a cubic: controls 2/3 of the way to its control.
    const Vec2 q1 = origin + (control - origin) * (2.0f / 3.0f);
    // For example q2 is 160.3 + (90.4 - 160.3) * 2/3 = 113.7 across and 150.2 + (250.1 - 150.2) *
    // 2/3 = 216.8 up.
    const Vec2 q2 = destination + (control - destination) * (2.0f / 3.0f);
    const std::string shapes = header(false) + R"(
        {"polyline": [[10.2, 120.3], [120.4, 140.2]], "color": [1, 1, 1, 1]},
        {"polyline": [[20.3, 20.4], [60.2, 100.1], [100.4, 30.3]], "closed": true, "color": [1, 1, 1, 1]},
        {"curve": [)" + point(origin) +
                               "," + point(q1) + "," + point(q2) + "," + point(destination) +
                               R"(], "color": [1, 1, 1, 1]},
        {"curve": [)" + point(c1) +
                               "," + point(c2) + "," + point(c3) + "," + point(c4) +
                               R"(], "color": [1, 1, 1, 1]}
    ]})";
    const std::string reference = dir.File("reference.png");
    std::string why;
    ASSERT_TRUE(drawtest::DrawReference(shapes, reference, &why)) << why;
    const drawtest::Comparison c = drawtest::CompareWithReference(ours, reference, 24);
    ASSERT_EQ(c.error, "");
    EXPECT_EQ(c.misplaced, 0u) << "first: " << c.firstMisplaced;
    // Only this check notices a hairline that was not drawn. Our black pixels there have black
    // neighbours beside the reference's one-pixel line, so misplaced stays 0.
    EXPECT_EQ(c.missing, 0u) << "first: " << c.firstMissing;
    // Every line is white, so the three channels have equal sums and one is enough. The margin is
    // wider than for the fills because rasterisers may choose different pixels along a thin
    // slanted line.
    EXPECT_NEAR(c.sumRatio[0], 1.0, 0.15) << "the lines' length";
}

TEST_F(DrawPrimitivesTest, APolygonsFillKeepsTheDrawColourAndPointsTakeTheContentScale) {
    DrawPrimitives::setDrawColor4F(0, 1, 0, 1);
    const Vec2 square[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    DrawPrimitives::drawSolidPoly(square, 4, Color4F(1, 0, 0, 1));
    // A y of 20.5 is the centre of pixel row 20, so the line lights exactly the row read back at
    // (60, 20).
    DrawPrimitives::drawLine(Vec2(40, 20.5f), Vec2(80, 20.5f));

    // 2 points at a content scale of 2: 4 pixels wide, centred on the point.
    director->setContentScaleFactor(2.0f);
    DrawPrimitives::setPointSize(2);
    DrawPrimitives::drawPoint(Vec2(100, 100));
    const Vec2 more[] = {{150, 150}, {200, 200}};
    DrawPrimitives::drawPoints(more, 2);
    const vltest::PixelBlock block = read();

    EXPECT_EQ(block.at(20, 20), (Rgba{255, 0, 0, 255})) << "the fill's own colour";
    EXPECT_EQ(block.at(60, 20), (Rgba{0, 255, 0, 255})) << "the draw colour, unchanged by the fill";
    // Four pixels centred on x = 100 cover 98 to 102 as coordinates, which is pixels 98, 99, 100
    // and 101. Pixels 97 and 102 are the first ones outside and must stay black.
    for (int x : {98, 101})
        EXPECT_EQ(block.at(x, 100), (Rgba{0, 255, 0, 255})) << "x " << x;
    EXPECT_EQ(block.at(97, 100), kBlack);
    EXPECT_EQ(block.at(102, 100), kBlack);
    EXPECT_EQ(block.at(101, 98), (Rgba{0, 255, 0, 255}));
    // The last pixel of the second point in the array, which covers 198 to 201, so drawPoints must
    // have reached its final element at the full size.
    EXPECT_EQ(block.at(201, 201), (Rgba{0, 255, 0, 255}));
}

TEST_F(DrawPrimitivesTest, EachCallIsOneDrawOfItsVertices) {
    PointArray* spline = PointArray::create(3);
    spline->addControlPoint(Vec2(10, 10));
    spline->addControlPoint(Vec2(50, 80));
    spline->addControlPoint(Vec2(90, 10));
    vltest::GLCallLog log;
    // 8 segments take 9 rim points, the first repeated to close the circle. The line to the centre
    // adds a tenth vertex.
    DrawPrimitives::drawCircle(Vec2(100, 100), 20, 0, 8, true);
    DrawPrimitives::drawCircle(Vec2(100, 100), 20, 0, 8, false);
    DrawPrimitives::drawSolidCircle(Vec2(100, 100), 20, 0, 8);
    DrawPrimitives::drawCatmullRom(spline, 12);
    DrawPrimitives::drawRect(Vec2(10, 10), Vec2(20, 20));
    const Vec2 three[] = {{0, 0}, {10, 0}, {10, 10}};
    DrawPrimitives::drawPoly(three, 3, false);
    // Nothing to draw: no segments, no control points, no points.
    DrawPrimitives::drawCircle(Vec2(100, 100), 20, 0, 0, true);
    DrawPrimitives::drawSolidCircle(Vec2(100, 100), 20, 0, 0);
    DrawPrimitives::drawQuadBezier(Vec2(0, 0), Vec2(5, 5), Vec2(10, 0), 0);
    DrawPrimitives::drawCubicBezier(Vec2(0, 0), Vec2(5, 5), Vec2(5, 5), Vec2(10, 0), 0);
    DrawPrimitives::drawCardinalSpline(PointArray::create(0), 0.5f, 8);
    DrawPrimitives::drawCardinalSpline(nullptr, 0.5f, 8);
    DrawPrimitives::drawPoly(three, 0, true);
    // A count of 3 with no array: the pointer has to be checked as well as the count.
    DrawPrimitives::drawPoints(nullptr, 3);
    // The whole list is compared in order, so a draw issued by any of the eight empty calls above
    // would show up as an extra line.
    EXPECT_EQ(drawtest::Lines(log.CallsOf({"glDrawArrays"})),
              drawtest::Lines({
                  vltest::GLCall("glDrawArrays", GL_LINE_STRIP, 0, 10), // 9 rim points and the centre
                  vltest::GLCall("glDrawArrays", GL_LINE_STRIP, 0, 9),
                  vltest::GLCall("glDrawArrays", GL_TRIANGLE_FAN, 0, 9),
                  vltest::GLCall("glDrawArrays", GL_LINE_STRIP, 0, 13),
                  vltest::GLCall("glDrawArrays", GL_LINES, 0, 2),
                  vltest::GLCall("glDrawArrays", GL_LINES, 0, 2),
                  vltest::GLCall("glDrawArrays", GL_LINES, 0, 2),
                  vltest::GLCall("glDrawArrays", GL_LINES, 0, 2),
                  vltest::GLCall("glDrawArrays", GL_LINE_STRIP, 0, 3),
              }));
    // drawRect accounts for four of the nine, one for each side, and so for 8 of the 52 vertices.
    EXPECT_EQ(renderer->getDrawnBatches(), 9);
    EXPECT_EQ(renderer->getDrawnVertices(), 10 + 9 + 9 + 13 + 8 + 3);
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(DrawPrimitivesTest, TheProgramIsHeldUntilFreeAndFetchedAgainAfter) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(program, nullptr);
    // Drops a reference that may be held already, so that the count taken next is the one without
    // DrawPrimitives.
    DrawPrimitives::free();
    const unsigned int unheld = program->getReferenceCount();
    DrawPrimitives::init();
    EXPECT_EQ(program->getReferenceCount(), unheld + 1) << "retained by init";
    // A second init must not retain again, because a single free() gives back only one reference.
    DrawPrimitives::init();
    EXPECT_EQ(program->getReferenceCount(), unheld + 1) << "only once";
    DrawPrimitives::free();
    EXPECT_EQ(program->getReferenceCount(), unheld);

    // The next draw sets it up again, and draws.
    DrawPrimitives::setDrawColor4F(1, 1, 0, 1);
    DrawPrimitives::drawLine(Vec2(10, 50.5f), Vec2(60, 50.5f));
    // No init() was called since the last free(), so this reference was taken by the draw itself.
    EXPECT_EQ(program->getReferenceCount(), unheld + 1);
    EXPECT_EQ(read().at(30, 50), (Rgba{255, 255, 0, 255}));
}

} // namespace
