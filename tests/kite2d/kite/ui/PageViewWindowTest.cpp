// The page view in the engine's window on Mesa under a private Xvfb: the
// indicator's dots read back (a centred row, 23-point gaps, the current
// page's dot in its colour) and one real swipe by xdotool through the
// window's input path, the turn's glide stepped by injected frame time.

#include "kite/2d/Sprite.h"
#include "kite/base/Scheduler.h"
#include "kite/ui/Layout.h"
#include "kite/ui/PageView.h"

#include "ListViewWindowSupport.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kite2d;
using namespace kite2d::ui;
using vltest::Rgba;

namespace {

const Color3B kPageColours[] = {Color3B(40, 40, 40), Color3B(40, 120, 40), Color3B(120, 40, 40), Color3B(40, 40, 120)};

Rgba rgba(const Color3B& c) { return Rgba{c.r, c.g, c.b, 255}; }

// Colour only: blending leaves the frame buffer's alpha below 255.
bool near(const Rgba& actual, const Rgba& expected, int tolerance) {
    return vltest::Near(Rgba{actual.r, actual.g, actual.b, 255}, Rgba{expected.r, expected.g, expected.b, 255},
                        tolerance);
}

class PageViewWindowTest : public listviewwindow::GestureTest {
protected:
    // 400 x 200 at (440, 260), its centre at GL (640, 360).
    PageView* place(int count) {
        PageView* view = PageView::create();
        view->setContentSize(Size(400, 200));
        view->setPosition(Vec2(440, 260));
        for (int i = 0; i < count; ++i) {
            Layout* page = Layout::create();
            page->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
            page->setBackGroundColor(kPageColours[i % 4]);
            view->addPage(page);
        }
        scene->addChild(view);
        return view;
    }

