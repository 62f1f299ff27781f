// The GL view's design resolution without a window: scales, viewport
// rectangle, visible size and origin for each policy on the frame and design
// sizes users meet (a 2:1 frame under a 3:2 design), the refusals, and what
// the Director takes from a change (window size, projection, the cameras'
// default viewport in frame pixels).

#include "kite/base/Director.h"
#include "kite/platform/DefaultViewport.h"
#include "kite/platform/GLView.h"

#include "PlainGLView.h"
#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kite2d;
using kitetest::FakeDirectorServices;
using windowtest::PlainView;

namespace {

// Checks the arithmetic between frame pixels and design points on a PlainView, with sizes set by
// hand. A table gives the expected result of each resolution policy for one frame and design; the
// single tests cover rounding, refused sizes, the order of the calls and the defaults. Fake
// Director services are installed before a view computes anything, and the pixels that result are
// read back through the shared default viewport. That viewport, the Director and the context
// attributes outlive a single test, so tests that change the last two put them back.
std::string text(const Rect& r) {
    return "(" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) +
           ", " + std::to_string(r.size.height) + ")";
}

// Within float rounding of the products (480 * (1000 / 480.0f) is 999.99994).
bool near(const Rect& a, const Rect& b) {
    // An absolute margin of a thousandth of a pixel, applied to each of the four numbers
    // separately.
    const float tolerance = 1e-3f;
    return std::fabs(a.origin.x - b.origin.x) < tolerance && std::fabs(a.origin.y - b.origin.y) < tolerance &&
           std::fabs(a.size.width - b.size.width) < tolerance && std::fabs(a.size.height - b.size.height) < tolerance;
}

// One policy with the results expected for a 1000 x 500 frame and a 480 x 320 design. The viewport
// is in frame pixels, the visible size and origin in design points.
struct PolicyCase {
    const char* name;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    Size design; // after the policy (fixed height/width change it)
    Rect viewport;
    Size visibleSize;
    Vec2 visibleOrigin;
};

void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.name; }

class GLViewPolicyTest : public ::testing::TestWithParam<PolicyCase> {
protected:
    // Installed before the body touches the Director. As a member, the fake stays alive until the
    // body has reset the Director at its end.
    void SetUp() override { services.install(); }
    FakeDirectorServices services;
};

TEST_P(GLViewPolicyTest, FrameOf1000x500UnderA480x320Design) {
    const PolicyCase& c = GetParam();
    // On the heap because the Director shares ownership; the tests further down use views on the
    // stack and do not hand them over.
    PlainView* view = new PlainView();
    Director::getInstance()->setOpenGLView(view);
    view->release(); // the Director holds it
    // The frame has to come first: without one, setting a design resolution computes no scale or
    // viewport.
    view->setFrameSize(1000, 500);
    view->setDesignResolutionSize(480, 320, c.policy);

    EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX) << c.name;
    EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY) << c.name;
    EXPECT_TRUE(view->getDesignResolutionSize().equals(c.design))
        << c.name << ": design " << view->getDesignResolutionSize().width << " x "
        << view->getDesignResolutionSize().height;
    EXPECT_TRUE(near(view->getViewPortRect(), c.viewport))
        << c.name << ": viewport " << text(view->getViewPortRect()) << ", expected " << text(c.viewport);
    EXPECT_NEAR(view->getVisibleSize().width, c.visibleSize.width, 1e-3) << c.name;
    EXPECT_NEAR(view->getVisibleSize().height, c.visibleSize.height, 1e-3) << c.name;
    EXPECT_NEAR(view->getVisibleOrigin().x, c.visibleOrigin.x, 1e-3) << c.name;
    EXPECT_NEAR(view->getVisibleOrigin().y, c.visibleOrigin.y, 1e-3) << c.name;
    // The rectangle should combine the size and origin checked above, so its vertical values,
    // which NO_BORDER and FIXED_WIDTH change, are compared again.
    const Rect visible = view->getVisibleRect();
    EXPECT_NEAR(visible.origin.y, c.visibleOrigin.y, 1e-3) << c.name;
    EXPECT_NEAR(visible.size.height, c.visibleSize.height, 1e-3) << c.name;

    // The Director lays out in the new design size and re-applies its
    // projection, which sets the cameras' default viewport over the whole
    // design area: the viewport rectangle, in frame pixels.
    Director* director = Director::getInstance();
    EXPECT_TRUE(director->getWinSize().equals(c.design)) << c.name;
    const DefaultViewport applied = getDefaultViewport();
    EXPECT_TRUE(near(Rect(applied.left, applied.bottom, applied.width, applied.height), c.viewport))
        << c.name << ": default viewport " << text(Rect(applied.left, applied.bottom, applied.width, applied.height));
    // Makes the Director let go of the view. Only EXPECT checks come before it, so a failing case
    // still gets here and leaves nothing for the next one.
    Director::ClearAndReset();
}

