// The page view on a headless Director with the engine's event dispatcher:
// pages sized to the view, the page operations' index rules, the TURNING
// event of programmatic scrolls and of swipes (touches dispatched through
// the real dispatcher, the scroll view's touch clock and the frame times
// injected), the legacy page list, the indicator settings while there is
// no indicator, and the layout component's refresh of a page view.

#include "kite/base/EventDispatcher.h"
#include "kite/base/EventTouch.h"
#include "kite/base/ObjectFactory.h"
#include "kite/base/Touch.h"
#include "kite/ui/Layout.h"
#include "kite/ui/LayoutComponent.h"
#include "kite/ui/PageView.h"
#include "kite/ui/UIHelper.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

using namespace kite2d;
using namespace kite2d::ui;
using namespace scenetest;

namespace {

using Direction = ScrollView::Direction;

void settle(ScrollView* view, float seconds, float step = 1.0f / 60.0f) {
    for (float t = 0.0f; t < seconds; t += step)
        view->update(step);
}

class PageViewTest : public DirectorFixture<> {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        director->setProjection(Director::Projection::_2D);
        scene = retained(Scene::create());
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        scene->removeAllChildren();
        frame();
        scene->release();
        DirectorFixture::TearDown();
    }

    // A 200 x 100 horizontal page view with `count` layout pages, noting
    // each TURNING with the page it ended on.
    PageView* pages(int count) {
        PageView* view = PageView::create();
        view->setContentSize(Size(200, 100));
        for (int i = 0; i < count; ++i) {
            Layout* page = Layout::create();
            page->setContentSize(Size(10 + i, 10));
            view->addPage(page);
        }
        view->addEventListener([this](Ref* sender, PageView::EventType) {
            turns.push_back("TURNING " + std::to_string(static_cast<PageView*>(sender)->getCurrentPageIndex()));
        });
        return view;
    }
    std::string take() {
        std::string text = joined(turns);
        turns.clear();
        return text;
    }
    // Where page `index`'s centre is in the view.
    static float centreOf(PageView* view, ptrdiff_t index) {
        Widget* page = view->getItem(index);
        return page->getLeftBoundary() + page->getContentSize().width / 2 + view->getInnerContainerPosition().x;
    }

    Scene* scene = nullptr;
    std::vector<std::string> turns;
};

TEST_F(PageViewTest, PagesTakeTheViewsSizeAndInsertsPastTheEndAppend) {
    PageView* view = pages(3);
    EXPECT_EQ(view->getDescription(), "PageView");
    EXPECT_EQ(view->getDirection(), Direction::HORIZONTAL);
    EXPECT_EQ(view->getMagneticType(), ListView::MagneticType::CENTER);
    Layout* late = Layout::create();
    late->setContentSize(Size(5, 5));
    view->insertPage(late, 40);
    EXPECT_EQ(view->getIndex(late), 3);
    Layout* refused = Layout::create();
    view->insertPage(refused, -2);
    view->addWidgetToPage(refused, -1);
    EXPECT_EQ(view->getIndex(refused), -1);
    Widget* widget = Widget::create();
    view->addWidgetToPage(widget, 99);
    EXPECT_EQ(view->getIndex(widget), 4);
    view->doLayout();
    for (Widget* page : view->getItems())
        EXPECT_TRUE(SizeIs(page->getContentSize(), 200, 100));
    EXPECT_TRUE(SizeIs(view->getInnerContainerSize(), 1000, 100));

    // A page resized by hand is resized back at the next pass.
    view->getItem(1)->setContentSize(Size(30, 30));
    view->setContentSize(Size(240, 120));
    view->doLayout();
    for (Widget* page : view->getItems())
        EXPECT_TRUE(SizeIs(page->getContentSize(), 240, 120));
    view->removePageAtIndex(-1);
    view->removePageAtIndex(5);
    view->removePage(nullptr);
    EXPECT_EQ(view->getItems().size(), 5);
    view->removePage(late);
    EXPECT_EQ(view->getItems().size(), 4);
}