    // Centres of the runs of pixels on GL row y that differ from the page
    // colour under them, left to right.
    std::vector<float> dotCentres(int y, const Rgba& background) const {
        std::vector<float> centres;
        int start = -1;
        for (int x = 440; x <= 840; ++x) {
            const bool dot = x < 840 && !near(scene->picture.at(x, y), background, 8);
            if (dot && start < 0)
                start = x;
            if (!dot && start >= 0) {
                centres.push_back((start + x - 1) / 2.0f);
                start = -1;
            }
        }
        return centres;
    }
};

TEST_F(PageViewWindowTest, DotsReadBackInACentredRowWithTheCurrentPageMarkedAndRecentreWhenAPageGoes) {
    PageView* view = place(4);
    for (Widget* page : view->getItems())
        static_cast<Layout*>(page)->setBackGroundColor(kPageColours[0]);
    ASSERT_TRUE(frame());
    // Enabled after the pages exist: the dots show at once.
    view->setIndicatorEnabled(true);
    EXPECT_EQ(view->getIndicatorSelectedIndexColor(), Color3B(100, 100, 255));
    ASSERT_TRUE(frame());
    save("pageview_dots");

    // The indicator sits at (0.5, 0.1) of the view: GL (640, 280); the 32
    // point dots stand on it, so their centres are on row 296.
    const Rgba background = rgba(kPageColours[0]);
    std::vector<float> centres = dotCentres(296, background);
    ASSERT_EQ(centres.size(), 4u) << "dots on row 296";
    for (size_t i = 0; i < centres.size(); ++i)
        EXPECT_NEAR(centres[i], 640 - 82.5f + 55 * i, 1.0f) << "dot " << i << ": 32 points and a 23-point gap apart";
    // The current page's dot is opaque in its colour; the others are white
    // at 0.3 over the page.
    EXPECT_TRUE(near(scene->picture.at(557, 296), Rgba{100, 100, 255, 255}, 3)) << scene->picture.at(557, 296);
    const int grey = 40 + (255 - 40) * 76 / 255;
    for (int x : {612, 667, 722})
        EXPECT_TRUE(near(scene->picture.at(x, 296), Rgba{uint8_t(grey), uint8_t(grey), uint8_t(grey), 255}, 6))
            << "x " << x << ": " << scene->picture.at(x, 296);

    view->setCurrentPageIndex(2);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(near(scene->picture.at(667, 296), Rgba{100, 100, 255, 255}, 3)) << "the third page's dot";
    EXPECT_FALSE(near(scene->picture.at(557, 296), Rgba{100, 100, 255, 255}, 3));

    // Removing a page drops a dot and centres the row again; the current
    // dot stays on the current page.
    view->removePageAtIndex(0);
    ASSERT_TRUE(frame());
    save("pageview_dots_removed");
    centres = dotCentres(296, background);
    ASSERT_EQ(centres.size(), 3u);
    for (size_t i = 0; i < centres.size(); ++i)
        EXPECT_NEAR(centres[i], 640 - 55.0f + 55 * i, 1.0f) << "dot " << i;
    const ptrdiff_t current = view->getCurrentPageIndex();
    ASSERT_GE(current, 0);
    const int x = static_cast<int>(640 - 55 + 55 * current);
    EXPECT_TRUE(near(scene->picture.at(x, 296), Rgba{100, 100, 255, 255}, 3))
        << "page " << current << ": " << scene->picture.at(x, 296);

    // An image of the dots' own (a 16 x 16 white square by Pillow): every
    // dot, the current one too, takes it and the row is laid out again for
    // its width (16 + 23 apart).
    vltest::TempDir dir("pageview");
    const std::string square = dir.File("square.png");
    std::string output;
    ASSERT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) +
                                       " -c \"from PIL import Image; Image.new('RGBA', (16, 16), (255, 255, 255, "
                                       "255)).save('" +
                                       square + "')\" 2>&1",
                                   &output))
        << output;
    view->setIndicatorIndexNodesTexture(square);
    ASSERT_TRUE(frame());
    save("pageview_dots_square");
    centres = dotCentres(288, background); // centres of 16-point dots standing on row 280
    ASSERT_EQ(centres.size(), 3u);
    for (size_t i = 0; i < centres.size(); ++i)
        EXPECT_NEAR(centres[i], 640 - 39.0f + 39 * i, 1.0f) << "square " << i;
    const int at = static_cast<int>(640 - 39 + 39 * view->getCurrentPageIndex());
    EXPECT_TRUE(near(scene->picture.at(at, 288), Rgba{100, 100, 255, 255}, 3)) << scene->picture.at(at, 288);
    EXPECT_TRUE(near(scene->picture.at(at + 7, 281), Rgba{100, 100, 255, 255}, 3)) << "the current dot is no square";

    // Off and on again: the dots come back with the defaults.
    view->setIndicatorEnabled(false);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(dotCentres(296, background).empty());
    view->setIndicatorEnabled(true);
    ASSERT_TRUE(frame());
    EXPECT_EQ(dotCentres(296, background).size(), 3u);
}

TEST_F(PageViewWindowTest, ASlowRealSwipePastHalfAPageTurnsItAndSendsTurning) {
    PageView* view = place(3);
    std::vector<ptrdiff_t> turns;
    view->addEventListener([&](Ref*, PageView::EventType) { turns.push_back(view->getCurrentPageIndex()); });
    bool ended = false;
    view->addTouchEventListener([&](Ref*, Widget::TouchEventType type) {
        ended = ended || type == Widget::TouchEventType::ENDED || type == Widget::TouchEventType::CANCELED;
    });
    ASSERT_TRUE(frame());
    EXPECT_TRUE(near(scene->picture.at(640, 360), rgba(kPageColours[0]), 2));
    director->getScheduler()->setTimeScale(0.0f);

    // Left by 240 points (more than half the 400-point page) at about 500
    // points a second, held still before the release.
    ASSERT_TRUE(drag(760, 360, -240, 0, 12, 0.04, 0.7, [&] { return ended; }));
    EXPECT_TRUE(turns.empty()) << "turned before the glide ended";
    for (int i = 0; i < 66; ++i)
        view->update(1.0f / 60.0f);
    ASSERT_TRUE(frame());
    save("pageview_swiped");
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0], 1);
    // Page 1 fills the view, edge to edge.
    for (int x : {441, 640, 838})
        EXPECT_TRUE(near(scene->picture.at(x, 360), rgba(kPageColours[1]), 2))
            << "x " << x << ": " << scene->picture.at(x, 360);
    EXPECT_FALSE(near(scene->picture.at(845, 360), rgba(kPageColours[2]), 10)) << "the next page shows";
    director->getScheduler()->setTimeScale(1.0f);
}

} // namespace