// The width ratio, the larger of the two: used for both axes, it fills the frame and cuts off part
// of the height.
constexpr float kNoBorder = 1000.0f / 480.0f; // 2.0833333
// The height ratio, the smaller of the two: used for both axes, it shows the whole design and
// leaves bars at the sides.
constexpr float kShowAll = 500.0f / 320.0f; // 1.5625

// Show all: 480 * 1.5625 = 750, leaving (1000 - 750) / 2 = 125 on each side. No border: 320 *
// 2.0833 = 666.67, so the viewport starts at (500 - 666.67) / 2 = -83.33; of the 320 points 500 /
// 2.0833 = 240 are visible, from (320 - 240) / 2 = 40 up. The fixed policies change the design
// instead: 1000 / 1.5625 = 640 wide, or 500 / 2.0833 = 240 high. Unset behaves like exact fit,
// with a separate ratio for each axis.
INSTANTIATE_TEST_SUITE_P(
    Policies, GLViewPolicyTest,
    ::testing::Values(PolicyCase{"exact fit", ResolutionPolicy::EXACT_FIT, kNoBorder, kShowAll, Size(480, 320),
                                 Rect(0, 0, 1000, 500), Size(480, 320), Vec2(0, 0)},
                      PolicyCase{"show all", ResolutionPolicy::SHOW_ALL, kShowAll, kShowAll, Size(480, 320),
                                 Rect(125, 0, 750, 500), Size(480, 320), Vec2(0, 0)},
                      PolicyCase{"no border", ResolutionPolicy::NO_BORDER, kNoBorder, kNoBorder, Size(480, 320),
                                 Rect(0, (500 - 320 * kNoBorder) / 2, 1000, 320 * kNoBorder), Size(480, 240),
                                 Vec2(0, 40)},
                      PolicyCase{"fixed height", ResolutionPolicy::FIXED_HEIGHT, kShowAll, kShowAll, Size(640, 320),
                                 Rect(0, 0, 1000, 500), Size(640, 320), Vec2(0, 0)},
                      PolicyCase{"fixed width", ResolutionPolicy::FIXED_WIDTH, kNoBorder, kNoBorder, Size(480, 240),
                                 Rect(0, 0, 1000, 500), Size(480, 240), Vec2(0, 0)},
                      PolicyCase{"unset", ResolutionPolicy::UNKNOWN, kNoBorder, kShowAll, Size(480, 320),
                                 Rect(0, 0, 1000, 500), Size(480, 320), Vec2(0, 0)}),
    [](const ::testing::TestParamInfo<PolicyCase>& info) { return "policy" + std::to_string(info.index); });