TEST_F(PageViewTest, AScrollSendsTurningOnlyWhenItEndsOnAnotherPageThanItBeganOn) {
    PageView* view = pages(4);
    view->doLayout();
    view->setScrollDuration(0.2f);

    // The very first scroll, to the page already shown: no turn.
    view->scrollToPage(0);
    settle(view, 0.3f);
    EXPECT_EQ(take(), "");
    view->scrollToPage(2);
    settle(view, 0.3f);
    EXPECT_EQ(take(), "TURNING 2");
    EXPECT_FLOAT_EQ(centreOf(view, 2), 100);
    // Once turned, another scroll that stays there is no turn again.
    view->scrollToPage(2, 0.1f);
    settle(view, 0.2f);
    EXPECT_EQ(take(), "");

    // A jump sends nothing, and a scroll from there compares with it.
    view->setCurrentPageIndex(3);
    EXPECT_FLOAT_EQ(centreOf(view, 3), 100);
    EXPECT_EQ(view->getCurrentPageIndex(), 3);
    settle(view, 0.3f);
    EXPECT_EQ(take(), "");
    view->scrollToItem(3);
    settle(view, 0.3f);
    EXPECT_EQ(take(), "");
    view->scrollToItem(1, 0.0f);
    settle(view, 0.05f);
    EXPECT_EQ(take(), "TURNING 1");
    EXPECT_EQ(view->getCurPageIndex(), 1);
}

// A gesture on the view: each segment moves the finger by dx points in
// `steps` equal moves `ms` milliseconds apart on the scroll view's touch
// clock.
struct Segment {
    float delta; // along the view's direction
    int steps;
    int ms;
};

struct SwipeCase {
    const char* name;
    ptrdiff_t startPage;
    std::vector<Segment> segments;
    ptrdiff_t endPage;
    const char* turns;
};

