// The list view on a headless Director with the engine's event dispatcher:
// item placement by the inner container's real linear layout, the selected
// index through inserts and removals, edge jumps right after adding items,
// the nearest-item search against a plain scan on seeded random lists,
// magnetic snapping stepped with injected frame times, and item selection
// from touches dispatched through the real dispatcher.

#include "kite/base/EventDispatcher.h"
#include "kite/base/EventTouch.h"
#include "kite/base/ObjectFactory.h"
#include "kite/base/Touch.h"
#include "kite/ui/LayoutParameter.h"
#include "kite/ui/ListView.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>

using namespace kite2d;
using namespace kite2d::ui;
using namespace scenetest;

namespace {

using Direction = ScrollView::Direction;
using Gravity = ListView::Gravity;
using LinearGravity = LinearLayoutParameter::LinearGravity;

Widget* box(float w, float h) {
    Widget* widget = Widget::create();
    widget->setContentSize(Size(w, h));
    return widget;
}

ListView* list(Direction direction, float w, float h) {
    ListView* view = ListView::create();
    view->setDirection(direction);
    view->setContentSize(Size(w, h));
    return view;
}

// Runs auto scrolls to their end with injected frame times.
void settle(ScrollView* view, float seconds, float step = 1.0f / 60.0f) {
    for (float t = 0.0f; t < seconds; t += step)
        view->update(step);
}

std::string selectionLog(std::vector<std::pair<int, ptrdiff_t>>& log) {
    std::ostringstream out;
    for (const auto& [type, index] : log)
        out << (out.tellp() ? ", " : "") << (type == 0 ? "START " : "END ") << index;
    log.clear();
    return out.str();
}

class ListViewTest : public DirectorFixture<> {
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