TEST(GLViewTest, ZeroDesignWidthOrHeightChangesNothing) {
    FakeDirectorServices services;
    services.install();
    PlainView view;
    view.setFrameSize(1000, 500);
    view.setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    // The refused calls carry other policies than the accepted one, so a call that stored its
    // policy before checking the size would be noticed.
    view.setDesignResolutionSize(0, 320, ResolutionPolicy::NO_BORDER);
    view.setDesignResolutionSize(480, 0, ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(view.getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_TRUE(view.getDesignResolutionSize().equals(Size(480, 320)));
    EXPECT_FLOAT_EQ(view.getScaleX(), kShowAll);
    EXPECT_TRUE(view.getViewPortRect().equals(Rect(125, 0, 750, 500))) << text(view.getViewPortRect());
}

TEST(GLViewTest, FixedSideRoundsUpToWholePoints) {
    FakeDirectorServices services;
    services.install();
    PlainView view;
    view.setFrameSize(1000, 505);
    view.setDesignResolutionSize(480, 320, ResolutionPolicy::FIXED_WIDTH);
    // Rounding to the nearest whole number would give 242, so this case is the one that proves
    // rounding up; 640.64 below becomes 641 either way.
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, 243.0f) << "505 * 480 / 1000 = 242.4";
    view.setFrameSize(1001, 500);
    // Set again because a new frame size alone leaves the design size as it was.
    view.setDesignResolutionSize(480, 320, ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 641.0f) << "1001 * 320 / 500 = 640.64";
}

TEST(GLViewTest, FirstFrameSizeIsTheDesignSizeUntilOneIsSet) {
    FakeDirectorServices services;
    services.install();
    PlainView view;
    EXPECT_TRUE(view.getDesignResolutionSize().equals(Size::ZERO));
    // With no design size yet, the first frame size is taken over for it.
    view.setFrameSize(800, 600);
    EXPECT_TRUE(view.getDesignResolutionSize().equals(Size(800, 600)));
    view.setFrameSize(1024, 768); // the design size stays
    EXPECT_TRUE(view.getDesignResolutionSize().equals(Size(800, 600)));
    EXPECT_TRUE(view.getFrameSize().equals(Size(1024, 768)));
    // Scale and viewport wait for a design resolution.
    EXPECT_FLOAT_EQ(view.getScaleX(), 1.0f);
    EXPECT_TRUE(view.getViewPortRect().equals(Rect::ZERO));
    // Without a frame the design size is kept but nothing is computed.
    PlainView empty;
    // The reverse order, design before frame: the size is stored, but the scale stays at its
    // initial 1.
    empty.setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    EXPECT_TRUE(empty.getDesignResolutionSize().equals(Size(480, 320)));
    EXPECT_FLOAT_EQ(empty.getScaleY(), 1.0f);
}

TEST(GLViewTest, ViewportInPointsLandsInFramePixelsInsideTheViewportRect) {
    FakeDirectorServices services;
    services.install();
    PlainView view;
    view.setFrameSize(1000, 500);
    view.setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    view.setViewPortInPoints(10, 20, 100, 50);
    const DefaultViewport v = getDefaultViewport();
    // In numbers: left 15.625 + 125 = 140.625, bottom 31.25, width 156.25 and height 78.125. There
    // is no vertical offset, because show all fills the full height of this frame.
    EXPECT_FLOAT_EQ(v.left, 10 * kShowAll + 125);
    EXPECT_FLOAT_EQ(v.bottom, 20 * kShowAll);
    EXPECT_FLOAT_EQ(v.width, 100 * kShowAll);
    EXPECT_FLOAT_EQ(v.height, 50 * kShowAll);
}

TEST(GLViewTest, ContextAttributesAreProcessWide) {
    // Reads the built-in defaults, which holds only while no earlier test in the process has left
    // other values behind.
    const GLContextAttrs initial = GLView::getGLContextAttrs();
    EXPECT_EQ(initial.redBits, 5);
    EXPECT_EQ(initial.greenBits, 6);
    EXPECT_EQ(initial.blueBits, 5);
    EXPECT_EQ(initial.alphaBits, 0);
    EXPECT_EQ(initial.depthBits, 16);
    EXPECT_EQ(initial.stencilBits, 0);
    // Filled in the order red, green, blue, alpha, depth, stencil; the checks below pick out the
    // fields whose values would reveal a mix-up.
    GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    GLView::setGLContextAttrs(attrs);
    const GLContextAttrs stored = GLView::getGLContextAttrs();
    EXPECT_EQ(stored.alphaBits, 8);
    EXPECT_EQ(stored.depthBits, 24);
    EXPECT_EQ(stored.stencilBits, 8);
    GLContextAttrs restore = initial;
    // The attributes are shared by the whole process, so the defaults go back for tests that run
    // later.
    GLView::setGLContextAttrs(restore);
}

TEST(GLViewTest, DefaultsOfTheAbstractView) {
    PlainView view;
    EXPECT_EQ(view.getGLView(), &view);
    EXPECT_FALSE(view.windowShouldClose());
    // The call reports failure and the factor stays at 1, as the next line confirms.
    EXPECT_FALSE(view.setContentScaleFactor(2.0f)) << "the content scale is fixed";
    EXPECT_FLOAT_EQ(view.getContentScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(view.getFrameZoomFactor(), 1.0f);
    EXPECT_EQ(view.getRetinaFactor(), 1);
    EXPECT_FLOAT_EQ(view.getMonitorFPS(), 60.0f);
    // Returns the setting last given to setSwapInterval, and starts out true.
    EXPECT_TRUE(view.setSwapIntervalBody());
    view.setSwapInterval(false);
    EXPECT_FALSE(view.setSwapIntervalBody());
    EXPECT_EQ(view.getResolutionPolicy(), ResolutionPolicy::UNKNOWN);
}

} // namespace
