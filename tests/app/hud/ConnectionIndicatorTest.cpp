// The connection-strength indicator in the engine's window: each level's
// picture read back, levels outside 0..4 keeping the picture, the scale
// kept over resizes, the place beside the avatar, and missing pictures.
#include "OverlayTestSupport.h"

#include "app/overlays/ConnectionStrengthIndicator.h"
#include "app/scene/NativeUIMetrics.h"
#include "kite/2d/Sprite.h"
#include "log/QVLogTopics.h"
#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"

using namespace kite2d;
using overlaytest::OverlayWindowTest;

namespace {

class ConnectionIndicator : public OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        savedLevel = LOG_CONNECTION_QUALITY;
        LOG_CONNECTION_QUALITY = IMPORTANT;
    }
    void TearDown() override {
        LOG_CONNECTION_QUALITY = savedLevel;
        OverlayWindowTest::TearDown();
    }
    // Lit bars of the picture on screen: the bars are 12 px wide with 4 px
    // gaps from 2 px in, their bottom rows at the picture's bottom edge.
    int LitBars(const ConnectionStrengthIndicator& indicator) const {
        const Vec2 origin = indicator.GetNode()->getPosition();
        const float scale = indicator.GetScale();
        int lit = 0;
        for (int bar = 0; bar < 4; ++bar) {
            const int x = static_cast<int>(origin.x + (2 + bar * 16 + 6) * scale);
            const int y = static_cast<int>(origin.y + 4 * scale);
            const vltest::Rgba c = scene->picture.at(x, y);
            // Unlit bars are a translucent grey; lit ones a strong colour.
            if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60)
                ++lit;
        }
        return lit;
    }

    int32_t savedLevel = 0;
    vltest::LogCapture log{TRACE};
    const Size ui{1280, 720};
};

TEST_F(ConnectionIndicator, ShowsEachLevelsPictureAndKeepsItForLevelsOutside0To4) {
    ConnectionStrengthIndicator indicator(scene, SCREEN_LAYER_HUD, 4, 120);
    EXPECT_EQ(indicator.GetLevel(), 4);
    EXPECT_TRUE(log.Contains("Connection: Updated from -1 to 4")) << log.Dump();
    EXPECT_EQ(indicator.GetNode()->getParent(), scene);
    EXPECT_EQ(indicator.GetNode()->getLocalZOrder(), SCREEN_LAYER_HUD);
    indicator.Recalculate(ui);
    for (int level : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        indicator.Update(level);
        ASSERT_EQ(indicator.GetNode()->getChildrenCount(), 1u);
        Sprite* shown = indicator.GetShownSprite();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getParent(), indicator.GetNode());
        EXPECT_EQ(shown->getName(), "SignalLevelIndicator");
        ASSERT_TRUE(frame());
        save("connection_level_" + std::to_string(level));
        EXPECT_EQ(LitBars(indicator), level);
    }
    log.Clear();
    for (int outside : {5, -1, 100}) {
        indicator.Update(outside);
        EXPECT_EQ(indicator.GetLevel(), 4);
        EXPECT_EQ(indicator.GetNode()->getChildrenCount(), 1u);
    }
    indicator.Update(4);
    EXPECT_TRUE(log.Contains("Connection: Unchanged at 4 vs 5"));
    EXPECT_TRUE(log.Contains("Connection: Unchanged at 4 vs -1"));
    EXPECT_TRUE(log.Contains("Connection: Unchanged at 4 vs 4"));
    ASSERT_TRUE(frame());
    EXPECT_EQ(LitBars(indicator), 4);
}

TEST_F(ConnectionIndicator, AResizeMovesThePictureButKeepsItsScale) {
    ConnectionStrengthIndicator indicator(scene, SCREEN_LAYER_HUD, 4, 120);
    indicator.Recalculate(ui);
    // Without touch and a size reference of 120: 30 pixels, at most twice
    // that, of a 48-pixel picture; at most 5 % of the height.
    const float scale = indicator.GetScale();
    EXPECT_FLOAT_EQ(scale, ScaleForMenuButton(ui, 48, 30));
    const float b = static_cast<float>(GetNativeUIBorder(ui));
    EXPECT_EQ(indicator.GetNode()->getPosition(), Vec2(1280 - 64 * scale - b, 720 - 48 * scale - b));
    const Size bigger(1920, 1080);
    indicator.Recalculate(bigger);
    EXPECT_FLOAT_EQ(indicator.GetScale(), scale);
    EXPECT_FLOAT_EQ(indicator.GetNode()->getScale(), scale);
    EXPECT_EQ(indicator.GetNode()->getPosition(), Vec2(1920 - 64 * scale - b, 1080 - 48 * scale - b));

    // Beside an avatar: at once, and back in the corner when it goes.
    indicator.PlaceBesideAvatar(Size(128, 128), ui);
    EXPECT_EQ(indicator.GetNode()->getPosition(),
              Vec2(1280 - (64 + b) - 64 * scale / 2 - b, 720 - 128 - 1.5f * 48 * scale - b));
    indicator.PlaceBesideAvatar(Size::ZERO, Size::ZERO);
    EXPECT_EQ(indicator.GetNode()->getPosition(), Vec2(1280 - 64 * scale - b, 720 - 48 * scale - b));
}

TEST_F(ConnectionIndicator, MissingPicturesLeaveNoChildAndNoZeroScale) {
    vltest::TempDir empty("indicator-empty");
    UseResources(empty.Path());
    ConnectionStrengthIndicator indicator(scene, SCREEN_LAYER_HUD, 4, 120);
    EXPECT_EQ(indicator.GetNode()->getChildrenCount(), 0u);
    EXPECT_EQ(indicator.GetShownSprite(), nullptr);
    indicator.Recalculate(ui);
    EXPECT_FLOAT_EQ(indicator.GetScale(), -1);
    EXPECT_TRUE(log.Contains("Connection indicator picture 'signal00.png' missing")) << log.Dump();
    ASSERT_TRUE(frame());
}

TEST_F(ConnectionIndicator, TheDestructorTakesTheNodeOffTheParent) {
    const size_t before = scene->getChildrenCount();
    {
        ConnectionStrengthIndicator indicator(scene, SCREEN_LAYER_HUD, 2, 120);
        EXPECT_EQ(scene->getChildrenCount(), before + 1);
    }
    EXPECT_EQ(scene->getChildrenCount(), before);
}

} // namespace
