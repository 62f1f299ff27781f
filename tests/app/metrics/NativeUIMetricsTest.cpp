// Native UI metrics: the border cache, the fakeNativeUI command, and the
// scale functions checked by the height in millimetres (or the share of the
// frame) they give an item, against values worked out by hand.

#include "app/scene/NativeUIMetrics.h"

#include "kite/2d/Sprite.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/platform/Device.h"
#include "kite/platform/GLView.h"

#include "support/common/LogCapture.h"
#include "support/kitefakes/FakeDirectorServices.h"
#include "support/kitefakes/Owned.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using kite2d::Size;

namespace {

// Neither value passes as a height: NaN fails every ordered comparison, and infinity is above zero
// but gives no usable ratio.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The made-up screen and the cached border outlive a single test, so they are reset on both sides
// of each one: before, in case something else in the process set them, and after, so nothing leaks
// out.
class NativeUIMetricsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetNativeUIParametersForTests(); }
    void TearDown() override { ResetNativeUIParametersForTests(); }
};

// The height an item of itemHeight pixels scaled by `scale` has on a frame
// of frameHeight pixels at dpi, in the metrics' own millimetres (25 a inch).
double Millimetres(float scale, float itemHeight, float frameHeight, int dpi) {
    // For 720 pixels at 160 dpi this is 720 / 160 * 25 = 112.5 mm. A 100-pixel item at scale 0.704
    // then takes 70.4 of the 720 pixels, which is 11 mm.
    const double screen = double(frameHeight) / dpi * 25.0;
    return double(scale) * itemHeight / frameHeight * screen;
}

// The first usable answer is kept: 1280 x 720 alone would give 5, but the 8 from the first call
// comes back.
TEST_F(NativeUIMetricsTest, BorderIsTakenFromTheFirstFrameAndKept) {
    EXPECT_EQ(GetNativeUIBorder(Size(1920, 1080)), 8) << "1080 / 135";
    EXPECT_EQ(GetNativeUIBorder(Size(1280, 720)), 8) << "cached whatever the frame";
}

// A border of 0 must not enter the cache, or every later call would get 0 once a caller had asked
// too early.
TEST_F(NativeUIMetricsTest, ABorderAskedBeforeTheWindowHasASizeIsNotKept) {
    EXPECT_EQ(GetNativeUIBorder(Size(0, 0)), 0);
    // NaN has to be refused like a zero height, without being turned into a border or kept.
    EXPECT_EQ(GetNativeUIBorder(Size(0, kNaN)), 0);
    EXPECT_EQ(GetNativeUIBorder(Size(1280, 720)), 5) << "720 / 135 = 5.33, truncated";
    // 1080 / 135 would be 8, so the 5 shows that the first real size was cached after the two
    // refused ones.
    EXPECT_EQ(GetNativeUIBorder(Size(1920, 1080)), 5);
}

TEST_F(NativeUIMetricsTest, ReferenceHeightAndScale) {
    EXPECT_EQ(GetUIReferenceHeight(), 120.0f);
    EXPECT_EQ(GetUIReferenceScale(), 1.0f);
}

// ---- the fakeNativeUI command

struct FakeCommandCase {
    // Also the suffix of the generated test's name, so it must be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    const wchar_t* command;
    // Whether the command is taken. It is the expected return value and also decides which screen
    // the test expects afterwards.
    bool installed;
    const char* logLine; // expected in the log (a part of a message)
    // The size, dpi and touch are read only for an installed command; the refused cases leave them
    // empty, and the test expects the earlier screen instead.
    Size size;
    int dpi;
    bool touch;
};

// Takes the reset before and after each case from NativeUIMetricsTest, so no case sees the screen
// another one installed.
class FakeNativeUICommandTest : public NativeUIMetricsTest, public ::testing::WithParamInterface<FakeCommandCase> {};

