// The scroll view drawn and driven for real: the engine's window on Mesa
// under a private Xvfb (96 DPI), the Director's real renderer and touch
// path, pixels read back before the swap. Scroll bars are measured on a
// white background; their fade is stepped by hand (the scheduler's time
// scale is 0, so the real frame clock moves nothing). The pointer is
// xdotool's, one motion per frame, so the view's touch samples are timed by
// the real clock.

#include "kite/2d/LayerColor.h"
#include "kite/2d/Sprite.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/Device.h"
#include "kite/platform/GLViewImpl.h"
#include "kite/ui/Button.h"
#include "kite/ui/ScrollView.h"
#include "kite/ui/ScrollViewBar.h"

#include "WindowSceneTestSupport.h"
#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kite2d;
using namespace kite2d::ui;
using namespace windowscene;
using vltest::Rgba;

namespace {

const Rgba kWhite{255, 255, 255, 255};

// The bar's colour (52, 65, 87) at `opacity` over white.
Rgba barOverWhite(int opacity) {
    auto mix = [opacity](int c) {
        return static_cast<uint8_t>(std::lround(c * opacity / 255.0 + 255 * (1 - opacity / 255.0)));
    };
    return Rgba{mix(52), mix(65), mix(87), 255};
}

// The window's alpha channel is whatever blending left there: compare the
// colour only.
bool sameColour(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : ", ") + line;
    return text;
}

::testing::AssertionResult Vec2Is(const Vec2& actual, float x, float y) {
    if (actual.x == x && actual.y == y)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << "), expected (" << x << ", " << y
                                         << ")";
}

class ScrollViewWindowTest : public WindowSceneTest {
protected:
    void SetUp() override {
        WindowSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), kWidth, kHeight), -10);
    }

    ScrollView* makeView(ScrollView::Direction dir, const Rect& frameRect, const Size& content) {
        ScrollView* view = ScrollView::create();
        view->setDirection(dir);
        view->setContentSize(frameRect.size);
        view->setInnerContainerSize(content);
        view->setPosition(frameRect.origin);
        view->addEventListener([this](Ref*, ScrollView::EventType type) {
            if (type == ScrollView::EventType::AUTOSCROLL_ENDED)
                ++autoScrollEnds;
        });
        scene->addChild(view);
        return view;
    }

    static ScrollViewBar* bar(ScrollView* view, ScrollView::Direction dir) {
        for (Node* child : view->getProtectedChildren()) {
            auto* found = dynamic_cast<ScrollViewBar*>(child);
            if (found && (found->getRotation() == 0.0f) == (dir == ScrollView::Direction::VERTICAL))
                return found;
        }
        return nullptr;
    }

    // Rows of column x (or columns of row y) whose pixel is off white.
    int runInColumn(int x, int y0, int y1, int* first, int* last) const {
        int count = 0;
        *first = -1;
        for (int y = y0; y <= y1; ++y)
            if (!vltest::Near(scene->picture.at(x, y), kWhite, 2)) {
                if (*first < 0)
                    *first = y;
                *last = y;
                ++count;
            }
        return count;
    }
    int runInRow(int y, int x0, int x1, int* first, int* last) const {
        int count = 0;
        *first = -1;
        for (int x = x0; x <= x1; ++x)
            if (!vltest::Near(scene->picture.at(x, y), kWhite, 2)) {
                if (*first < 0)
                    *first = x;
                *last = x;
                ++count;
            }
        return count;
    }

    // xdotool on the window; "WINDOW" stands for its id. GL coordinates
    // are turned into window rows by the caller through windowY.
    bool xdotool(const std::string& actions) {
        auto* view = static_cast<GLViewImpl*>(director->getOpenGLView());
        const unsigned long window = reinterpret_cast<unsigned long>(view->getCocoaWindow());
        std::string command = actions;
        for (size_t at = command.find("WINDOW"); at != std::string::npos; at = command.find("WINDOW"))
            command.replace(at, 6, std::to_string(window));
        std::string output;
        if (!vltest::RunCommand("xdotool " + command + " 2>&1", &output)) {
            ADD_FAILURE() << "xdotool: " << output;
            return false;
        }
        return true;
    }
    // Moves the pointer to GL point (x, y) and lets a frame take the event.
    bool pointTo(float x, float y) {
        const int row = static_cast<int>(director->getOpenGLView()->getFrameSize().height - y);
        const bool ok = xdotool("mousemove --window WINDOW --sync " + std::to_string(static_cast<int>(x)) + " " +
                                std::to_string(row));
        frame();
        frame();
        return ok;
    }
    bool button(bool down) {
        const bool ok = xdotool(down ? "mousedown 1" : "mouseup 1");
        frame();
        frame();
        return ok;
    }

    int autoScrollEnds = 0;
};

