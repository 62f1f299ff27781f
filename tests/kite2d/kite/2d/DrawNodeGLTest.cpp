// DrawNode drawn on Mesa under a private Xvfb through the real Renderer:
// filled shapes against reference pictures python3-cairo draws of the same
// shapes (with and without vertex array objects), hairlines and sized
// points read back, the node's opacity, the commands it queues and the
// uploads it makes.

#include "kite/2d/DrawNode.h"
#include "kite/base/Configuration.h"
#include "kite/base/GLCapabilitySource.h"
#include "kite/renderer/Renderer.h"

#include "DrawTestSupport.h"
#include "support/common/TempDir.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace kite2d;
using vltest::Rgba;

namespace {

const Rgba kBlack{0, 0, 0, 255};

// The real GL with the vertex-array-object extensions hidden, so the node
// takes the path of drivers without them.
class WithoutVAOs : public GLCapabilitySource {
public:
    const char* getString(unsigned int name) const override {
        const char* text = _real.getString(name);
        if (name != GL_EXTENSIONS || text == nullptr)
            return text;
        _filtered.clear();
        std::string all(text);
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find(' ', at);
            if (end == std::string::npos)
                end = all.size();
            const std::string word = all.substr(at, end - at);
            if (!word.empty() && word.find("vertex_array_object") == std::string::npos)
                _filtered += word + " ";
            at = end + 1;
        }
        return _filtered.c_str();
    }
    int getInteger(unsigned int name) const override { return _real.getInteger(name); }

private:
    CurrentGLContext _real;
    mutable std::string _filtered;
};

class DrawNodeGLTest : public drawtest::DrawGLTest {
protected:
    void TearDown() override {
        // Back to what the driver really offers.
        Configuration::getInstance()->gatherGPUInfo();
        DrawGLTest::TearDown();
    }
    // A new node, held by the test (released with the pool).
    DrawNode* newNode() {
        DrawNode* node = DrawNode::create(1.0f);
        EXPECT_NE(node, nullptr);
        return node;
    }
    vltest::TempDir dir{"kite-drawnode"};
};

class DrawNodePictureTest : public DrawNodeGLTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DrawNodeGLTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!GetParam())
            Configuration::getInstance()->gatherGPUInfo(WithoutVAOs());
        ASSERT_EQ(Configuration::getInstance()->supportsShareableVAO(), GetParam());
    }
};

