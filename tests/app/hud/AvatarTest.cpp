// The avatar display in the engine's window, with pictures made by Pillow
// at test time: the circle cut of square and wide pictures read back from
// the screen, greyscale converted, text that is not base64, empty text,
// pictures that are not PNG or JPEG or too large, a second avatar of
// another size, and the connection indicator moved beside it at once.
#include "OverlayTestSupport.h"

#include "app/overlays/AvatarDisplay.h"
#include "app/overlays/AvatarPicture.h"
#include "app/overlays/ConnectionStrengthIndicator.h"
#include "app/scene/NativeUIMetrics.h"
#include "kite/2d/Sprite.h"
#include "kite/base/NodeSearch.h"
#include "kite/platform/Image.h"
#include "kite/renderer/Texture2D.h"
#include "support/common/LogCapture.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <cmath>

using namespace kite2d;
using overlaytest::OverlayWindowTest;

namespace {

// Base64 of a picture Pillow saves: `make` is a Python expression of an
// Image (with Image and ImageDraw imported), `format` Pillow's format name.
std::string Picture(const std::string& make, const std::string& format = "PNG") {
    // The expression is pasted into the script as it stands, so it has to be valid Python on one
    // line. The print ends without a newline because everything the script writes becomes the
    // base64 text handed to the avatar.
    const std::string script = "import base64, io\n"
                               "from PIL import Image, ImageDraw\n"
                               "im = " +
                               make +
                               "\n"
                               "out = io.BytesIO()\n"
                               "im.save(out, '" +
                               format +
                               "')\n"
                               "print(base64.b64encode(out.getvalue()).decode(), end='')\n";
    vltest::TempDir dir("avatar-picture");
    const std::string path = dir.WriteFile("make.py", script);
    std::string out;
    // EXPECT rather than ASSERT, since a function that returns a value cannot use the fatal form.
    // If Python or Pillow fails, the script is printed and the test goes on with whatever output
    // there was.
    EXPECT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) + " " + path, &out)) << script;
    return out;
}

// An opaque square of one colour: w x h.
std::string Solid(int w, int h, const char* colour = "(200, 30, 40)", const std::string& format = "PNG",
                  const char* mode = "RGB") {
    // The colour is Python source and has to suit the mode: a triple for RGB, one number for L, a
    // pair for LA. Solid(64, 64, "128", "PNG", "L") becomes Image.new('L', (64, 64), 128).
    return Picture(std::string("Image.new('") + mode + "', (" + std::to_string(w) + ", " + std::to_string(h) + "), " +
                       colour + ")",
                   format);
}

class Avatars : public OverlayWindowTest {
protected:
    // Made once the test's Director exists: its nodes keep that Director.
    void SetUp() override {
        OverlayWindowTest::SetUp();
        avatar = std::make_unique<AvatarDisplay>(host);
    }
    void TearDown() override {
        // The avatar goes before the base class tears down, because its nodes still refer to the
        // Director they were made with.
        avatar.reset();
        OverlayWindowTest::TearDown();
    }
    // The cut picture's alpha at (x, y), first row first.
    static int Alpha(const Image* image, int x, int y) {
        // Four bytes a pixel with alpha last, so this holds for RGBA8888 data only. In a picture
        // 100 wide, (50, 50) is at byte (50 * 100 + 50) * 4 + 3 = 20203.
        return image->getData()[(static_cast<size_t>(y) * image->getWidth() + x) * 4 + 3];
    }
    // Checks the cut against the geometry: pixels well inside the circle of
    // the picture's height, centred, are kept; pixels well outside cleared.
    static void ExpectCircle(const Image* image) {
        const int w = image->getWidth(), h = image->getHeight();
        // The radius comes from the height alone, so a picture wider than high loses its sides.
        // For 200 x 100 the circle has radius 50 about (100, 50) and spans columns 50 to 149.
        const double r = h / 2.0, cx = w / 2.0, cy = h / 2.0;
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Measured from the pixel's middle, hence the 0.5. Pixels within 1.5 of the edge
                // are left unchecked, so the cut may round either way there. At 100 x 100, pixel
                // (0, 0) lies 70.0 from the centre, beyond 51.5, and has to be clear.
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d < r - 1.5 && Alpha(image, x, y) != 255)
                    ++wrong;
                if (d > r + 1.5 && Alpha(image, x, y) != 0)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "pixels on the wrong side of the circle in " << w << " x " << h;
    }

    // A pointer, because the display can only be built in SetUp, after the base class has made its
    // Director.
    std::unique_ptr<AvatarDisplay> avatar;
    // Lines gather over the whole test, so a test that looks for a message from one particular
    // update clears the log first.
    vltest::LogCapture log{TRACE};
};