TEST_F(ScrollViewWindowTest, BarsHaveTheirLengthAndPlaceAndFadeOutOverAFifthOfASecond) {
    director->getScheduler()->setTimeScale(0.0f);
    // Vertical: V = 400, M = 1600, margins 20: L = 360 * 400 / 1600 = 90;
    // along the track (400 - 90 - 40) * ratio + 20. The bar's centre line
    // is 20 from the right edge; caps of 6 at both ends.
    ScrollView* view = makeView(ScrollView::Direction::BOTH, Rect(100, 100, 300, 400), Size(1200, 1600));
    ASSERT_TRUE(frame());
    ScrollViewBar* vertical = bar(view, ScrollView::Direction::VERTICAL);
    ScrollViewBar* horizontal = bar(view, ScrollView::Direction::HORIZONTAL);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(view->getScrollBarWidth(), 12.0f);
    EXPECT_EQ(view->getScrollBarOpacity(), 102);

    struct Case {
        float percentY;
        float along; // bottom of the body, view space
    } cases[] = {{0, 290}, {50, 155}, {100, 20}};
    for (const Case& c : cases) {
        view->jumpToPercentBothDirection(Vec2(50, c.percentY));
        ASSERT_TRUE(frame());
        save("scrollview_bars_" + std::to_string(static_cast<int>(c.percentY)));
        int first = 0, last = 0;
        // Column through the bar's centre line: x = 100 + 300 - 20.
        const int length = runInColumn(380, 100, 500, &first, &last);
        EXPECT_NEAR(length, 90 + 12, 1) << "at " << c.percentY << "%: rows " << first << ".." << last;
        EXPECT_NEAR(first, 100 + c.along - 6, 1) << "at " << c.percentY << "%";
        EXPECT_TRUE(sameColour(scene->picture.at(380, static_cast<int>(100 + c.along + 45)), barOverWhite(102), 1))
            << "at " << c.percentY << "%: " << scene->picture.at(380, static_cast<int>(100 + c.along + 45));
        // Across: 12 pixels wide, centred on the line.
        EXPECT_NEAR(runInRow(static_cast<int>(100 + c.along + 45), 360, 399, &first, &last), 12, 1);
        EXPECT_NEAR((first + last) / 2.0, 379.5, 1.0);
    }

    // Horizontal: V = 300, M = 1200: L = 260 * 300 / 1200 = 65; at 50 % the
    // body starts at (300 - 65 - 40) / 2 + 20 = 117.5, 20 above the bottom.
    int first = 0, last = 0;
    const int length = runInRow(120, 100, 370, &first, &last);
    EXPECT_NEAR(length, 65 + 12, 1) << "columns " << first << ".." << last;
    EXPECT_NEAR(first, 100 + 117.5 - 6, 1);

    // The fade: linear over 0.2 s from 102 to 0, the frame clock stopped.
    const struct {
        float dt;
        int opacity;
    } fade[] = {{0.05f, 76}, {0.05f, 51}, {0.05f, 25}, {0.05f, 0}};
    for (const auto& f : fade) {
        vertical->update(f.dt);
        horizontal->update(f.dt);
        ASSERT_TRUE(frame());
        EXPECT_TRUE(sameColour(scene->picture.at(380, 120 + 45), barOverWhite(f.opacity), 2))
            << "opacity " << f.opacity << ": " << scene->picture.at(380, 120 + 45);
    }
    EXPECT_EQ(runInColumn(380, 100, 500, &first, &last), 0) << "faded out";
    // The four steps may leave a float residue of the remaining time: one
    // more frame's worth ends the fade for certain.
    vertical->update(0.05f);
    horizontal->update(0.05f);

    // Settings apply to both bars; a new direction brings new default bars.
    view->setScrollBarWidth(20);
    view->setScrollBarColor(Color3B(255, 0, 0));
    view->setScrollBarAutoHideEnabled(false);
    view->setScrollBarPositionFromCorner(Vec2(40, 30));
    EXPECT_EQ(horizontal->getWidth(), 20.0f);
    EXPECT_TRUE(Vec2Is(view->getScrollBarPositionFromCornerForVertical(), 40, 30));
    EXPECT_TRUE(Vec2Is(view->getScrollBarPositionFromCornerForHorizontal(), 40, 30));
    // Auto hide off shows the bar for good; the new corner offsets apply
    // from the next scroll: x = 300 - 40, L = 340 * 400 / 1600 = 85, at the
    // top the body starts at 400 - 85 - 30.
    view->jumpToTop();
    ASSERT_TRUE(frame());
    save("scrollview_bars_set");
    EXPECT_TRUE(sameColour(scene->picture.at(360, 100 + 285 + 40), Rgba{255, 153, 153, 255}, 2))
        << scene->picture.at(360, 100 + 285 + 40);
    EXPECT_NEAR(runInRow(100 + 285 + 40, 330, 399, &first, &last), 20, 1);
    EXPECT_NEAR(runInColumn(360, 100, 500, &first, &last), 85 + 20, 1) << "caps scaled with the width";
    view->setDirection(ScrollView::Direction::VERTICAL);
    EXPECT_EQ(bar(view, ScrollView::Direction::HORIZONTAL), nullptr);
    EXPECT_EQ(view->getScrollBarWidth(), 12.0f);
    EXPECT_TRUE(view->isScrollBarAutoHideEnabled());
    EXPECT_EQ(view->getScrollBarColor(), Color3B(52, 65, 87));
    EXPECT_TRUE(Vec2Is(view->getScrollBarPositionFromCornerForVertical(), 20, 20));
}