// One scene of every filled shape, some overlapping with half alpha, on
// black. Coordinates avoid pixel centres on the edges, where the two
// rasterisers may break ties differently.
TEST_P(DrawNodePictureTest, FilledShapesMatchCairosPictureOfThem) {
    DrawNode* node = newNode();
    const Vec2 quad[] = {{30.3f, 30.2f}, {110.1f, 40.4f}, {100.2f, 120.3f}, {40.4f, 100.1f}};
    // Concave at its last corner: a fan from the first vertex covers the
    // sliver (0, 2, 3) outside the outline too, as the reference draws it.
    const Vec2 star[] = {{150.3f, 200.2f}, {235.1f, 230.4f}, {200.2f, 240.3f}, {180.4f, 215.1f}};
    node->drawDot(Vec2(48.3f, 200.2f), 30.0f, Color4F(1, 0, 0, 1));
    node->drawSegment(Vec2(110.2f, 220.3f), Vec2(220.1f, 150.4f), 12.0f, Color4F(0, 1, 0, 1));
    node->drawPolygon(quad, 4, Color4F(0, 0, 1, 1), 4.0f, Color4F(1, 1, 0, 1));
    node->drawPolygon(star, 4, Color4F(1, 0.5f, 0, 1), 0.0f, Color4F(0, 0, 0, 0));
    node->drawSolidCircle(Vec2(110.2f, 110.3f), 40.0f, 0.0f, 64, Color4F(1, 1, 1, 0.5f));
    node->drawTriangle(Vec2(130.4f, 20.2f), Vec2(250.3f, 30.1f), Vec2(200.2f, 100.4f), Color4F(0, 1, 1, 1));
    node->drawSolidRect(Vec2(150.4f, 110.3f), Vec2(240.2f, 140.1f), Color4F(1, 0, 1, 0.5f));

    node->draw(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    const vltest::PixelBlock ours = renderAndRead();
    drawtest::SavePicture(ours, GetParam() ? "drawnode_shapes_vao" : "drawnode_shapes_novao", dir.Path());
    EXPECT_EQ(vltest::TakeGLErrors(), "");

    // The circle as the node makes it: 64 rim points.
    std::string circle;
    for (int i = 0; i < 64; ++i) {
        const float a = 6.2831855f / 64 * i;
        circle += (i ? "," : "") + std::string("[") + std::to_string(40 * std::cos(a) + 110.2f) + "," +
                  std::to_string(40 * std::sin(a) + 110.3f) + "]";
    }
    // Colours as the node stores them (bytes, truncated), in 0..1.
    const std::string half = std::to_string(127 / 255.0);
    const std::string shapes = R"({"width": )" + std::to_string(width()) + R"(, "height": )" +
                               std::to_string(height()) + R"(, "background": [0, 0, 0, 1], "shapes": [
        {"dot": [48.3, 200.2], "radius": 30, "color": [1, 0, 0, 1]},
        {"segment": [[110.2, 220.3], [220.1, 150.4]], "radius": 12, "color": [0, 1, 0, 1]},
        {"polygon": [[30.3, 30.2], [110.1, 40.4], [100.2, 120.3], [40.4, 100.1]], "color": [0, 0, 1, 1],
         "border": 4, "border_color": [1, 1, 0, 1]},
        {"polygon": [[150.3, 200.2], [235.1, 230.4], [200.2, 240.3]], "color": [1, 0.5, 0, 1]},
        {"polygon": [[150.3, 200.2], [200.2, 240.3], [180.4, 215.1]], "color": [1, 0.5, 0, 1]},
        {"polygon": [)" + circle +
                               R"(], "color": [1, 1, 1, )" + half + R"(]},
        {"polygon": [[130.4, 20.2], [250.3, 30.1], [200.2, 100.4]], "color": [0, 1, 1, 1]},
        {"polygon": [[150.4, 110.3], [240.2, 110.3], [240.2, 140.1], [150.4, 140.1]], "color": [1, 0, 1, )" +
                               half + R"(]}
    ]})";
    const std::string reference = dir.File("reference.png");
    std::string why;
    ASSERT_TRUE(drawtest::DrawReference(shapes, reference, &why)) << why;

    const drawtest::Comparison c = drawtest::CompareWithReference(ours, reference, 24);
    ASSERT_EQ(c.error, "");
    // An acute tip is partly covered at every pixel of the reference, so
    // a whole GL pixel there has no match nearby: a few such pixels pass, a
    // misplaced or missing shape fails by hundreds.
    EXPECT_LE(c.misplaced, 4u) << "first: " << c.firstMisplaced << " (pictures in " << dir.Path() << ")";
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(c.sumRatio[channel], 1.0, 0.02) << "channel " << channel << ": the shapes' area";
    EXPECT_EQ(renderer->getDrawnBatches(), 1) << "one draw for all the triangles";
    EXPECT_EQ(renderer->getDrawnVertices(), node->getTriangleVertexCount());
}

INSTANTIATE_TEST_SUITE_P(VertexArrays, DrawNodePictureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithVAOs" : "WithoutVAOs";
                         });

