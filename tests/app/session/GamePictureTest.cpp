// The game picture in the main scene: pictures handed over into the game
// texture (in place, a new texture for a new size, refusals of buffers that
// do not fit), the texture made from a buffer, and the sprite's placement
// for screen, source and virtual-keyboard sizes.

#include "SceneTestSupport.h"

#include "app/scene/NativeUIMetrics.h"

#include "kite/2d/Sprite.h"
#include "kite/renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using VorteluneConnection::NativeFrameGeometry;

// Feeds hand-made pictures into the scene without any session. UploadGameFrame reads the bytes
// from the scene's frameBuffer and the size, aspect and number from a NativeFrameGeometry, then
// fills or replaces the game texture and places the sprite. Other tests call the steps on that
// path directly: making a texture, and computing scale and position. The red and blue swap is
// checked on a bare byte array, with no scene. Within a test the steps build on each other, so
// frame numbers and earlier placements matter to later checks.
NativeFrameGeometry Geometry(uint32_t width, uint32_t height, float aspect, uint32_t frame) {
    NativeFrameGeometry g;
    g.width = width;
    g.height = height;
    g.aspect = aspect;
    g.frameNumber = frame;
    return g;
}

// The cast comes first so that the whole product is computed in size_t. All four bytes of a pixel
// get the same shade.
std::vector<uint8_t> Picture(uint32_t width, uint32_t height, uint8_t shade) {
    return std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, shade);
}

class GamePictureTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(makeScene(), nullptr);
        // The sprite starts without a game picture; the first upload gives it its texture.
        scene->gameSprite = kite2d::Sprite::create();
        ASSERT_NE(scene->gameSprite, nullptr);
        scene->AddChildLayer(scene->gameSprite, SCREEN_LAYER_GAME, "GameTexture");
    }
    // The bytes must be in frameBuffer before the call, as UploadGameFrame gets only the geometry
    // as an argument. The result is true when the picture was taken, and false for a repeated
    // frame number or a misfit.
    bool upload(const NativeFrameGeometry& g, std::vector<uint8_t> bytes) {
        scene->frameBuffer = std::move(bytes);
        return scene->UploadGameFrame(g, nullptr);
    }
};

TEST_F(GamePictureTest, PicturesGoInPlaceANewSizeMakesANewTextureAndMisfitsAreSkipped) {
    // The first picture makes the texture.
    ASSERT_TRUE(upload(Geometry(320, 240, 4.0f / 3, 1), Picture(320, 240, 10)));
    // Kept so that the next upload of the same size can be shown to reuse this very texture.
    kite2d::Texture2D* first = scene->gameTexture;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(scene->gameSprite->getTexture(), first);
    EXPECT_EQ(scene->uploadedFrame, 1);
    EXPECT_TRUE(log.Contains("Frame buffer size changed from 0 to 307200 (320 x 240)"));
    EXPECT_TRUE(log.Contains("Frame invalid timer stopped, because valid frame arrived"));

    // The same frame again uploads nothing.
    EXPECT_FALSE(upload(Geometry(320, 240, 4.0f / 3, 1), Picture(320, 240, 20)));
    // The next one of the same size goes into the same texture.
    ASSERT_TRUE(upload(Geometry(320, 240, 4.0f / 3, 2), Picture(320, 240, 30)));
    EXPECT_EQ(scene->gameTexture, first);
    EXPECT_EQ(scene->uploadedFrame, 2);

    // A new size: a new texture, the sprite re-pointed and placed again.
    ASSERT_TRUE(upload(Geometry(640, 480, 4.0f / 3, 3), Picture(640, 480, 40)));
    // The new texture is recognised by its width, not by a changed address, since an allocator may
    // hand out a freed address again.
    ASSERT_NE(scene->gameTexture, nullptr);
    EXPECT_EQ(scene->gameTexture->getPixelsWide(), 640);
    EXPECT_EQ(scene->gameSprite->getTexture(), scene->gameTexture);
    // The sprite's rectangle has to grow with the texture; left at 320 x 240 it would show only a
    // part of the new picture.
    EXPECT_EQ(scene->gameSprite->getTextureRect().size.width, 640);
    EXPECT_FLOAT_EQ(scene->gameSprite->getScaleY(), GetNativeUISize().height / 480) << "fitted to the window";
    EXPECT_TRUE(log.Contains("Frame buffer size changed from 307200 to 1228800 (640 x 480)"));

    // Buffers that do not hold width x height x 4 bytes, and sides of 0.
    struct Misfit {
        const char* what;
        NativeFrameGeometry g;
        size_t bytes;
    };
    // A fitting buffer holds 640 x 480 x 4 = 1228800 bytes; the first three rows offer 1228799,
    // 1231360 and 921600. Each row has a new frame number, so it is refused for its size and not
    // as a repeat of the frame before.
    const Misfit misfits[] = {
        {"one byte short", Geometry(640, 480, 4.0f / 3, 4), 640u * 480 * 4 - 1},
        {"a row too many", Geometry(640, 480, 4.0f / 3, 5), 640u * 481 * 4},
        {"three bytes a pixel", Geometry(640, 480, 4.0f / 3, 6), 640u * 480 * 3},
        {"no width", Geometry(0, 480, 4.0f / 3, 7), 16},
        {"no height", Geometry(640, 0, 4.0f / 3, 8), 16},
        {"empty", Geometry(640, 480, 4.0f / 3, 9), 0},
    };
    for (const Misfit& m : misfits) {
        kite2d::Texture2D* before = scene->gameTexture;
        EXPECT_FALSE(upload(m.g, std::vector<uint8_t>(m.bytes, 7))) << m.what;
        EXPECT_EQ(scene->gameTexture, before) << m.what;
        // A refused frame leaves no trace in the counter: 3 is still the last picture that was
        // taken.
        EXPECT_EQ(scene->uploadedFrame, 3) << m.what;
    }
    // A refused frame offered again is logged once.
    EXPECT_FALSE(upload(Geometry(640, 0, 4.0f / 3, 8), std::vector<uint8_t>(16, 7)));
    // Frame 8 was refused in the table and again just now, with frame 9 refused in between, and
    // still has a single log line.
    EXPECT_EQ(log.Count("Frame 8 skipped"), 1u);
    EXPECT_EQ(log.Count("Frame 4 skipped"), 1u);
}