TEST_F(ScrollViewWindowTest, ABarNeverOutgrowsItsTrack) {
    director->getScheduler()->setTimeScale(0.0f);
    // Content as tall as the view: L = V - 2 * margin = 260.
    ScrollView* view = makeView(ScrollView::Direction::VERTICAL, Rect(100, 100, 200, 300), Size(200, 300));
    ASSERT_TRUE(frame());
    int first = 0, last = 0;
    EXPECT_NEAR(runInColumn(280, 100, 420, &first, &last), 260 + 12, 1) << "rows " << first << ".." << last;
    EXPECT_NEAR(first, 100 + 20 - 6, 1);
    (void)view;
}

TEST_F(ScrollViewWindowTest, DegenerateBarsStayFiniteAndMissingBarsAnswerZero) {
    director->getScheduler()->setTimeScale(0.0f);
    auto finite = [](Node* node) {
        return std::isfinite(node->getPositionX()) && std::isfinite(node->getPositionY()) &&
               std::isfinite(node->getScaleX()) && std::isfinite(node->getScaleY());
    };
    // Empty content in a view of no size.
    ScrollView* empty = makeView(ScrollView::Direction::BOTH, Rect(100, 100, 0, 0), Size(0, 0));
    empty->jumpToPercentBothDirection(Vec2(50, 50));
    ASSERT_TRUE(frame());
    for (auto dir : {ScrollView::Direction::VERTICAL, ScrollView::Direction::HORIZONTAL}) {
        ScrollViewBar* b = bar(empty, dir);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(finite(b) && finite(b->getBody()) && finite(b->getUpperHalfCircle()));
    }

    // A bar image of no width or height.
    ScrollView* view = makeView(ScrollView::Direction::VERTICAL, Rect(500, 100, 200, 300), Size(200, 900));
    ScrollViewBar* vertical = bar(view, ScrollView::Direction::VERTICAL);
    ASSERT_NE(vertical, nullptr);
    vertical->getBody()->setTextureRect(Rect(0, 0, 0, 0));
    view->setScrollBarWidth(30);
    view->jumpToPercentVertical(40);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(finite(vertical) && finite(vertical->getBody()) && finite(vertical->getUpperHalfCircle()));
    EXPECT_TRUE(std::isfinite(view->getScrollBarWidth()));

    // A vertical view has no horizontal bar: its offsets do nothing and
    // read zero; the vertical bar's are unchanged.
    view->setScrollBarPositionFromCornerForHorizontal(Vec2(7, 7));
    EXPECT_TRUE(Vec2Is(view->getScrollBarPositionFromCornerForHorizontal(), 0, 0));
    EXPECT_TRUE(Vec2Is(view->getScrollBarPositionFromCornerForVertical(), 20, 20));
    view->setScrollBarPositionFromCorner(Vec2(9, 8));
    EXPECT_TRUE(Vec2Is(view->getScrollBarPositionFromCornerForVertical(), 9, 8));
    EXPECT_TRUE(Vec2Is(view->getScrollBarPositionFromCornerForHorizontal(), 0, 0));
}

