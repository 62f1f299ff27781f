// Layout clipping drawn for real: the engine's window on Mesa under a
// private Xvfb, the Director's real renderer, pixels read back before the
// swap. Each layout holds a red layer far larger than itself, so every red
// pixel outside the clip is a clipping fault.

#include "kite/2d/LayerColor.h"
#include "kite/ui/Layout.h"

#include "WindowSceneTestSupport.h"

#include <gtest/gtest.h>

using namespace kite2d;
using namespace kite2d::ui;
using namespace windowscene;
using vltest::Rgba;

namespace {

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};

class LayoutWindowTest : public WindowSceneTest {
protected:
    static Layout* clipping(Layout::ClippingType type, float w, float h, const Vec2& at) {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(w, h));
        layout->setPosition(at);
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        return layout;
    }
    static LayerColor* flood(const Color4B& colour, float w, float h, const Vec2& at) {
        LayerColor* layer = LayerColor::create(colour, w, h);
        layer->setPosition(at);
        return layer;
    }
    bool is(int x, int y, const Rgba& colour) const { return scene->picture.at(x, y) == colour; }
};

TEST_F(LayoutWindowTest, NestedScissorLayoutsDrawOnlyTheIntersectionAndALaterSpriteIsNotClipped) {
    Layout* outer = clipping(Layout::ClippingType::SCISSOR, 200, 100, Vec2(100, 100));
    Layout* inner = clipping(Layout::ClippingType::SCISSOR, 200, 100, Vec2(150, 50));
    inner->addChild(flood(Color4B(255, 0, 0, 255), 2000, 2000, Vec2(-1000, -1000)));
    Layout* outside = clipping(Layout::ClippingType::SCISSOR, 50, 50, Vec2(-400, -400));
    outside->addChild(flood(Color4B(255, 0, 0, 255), 2000, 2000, Vec2(-1000, -1000)));
    outer->addChild(inner);
    outer->addChild(outside);
    scene->addChild(outer);
    scene->addChild(flood(Color4B(0, 255, 0, 255), 100, 100, Vec2(1000, 500)));
    ASSERT_TRUE(frame());
    save("layout_scissor_nested");

    // World intersection: x 250..299, y 150..199.
    int redInside = 0, redOutside = 0;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) {
            if (!is(x, y, kRed))
                continue;
            if (x >= 250 && x <= 299 && y >= 150 && y <= 199)
                ++redInside;
            else
                ++redOutside;
        }
    EXPECT_EQ(redInside, 25 * 25) << "the intersection is not all red";
    EXPECT_EQ(redOutside, 0) << "red drawn outside the intersection";
    EXPECT_TRUE(is(1050, 550, kGreen)) << "the layer after the clipping layouts was clipped: "
                                       << scene->picture.at(1050, 550);
}

TEST_F(LayoutWindowTest, StencilClippingClipsARotatedLayoutAndSwitchingTypeRebuildsIt) {
    Layout* layout = clipping(Layout::ClippingType::STENCIL, 200, 200, Vec2(800, 400));
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setRotation(45);
    layout->addChild(flood(Color4B(255, 0, 0, 255), 2000, 2000, Vec2(-1000, -1000)));
    scene->addChild(layout);
    scene->addChild(flood(Color4B(0, 255, 0, 255), 100, 100, Vec2(1000, 550)));
    ASSERT_TRUE(frame());
    save("layout_stencil_rotated");
    // A diamond of half-diagonal 141 around (800, 400).
    EXPECT_TRUE(is(800, 400, kRed)) << scene->picture.at(800, 400);
    EXPECT_TRUE(is(930, 400, kRed)) << "inside the diamond, outside the unrotated box: " << scene->picture.at(930, 400);
    EXPECT_FALSE(is(705, 305, kRed)) << "a corner of the unrotated box is red";
    EXPECT_FALSE(is(800, 560, kRed)) << "above the diamond is red";
    EXPECT_TRUE(is(1050, 600, kGreen)) << "the layer after the clipping layout was clipped: "
                                       << scene->picture.at(1050, 600);

    // Scissor clips to the rotated layout's axis box from its a and d
    // entries; switching while on must drop the stencil and still clip.
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_EQ(layout->getClippingStencil(), nullptr);
    ASSERT_TRUE(frame());
    EXPECT_FALSE(is(100, 100, kRed)) << "nothing clips after the switch";
    layout->setClippingType(Layout::ClippingType::STENCIL);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(is(930, 400, kRed));
    EXPECT_FALSE(is(705, 305, kRed)) << "stencil clipping not rebuilt";
}

} // namespace