    Scene* scene = nullptr;
};

struct StackCase {
    Direction direction;
    float view; // the view's extent on the axis (the other is 120)
    std::vector<float> extents;
    float margin;
};

TEST_F(ListViewTest, ItemsStackFromTheStartWithTheMarginBetweenAndTheInnerSizeFollows) {
    const StackCase cases[] = {
        {Direction::VERTICAL, 100, {30, 40, 50, 60}, 10}, // 210: taller than the view
        {Direction::VERTICAL, 200, {30, 40, 50}, 5}, // 130: raised to the view
        {Direction::VERTICAL, 90, {}, 7}, // empty: exactly the view
        {Direction::VERTICAL, 50, {20, 20, 20}, 0}, // 60
        {Direction::HORIZONTAL, 100, {30, 40, 50, 60}, 10},
        {Direction::HORIZONTAL, 90, {}, 7},
        {Direction::HORIZONTAL, 300, {100, 100}, 2.5f},
    };
    for (const StackCase& c : cases) {
        const bool vertical = c.direction == Direction::VERTICAL;
        SCOPED_TRACE(std::string(vertical ? "vertical" : "horizontal") + " view " + std::to_string(c.view) + " with " +
                     std::to_string(c.extents.size()) + " items");
        ListView* view = vertical ? list(c.direction, 120, c.view) : list(c.direction, c.view, 120);
        view->setItemsMargin(c.margin);
        float sum = 0;
        for (float e : c.extents) {
            view->pushBackCustomItem(vertical ? box(40, e) : box(e, 40));
            sum += e;
        }
        view->doLayout();
        const float content = c.extents.empty() ? 0.0f : sum + c.margin * (c.extents.size() - 1);
        const float expected = std::max(c.view, content);
        const Size inner = view->getInnerContainerSize();
        EXPECT_TRUE(vertical ? SizeIs(inner, 120, expected) : SizeIs(inner, expected, 120));

        // Item 0 touches the start (the top, or the left); each next item
        // sits the margin after the one before.
        float edge = vertical ? expected : 0.0f;
        for (ptrdiff_t i = 0; i < view->getItems().size(); ++i) {
            Widget* item = view->getItem(i);
            if (vertical) {
                EXPECT_FLOAT_EQ(item->getTopBoundary(), edge) << "item " << i;
                edge = item->getBottomBoundary() - c.margin;
            } else {
                EXPECT_FLOAT_EQ(item->getLeftBoundary(), edge) << "item " << i;
                edge = item->getRightBoundary() + c.margin;
            }
        }
        // The content's first corner is at the view's: top left.
        const Vec2 inner0 = view->getInnerContainerPosition();
        EXPECT_TRUE(Vec2Is(inner0, 0, vertical ? c.view - expected : 0));
    }
}

struct GravityCase {
    Direction direction;
    Gravity gravity;
    LinearGravity own; // the item's gravity before it joins
    float expected; // left (vertical lists) or bottom (horizontal) of the item
};

TEST_F(ListViewTest, GravityPlacesItemsAcrossTheAxisAndAGravityOfTheOtherKindLeavesTheirOwn) {
    // View 200 x 200, items 50 x 50.
    const GravityCase cases[] = {
        {Direction::VERTICAL, Gravity::LEFT, LinearGravity::RIGHT, 0},
        {Direction::VERTICAL, Gravity::RIGHT, LinearGravity::NONE, 150},
        {Direction::VERTICAL, Gravity::CENTER_HORIZONTAL, LinearGravity::LEFT, 75},
        {Direction::VERTICAL, Gravity::TOP, LinearGravity::RIGHT, 150},
        {Direction::VERTICAL, Gravity::CENTER_VERTICAL, LinearGravity::CENTER_HORIZONTAL, 75},
        {Direction::HORIZONTAL, Gravity::TOP, LinearGravity::NONE, 150},
        {Direction::HORIZONTAL, Gravity::BOTTOM, LinearGravity::TOP, 0},
        {Direction::HORIZONTAL, Gravity::CENTER_VERTICAL, LinearGravity::NONE, 75},
        {Direction::HORIZONTAL, Gravity::RIGHT, LinearGravity::BOTTOM, 0},
        {Direction::HORIZONTAL, Gravity::LEFT, LinearGravity::TOP, 150},
    };
    for (const GravityCase& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        ListView* view = list(c.direction, 200, 200);
        view->setGravity(c.gravity);
        for (int i = 0; i < 2; ++i) {
            Widget* item = box(50, 50);
            auto* parameter = LinearLayoutParameter::create();
            parameter->setGravity(c.own);
            item->setLayoutParameter(parameter);
            view->pushBackCustomItem(item);
        }
        view->doLayout();
        for (Widget* item : view->getItems())
            EXPECT_FLOAT_EQ(c.direction == Direction::VERTICAL ? item->getLeftBoundary() : item->getBottomBoundary(),
                            c.expected);
    }
}

TEST_F(ListViewTest, TheSelectedIndexFollowsInsertsAndRemovals) {
    // Five items, item 2 selected; then each step and the index after it.
    struct Step {
        const char* what;
        ptrdiff_t expected;
    };
    const Step steps[] = {
        {"insert 0", 3},  {"insert 3", 4},  {"insert 5", 4},  {"remove 0", 3},  {"remove 5", 3},
        {"other", 3},     {"insert 99", 3}, {"remove 3", -1}, {"insert 0", -1}, {"select 1", 1},
        {"remove 1", -1}, {"select 0", 0},  {"clear", -1},
    };
    ListView* view = list(Direction::VERTICAL, 100, 100);
    for (int i = 0; i < 5; ++i)
        view->pushBackCustomItem(box(10, 10));
    view->setCurSelectedIndex(2);
    ASSERT_EQ(view->getCurSelectedIndex(), 2);
    Widget* stranger = box(5, 5);
    view->getInnerContainer()->addChild(stranger); // a child that is no item
    for (const Step& step : steps) {
        std::istringstream in(step.what);
        std::string verb;
        ptrdiff_t index = 0;
        in >> verb >> index;
        if (verb == "insert")
            view->insertCustomItem(box(10, 10), index);
        else if (verb == "remove")
            view->removeItem(index);
        else if (verb == "select")
            view->setCurSelectedIndex(index);
        else if (verb == "other")
            view->removeChild(stranger);
        else
            view->removeAllItems();
        EXPECT_EQ(view->getCurSelectedIndex(), step.expected) << "after " << step.what;
    }
    EXPECT_TRUE(view->getItems().empty());
}

TEST_F(ListViewTest, AnInsertPastTheEndAppendsAndNothingIndexesOutsideTheItems) {
    ListView* view = list(Direction::VERTICAL, 100, 100);
    view->pushBackCustomItem(box(10, 10));
    Widget* far = box(10, 20);
    view->insertCustomItem(far, 7);
    EXPECT_EQ(view->getIndex(far), 1) << "past the end";
    Widget* negative = box(10, 30);
    view->insertCustomItem(negative, -1);
    EXPECT_EQ(view->getIndex(negative), -1) << "a negative index was taken";
    EXPECT_EQ(negative->getParent(), nullptr);
    view->insertCustomItem(nullptr, 0);
    EXPECT_EQ(view->getItems().size(), 2);

    // Out-of-range operations do nothing.
    for (ptrdiff_t index : {-1, 2, 1000}) {
        EXPECT_EQ(view->getItem(index), nullptr) << index;
        view->removeItem(index);
        view->jumpToItem(index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
        view->scrollToItem(index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
        view->setCurSelectedIndex(index);
    }
    EXPECT_EQ(view->getItems().size(), 2);
    EXPECT_EQ(view->getCurSelectedIndex(), -1);

    // Default items: nothing without a model, a clone past the end with one.
    view->insertDefaultItem(5);
    view->pushBackDefaultItem();
    EXPECT_EQ(view->getItems().size(), 2);
    view->setItemModel(box(33, 44));
    view->insertDefaultItem(5);
    view->pushBackDefaultItem();
    ASSERT_EQ(view->getItems().size(), 4);
    EXPECT_TRUE(SizeIs(view->getItem(2)->getContentSize(), 33, 44));
    EXPECT_TRUE(SizeIs(view->getItem(3)->getContentSize(), 33, 44));
    EXPECT_NE(view->getItem(2), view->getItem(3));
}

TEST_F(ListViewTest, EdgeJumpsRightAfterAddingItemsReachTheRealEnd) {
    ListView* vertical = list(Direction::VERTICAL, 100, 100);
    vertical->doLayout(); // laid out while empty
    for (int i = 0; i < 10; ++i)
        vertical->pushBackCustomItem(box(100, 40));
    vertical->jumpToBottom();
    EXPECT_TRUE(SizeIs(vertical->getInnerContainerSize(), 100, 400));
    EXPECT_TRUE(Vec2Is(vertical->getInnerContainerPosition(), 0, 0));
    EXPECT_FLOAT_EQ(vertical->getItem(9)->getBottomBoundary() + vertical->getInnerContainerPosition().y, 0);

    ListView* horizontal = list(Direction::HORIZONTAL, 100, 100);
    horizontal->doLayout();
    for (int i = 0; i < 10; ++i)
        horizontal->pushBackCustomItem(box(30, 100));
    horizontal->jumpToRight();
    EXPECT_TRUE(Vec2Is(horizontal->getInnerContainerPosition(), -200, 0));
    horizontal->pushBackCustomItem(box(30, 100));
    horizontal->jumpToPercentHorizontal(100);
    EXPECT_TRUE(Vec2Is(horizontal->getInnerContainerPosition(), -230, 0));
}

// The nearest item by looking at every one; ties to the lower index.
ptrdiff_t scanClosest(ListView* view, const Vec2& target, const Vec2& anchor) {
    ptrdiff_t best = -1;
    float bestDistance = 0;
    for (ptrdiff_t i = 0; i < view->getItems().size(); ++i) {
        Widget* item = view->getItem(i);
        const Vec2 p(item->getLeftBoundary() + item->getContentSize().width * anchor.x,
                     item->getBottomBoundary() + item->getContentSize().height * anchor.y);
        const float d = target.distance(p);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

TEST_F(ListViewTest, ClosestItemAgreesWithAPlainScanOnSeededRandomLists) {
    int compared = 0, ties = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
        const bool vertical = seed % 2 == 0;
        ListView* view = list(vertical ? Direction::VERTICAL : Direction::HORIZONTAL, 300, 300);
        const Gravity gravities[] = {vertical ? Gravity::LEFT : Gravity::TOP,
                                     vertical ? Gravity::RIGHT : Gravity::BOTTOM,
                                     vertical ? Gravity::CENTER_HORIZONTAL : Gravity::CENTER_VERTICAL};
        view->setGravity(gravities[seed % 3]);
        view->setItemsMargin(seed % 4 == 0 ? 0.0f : std::floor(uniform(0, 12)));
        // Every fifth list has equal items, so midpoints tie exactly.
        const bool even = seed % 5 == 0;
        const int count = 1 + static_cast<int>(random() % 80);
        for (int i = 0; i < count; ++i)
            view->pushBackCustomItem(even ? box(40, 40)
                                          : box(std::floor(uniform(4, 120)), std::floor(uniform(4, 120))));
        view->doLayout();
        const Size inner = view->getInnerContainerSize();
        for (int probe = 0; probe < 60; ++probe) {
            const float anchors[] = {0.0f, 0.5f, 1.0f, uniform(0, 1)};
            const Vec2 anchor(anchors[random() % 4], anchors[random() % 4]);
            Vec2 target(uniform(-50, inner.width + 50), uniform(-50, inner.height + 50));
            if (probe % 3 == 0 && count > 1) {
                // Halfway between two neighbours' anchor points.
                const ptrdiff_t i = static_cast<ptrdiff_t>(random() % (count - 1));
                auto at = [&](Widget* w) {
                    return Vec2(w->getLeftBoundary() + w->getContentSize().width * anchor.x,
                                w->getBottomBoundary() + w->getContentSize().height * anchor.y);
                };
                target = (at(view->getItem(i)) + at(view->getItem(i + 1))) * 0.5f;
            }
            const ptrdiff_t expected = scanClosest(view, target, anchor);
            const ptrdiff_t actual = view->getIndex(view->getClosestItemToPosition(target, anchor));
            ++compared;
            if (even && probe % 3 == 0)
                ++ties;
            ASSERT_EQ(actual, expected) << "seed " << seed << " probe " << probe << " target (" << target.x << ", "
                                        << target.y << ") anchor (" << anchor.x << ", " << anchor.y << ")";
        }
    }
    EXPECT_GT(ties, 0);
    EXPECT_EQ(compared, 40 * 60);
    EXPECT_EQ(list(Direction::VERTICAL, 10, 10)->getClosestItemToPosition(Vec2::ZERO, Vec2::ZERO), nullptr);
}

TEST_F(ListViewTest, CurrentViewQueriesAnswerOnlyForTheirDirection) {
    ListView* view = list(Direction::VERTICAL, 100, 100);
    for (int i = 0; i < 10; ++i)
        view->pushBackCustomItem(box(100, 30));
    // The view shows 100..200 of 300 from the top: its centre falls between
    // items 4 and 5, equally far from both.
    view->jumpToPercentVertical(50);
    EXPECT_EQ(view->getIndex(view->getTopmostItemInCurrentView()), 3);
    EXPECT_EQ(view->getIndex(view->getCenterItemInCurrentView()), 4);
    EXPECT_EQ(view->getIndex(view->getBottommostItemInCurrentView()), 6);
    EXPECT_EQ(view->getLeftmostItemInCurrentView(), nullptr);
    EXPECT_EQ(view->getRightmostItemInCurrentView(), nullptr);
}

TEST_F(ListViewTest, MagneticCentreSnapsAtOnceTiesGoToTheLowerIndexAndEndItemsCanBeCentred) {
    // Items of 50 in a view of 200 at the top: items 1 and 2 are equally far
    // from the centre.
    ListView* view = list(Direction::VERTICAL, 100, 200);
    for (int i = 0; i < 10; ++i)
        view->pushBackCustomItem(box(100, 50));
    view->jumpToTop();
    view->setMagneticType(ListView::MagneticType::CENTER);
    auto centreOf = [&](ptrdiff_t i) {
        Widget* item = view->getItem(i);
        return item->getBottomBoundary() + 25 + view->getInnerContainerPosition().y;
    };
    settle(view, 0.5f);
    EXPECT_GT(centreOf(1), 100.5f) << "a one-second scroll ended in half a second";
    settle(view, 0.6f);
    EXPECT_FLOAT_EQ(centreOf(1), 100) << "the lower of two equally near items is centred";

    // The first item comes to the centre though that leaves the content
    // below the view's top.
    view->scrollToItem(0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), 0.0f);
    settle(view, 0.05f);
    EXPECT_FLOAT_EQ(centreOf(0), 100);
    // Without that leave the same snap stops at the view's edge.
    view->setMagneticAllowedOutOfBoundary(false);
    view->setMagneticType(ListView::MagneticType::CENTER);
    settle(view, 1.1f);
    EXPECT_FLOAT_EQ(centreOf(0), 175);

    // Setting the type again snaps from where the content is.
    view->setMagneticAllowedOutOfBoundary(true);
    view->jumpToItem(6, Vec2(0.5f, 0.62f), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(centreOf(6), 124);
    view->setScrollDuration(0.25f);
    view->setScrollDuration(-1.0f);
    EXPECT_FLOAT_EQ(view->getScrollDuration(), 0.25f);
    view->setMagneticType(ListView::MagneticType::CENTER);
    settle(view, 0.3f);
    EXPECT_FLOAT_EQ(centreOf(6), 100);
}

struct FlingCase {
    const char* name;
    ListView::MagneticType type;
    float startPercent; // jumpToPercentVertical before the fling
    float dy; // the finger's move, 3 moves 10 ms apart
    float anchorY; // the item's point that rests on the view's same point
};

TEST_F(ListViewTest, AFlingEndsWithAnItemAtItsMagneticPlace) {
    std::int64_t now = 1000;
    setScrollViewTouchClock([&now] { return now; });
    // 20 items of about 50 in a 200-point view: 1,000 points of content.
    // Flings of 300 to 400 points a second travel some 250 points, clear of
    // the edges. BOTH_END rests an item's bottom on the view's bottom after
    // an upward fling, its top on the view's top after a downward one.
    const FlingCase cases[] = {
        {"BOTH_END upward", ListView::MagneticType::BOTH_END, 20, 9, 0},
        {"BOTH_END downward", ListView::MagneticType::BOTH_END, 80, -9, 1},
        {"CENTER upward", ListView::MagneticType::CENTER, 30, 9, 0.5f},
        {"TOP downward", ListView::MagneticType::TOP, 70, -9, 1},
        {"BOTTOM upward", ListView::MagneticType::BOTTOM, 30, 12, 0},
    };
    for (const FlingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ListView* view = list(Direction::VERTICAL, 100, 200);
        view->setPosition(Vec2(100, 50));
        for (int i = 0; i < 20; ++i)
            view->pushBackCustomItem(box(100, 47 + (i % 3) * 3)); // 47, 50 and 53 high
        scene->addChild(view);
        frame();
        view->jumpToPercentVertical(c.startPercent);
        view->setMagneticType(c.type);
        settle(view, 1.1f);
        const float before = view->getInnerContainerPosition().y;

        Touch finger;
        auto send = [&](EventTouch::EventCode code, float y) {
            finger.setTouchData(0, 150, viewSize.height - y);
            EventTouch event;
            event.setEventCode(code);
            event.addTouch(&finger);
            director->getEventDispatcher()->dispatchEvent(&event);
        };
        float y = 150 - c.dy / 2;
        send(EventTouch::EventCode::BEGAN, y);
        for (int i = 0; i < 3; ++i) {
            now += 10;
            y += c.dy / 3;
            send(EventTouch::EventCode::MOVED, y);
        }
        send(EventTouch::EventCode::ENDED, y);
        settle(view, 4.0f); // an inertia scroll lasts the fourth root of (|v| / 5) seconds
        const float after = view->getInnerContainerPosition().y;
        EXPECT_GT(std::abs(after - before), std::abs(c.dy) * 5) << "no fling";
        EXPECT_EQ(after > before, c.dy > 0) << "flung the wrong way";

        // Some item's point rests exactly on the view's.
        bool placed = false;
        for (Widget* item : view->getItems())
            placed = placed || std::abs(item->getBottomBoundary() + item->getContentSize().height * c.anchorY + after -
                                        200 * c.anchorY) < 1e-3f;
        EXPECT_TRUE(placed) << "no item rests at its magnetic place; inner y " << after;
        view->removeFromParent();
    }
    setScrollViewTouchClock(nullptr);
}

TEST_F(ListViewTest, ATouchEndingOnAHighlightedItemSelectsItAndACallbackMayRemoveTheList) {
    ListView* view = list(Direction::VERTICAL, 100, 200);
    view->setPosition(Vec2(50, 50));
    for (int i = 0; i < 4; ++i) {
        Widget* item = box(100, 50);
        item->setTouchEnabled(true);
        view->pushBackCustomItem(item);
    }
    scene->addChild(view);
    frame();
    std::vector<std::pair<int, ptrdiff_t>> log;
    view->addEventListener([&](Ref* sender, ListView::EventType type) {
        log.emplace_back(static_cast<int>(type), static_cast<ListView*>(sender)->getCurSelectedIndex());
    });
    Touch finger;
    auto send = [&](EventTouch::EventCode code, float x, float y) {
        finger.setTouchData(0, x, viewSize.height - y);
        EventTouch event;
        event.setEventCode(code);
        event.addTouch(&finger);
        director->getEventDispatcher()->dispatchEvent(&event);
    };
    // Item 1 spans 50 + 100..150.
    send(EventTouch::EventCode::BEGAN, 100, 175);
    send(EventTouch::EventCode::ENDED, 100, 175);
    EXPECT_EQ(selectionLog(log), "START 1, END 1");
    // Setting the index reports it as a touch that ended.
    view->setCurSelectedIndex(3);
    EXPECT_EQ(selectionLog(log), "END 3");

    // The end callback removes the list from the scene, which held its
    // last reference (the address sanitizer sees any use after it).
    view->addEventListener([&](Ref* sender, ListView::EventType type) {
        log.emplace_back(static_cast<int>(type), static_cast<ListView*>(sender)->getCurSelectedIndex());
        if (type == ListView::EventType::ON_SELECTED_ITEM_END)
            static_cast<Node*>(sender)->removeFromParent();
    });
    send(EventTouch::EventCode::BEGAN, 100, 75);
    send(EventTouch::EventCode::ENDED, 100, 75);
    EXPECT_EQ(selectionLog(log), "START 3, END 3");
    const auto& children = scene->getChildren();
    EXPECT_EQ(std::find(children.begin(), children.end(), view), children.end());
}

TEST_F(ListViewTest, CloneCopiesTheSettingsAndCopiesOfTheItems) {
    ListView* view = list(Direction::HORIZONTAL, 120, 80);
    view->setItemsMargin(6);
    view->setGravity(Gravity::BOTTOM);
    view->setItemModel(box(7, 8));
    view->pushBackCustomItem(box(20, 30));
    view->pushBackCustomItem(box(25, 35));
    int events = 0;
    view->addEventListener([&](Ref*, ListView::EventType) { ++events; });
    auto* copy = dynamic_cast<ListView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "ListView");
    EXPECT_EQ(copy->getDirection(), Direction::HORIZONTAL);
    EXPECT_EQ(copy->getItemsMargin(), 6);
    EXPECT_EQ(copy->getGravity(), Gravity::BOTTOM);
    EXPECT_EQ(copy->getItemModel(), view->getItemModel());
    ASSERT_EQ(copy->getItems().size(), 2);
    EXPECT_NE(copy->getItem(0), view->getItem(0));
    EXPECT_TRUE(SizeIs(copy->getItem(1)->getContentSize(), 25, 35));
    copy->doLayout();
    EXPECT_FLOAT_EQ(copy->getItem(1)->getLeftBoundary(), 26);
    copy->setCurSelectedIndex(1);
    EXPECT_EQ(events, 1) << "the callback was not copied";

    // The factory makes list views by name; out-of-range directions are
    // ignored.
    auto* byName = dynamic_cast<ListView*>(ObjectFactory::getInstance()->createObject("ListView"));
    ASSERT_NE(byName, nullptr);
    byName->setDirection(static_cast<Direction>(7));
    EXPECT_EQ(byName->getDirection(), Direction::VERTICAL);
    EXPECT_EQ(byName->getLayoutType(), Layout::Type::VERTICAL);
}

} // namespace