TEST_F(ScrollViewWindowTest, ACloneCarriesTheBarSettings) {
    ScrollView* view = makeView(ScrollView::Direction::BOTH, Rect(100, 100, 300, 400), Size(600, 800));
    view->setScrollBarWidth(18);
    view->setScrollBarColor(Color3B(10, 200, 30));
    view->setScrollBarAutoHideEnabled(false);
    view->setScrollBarAutoHideTime(0.75f);
    view->setScrollBarPositionFromCornerForVertical(Vec2(30, 40));
    view->setScrollBarPositionFromCornerForHorizontal(Vec2(50, 60));
    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->getScrollBarWidth(), 18.0f, 1e-4f);
    EXPECT_EQ(copy->getScrollBarColor(), Color3B(10, 200, 30));
    EXPECT_FALSE(copy->isScrollBarAutoHideEnabled());
    EXPECT_EQ(copy->getScrollBarAutoHideTime(), 0.75f);
    EXPECT_TRUE(Vec2Is(copy->getScrollBarPositionFromCornerForVertical(), 30, 40));
    EXPECT_TRUE(Vec2Is(copy->getScrollBarPositionFromCornerForHorizontal(), 50, 60));

    view->setScrollBarEnabled(false);
    auto* bare = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->isScrollBarEnabled());
    EXPECT_EQ(bar(bare, ScrollView::Direction::VERTICAL), nullptr);
}

TEST_F(ScrollViewWindowTest, ARealDragAndFlingMoveTheContent) {
    ScrollView* view = makeView(ScrollView::Direction::VERTICAL, Rect(340, 160, 600, 400), Size(600, 4000));
    // The samples span real frames of a loaded machine.
    view->setTouchTotalTimeThreshold(5.0f);
    ASSERT_TRUE(frame());
    const float top = view->getInnerContainerPosition().y; // 400 - 4000
    ASSERT_EQ(top, -3600.0f);

    // A slow drag: 150 up in steps, a pause, then the release.
    view->setInertiaScrollEnabled(false);
    ASSERT_TRUE(pointTo(640, 200));
    ASSERT_TRUE(button(true));
    for (int y = 230; y <= 350; y += 30)
        ASSERT_TRUE(pointTo(640, static_cast<float>(y)));
    ASSERT_TRUE(button(false));
    EXPECT_NEAR(view->getInnerContainerPosition().y - top, 150.0f, 1.0f);

    // A fling: the content goes on after the release and stops by itself.
    view->setInertiaScrollEnabled(true);
    const float before = view->getInnerContainerPosition().y;
    ASSERT_TRUE(pointTo(640, 200));
    ASSERT_TRUE(button(true));
    for (int y = 240; y <= 400; y += 40)
        ASSERT_TRUE(pointTo(640, static_cast<float>(y)));
    const float released = view->getInnerContainerPosition().y;
    EXPECT_NEAR(released - before, 200.0f, 1.0f);
    ASSERT_TRUE(button(false));
    for (int i = 0; i < 2000 && autoScrollEnds == 0; ++i)
        frame();
    EXPECT_EQ(autoScrollEnds, 1) << "the fling did not end";
    EXPECT_GT(view->getInnerContainerPosition().y, released + 1.0f) << "no inertia after the release";
}