TEST_F(DrawNodeGLTest, HairlinesArePixelRowsAndPointsSquaresOfTheirSize) {
    DrawNode* node = newNode();
    node->drawLine(Vec2(10, 40.5f), Vec2(100, 40.5f), Color4F(1, 0, 0, 1));
    node->drawPoint(Vec2(150, 150), 6, Color4F(0, 1, 0, 1));
    node->drawPoints(std::vector<Vec2>{{200.5f, 60.5f}}.data(), 1, Color4F(0, 0, 1, 1));
    node->draw(renderer, Mat4::IDENTITY, 0);
    vltest::PixelBlock block = renderAndRead();
    drawtest::SavePicture(block, "drawnode_lines_points", dir.Path());

    EXPECT_EQ(block.at(50, 40), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(block.at(50, 41), kBlack);
    EXPECT_EQ(block.at(50, 39), kBlack);
    EXPECT_EQ(block.at(5, 40), kBlack) << "the line starts at x = 10";
    // A 6-pixel point centred on (150, 150): pixels 147..152.
    EXPECT_EQ(block.at(147, 147), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(block.at(152, 152), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(block.at(146, 150), kBlack);
    EXPECT_EQ(block.at(153, 150), kBlack);
    EXPECT_EQ(block.at(200, 60), (Rgba{0, 0, 255, 255})) << "size 1 by default";
    EXPECT_EQ(block.at(201, 60), kBlack);
    EXPECT_EQ(renderer->getDrawnBatches(), 2) << "one draw for the points, one for the lines";

    // A wider line: the line width in pixels.
    node->clear();
    node->setLineWidth(3);
    node->drawLine(Vec2(10, 80.5f), Vec2(100, 80.5f), Color4F(1, 1, 1, 1));
    clearWindow();
    node->draw(renderer, Mat4::IDENTITY, 0);
    block = renderAndRead();
    for (int y : {79, 80, 81})
        EXPECT_EQ(block.at(50, y), (Rgba{255, 255, 255, 255})) << "row " << y;
    EXPECT_EQ(block.at(50, 78), kBlack);
    EXPECT_EQ(block.at(50, 82), kBlack);
}

TEST_F(DrawNodeGLTest, TheNodesOpacityAndTransformReachTheDraws) {
    DrawNode* node = newNode();
    node->drawSolidRect(Vec2(0, 0), Vec2(20, 20), Color4F(1, 1, 1, 1));
    node->drawLine(Vec2(0, 30.5f), Vec2(20, 30.5f), Color4F(1, 1, 1, 1));
    node->drawPoint(Vec2(10.5f, 40.5f), 1, Color4F(1, 1, 1, 1));
    node->setOpacity(102); // 0.4
    Mat4 moved;
    Mat4::createTranslation(100, 50, 0, &moved);
    node->draw(renderer, moved, 0);
    const vltest::PixelBlock block = renderAndRead();
    const Rgba faded{102, 102, 102, 255};
    EXPECT_TRUE(vltest::Near(block.at(110, 60), faded, 1)) << block.at(110, 60);
    EXPECT_TRUE(vltest::Near(block.at(110, 80), faded, 1)) << block.at(110, 80);
    EXPECT_TRUE(vltest::Near(block.at(110, 90), faded, 1)) << block.at(110, 90);
    EXPECT_EQ(block.at(10, 10), kBlack) << "drawn where the transform puts it";
}

TEST_F(DrawNodeGLTest, OnlyNonEmptyBuffersAreQueued) {
    DrawNode* empty = newNode();
    empty->draw(renderer, Mat4::IDENTITY, 0);
    renderAndRead();
    EXPECT_EQ(renderer->getDrawnBatches(), 0) << "an empty node queues nothing";

    DrawNode* node = newNode();
    node->drawDot(Vec2(10, 10), 5, Color4F(1, 0, 0, 1));
    renderer->clearDrawStats();
    node->draw(renderer, Mat4::IDENTITY, 0);
    renderAndRead();
    EXPECT_EQ(renderer->getDrawnBatches(), 1) << "triangles only";
    EXPECT_EQ(renderer->getDrawnVertices(), 6);

    node->drawLine(Vec2(0, 0), Vec2(5, 5), Color4F(1, 0, 0, 1));
    node->drawPoint(Vec2(3, 3), 2, Color4F(1, 0, 0, 1));
    renderer->clearDrawStats();
    node->draw(renderer, Mat4::IDENTITY, 0);
    renderAndRead();
    EXPECT_EQ(renderer->getDrawnBatches(), 3);
    EXPECT_EQ(renderer->getDrawnVertices(), 6 + 2 + 1);
}

TEST_F(DrawNodeGLTest, ABufferIsUploadedOnlyAfterItChanged) {
    DrawNode* node = newNode();
    node->drawDot(Vec2(10, 10), 5, Color4F(1, 0, 0, 1));
    node->drawLine(Vec2(0, 0), Vec2(5, 5), Color4F(1, 0, 0, 1));
    vltest::GLCallLog log;
    auto frame = [&] {
        log.Clear();
        node->draw(renderer, Mat4::IDENTITY, 0);
        renderAndRead();
        return log.CallsOf({"glBufferData"});
    };
    // The whole capacity goes up: 512 and 256 vertices of 20 bytes.
    EXPECT_EQ(drawtest::Lines(frame()),
              "glBufferData(34962, 10240, ptr, 35040)\nglBufferData(34962, 5120, ptr, 35040)\n");
    EXPECT_EQ(frame().size(), 0u) << "unchanged buffers stay as they are";
    node->drawDot(Vec2(20, 20), 5, Color4F(1, 0, 0, 1));
    EXPECT_EQ(drawtest::Lines(frame()), "glBufferData(34962, 10240, ptr, 35040)\n") << "the triangles only";
    node->clear();
    EXPECT_EQ(frame().size(), 0u) << "an emptied node draws (and uploads) nothing";
}

} // namespace