TEST_F(Avatars, ASquarePictureKeepsItsInscribedCircleOnScreen) {
    // Starting at -1 makes the size checks below fail if the callback is never called.
    Size reportedAvatar(-1, -1), reportedScreen(-1, -1);
    avatar->SetResizedCallback([&](const Size& a, const Size& s) {
        reportedAvatar = a;
        reportedScreen = s;
    });
    ASSERT_TRUE(avatar->UpdateFromBase64(Solid(100, 100))) << log.Dump();
    EXPECT_TRUE(log.Contains("UpdateUserDetails: Updating user avatar"));
    ASSERT_NE(avatar->GetImage(), nullptr);
    ExpectCircle(avatar->GetImage());
    EXPECT_EQ(Alpha(avatar->GetImage(), 0, 0), 0);
    EXPECT_EQ(Alpha(avatar->GetImage(), 50, 50), 255);

    Node* base = avatar->GetBase();
    EXPECT_EQ(base->getParent(), scene);
    EXPECT_EQ(base->getLocalZOrder(), SCREEN_LAYER_AVATAR);
    EXPECT_EQ(avatar->GetBackground()->getLocalZOrder(), -100);
    EXPECT_EQ(avatar->GetBackground()->getName(), "AvatarBackground");
    // 0.85 of the 128-pixel background's height.
    EXPECT_FLOAT_EQ(avatar->GetAvatarScale(), 128 * 0.85f / 100);
    // The base sits at the background's centre, 64 being half of its 128 pixels. The border is
    // taken twice from the right edge but once from the top.
    const float b = static_cast<float>(GetNativeUIBorder(Size(1280, 720)));
    EXPECT_EQ(base->getPosition(), Vec2(1280 - 2 * b - 64, 720 - b - 64));
    // The size reported is that of the 128-pixel background, not of the 100-pixel picture; whoever
    // places things beside the avatar has to clear the whole frame.
    EXPECT_TRUE(reportedAvatar.equals(Size(128, 128)));
    EXPECT_TRUE(reportedScreen.equals(Size(1280, 720)));

    ASSERT_TRUE(frame());
    save("avatar_square");
    // The centre is the picture's colour; the corners of its square, cut
    // away, show the background's dark inside (radius 58 of 64, the avatar's
    // circle 54.4).
    const int cx = static_cast<int>(base->getPosition().x), cy = static_cast<int>(base->getPosition().y);
    // Half the picture's side as drawn: 50 * 1.088 = 54.4, which is also the radius of the cut
    // circle on screen.
    const float half = 50 * avatar->GetAvatarScale();
    EXPECT_TRUE(vltest::Near(scene->picture.at(cx, cy), vltest::Rgba{200, 30, 40, 255}, 3))
        << scene->picture.at(cx, cy);
    // An uncut square would reach 54.4 along each axis and so cover a point 40 across and 40 up.
    // Only the cut leaves that point, 56.6 from the centre, to the background.
    const int corner = 40; // radius 56.6 on the diagonal
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            const vltest::Rgba c = scene->picture.at(cx + sx * corner, cy + sy * corner);
            EXPECT_FALSE(vltest::Near(c, vltest::Rgba{200, 30, 40, 255}, 60)) << c << " at corner " << sx << ", " << sy;
        }
    // The opposite check: 54 - 3 = 51 pixels straight along y is still inside the circle, so the
    // picture has to show there. Together with the corners this pins the circle's size from both
    // sides.
    EXPECT_TRUE(
        vltest::Near(scene->picture.at(cx, cy + static_cast<int>(half) - 3), vltest::Rgba{200, 30, 40, 255}, 6));
}

TEST_F(Avatars, AWidePictureIsCutToACentredCircleOfItsHeight) {
    ASSERT_TRUE(avatar->UpdateFromBase64(Solid(200, 100)));
    const Image* image = avatar->GetImage();
    ASSERT_EQ(image->getWidth(), 200);
    ExpectCircle(image);
    // Columns 10 and 189 mirror each other in a width of 200, so a circle that is off centre or
    // stretched to the width shows up on one side or both.
    for (int y = 0; y < 100; ++y) {
        EXPECT_EQ(Alpha(image, 10, y), 0);
        EXPECT_EQ(Alpha(image, 189, y), 0);
    }
    EXPECT_EQ(Alpha(image, 100, 50), 255);
    ASSERT_TRUE(frame());
    save("avatar_wide");
}