TEST_F(ScrollViewWindowTest, AClickOnAButtonOutsideItsClippingContainerIsNotClaimed) {
    // An 800-wide button in a 600-wide clipping layout and scroll view: it
    // reaches out 100 on either side.
    Layout* layout = Layout::create();
    layout->setContentSize(Size(600, 150));
    layout->setPosition(Vec2(340, 400));
    layout->setClippingEnabled(true);
    scene->addChild(layout);
    ScrollView* view = makeView(ScrollView::Direction::HORIZONTAL, Rect(340, 100, 600, 150), Size(600, 150));
    std::vector<std::string> events;
    auto wide = [&events](Widget* parent, const std::string& name) {
        Button* button = Button::create();
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(800, 100));
        button->setPosition(Vec2(300, 75));
        button->addTouchEventListener([&events, name](Ref*, Widget::TouchEventType type) {
            static const char* names[] = {"BEGAN", "MOVED", "ENDED", "CANCELED"};
            events.push_back(name + " " + names[static_cast<int>(type)]);
        });
        parent->addChild(button);
    };
    wide(layout, "layout");
    wide(view, "view");
    ASSERT_TRUE(frame());
    for (float y : {475.0f, 175.0f}) {
        for (float x : {300.0f, 1000.0f}) { // on the button, outside the container
            ASSERT_TRUE(pointTo(x, y));
            ASSERT_TRUE(button(true));
            ASSERT_TRUE(button(false));
        }
        EXPECT_TRUE(events.empty()) << "claimed outside its container at y " << y << ": " << joined(events);
        events.clear();
        ASSERT_TRUE(pointTo(900, y)); // on the button inside the container
        ASSERT_TRUE(button(true));
        ASSERT_TRUE(button(false));
        EXPECT_EQ(joined(events),
                  std::string(y > 300 ? "layout" : "view") + " BEGAN, " + (y > 300 ? "layout" : "view") + " ENDED");
        events.clear();
    }
}

TEST_F(ScrollViewWindowTest, ANestedButtonKeepsItsPressUntilTheDragPasses7Over160InchAtTheScreensDPI) {
    const int dpi = Device::getDPI();
    ASSERT_EQ(dpi, 96) << "the private X server runs at 96 DPI";
    // One point is one pixel: 7/160 inch is 4.2 pixels.
    ScrollView* view = makeView(ScrollView::Direction::VERTICAL, Rect(340, 160, 600, 400), Size(600, 1200));
    view->setInertiaScrollEnabled(false);
    Button* button = Button::create();
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(300, 100));
    button->setPosition(Vec2(300, 1200 - 200)); // centre at (640, 360) in the window
    std::vector<std::string> events;
    button->addTouchEventListener([&events](Ref*, Widget::TouchEventType type) {
        static const char* names[] = {"BEGAN", "MOVED", "ENDED", "CANCELED"};
        events.push_back(names[static_cast<int>(type)]);
    });
    view->addChild(button);
    ASSERT_TRUE(frame());
    const float top = view->getInnerContainerPosition().y;

    // 4 pixels: the press holds, the release is a click.
    ASSERT_TRUE(pointTo(640, 360));
    ASSERT_TRUE(this->button(true));
    ASSERT_TRUE(pointTo(640, 364));
    EXPECT_TRUE(button->isHighlighted());
    ASSERT_TRUE(this->button(false));
    EXPECT_EQ(joined(events), "BEGAN, MOVED, ENDED");
    EXPECT_EQ(view->getInnerContainerPosition().y, top) << "a drag under the limit scrolled";

    // 5 pixels: taken over, the content follows, the release is a cancel.
    events.clear();
    ASSERT_TRUE(pointTo(640, 360));
    ASSERT_TRUE(this->button(true));
    ASSERT_TRUE(pointTo(640, 365));
    EXPECT_FALSE(button->isHighlighted());
    ASSERT_TRUE(this->button(false));
    EXPECT_EQ(joined(events), "BEGAN, MOVED, CANCELED");
    EXPECT_NEAR(view->getInnerContainerPosition().y - top, 5.0f, 0.01f);
}

} // namespace