class PageViewSwipeTest : public PageViewTest {
protected:
    void SetUp() override {
        PageViewTest::SetUp();
        setScrollViewTouchClock([this] { return now; });
    }
    void TearDown() override {
        setScrollViewTouchClock(nullptr);
        PageViewTest::TearDown();
    }
    void send(Touch& finger, EventTouch::EventCode code, float x, float y) {
        finger.setTouchData(0, x, viewSize.height - y);
        EventTouch event;
        event.setEventCode(code);
        event.addTouch(&finger);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    // Along x, or along y when `vertical`, over the 200 x 100 view at
    // (100, 100).
    void swipe(const std::vector<Segment>& segments, bool vertical = false) {
        // Centred on the view: a move from outside it moves nothing.
        float low = 0, high = 0, at = 0;
        for (const Segment& segment : segments) {
            at += segment.delta;
            low = std::min(low, at);
            high = std::max(high, at);
        }
        Touch finger;
        float x = 200, y = 150;
        (vertical ? y : x) -= (low + high) / 2;
        send(finger, EventTouch::EventCode::BEGAN, x, y);
        for (const Segment& segment : segments)
            for (int i = 0; i < segment.steps; ++i) {
                now += segment.ms;
                (vertical ? y : x) += segment.delta / segment.steps;
                send(finger, EventTouch::EventCode::MOVED, x, y);
            }
        send(finger, EventTouch::EventCode::ENDED, x, y);
    }

    std::int64_t now = 1000;
};

TEST_F(PageViewSwipeTest, ReleasesSettleOnTheNearestPageOrTurnExactlyOne) {
    // Pages are 200 points wide; 133 points per second is slow, 1,000 and
    // more are flings.
    const SwipeCase cases[] = {
        {"slow, short of half a page", 0, {{-80, 10, 60}}, 0, ""},
        {"slow, past half a page", 0, {{-120, 15, 60}}, 1, "TURNING 1"},
        {"fast leftward fling", 0, {{-30, 3, 10}}, 1, "TURNING 1"},
        {"fast rightward fling", 2, {{30, 3, 10}}, 1, "TURNING 1"},
        {"fast leftward fling on the last page", 3, {{-30, 3, 10}}, 3, ""},
        {"fast rightward fling on the first page", 0, {{30, 3, 10}}, 0, ""},
        {"fling back towards the page's place", 1, {{-60, 2, 100}, {50, 5, 5}}, 1, ""},
        {"slow there and fast back past it", 1, {{-60, 2, 100}, {90, 5, 5}}, 0, "TURNING 0"},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageView* view = pages(4);
        view->setPosition(Vec2(100, 100));
        scene->addChild(view);
        frame();
        view->setCurrentPageIndex(c.startPage);
        EXPECT_EQ(take(), "") << "setCurrentPageIndex sent an event";
        swipe(c.segments);
        settle(view, 1.2f);
        EXPECT_EQ(view->getCurrentPageIndex(), c.endPage);
        EXPECT_FLOAT_EQ(centreOf(view, c.endPage), 100) << "the page is not centred";
        EXPECT_EQ(take(), c.turns);
        view->removeFromParent();
    }
}

TEST_F(PageViewSwipeTest, OnAVerticalViewAnUpwardFlingTurnsForward) {
    // Pages 100 points high; the next page is below.
    const SwipeCase cases[] = {
        {"fast upward fling", 0, {{30, 3, 10}}, 1, "TURNING 1"},
        {"fast downward fling", 2, {{-30, 3, 10}}, 1, "TURNING 1"},
        {"slow, up past half a page", 0, {{60, 10, 60}}, 1, "TURNING 1"},
        {"slow, up short of half a page", 1, {{40, 10, 60}}, 1, ""},
        {"fast upward fling on the last page", 3, {{30, 3, 10}}, 3, ""},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageView* view = pages(4);
        view->setDirection(Direction::VERTICAL);
        view->setPosition(Vec2(100, 100));
        scene->addChild(view);
        frame();
        view->setCurrentPageIndex(c.startPage);
        swipe(c.segments, true);
        settle(view, 1.2f);
        EXPECT_EQ(view->getCurrentPageIndex(), c.endPage);
        Widget* page = view->getItem(c.endPage);
        EXPECT_FLOAT_EQ(page->getBottomBoundary() + 50 + view->getInnerContainerPosition().y, 50)
            << "the page is not centred";
        EXPECT_EQ(take(), c.turns);
        view->removeFromParent();
    }
}

TEST_F(PageViewTest, ATurningCallbackMayRemoveThePageView) {
    PageView* view = pages(3);
    scene->addChild(view);
    frame();
    int calls = 0;
    std::vector<int> numbers; // the widget callback also hears the scroll events
    view->addEventListener([&](Ref* sender, PageView::EventType) {
        ++calls;
        static_cast<Node*>(sender)->removeFromParent(); // the scene held the last reference
    });
    view->addNumberedEventListener([&](Ref*, int type) { numbers.push_back(type); });
    view->scrollToPage(1, 0.0f);
    view->update(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 0), 1) << "TURNING (0) reached the widget callback";
    const auto& children = scene->getChildren();
    EXPECT_EQ(std::find(children.begin(), children.end(), view), children.end());
}