// Each case starts from a known 640 x 480 screen without touch and applies one command. An
// installed command must replace size, dpi and touch together; a refused one must leave all three
// and the cached border as they were.
TEST_P(FakeNativeUICommandTest, InstallsOrRefusesTheMadeUpScreen) {
    const FakeCommandCase& c = GetParam();
    // The real facts first, so a refusal can be seen to change nothing.
    FakeNativeUIParameters(Size(640, 480), 50, FAKE_UI_NO_TOUCH);
    // 480 / 135 is 3.55, so 3. The call also fills the cache, which the refusal check at the end
    // depends on.
    ASSERT_EQ(GetNativeUIBorder(Size(640, 480)), 3);
    // Starts after the first screen is set, so a line logged by that step cannot satisfy the check
    // on the command's own line.
    vltest::LogCapture log;

    EXPECT_EQ(ApplyFakeNativeUICommand(c.command), c.installed) << c.name;
    EXPECT_TRUE(log.Contains(c.logLine)) << c.name << ": expected \"" << c.logLine << "\" in\n" << log.Dump();
    const Size expectSize = c.installed ? c.size : Size(640, 480);
    const int expectDpi = c.installed ? c.dpi : 50;
    const bool expectTouch = c.installed ? c.touch : false;
    EXPECT_TRUE(GetNativeUISize().equals(expectSize))
        << c.name << ": size " << GetNativeUISize().width << " x " << GetNativeUISize().height << ", expected "
        << expectSize.width << " x " << expectSize.height;
    EXPECT_EQ(GetNativeUIDPI(), expectDpi) << c.name;
    EXPECT_EQ(NativeUISupportsTouch(), expectTouch) << c.name;
    // With the cache cleared, a 1080-pixel frame would give 8; 3 can only be the border cached
    // before the command.
    if (!c.installed)
        EXPECT_EQ(GetNativeUIBorder(Size(1920, 1080)), 3) << c.name << ": the old border cache stays";
    else
        EXPECT_FALSE(log.Contains("invalid")) << c.name << "\n" << log.Dump();
}

// Parameters may come in any order, and a dpi that is missing, zero or negative still installs,
// without touch. Width and height must both be above zero. A number too large for an int refuses
// the whole command, even when it is only the dpi: 2147483648 is one too many, and 4294967296
// would become 0 if cut to 32 bits. The largest int itself is taken. NegativeHeight shows that the
// "Faking UI" line can be logged for a command that is then refused, so that line alone does not
// prove an install.
INSTANTIATE_TEST_SUITE_P(
    Commands, FakeNativeUICommandTest,
    ::testing::Values(FakeCommandCase{"Tablet", L"fakeNativeUI?width=1280&height=720&dpi=160", true,
                                      "Faking UI to 1280 x 720, 160 dpi, touch", Size(1280, 720), 160, true},
                      FakeCommandCase{"WithScheme", L"vortelune://fakeNativeUI?dpi=300&height=1080&width=1920", true,
                                      "Faking UI to 1920 x 1080, 300 dpi, touch", Size(1920, 1080), 300, true},
                      FakeCommandCase{"NoDpiMeansNoTouch", L"fakeNativeUI?width=800&height=600&dpi=0", true,
                                      "Faking UI to 800 x 600, 0 dpi, no touch", Size(800, 600), 0, false},
                      FakeCommandCase{"MissingDpi", L"fakeNativeUI?width=800&height=600", true,
                                      "Faking UI to 800 x 600, 0 dpi, no touch", Size(800, 600), 0, false},
                      FakeCommandCase{"NegativeDpi", L"fakeNativeUI?width=800&height=600&dpi=-5", true,
                                      "Faking UI to 800 x 600, -5 dpi, no touch", Size(800, 600), -5, false},
                      FakeCommandCase{"ZeroWidth",
                                      L"fakeNativeUI?width=0&height=720&dpi=160",
                                      false,
                                      "Provided dimensions are invalid - not set.",
                                      {},
                                      0,
                                      false},
                      FakeCommandCase{"MissingHeight",
                                      L"fakeNativeUI?width=1280&dpi=160",
                                      false,
                                      "Provided dimensions are invalid - not set.",
                                      {},
                                      0,
                                      false},
                      FakeCommandCase{"NegativeHeight",
                                      L"fakeNativeUI?width=1280&height=-720",
                                      false,
                                      "Faking UI to 1280 x -720, 0 dpi, no touch",
                                      {},
                                      0,
                                      false},
                      FakeCommandCase{"NotANumber",
                                      L"fakeNativeUI?width=wide&height=720",
                                      false,
                                      "Provided dimensions are invalid - not set.",
                                      {},
                                      0,
                                      false},
                      FakeCommandCase{"WidthBeyondInt",
                                      L"fakeNativeUI?width=4294967296&height=720&dpi=160",
                                      false,
                                      "fakeNativeUI: width '4294967296' is out of range - not set.",
                                      {},
                                      0,
                                      false},
                      // The number only, not the page's text after it.
                      FakeCommandCase{"WidthBeyondIntWithText",
                                      L"fakeNativeUI?width=99999999999x%20s3cret&height=720",
                                      false,
                                      "fakeNativeUI: width '99999999999' is out of range - not set.",
                                      {},
                                      0,
                                      false},
                      FakeCommandCase{"HeightJustBeyondInt",
                                      L"fakeNativeUI?width=1280&height=2147483648",
                                      false,
                                      "fakeNativeUI: height '2147483648' is out of range - not set.",
                                      {},
                                      0,
                                      false},
                      FakeCommandCase{"DpiBeyondLong",
                                      L"fakeNativeUI?width=1280&height=720&dpi=99999999999999999999999",
                                      false,
                                      "fakeNativeUI: dpi '99999999999999999999999' is out of range - not set.",
                                      {},
                                      0,
                                      false},
                      FakeCommandCase{"LargestInt", L"fakeNativeUI?width=2147483647&height=1&dpi=2147483647", true,
                                      "Faking UI to 2147483647 x 1, 2147483647 dpi, touch", Size(2147483647.0f, 1),
                                      2147483647, true}),
    [](const ::testing::TestParamInfo<FakeCommandCase>& info) { return std::string(info.param.name); });