TEST_F(GamePictureTest, ATextureIsMadeOnlyFromABufferThatFitsOrFromNone) {
    struct Case {
        const char* what;
        NativeFrameGeometry g;
        size_t bytes;
        bool made;
    };
    // 8 x 4 pixels need 128 bytes, so 124 and 132 are refused, while an empty buffer is accepted
    // as a black picture. With a side of 0 the needed size is 0 too and the empty buffer would
    // match, so those rows show that the side itself is checked.
    const Case cases[] = {
        {"exact", Geometry(8, 4, 2, 1), 8 * 4 * 4, true},      {"empty: black", Geometry(8, 4, 2, 1), 0, true},
        {"short", Geometry(8, 4, 2, 1), 8 * 4 * 4 - 4, false}, {"long", Geometry(8, 4, 2, 1), 8 * 4 * 4 + 4, false},
        {"no width", Geometry(0, 4, 2, 1), 0, false},          {"no height", Geometry(8, 0, 2, 1), 0, false},
    };
    for (const Case& c : cases) {
        kite2d::Texture2D* t = VorteluneScene::createTexture(std::vector<uint8_t>(c.bytes, 200), c.g);
        EXPECT_EQ(t != nullptr, c.made) << c.what;
        if (t == nullptr)
            continue;
        EXPECT_EQ(t->getPixelsWide(), 8) << c.what;
        EXPECT_EQ(t->getPixelsHigh(), 4) << c.what;
        EXPECT_EQ(t->getContentSize().width, 8) << c.what;
        // The caller holds a reference to the texture it gets back and has to give it up.
        t->release();
    }
}

TEST_F(GamePictureTest, TheSpriteKeepsTheSourcesAspectCentredInTheSpaceAboveTheKeyboard) {
    struct Case {
        const char* what;
        kite2d::Size ui;
        NativeFrameGeometry g;
        float keyboardY, keyboardHeight; // height 0: no keyboard shown
        float scaleX, scaleY, x, y;
    };
    // The picture is shown height x aspect wide, and the tighter side sets the scale. 320 x 240 on
    // 1280 x 720 gives min(1280 / 320, 720 / 240) = 3; on the square the width decides, 1000 / 320
    // = 3.125. A 256 wide source needs 320 x 3 / 256 = 3.75 across. The keyboard's top is at 150 +
    // 300 / 2 = 300, so the scale is 420 / 240 = 1.75 and the centre 300 + 420 / 2 = 510.
    const Case cases[] = {
        {"pillar-boxed 4:3", {1280, 720}, Geometry(320, 240, 4.0f / 3, 1), 0, 0, 3, 3, 640, 360},
        {"letter-boxed on a square", {1000, 1000}, Geometry(320, 240, 4.0f / 3, 1), 0, 0, 3.125f, 3.125f, 500, 500},
        {"wide pixels: 256 shown as 320", {1280, 720}, Geometry(256, 240, 4.0f / 3, 1), 0, 0, 3.75f, 3, 640, 360},
        {"16:9 fills 16:9", {1280, 720}, Geometry(1280, 720, 16.0f / 9, 1), 0, 0, 1, 1, 640, 360},
        // The keyboard centred at 150, 300 high: 420 above it.
        {"above a keyboard", {1280, 720}, Geometry(320, 240, 4.0f / 3, 1), 150, 300, 1.75f, 1.75f, 640, 510},
    };
    for (const Case& c : cases) {
        kite2d::Node* keyboard = nullptr;
        if (c.keyboardHeight > 0) {
            keyboard = kite2d::Node::create("keyboard");
            keyboard->setContentSize(kite2d::Size(c.ui.width, c.keyboardHeight));
            keyboard->setPositionY(c.keyboardY);
            scene->AddChildLayer(keyboard, SCREEN_LAYER_VIRTUAL_KEYBOARD, "keyboard");
            // Makes the plain node count as the shown keyboard when the scene works out the free
            // space.
            scene->virtualKeyboardNodeForTests = keyboard;
        }
        scene->RecalculateNativeGameView(c.ui, c.g);
        EXPECT_FLOAT_EQ(scene->gameSprite->getScaleX(), c.scaleX) << c.what;
        EXPECT_FLOAT_EQ(scene->gameSprite->getScaleY(), c.scaleY) << c.what;
        EXPECT_FLOAT_EQ(scene->gameSprite->getPositionX(), c.x) << c.what;
        EXPECT_FLOAT_EQ(scene->gameSprite->getPositionY(), c.y) << c.what;
        if (keyboard != nullptr) {
            scene->RemoveChildLayer(keyboard, true);
            // Cleared along with the removal, so the scene keeps no pointer to a node it no longer
            // holds.
            scene->virtualKeyboardNodeForTests = nullptr;
        }
    }
}