TEST_F(PageViewTest, TheLegacyPageListIsPerViewHoldsOnlyLayoutsAndIndicatorGettersHaveDefaults) {
    PageView* first = pages(2);
    first->insertPage(Widget::create(), 1); // not a layout
    PageView* second = pages(1);
    Vector<Layout*>& firstPages = first->getPages();
    EXPECT_EQ(firstPages.size(), 2);
    EXPECT_EQ(second->getPages().size(), 1);
    EXPECT_EQ(firstPages.size(), 2) << "the second view's call changed the first's list";
    EXPECT_NE(&firstPages, &second->getPages());
    EXPECT_EQ(first->getPage(0), first->getItem(0));
    EXPECT_EQ(first->getPage(1), nullptr) << "the widget page is no layout";
    EXPECT_EQ(first->getPage(2), first->getItem(2));
    EXPECT_EQ(first->getPage(3), nullptr);
    EXPECT_EQ(first->getPage(-1), nullptr);

    // No indicator: setters do nothing, getters answer the defaults.
    EXPECT_FALSE(first->getIndicatorEnabled());
    first->setIndicatorSpaceBetweenIndexNodes(5);
    first->setIndicatorIndexNodesScale(3);
    first->setIndicatorIndexNodesColor(Color3B(1, 2, 3));
    first->setIndicatorSelectedIndexColor(Color3B(4, 5, 6));
    EXPECT_EQ(first->getIndicatorSpaceBetweenIndexNodes(), 23);
    EXPECT_EQ(first->getIndicatorIndexNodesScale(), 1);
    EXPECT_EQ(first->getIndicatorIndexNodesColor(), Color3B::WHITE);
    EXPECT_EQ(first->getIndicatorSelectedIndexColor(), Color3B(100, 100, 255));
    EXPECT_TRUE(Vec2Is(first->getIndicatorPosition(), 100, 10));
    first->setDirection(Direction::VERTICAL);
    EXPECT_TRUE(Vec2Is(first->getIndicatorPositionAsAnchorPoint(), 0.1f, 0.5f));
    first->setIndicatorPositionAsAnchorPoint(Vec2(0.25f, 0.75f));
    EXPECT_TRUE(Vec2Is(first->getIndicatorPosition(), 50, 75));

    // The custom threshold is gone; the stop tolerance stays.
    first->setCustomScrollThreshold(40);
    first->setUsingCustomScrollThreshold(true);
    EXPECT_EQ(first->getCustomScrollThreshold(), 0);
    EXPECT_FALSE(first->isUsingCustomScrollThreshold());
    EXPECT_FLOAT_EQ(first->getAutoScrollStopEpsilon(), 0.001f);
}

TEST_F(PageViewTest, CloneKeepsTheTurningEventOnTheCopy) {
    PageView* view = pages(3);
    view->setAutoScrollStopEpsilon(0.01f);
    auto* copy = dynamic_cast<PageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItems().size(), 3);
    EXPECT_FLOAT_EQ(copy->getAutoScrollStopEpsilon(), 0.01f);
    copy->doLayout();
    copy->scrollToPage(2, 0.0f);
    copy->update(0.016f);
    EXPECT_EQ(take(), "TURNING 2") << "the copy's scroll reported the model's page";
    auto* byName = dynamic_cast<PageView*>(ObjectFactory::getInstance()->createObject("PageView"));
    ASSERT_NE(byName, nullptr);
}

TEST_F(PageViewTest, TheLayoutComponentLaysOutThePagesAndThenTheirOwnComponents) {
    Layout* root = Layout::create();
    root->setContentSize(Size(400, 300));
    PageView* view = pages(2);
    root->addChild(view);
    scene->addChild(root);
    // The page view fills half its parent; a child of page 1 sits at the
    // middle of its page through its own component.
    auto* viewComponent = LayoutComponent::bindLayoutComponent(view);
    viewComponent->setPercentWidthEnabled(true);
    viewComponent->setPercentHeightEnabled(true);
    viewComponent->setPercentWidth(0.5f);
    viewComponent->setPercentHeight(0.5f);
    Widget* marker = Widget::create();
    marker->setContentSize(Size(4, 4));
    view->getItem(1)->addChild(marker);
    auto* markerComponent = LayoutComponent::bindLayoutComponent(marker);
    markerComponent->setPositionPercentXEnabled(true);
    markerComponent->setPositionPercentYEnabled(true);
    markerComponent->setPositionPercentX(0.5f);
    markerComponent->setPositionPercentY(0.5f);

    Helper::doLayout(root);
    EXPECT_TRUE(SizeIs(view->getContentSize(), 200, 150));
    EXPECT_TRUE(SizeIs(view->getItem(1)->getContentSize(), 200, 150));
    EXPECT_TRUE(Vec2Is(marker->getPosition(), 100, 75)) << "the page's child refreshed against its old size";
}

} // namespace