// Follows the cache through three screens: 8 from the real frame, 5 from the first fake (720 /
// 135) and 16 from the second (2160 / 135).
TEST_F(NativeUIMetricsTest, FakeScreenTakesItsOwnBorderAndALaterCommandReplacesIt) {
    EXPECT_EQ(GetNativeUIBorder(Size(1920, 1080)), 8);
    ASSERT_TRUE(ApplyFakeNativeUICommand(L"fakeNativeUI?width=1280&height=720&dpi=160"));
    EXPECT_EQ(GetNativeUIBorder(Size(1280, 720)), 5) << "the fake screen's cache starts empty";
    EXPECT_TRUE(NativeUISupportsTouch());
    // This command has no dpi. The 160 and the touch support of the one before must not carry
    // over, as the last two checks show.
    ASSERT_TRUE(ApplyFakeNativeUICommand(L"fakeNativeUI?width=3840&height=2160"));
    EXPECT_EQ(GetNativeUIBorder(Size(3840, 2160)), 16) << "each fake clears the cache again";
    EXPECT_FALSE(NativeUISupportsTouch());
    EXPECT_EQ(GetNativeUIDPI(), 0);
}

// ---- scale functions

TEST_F(NativeUIMetricsTest, ScreenRelativeSizeIsAShareOfTheFrameHeight) {
    // A tenth of 1000 pixels is 100, the item's own height, so the scale is 1. Below, a quarter of
    // 720 is 180 pixels, five times the 36-pixel item.
    EXPECT_FLOAT_EQ(ScaleForScreenRelativeSize(Size(1600, 1000), 100, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(ScaleForScreenRelativeSize(Size(1280, 720), 36, 0.25f), 5.0f);
}

// One request for a height in millimetres on a given screen. The expected value is also in
// millimetres, not a scale, so the cases can be read against the limits directly.
struct PhysicalCase {
    const char* name;
    float frameHeight;
    int dpi;
    float itemHeight;
    // May be negative or NaN; both must end at the 6 mm floor.
    float wanted; // millimetres asked for
    // What is left after the cut to a seventh of the screen and then the floor of 6 mm. The floor
    // comes last, so it wins where the seventh is smaller.
    double expected; // millimetres the item gets
};

class PhysicalSizeTest : public NativeUIMetricsTest, public ::testing::WithParamInterface<PhysicalCase> {};

// CutToASeventh traced: 30 mm is cut to 112.5 / 7 = 16.07 mm, a seventh of 720 pixels is 102.9,
// and over a 100-pixel item that is scale 1.029. Millimetres turns the scale back into 16.07.
TEST_P(PhysicalSizeTest, ItemGetsTheWantedHeightWithinASeventhOfTheScreenAndAtLeastSixMillimetres) {
    const PhysicalCase& c = GetParam();
    // The width is 1 because only the height counts; a result that depended on the width would
    // show up at once.
    FakeNativeUIParameters(Size(1, c.frameHeight), c.dpi, FAKE_UI_NO_TOUCH);
    const float scale = ScaleForPhysicalSize(Size(1, c.frameHeight), c.itemHeight, c.wanted);
    const double mm = Millimetres(scale, c.itemHeight, c.frameHeight, c.dpi);
    // The scale is a float, so the converted height is compared within a thousandth of a
    // millimetre, not exactly.
    EXPECT_NEAR(mm, c.expected, 1e-3) << c.name << ": scale " << scale;
}

// 720 px at 160 dpi is a 112.5 mm screen (a seventh: 16.07 mm); 1080 px at
// 96 dpi 281.25 mm (40.18 mm); 720 px at 1000 dpi 18 mm (2.57 mm, under
// the 6 mm floor).
INSTANTIATE_TEST_SUITE_P(Sizes, PhysicalSizeTest,
                         ::testing::Values(PhysicalCase{"AsAsked", 720, 160, 100, 10, 10},
                                           PhysicalCase{"CutToASeventh", 720, 160, 100, 30, 112.5 / 7},
                                           PhysicalCase{"RaisedToSix", 720, 160, 100, 3, 6},
                                           PhysicalCase{"NegativeRaisedToSix", 720, 160, 100, -4, 6},
                                           PhysicalCase{"NotANumberIsSix", 720, 160, 100, kNaN, 6},
                                           PhysicalCase{"LargeScreenSeventh", 1080, 96, 64, 50, 281.25 / 7},
                                           PhysicalCase{"SixWinsOverASmallSeventh", 720, 1000, 100, 10, 6},
                                           PhysicalCase{"SixWinsEvenWhenLessIsAsked", 720, 1000, 100, 1, 6}),
                         [](const ::testing::TestParamInfo<PhysicalCase>& info) {
                             return std::string(info.param.name);
                         });

// Without a positive dpi no length in millimetres can be worked out, and a division by it must not
// reach the result. The physical scale is then 0, while the menu button falls back on a share of
// the frame.
TEST_F(NativeUIMetricsTest, WithoutDotsPerInchThePhysicalTermsAreZero) {
    for (int dpi : {0, -96}) {
        // Touch is set by hand here. The fakeNativeUI command turns it off when the dpi is not
        // positive, so this mix cannot be reached that way.
        FakeNativeUIParameters(Size(1280, 720), dpi, FAKE_UI_TOUCH_SUPPORTED);
        // Not even the 6 mm floor lifts this above 0, since the floor is a physical size as well.
        EXPECT_EQ(ScaleForPhysicalSize(Size(1280, 720), 100, 10), 0.0f) << "dpi " << dpi;
        // Touch but no physical size: five per cent of the frame, then the
        // pixel limit; the 6 mm floor is 0.
        EXPECT_FLOAT_EQ(ScaleForMenuButton(Size(1280, 720), 100, 0), 0.36f) << "dpi " << dpi;
        // Ten pixels on a 100-pixel button is scale 0.1, and twice that, 0.2, is below the 0.36 of
        // five per cent, so the pixel limit decides.
        EXPECT_FLOAT_EQ(ScaleForMenuButton(Size(1280, 720), 100, 10), 0.2f) << "dpi " << dpi;
    }
}

// One menu button on the 1280 x 720 frame, with the scale expected for its dpi and pixel count.
struct MenuButtonCase {
    const char* name;
    int dpi; // above 0: a touch screen
    // The pixel count behind the size limit; 0 means no such limit. Over the 100-pixel button it
    // gives the pixel scale, so 20 is 0.2.
    int pixels;
    float expected;
};

// Shares the reset fixture, since each case installs its own screen and touch setting.
class MenuButtonTest : public NativeUIMetricsTest, public ::testing::WithParamInterface<MenuButtonCase> {};

// A 720-pixel frame and a 100-pixel button: 5 % is scale 0.36; at 160 dpi
// (112.5 mm) 11 mm is 0.704 and 6 mm 0.384; at 1000 dpi (18 mm) the 6 mm
// floor is 2.4.
TEST_P(MenuButtonTest, Scale) {
    const MenuButtonCase& c = GetParam();
    // The dpi alone selects the kind of screen, so no case has touch without a physical size; that
    // mix has a test of its own above.
    FakeNativeUIParameters(Size(1280, 720), c.dpi, c.dpi > 0 ? FAKE_UI_TOUCH_SUPPORTED : FAKE_UI_NO_TOUCH);
    const float scale = ScaleForMenuButton(Size(1280, 720), 100, c.pixels);
    EXPECT_NEAR(scale, c.expected, 1e-4) << c.name;
    // Two rules hold for every touch case, whatever the exact scale: the button is at least 6 mm
    // high, and with a pixel count it is a whole multiple of the pixel scale. Without touch the
    // second need not hold: 20 pixels there give 0.36, which is 1.8 times 0.2.
    if (c.dpi > 0) {
        EXPECT_GE(Millimetres(scale, 100, 720, c.dpi), 6.0 - 1e-4) << c.name << ": a touch target of 6 mm at least";
        if (c.pixels > 0) {
            // The case with 3 pixels gives 0.39 / 0.03 = 13. Cases with a count of 0 are kept out,
            // as this would divide by zero.
            const double multiple = scale / (c.pixels / 100.0);
            EXPECT_NEAR(multiple, std::round(multiple), 1e-4) << c.name << ": whole multiple of the pixel scale";
        }
    }
}

// With touch, twice the pixel scale can fall short of 6 mm, and then the next whole multiple that
// reaches it is expected. At 160 dpi the floor is 0.384: 20 pixels pass it with 2 x 0.2 = 0.4, 10
// pixels need 4 x 0.1 = 0.4, and 3 pixels need 13 x 0.03 = 0.39 because 12 x 0.03 is only 0.36. At
// 1000 dpi the floor of 2.4 takes 50 pixels to 5 x 0.5 = 2.5.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MenuButtonTest,
    ::testing::Values(MenuButtonCase{"NoTouchFivePercent", 0, 0, 0.36f},
                      MenuButtonCase{"NoTouchPixelsAboveFivePercent", 0, 20, 0.36f},
                      MenuButtonCase{"NoTouchTwiceThePixels", 0, 5, 0.1f},
                      MenuButtonCase{"TouchElevenMillimetres", 160, 0, 11.0f / 112.5f / (100.0f / 720.0f)},
                      MenuButtonCase{"TouchTwiceThePixels", 160, 20, 0.4f},
                      MenuButtonCase{"TouchFourTimesTenPixels", 160, 10, 0.4f},
                      MenuButtonCase{"TouchThirteenTimesThreePixels", 160, 3, 0.39f},
                      MenuButtonCase{"SmallTouchScreenSixMillimetres", 1000, 0, 2.4f},
                      MenuButtonCase{"SmallTouchScreenWholeMultipleOverSix", 1000, 50, 2.5f}),
    [](const ::testing::TestParamInfo<MenuButtonCase>& info) { return std::string(info.param.name); });

// Each scale divides by the item's or the frame's height, so a height that is zero, negative, NaN
// or infinite must give exactly 0 and not a NaN or infinite scale that would spread into the
// layout.
TEST_F(NativeUIMetricsTest, ScaleFunctionsAnswerZeroForAnItemOrFrameWithoutHeight) {
    // A valid touch screen with a good dpi, so a 0 below can come only from the heights passed in,
    // not from missing screen facts.
    FakeNativeUIParameters(Size(1280, 720), 160, FAKE_UI_TOUCH_SUPPORTED);
    // Each pair has at least one bad height, on either side, so checking only the item or only the
    // frame would not pass.
    const struct {
        float frame;
        float item;
    } cases[] = {{720, 0},    {0, 100},    {0, 0},      {720, -100}, {-720, 100},
                 {720, kNaN}, {kNaN, 100}, {kInf, 100}, {720, kInf}};
    for (const auto& c : cases) {
        const Size frame(1280, c.frame);
        const std::string where = "frame " + std::to_string(c.frame) + ", item " + std::to_string(c.item);
        EXPECT_EQ(ScaleForScreenRelativeSize(frame, c.item, 0.1f), 0.0f) << where;
        EXPECT_EQ(ScaleForPhysicalSize(frame, c.item, 10), 0.0f) << where;
        EXPECT_EQ(ScaleForMenuButton(frame, c.item, 0), 0.0f) << where;
        // Asked again with a pixel count, because rounding to whole multiples of the pixel scale
        // adds another division by the item's height.
        EXPECT_EQ(ScaleForMenuButton(frame, c.item, 12), 0.0f) << where;
    }
}

// ---- the real screen and the overlay helper, with a Director

class FrameView : public kite2d::GLView {
public:
    // There is no window behind this view. The overrides are stubs, and the tests use only the
    // frame size, which is set through GLView's own setFrameSize.
    bool isOpenGLReady() override { return true; }
    void setIMEKeyboardState(bool) override {}
    void swapBuffers() override {}
    void end() override {}
    void* getCocoaWindow() override { return nullptr; }
};

// For tests that need a Director: the fake services are installed first and the Director is asked
// for afterwards. No screen is faked, so the metrics have to read the real one.
class NativeUIWithDirectorTest : public NativeUIMetricsTest {
protected:
    void SetUp() override {
        NativeUIMetricsTest::SetUp();
        services.install();
        director = kite2d::Director::getInstance();
    }
    void TearDown() override {
        // Releases the autoreleased objects of the test now, while the fake services still exist;
        // as a member, they go only when the fixture is destroyed, after TearDown.
        kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
        NativeUIMetricsTest::TearDown();
    }

    kitetest::FakeDirectorServices services;
    kite2d::Director* director = nullptr;
};

// With no made-up screen installed, the size comes from the Director's view and the dpi from the
// device. Without a view the size is 0 x 0, not a crash.
TEST_F(NativeUIWithDirectorTest, RealScreenIsTheGLViewsFrameAndTheDevicesDpi) {
    EXPECT_TRUE(GetNativeUISize().equals(Size(0, 0))) << "no view yet";
    auto* view = new FrameView();
    director->setOpenGLView(view);
    // Gives up the test's own reference from new. The Director holds the view from here on, which
    // is why it can still be used below.
    view->release();
    view->setFrameSize(1366, 768);
    EXPECT_TRUE(GetNativeUISize().equals(Size(1366, 768)))
        << GetNativeUISize().width << " x " << GetNativeUISize().height;
    // Compared with the device's own answer, not a fixed number, since the dpi depends on the
    // machine that runs the test.
    EXPECT_EQ(GetNativeUIDPI(), kite2d::Device::getDPI());
    EXPECT_FALSE(NativeUISupportsTouch()) << "a desktop";
    // Unlike the border, the size is not cached: a resized view must show in the next call.
    view->setFrameSize(800, 600);
    EXPECT_TRUE(GetNativeUISize().equals(Size(800, 600))) << "read at each call";
}

// The overlay takes the full size given and is placed at half of it, 640 and 360 for 1280 x 720,
// so a sprite anchored in its middle reaches from edge to edge.
TEST_F(NativeUIWithDirectorTest, FullscreenOverlayCoversTheSizeFromItsCentre) {
    kitetest::Owned<kite2d::Sprite> sprite(kitetest::retained(kite2d::Sprite::create()));
    ASSERT_NE(sprite.get(), nullptr);
    RecalculateFullscreenOverlay(sprite.get(), Size(1280, 720));
    EXPECT_TRUE(sprite->getContentSize().equals(Size(1280, 720)))
        << sprite->getContentSize().width << " x " << sprite->getContentSize().height;
    EXPECT_EQ(sprite->getPosition().x, 640.0f);
    EXPECT_EQ(sprite->getPosition().y, 360.0f);
    // A null sprite must be accepted and ignored; the check is simply that the call returns.
    RecalculateFullscreenOverlay(nullptr, Size(1280, 720));
}

} // namespace