TEST_F(GamePictureTest, ASourceOrScreenOfNoSizeLeavesTheScalesAsTheyWere) {
    // Sets the placement that the rows below must keep: scale 3, centred at x 640.
    scene->RecalculateNativeGameView(kite2d::Size(1280, 720), Geometry(320, 240, 4.0f / 3, 1));
    const kite2d::Size noHeight(1280, 0);
    struct Case {
        const char* what;
        kite2d::Size ui;
        NativeFrameGeometry g;
    };
    const Case cases[] = {
        {"no source height", {1280, 720}, Geometry(320, 0, 4.0f / 3, 1)},
        {"no source width", {1280, 720}, Geometry(0, 240, 4.0f / 3, 1)},
        {"no aspect", {1280, 720}, Geometry(320, 240, 0, 1)},
        {"a NaN aspect", {1280, 720}, Geometry(320, 240, std::nanf(""), 1)},
        {"no UI height", noHeight, Geometry(320, 240, 4.0f / 3, 1)},
        {"no UI at all", {0, 0}, Geometry(320, 240, 4.0f / 3, 1)},
    };
    // Nothing is reset between rows, so a scale spoiled by one row would also show in those after
    // it.
    for (const Case& c : cases) {
        scene->RecalculateNativeGameView(c.ui, c.g);
        EXPECT_FLOAT_EQ(scene->gameSprite->getScaleX(), 3) << c.what;
        EXPECT_FLOAT_EQ(scene->gameSprite->getScaleY(), 3) << c.what;
        // For a UI of 0 x 0 the centre would be 0, so 640 shows that the sprite was not moved
        // either.
        EXPECT_FLOAT_EQ(scene->gameSprite->getPositionX(), 640) << c.what;
    }
    // "NativeNode" keeps its scale for a UI of no height too.
    const float before = scene->nativeNode->getScale();
    scene->ScaleGameToScreen(Geometry(320, 0, 0, 1));
    // A source height and aspect of 0 can lead to 0 / 0, which is NaN in floating point. This
    // check names that case; the comparison below would fail on it too, as NaN equals nothing.
    EXPECT_FALSE(std::isnan(scene->nativeNode->getScale()));
    EXPECT_FLOAT_EQ(scene->nativeNode->getScale(), before);
}

TEST(DisconnectPicture, RedAndBlueSwapOnlyInAFourBytePictureOfExactlyItsSize) {
    struct Case {
        const char* what;
        // The length the function is told, apart from the real buffer, which has 20 bytes in every
        // row; so even the longest row stays inside it.
        size_t length;
        int width, height, bits;
        bool swapped;
    };
    // Only 2 x 2 x 4 = 16 bytes at 32 bits fits. The 12 bytes of the second row are right for 24
    // bits a pixel, so it is refused for its depth and not its length.
    const Case cases[] = {
        {"2 x 2 of 32 bits", 16, 2, 2, 32, true}, {"24 bits a pixel", 12, 2, 2, 24, false},
        {"a byte short", 15, 2, 2, 32, false},    {"a pixel too many", 20, 2, 2, 32, false},
        {"no width", 16, 0, 2, 32, false},        {"a negative height", 16, 2, -2, 32, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(20);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i);
        const std::vector<uint8_t> before = pixels;
        EXPECT_EQ(VorteluneScene::SwapRedAndBlue(pixels.data(), c.length, c.width, c.height, c.bits), c.swapped)
            << c.what;
        if (!c.swapped) {
            EXPECT_EQ(pixels, before) << c.what;
            continue;
        }
        // Bytes 0 and 2 of each pixel change places, while 1 and 3 stay. Bytes 16 to 19 lie past
        // the given length and must be untouched.
        EXPECT_EQ(pixels, (std::vector<uint8_t>{2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 16, 17, 18, 19}))
            << c.what;
    }
}

} // namespace