TEST_F(Avatars, GreyAndJPEGPicturesAreAcceptedAsRGBA) {
    struct Case {
        const char* what;
        std::string data;
        vltest::Rgba centre;
    };
    const Case cases[] = {
        {"8-bit grey PNG", Solid(64, 64, "128", "PNG", "L"), {128, 128, 128, 255}},
        {"grey and alpha PNG", Solid(64, 64, "(90, 255)", "PNG", "LA"), {90, 90, 90, 255}},
        {"JPEG", Solid(64, 64, "(30, 200, 40)", "JPEG"), {30, 200, 40, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(avatar->UpdateFromBase64(c.data)) << log.Dump();
        const Image* image = avatar->GetImage();
        EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
        ExpectCircle(image);
        // The middle pixel, (32 * 64 + 32) * 4 = 8320 bytes in. Grey input has to come out with
        // equal red, green and blue; the tolerance of 3 leaves room for JPEG's lossy colours.
        const unsigned char* p = image->getData() + (32 * 64 + 32) * 4;
        EXPECT_NEAR(p[0], c.centre.r, 3);
        EXPECT_NEAR(p[1], c.centre.g, 3);
        EXPECT_NEAR(p[2], c.centre.b, 3);
    }
}

TEST_F(Avatars, UndecodableTextKeepsTheAvatarEmptyTextClearsIt) {
    // Counts only reports where both sizes are zero, which is how the callback is told that the
    // avatar has gone.
    int cleared = 0;
    avatar->SetResizedCallback([&](const Size& a, const Size& s) {
        if (a.equals(Size::ZERO) && s.equals(Size::ZERO))
            ++cleared;
    });
    ASSERT_TRUE(avatar->UpdateFromBase64(Solid(100, 100)));
    Sprite* shown = avatar->GetAvatar();
    for (const char* text : {"@@@@", "!", "===="}) {
        SCOPED_TRACE(text);
        log.Clear();
        EXPECT_FALSE(avatar->UpdateFromBase64(text));
        EXPECT_TRUE(log.Contains("UpdateUserDetails: Could not decode avatar data.")) << log.Dump();
        // The same sprite pointer shows that the refused text left the earlier avatar in place,
        // although the update returned false.
        EXPECT_EQ(avatar->GetAvatar(), shown);
    }
    EXPECT_EQ(cleared, 0);
    // Empty text also returns false, so the result alone does not tell a refusal from a clear. The
    // sprite, the detached base and the zero report do.
    EXPECT_FALSE(avatar->UpdateFromBase64(""));
    EXPECT_TRUE(log.Contains("Blank avatar data supplied"));
    EXPECT_TRUE(log.Contains("ClearAvatarDetails: User avatar cleared"));
    EXPECT_EQ(avatar->GetAvatar(), nullptr);
    EXPECT_EQ(avatar->GetBase()->getParent(), nullptr);
    // A scale of -1 marks that no avatar is shown. The base node itself lives on without a parent,
    // ready for the next picture.
    EXPECT_FLOAT_EQ(avatar->GetAvatarScale(), -1);
    EXPECT_EQ(cleared, 1);
    ASSERT_TRUE(frame());
}

// Only PNG and JPEG, by their signatures, within the size limits; each
// refusal clears the avatar.
TEST_F(Avatars, PicturesThatAreNotPNGOrJPEGOrTooLargeAreRefused) {
    struct Case {
        const char* what;
        std::string data;
    };
    const std::string png = Solid(8, 8);
    // The cut PNG keeps a multiple of four characters, so its text is still whole base64 groups
    // and the fault lies in the picture: a length of 110 would give 110 / 2 / 4 * 4 = 52. The wide
    // PNG is one pixel over the limit in width and only 2 high.
    const Case cases[] = {
        {"GIF", Solid(16, 16, "(1, 2, 3)", "GIF")},
        {"BMP", Solid(16, 16, "(1, 2, 3)", "BMP")},
        {"TIFF", Solid(16, 16, "(1, 2, 3)", "TIFF")},
        {"a PNG too wide", Solid(kMaxAvatarSide + 1, 2)},
        {"a PNG cut short", png.substr(0, png.size() / 2 / 4 * 4)},
        {"text, not a picture", "aGVsbG8gd29ybGQ="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good avatar is put up before each case, so the null sprite afterwards proves that this
        // refusal cleared it.
        ASSERT_TRUE(avatar->UpdateFromBase64(Solid(100, 100)));
        log.Clear();
        EXPECT_FALSE(avatar->UpdateFromBase64(c.data));
        EXPECT_TRUE(log.Contains("UpdateUserDetails: Unrecognised image data/format")) << log.Dump();
        EXPECT_EQ(avatar->GetAvatar(), nullptr);
    }
    // Text past the limit is not even decoded; the avatar stays.
    ASSERT_TRUE(avatar->UpdateFromBase64(Solid(100, 100)));
    log.Clear();
    // A is a base64 character, so the length is what gets refused here. Unlike a decoded picture
    // that is refused, this leaves the avatar showing.
    EXPECT_FALSE(avatar->UpdateFromBase64(std::string(kMaxAvatarBase64Length + 4, 'A')));
    EXPECT_TRUE(log.Contains("UpdateUserDetails: Could not decode avatar data."));
    EXPECT_NE(avatar->GetAvatar(), nullptr);
}

TEST_F(Avatars, ASecondAvatarOfAnotherSizeGetsItsOwnRectangleAndScale) {
    ASSERT_TRUE(avatar->UpdateFromBase64(Solid(100, 100)));
    Sprite* sprite = avatar->GetAvatar();
    ASSERT_TRUE(avatar->UpdateFromBase64(Solid(64, 32, "(20, 20, 220)")));
    // The sprite is reused, so the first picture's content size and texture rectangle would stay
    // on it unless the update sets them again.
    EXPECT_EQ(avatar->GetAvatar(), sprite);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(64, 32))) << sprite->getContentSize().width;
    EXPECT_TRUE(sprite->getTextureRect().size.equals(Size(64, 32)));
    // Scaled by height, not width: 128 * 0.85 / 32 = 3.4. The circle is therefore 108.8 pixels
    // across on screen, the same as for the 100-pixel picture.
    EXPECT_FLOAT_EQ(avatar->GetAvatarScale(), 128 * 0.85f / 32);
    EXPECT_FLOAT_EQ(sprite->getScale(), 128 * 0.85f / 32);
    ASSERT_TRUE(frame());
    save("avatar_second");
    const Vec2 c = avatar->GetBase()->getPosition();
    EXPECT_TRUE(vltest::Near(scene->picture.at(static_cast<int>(c.x), static_cast<int>(c.y)),
                             vltest::Rgba{20, 20, 220, 255}, 3));
}

TEST_F(Avatars, ShowingOrClearingTheAvatarMovesTheIndicatorAtOnce) {
    ConnectionStrengthIndicator indicator(scene, SCREEN_LAYER_HUD, 4, 120);
    indicator.Recalculate(Size(1280, 720));
    const Vec2 corner = indicator.GetNode()->getPosition();
    avatar->SetResizedCallback([&](const Size& a, const Size& s) { indicator.PlaceBesideAvatar(a, s); });
    ASSERT_TRUE(avatar->UpdateFromBase64(Solid(100, 100)));
    // Read before any frame is drawn, so the move has to happen inside the update call itself.
    const Vec2 beside = indicator.GetNode()->getPosition();
    EXPECT_LT(beside.x, corner.x);
    EXPECT_LT(beside.y, corner.y);
    ASSERT_TRUE(frame());
    save("avatar_with_indicator");
    // The indicator does not overlap the avatar's background.
    const Rect box = utils::getCascadeBoundingBox(avatar->GetBackground());
    // The background's box is relative to the base node, so the base's position is added to bring
    // it into the same coordinates as the indicator's.
    const Vec2 base = avatar->GetBase()->getPosition();
    const Rect avatarBox(base.x + box.origin.x, base.y + box.origin.y, box.size.width, box.size.height);
    const Rect indicatorBox(beside.x, beside.y, 64 * indicator.GetScale(), 48 * indicator.GetScale());
    EXPECT_FALSE(avatarBox.intersectsRect(indicatorBox));
    // Clearing has to bring the indicator back to exactly the corner it had before, not merely
    // near it.
    avatar->ClearImage();
    EXPECT_EQ(indicator.GetNode()->getPosition(), corner);
}

TEST_F(Avatars, WithoutTheBackgroundPictureNothingShows) {
    vltest::TempDir empty("avatar-empty");
    // The avatar's picture comes from the text and needs no file, so an empty resource folder
    // takes away the background alone.
    UseResources(empty.Path());
    avatar->UpdateFromBase64(Solid(100, 100));
    EXPECT_TRUE(log.Contains("Avatar background image missing. Need to re-install")) << log.Dump();
    EXPECT_FALSE(avatar->GetBase()->isVisible());
    ASSERT_TRUE(frame());
    // Zero pixels may differ from opaque black, with no tolerance, so not even a part of the
    // avatar may be drawn without its background.
    EXPECT_EQ(vltest::CountDifferent(scene->picture, vltest::Rgba{0, 0, 0, 255}, 0), 0u);
}

TEST(AvatarCircle, NarrowAndTinyPicturesStayInsideTheirRows) {
    for (auto [w, h] : {std::pair<int, int>{1, 1}, {1, 50}, {3, 7}, {50, 1}, {7, 3}}) {
        // Sixteen spare bytes follow the pixels, filled with 0xAB as a guard. For 1 x 1 the pixel
        // takes bytes 0 to 3 and the guard 4 to 19.
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4 + 16, 0xAB);
        // At 1 x 50 the circle's radius is 25 but a row holds one pixel, so columns worked out
        // from the circle have to be limited to the row or the last rows would write past the
        // buffer.
        CutAvatarCircle(pixels.data(), w, h);
        for (size_t i = static_cast<size_t>(w) * h * 4; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], 0xAB) << w << " x " << h << " wrote past its pixels";
    }
}

} // namespace
