// The scroll view on a headless Director with the engine's event dispatcher:
// touches go through real dispatches (480 x 320 points, through the running
// scene's default camera), the frame time is the fake services' clock
// stepped by hand, and touch samples are timed by a test clock installed
// with setScrollViewTouchClock. Headless there is no GL, so the views have
// no scroll bars here (ScrollViewWindowTest draws them).

#include "kite/2d/TweenFunction.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/ObjectFactory.h"
#include "kite/base/EventTouch.h"
#include "kite/base/Touch.h"
#include "kite/ui/ScrollView.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

using namespace kite2d;
using namespace kite2d::ui;
using namespace scenetest;

namespace {

using Dir = ScrollView::Direction;
using Ev = ScrollView::EventType;

// The switch has no default label, so a compiler that checks enum switches can point at an
// enumerator left out here. A value outside the listed ones falls through to "?" at the end. The
// names are string literals, which the fixture copies into its event list and the tests compare as
// text.
const char* eventName(Ev type) {
    switch (type) {
    case Ev::SCROLL_TO_TOP: return "SCROLL_TO_TOP";
    case Ev::SCROLL_TO_BOTTOM: return "SCROLL_TO_BOTTOM";
    case Ev::SCROLL_TO_LEFT: return "SCROLL_TO_LEFT";
    case Ev::SCROLL_TO_RIGHT: return "SCROLL_TO_RIGHT";
    case Ev::SCROLLING: return "SCROLLING";
    case Ev::BOUNCE_TOP: return "BOUNCE_TOP";
    case Ev::BOUNCE_BOTTOM: return "BOUNCE_BOTTOM";
    case Ev::BOUNCE_LEFT: return "BOUNCE_LEFT";
    case Ev::BOUNCE_RIGHT: return "BOUNCE_RIGHT";
    case Ev::CONTAINER_MOVED: return "CONTAINER_MOVED";
    case Ev::AUTOSCROLL_ENDED: return "AUTOSCROLL_ENDED";
    }
    return "?";
}

::testing::AssertionResult Near(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f) {
    // The comparison is inclusive, so a tolerance of 0.0f asks for exact equality, as the jump
    // table does. A NaN coordinate fails it, because a comparison with NaN is false.
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << "), expected (" << expected.x << ", "
                                         << expected.y << ")";
}

// Holds on to the legacy listener's calls.
class LegacyListener : public Ref {
public:
    // Stores the raw enumerator value. The legacy enum has its own numbering: 9 here is
    // AUTOSCROLL_ENDED, while the numbered callback sends 9 for CONTAINER_MOVED and 10 for
    // AUTOSCROLL_ENDED.
    void onEvent(Ref*, ScrollViewEventType type) { numbers.push_back(static_cast<int>(type)); }
    std::vector<int> numbers;
};

// Runs a scene on the headless Director and keeps two separate clocks. step() moves the frame
// time, which drives auto scrolls, and touch() moves clockMs, which times the drag samples. A test
// can therefore make a fast fling without drawing a frame. Events of the views from makeView()
// collect in one list that take() empties.
class ScrollViewTest : public DirectorFixture<> {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // The clock reads the member through this on each call, so raising clockMs is enough to
        // change the time; nothing has to be installed again.
        setScrollViewTouchClock([this] { return clockMs; });
        director->setProjection(Director::Projection::_2D);
        scene = retained(Scene::create());
        director->runWithScene(scene);
        // One frame runs before the test body, so that touches, which go through the running
        // scene's camera, find the scene in place.
        frame();
    }
    void TearDown() override {
        // The installed clock holds a pointer to this fixture. It has to be taken out before the
        // fixture is destroyed, or the next reading would go through a dangling pointer.
        setScrollViewTouchClock(nullptr);
        scene->removeAllChildren();
        frame();
        // Gives back the reference taken with retained() in SetUp, before the base fixture takes
        // the Director down.
        scene->release();
        DirectorFixture::TearDown();
    }

    // A view of W x H at `at` in the scene, with content of w x h, events
    // noted by name. Bounce and inertia as given.
    ScrollView* makeView(Dir dir, float W, float H, float w, float h, const Vec2& at = Vec2(40, 40)) {
        // The scene owns the result: the pointer is valid until the view is removed from it. At
        // the start the content's top-left corner is at the view's top-left, so y is H - h: a
        // 100-point view with 300 points of content begins at -200, and scrolling to the bottom
        // brings it to 0.
        ScrollView* view = ScrollView::create();
        view->setDirection(dir);
        // The view's size goes in before the content's, because the content is held to at least
        // the size of the view.
        view->setContentSize(Size(W, H));
        view->setInnerContainerSize(Size(w, h));
        view->setPosition(at);
        // The name is stored rather than the enumerator, so that a failed comparison prints a
        // readable sequence.
        view->addEventListener([this](Ref*, Ev type) { events.push_back(eventName(type)); });
        scene->addChild(view);
        frame();
        // Drops what the set-up and the first frame may have sent, from this view or one made
        // earlier, so a test starts with an empty list.
        events.clear();
        return view;
    }

    // One frame that moves the Director's clock by exactly `seconds`.
    void step(float seconds) {
        director->setFramesToDraw(-1);
        // Rounds to whole microseconds: 1/64 s is exactly 15625, while 1/60 s becomes 16667. The
        // clock has to move before the main loop runs, since that frame measures its delta from
        // it.
        services.advance(std::chrono::microseconds(static_cast<long long>(std::llround(seconds * 1e6))));
        director->mainLoop();
    }

    // A touch phase at (x, y) in GL points (y up), `ms` later on the touch
    // clock.
    void touch(EventTouch::EventCode code, float x, float y, int ms = 0) {
        // The clock moves before the dispatch, so the sample taken during this phase already
        // carries the later time.
        clockMs += ms;
        // Touch data has y running down from the top, so the y is flipped: with a height of 320, a
        // GL y of 50 goes in as 270. The same Touch object serves all the phases, which lets a
        // move know the point before it.
        finger.setTouchData(0, x, viewSize.height - y);
        EventTouch event;
        event.setEventCode(code);
        event.addTouch(&finger);
        // Listeners run inside this call, so a test can check positions and events right after it
        // without a frame. The event lives on the stack and ends with the function.
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    // A press takes no time on the touch clock, a move takes 10 ms unless told otherwise, and a
    // release takes none by default.
    void press(float x, float y) { touch(EventTouch::EventCode::BEGAN, x, y); }
    void move(float x, float y, int ms = 10) { touch(EventTouch::EventCode::MOVED, x, y, ms); }
    void release(float x, float y, int ms = 0) { touch(EventTouch::EventCode::ENDED, x, y, ms); }

    // Returns the events noted since the last call and leaves the list empty. Tests also call it
    // and ignore the result, just to forget what came before the part they check.
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }
    // Counts whole-name matches, so "BOUNCE_TOP" does not match "SCROLL_TO_TOP".
    static size_t count(const std::vector<std::string>& list, const std::string& name) {
        return static_cast<size_t>(std::count(list.begin(), list.end(), name));
    }

    // Retained in SetUp and released in TearDown, so it outlives a test that empties it.
    Scene* scene = nullptr;
    // Must live through a whole gesture, as the phases of one drag share it.
    Touch finger;
    // Milliseconds on the touch clock. It moves only in touch(); stepping frames leaves it alone.
    std::int64_t clockMs = 5000;
    std::vector<std::string> events;
};

// ---- the inner container and the children

TEST_F(ScrollViewTest, TheInnerContainerIsAtLeastTheViewAndKeepsItsTopLeftAtTheViewsTopLeft) {
    ScrollView* view = makeView(Dir::BOTH, 200, 100, 300, 400);
    EXPECT_TRUE(SizeIs(view->getInnerContainerSize(), 300, 400));
    // The view is 100 high and the content 400, so the top edges meet at y = 100 - 400 = -300.
    EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), 0, -300));

    // Each axis is clamped by itself: asking for 500 x 20 in a 200 x 100 view keeps the 500 and
    // raises the 20 to 100.
    struct Case {
        Size asked;
        float w, h;
    } cases[] = {{Size(50, 50), 200, 100}, {Size(500, 20), 500, 100}, {Size(10, 700), 200, 700}};
    for (const Case& c : cases) {
        // Scrolls away from the top-left corner first. Without this the checks below could pass
        // merely because the container had never left its place.
        view->jumpToBottomRight();
        view->setInnerContainerSize(c.asked);
        EXPECT_TRUE(SizeIs(view->getInnerContainerSize(), c.w, c.h)) << c.asked.width << " x " << c.asked.height;
        Layout* inner = view->getInnerContainer();
        EXPECT_EQ(inner->getLeftBoundary(), 0.0f) << c.asked.width << " x " << c.asked.height;
        EXPECT_EQ(inner->getTopBoundary(), 100.0f) << c.asked.width << " x " << c.asked.height;
    }

    // An anchor other than the corner still ends with the corner in place.
    view->getInnerContainer()->setAnchorPoint(Vec2(0.5f, 0.5f));
    // With the anchor in the middle, a 400 x 300 container whose left edge is at 0 and top edge at
    // 100 has its position at (0 + 200, 100 - 150) = (200, -50).
    view->setInnerContainerSize(Size(400, 300));
    EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), 200, -50));
    EXPECT_EQ(view->getInnerContainer()->getTopBoundary(), 100.0f);

    // The view growing past its content makes the content grow with it.
    view->getInnerContainer()->setAnchorPoint(Vec2::ZERO);
    // Both sides now exceed the 400 x 300 content, so it takes the view's size. With nothing left
    // to scroll, the corner position is (0, 0).
    view->setContentSize(Size(450, 350));
    EXPECT_TRUE(SizeIs(view->getInnerContainerSize(), 450, 350));
    EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), 0, 0));
}

TEST_F(ScrollViewTest, ChildrenAndTheLayoutTypeLiveOnTheInnerContainer) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 400);
    // Set before the children are added: the check on c below expects a child to have the view's
    // global order after addChild.
    view->setGlobalZOrder(3.0f);
    Widget* a = Widget::create();
    Widget* b = Widget::create();
    Widget* c = Widget::create();
    Widget* d = Widget::create();
    a->setTag(11);
    view->addChild(a);
    view->addChild(b, 4);
    view->addChild(c, 5, 33);
    view->addChild(d, 6, "dee");
    // The calls above go to the view, yet the parent is the inner container. Counts and lookups on
    // the view are answered from there too, so the container itself is not counted among the four.
    Layout* inner = view->getInnerContainer();
    EXPECT_EQ(a->getParent(), inner);
    EXPECT_EQ(d->getParent(), inner);
    EXPECT_EQ(view->getChildrenCount(), 4);
    EXPECT_EQ(view->getChildren().size(), 4u);
    EXPECT_EQ(view->getChildByTag(11), a);
    EXPECT_EQ(view->getChildByTag(33), c);
    EXPECT_EQ(view->getChildByName("dee"), d);
    EXPECT_EQ(b->getLocalZOrder(), 4);
    EXPECT_EQ(c->getGlobalZOrder(), 3.0f);

    view->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(inner->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_EQ(view->getLayoutType(), Layout::Type::VERTICAL);

    view->removeChild(b);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(view->getChildrenCount(), 3);
    // Clears the content but not the container that holds it, so the view can still take new
    // children afterwards.
    view->removeAllChildren();
    EXPECT_EQ(view->getChildrenCount(), 0);
    EXPECT_EQ(inner->getParent(), view) << "the inner container stays";
}

TEST_F(ScrollViewTest, FocusMovesThroughTheContentOfALinearScrollView) {
    for (auto type : {Layout::Type::VERTICAL, Layout::Type::HORIZONTAL}) {
        ScrollView* view = makeView(Dir::BOTH, 200, 100, 400, 400);
        view->setLayoutType(type);
        std::vector<Widget*> items;
        for (int i = 0; i < 3; ++i) {
            Widget* item = Widget::create();
            // Turns off the size taken from the content, so that the 50 x 50 set on the next line
            // holds.
            item->ignoreContentAdaptWithSize(false);
            item->setContentSize(Size(50, 50));
            view->addChild(item);
            items.push_back(item);
        }
        // Gives the layout a frame to put the three items in a row or column before the focus
        // search looks for a neighbour.
        frame();
        items[0]->setFocused(true);
        const auto next = type == Layout::Type::VERTICAL ? Widget::FocusDirection::DOWN : Widget::FocusDirection::RIGHT;
        EXPECT_EQ(view->findNextFocusedWidget(next, items[0]), items[1]) << static_cast<int>(type);
        // The search result is only compared here, so the test moves the focus flag by hand before
        // asking from the second item.
        items[0]->setFocused(false);
        items[1]->setFocused(true);
        EXPECT_EQ(view->findNextFocusedWidget(next, items[1]), items[2]) << static_cast<int>(type);
        items[1]->setFocused(false);
        // Takes the view away so that the next layout type starts with no other view in the same
        // place.
        view->removeFromParent();
    }
}

// ---- jumps

TEST_F(ScrollViewTest, JumpsGoToTheirDestinations) {
    // View 200 x 100, content 500 x 400: m = -300, W - w = -300.
    struct Case {
        const char* name;
        // Takes the view as an argument, because the table is built before the view exists.
        std::function<void(ScrollView*)> jump;
        Dir dir;
        // Where the content ends up. For the forms that do not fit the direction this is the start
        // point itself: the jump has to leave the content alone.
        Vec2 expected;
    };
    // Both coordinates lie strictly between -300 and 0 and match no destination in the table, so a
    // jump that does nothing cannot pass for one that arrived. The coordinate a one-axis jump must
    // not touch shows up unchanged as -120 or -140.
    const Vec2 start(-120, -140); // some place inside
    // Vertical percentages count from the top: 25 % gives -300 + 0.25 * 300 = -225, and 150 %
    // gives -300 + 450 = 150. Horizontal ones count from the left: 25 % gives 0.25 * -300 = -75,
    // and -50 % gives 150.
    const Case cases[] = {
        {"bottom", [](ScrollView* v) { v->jumpToBottom(); }, Dir::VERTICAL, Vec2(-120, 0)},
        {"top", [](ScrollView* v) { v->jumpToTop(); }, Dir::VERTICAL, Vec2(-120, -300)},
        {"left", [](ScrollView* v) { v->jumpToLeft(); }, Dir::HORIZONTAL, Vec2(0, -140)},
        {"right", [](ScrollView* v) { v->jumpToRight(); }, Dir::HORIZONTAL, Vec2(-300, -140)},
        {"top left", [](ScrollView* v) { v->jumpToTopLeft(); }, Dir::BOTH, Vec2(0, -300)},
        {"top right", [](ScrollView* v) { v->jumpToTopRight(); }, Dir::BOTH, Vec2(-300, -300)},
        {"bottom left", [](ScrollView* v) { v->jumpToBottomLeft(); }, Dir::BOTH, Vec2(0, 0)},
        {"bottom right", [](ScrollView* v) { v->jumpToBottomRight(); }, Dir::BOTH, Vec2(-300, 0)},
        {"vertical 25%", [](ScrollView* v) { v->jumpToPercentVertical(25); }, Dir::VERTICAL, Vec2(-120, -225)},
        {"horizontal 25%", [](ScrollView* v) { v->jumpToPercentHorizontal(25); }, Dir::HORIZONTAL, Vec2(-75, -140)},
        {"both 50% 100%", [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(50, 100)); }, Dir::BOTH,
         Vec2(-150, 0)},
        // Not clamped: with bounce off the content is left out of bounds.
        {"vertical 150%", [](ScrollView* v) { v->jumpToPercentVertical(150); }, Dir::VERTICAL, Vec2(-120, 150)},
        {"horizontal -50%", [](ScrollView* v) { v->jumpToPercentHorizontal(-50); }, Dir::HORIZONTAL, Vec2(150, -140)},
        // Corner and both-direction forms need BOTH.
        {"top left, vertical", [](ScrollView* v) { v->jumpToTopLeft(); }, Dir::VERTICAL, start},
        {"bottom left, horizontal", [](ScrollView* v) { v->jumpToBottomLeft(); }, Dir::HORIZONTAL, start},
        {"both %, vertical", [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(10, 10)); }, Dir::VERTICAL, start},
    };
    ScrollView* view = makeView(Dir::BOTH, 200, 100, 500, 400);
    for (const Case& c : cases) {
        // Lifts the direction left by the previous case before the start point is set, so that
        // both axes are free while the content is put back. The case's own direction follows after
        // that.
        view->setDirection(Dir::BOTH);
        view->setInnerContainerPosition(start);
        view->setDirection(c.dir);
        c.jump(view);
        // No tolerance: each destination has to be hit exactly.
        EXPECT_TRUE(Near(view->getInnerContainerPosition(), c.expected, 0.0f)) << c.name;
    }
}

TEST_F(ScrollViewTest, ContainerMovesTellTheCallbackButNotTheLegacyListener) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 400);
    Owned<LegacyListener> legacy(new LegacyListener());
    // The listener is held by the local Owned for the whole test, so it is still there when the
    // view calls it.
    view->addEventListenerScrollView(legacy.get(), static_cast<ScrollViewEventSelector>(&LegacyListener::onEvent));
    std::vector<int> numbered;
    view->addNumberedEventListener([&numbered](Ref*, int number) { numbered.push_back(number); });

    view->jumpToBottom();
    EXPECT_EQ(joined(take()), "CONTAINER_MOVED");
    EXPECT_TRUE(legacy->numbers.empty());
    // The numbered callback hears of the move as 9. The legacy listener hears nothing, since that
    // number already means something else to it.
    EXPECT_EQ(numbered, std::vector<int>{9});

    view->jumpToBottom(); // already there: no move, no event
    EXPECT_TRUE(take().empty());

    // Even with no duration the scroll does not finish inside this call; it takes the frame below
    // to send the two events.
    view->scrollToTop(0.0f, true);
    step(0.016f);
    EXPECT_EQ(joined(take()), "AUTOSCROLL_ENDED, CONTAINER_MOVED");
    EXPECT_EQ(legacy->numbers, std::vector<int>{9}) << "AUTOSCROLL_ENDED is legacy number 9";
    // The first 9 is from the jump; the 10 and the second 9 are the end of the auto scroll
    // followed by its last move.
    EXPECT_EQ(numbered, (std::vector<int>{9, 10, 9}));
}

// ---- drags

TEST_F(ScrollViewTest, ADragWithBounceOffStopsAtTheEdgeAndSaysSo) {
    // View at (40, 40), 200 x 100; content 200 x 300 (y from -200 to 0).
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 300);
    // Without this, the releases below could start a fling that carries into the next part.
    view->setInertiaScrollEnabled(false);
    press(100, 50);
    move(100, 130); // up 80: y -200 -> -120
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(0, -120)));
    EXPECT_EQ(joined(take()), "CONTAINER_MOVED, SCROLLING");
    // The content would go to -205 but is held at -200. It still moved 80 points, so the move is
    // reported along with the edge.
    move(100, 45); // down 85, 5 past the top edge: stops on it
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(0, -200)));
    EXPECT_EQ(joined(take()), "CONTAINER_MOVED, SCROLLING, SCROLL_TO_TOP");
    // The content already rests on the edge, so the drag changes nothing. Without a change neither
    // SCROLLING nor a second SCROLL_TO_TOP is sent.
    move(100, 41); // further down: nothing moves, nothing is said
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(0, -200)));
    EXPECT_TRUE(take().empty());
    release(100, 41);

    // -200 + 0.9 * 200 = -20, which leaves 20 points to go before the bottom edge.
    view->jumpToPercentVertical(90); // y -20
    take();
    press(100, 50);
    move(100, 80); // up 30, 10 past the bottom edge
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(0, 0)));
    EXPECT_EQ(joined(take()), "CONTAINER_MOVED, SCROLLING, SCROLL_TO_BOTTOM");
    release(100, 80);

    // Sideways on a horizontal view: the left and right edges.
    ScrollView* wide = makeView(Dir::HORIZONTAL, 200, 100, 240, 100, Vec2(40, 160));
    wide->setInertiaScrollEnabled(false);
    press(100, 200);
    // The drag ends half a point inside the view's left edge at x = 40, because a point outside
    // the view would move nothing.
    move(40.5f, 200); // left 59.5, 19.5 past the right edge
    EXPECT_TRUE(Near(wide->getInnerContainerPosition(), Vec2(-40, 0)));
    EXPECT_EQ(joined(take()), "CONTAINER_MOVED, SCROLLING, SCROLL_TO_RIGHT");
    move(230, 205); // right 189.5 (and up, held), 149.5 past the left edge
    EXPECT_TRUE(Near(wide->getInnerContainerPosition(), Vec2(0, 0)));
    EXPECT_EQ(joined(take()), "CONTAINER_MOVED, SCROLLING, SCROLL_TO_LEFT");
    release(230, 205);
}

TEST_F(ScrollViewTest, ADragWithBounceOnGoesPastTheEdgeAtHalfSpeedWithABounceEventPerMove) {
    ScrollView* view = makeView(Dir::BOTH, 200, 100, 300, 300);
    view->setBounceEnabled(true);
    view->setInertiaScrollEnabled(false);
    // Start at the top-left corner (0, -200): drag down-right by 20 in two
    // moves: the first move goes out at full speed, the second at half.
    press(100, 60);
    // The position before the move decides the speed: the content is still exactly on the edges,
    // so it goes out by the full 10 points on both axes.
    move(110, 50);
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(10, -210)));
    EXPECT_EQ(joined(take()), "BOUNCE_TOP, BOUNCE_LEFT, CONTAINER_MOVED, SCROLLING, SCROLL_TO_TOP, SCROLL_TO_LEFT");
    move(120, 40);
    // Already out of bounds on both axes, so 10 points of drag give 5: 10 + 5 = 15 and -210 - 5 =
    // -215.
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(15, -215)));
    EXPECT_EQ(joined(take()), "BOUNCE_TOP, BOUNCE_LEFT, CONTAINER_MOVED, SCROLLING, SCROLL_TO_TOP, SCROLL_TO_LEFT");
    // Back inside on one axis: only the other still bounces.
    move(120, 70);
    // Up 30 is halved to 15, because the content was still out at -215: it lands exactly on the
    // top edge at -200. The finger did not move sideways, so x stays at 15, out on the left.
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(15, -200)));
    EXPECT_EQ(count(take(), "BOUNCE_TOP"), 0u);

    // The far sides: bottom and right.
    view->setInnerContainerPosition(Vec2(-100, 0));
    take();
    move(110, 80);
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(-110, 10)));
    EXPECT_EQ(joined(take()),
              "BOUNCE_BOTTOM, BOUNCE_RIGHT, CONTAINER_MOVED, SCROLLING, SCROLL_TO_BOTTOM, SCROLL_TO_RIGHT");
}

TEST_F(ScrollViewTest, ADragAcrossTheDirectionSaysNothing) {
    struct Case {
        Dir dir;
        Vec2 drag;
    } cases[] = {{Dir::VERTICAL, Vec2(10, 0)},
                 {Dir::VERTICAL, Vec2(-10, 0)},
                 {Dir::HORIZONTAL, Vec2(0, 10)},
                 {Dir::HORIZONTAL, Vec2(0, -10)}};
    for (const Case& c : cases) {
        for (bool bounce : {false, true}) {
            // The content is larger than the view on both axes, so there is room to move across.
            // What holds it still is the direction.
            ScrollView* view = makeView(c.dir, 200, 100, 400, 300);
            view->setBounceEnabled(bounce);
            view->setInertiaScrollEnabled(false);
            const Vec2 start = view->getInnerContainerPosition();
            press(140, 90);
            move(140 + c.drag.x, 90 + c.drag.y);
            release(140 + c.drag.x, 90 + c.drag.y);
            EXPECT_TRUE(take().empty()) << "drag (" << c.drag.x << ", " << c.drag.y << ") bounce " << bounce;
            // The position must be the same as before the press, with bounce on as well as off.
            EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), start.x, start.y));
            view->removeFromParent();
        }
    }
}

TEST_F(ScrollViewTest, AMoveOutsideTheViewMovesNothing) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 300);
    view->setInertiaScrollEnabled(false);
    press(100, 60);
    // The view covers y from 40 to 140, so this point is 60 above it.
    move(100, 200); // the point left the view
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(0, -200)));
    move(100, 220);
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(0, -200)));
    // The new point is inside again, but the move starts at y = 220. Both ends of a move have to
    // be inside for it to count, so the content does not leap when the finger comes back.
    move(100, 120); // previous point outside too
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(0, -200)));
    // The first move with both ends inside: 10 points up, counted from 120 and not from the
    // original press.
    move(100, 130);
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(0, -190)));
    release(100, 130);
}

// ---- flings and auto scrolls

TEST_F(ScrollViewTest, AFlingLastsTheFourthRootOfAFifthOfItsSpeedAndTravelsSevenTenthsOfIt) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 5000);
    press(100, 50);
    for (int i = 1; i <= 5; ++i)
        move(100, 50 + 10.0f * i, 10); // 10 points every 10 ms
    release(100, 100, 0); // the last, empty segment takes no time
    // Samples: the last four moves and the release: 40 points in 0.04 s.
    const float v = 1000.0f;
    // The square root taken twice is the fourth root: (1000 / 5) ^ 0.25 is about 3.76 s.
    const float T = std::sqrt(std::sqrt(v / 5.0f));
    const Vec2 start = view->getInnerContainerPosition();
    // The top is at 100 - 5000 = -4900 and the drag added 50. The 700 points of the fling end at
    // -4150, far from either edge, so no braking or stop disturbs the curve.
    ASSERT_TRUE(Vec2Is(start, 0, -4850));
    take();

    // A power of two: it is exact both as a float and in whole microseconds, so t keeps step with
    // the Director's clock over hundreds of frames.
    const float dt = 1.0f / 64.0f;
    float t = 0.0f;
    bool ended = false;
    float endedAt = 0.0f;
    // The extra second is a way out: a scroll that never ends fails the assertion below and does
    // not hang the test.
    while (t < T + 1.0f && !ended) {
        step(dt);
        t += dt;
        // The events are taken frame by frame, so the end is tied to the frame that sent it. That
        // frame skips the curve check, and the final position is checked after the loop.
        const std::vector<std::string> frameEvents = take();
        if (count(frameEvents, "AUTOSCROLL_ENDED")) {
            ended = true;
            endedAt = t;
        } else {
            const float expected = start.y + 0.7f * v * tweenfunc::quintEaseOut(std::min(1.0f, t / T));
            ASSERT_NEAR(view->getInnerContainerPosition().y, expected, 0.01f) << "at " << t << " s of " << T;
        }
    }
    ASSERT_TRUE(ended) << "no AUTOSCROLL_ENDED within " << T + 1.0f << " s";
    // The ease-out gets within float precision of its end at about 96 % of
    // the time: the end is there, no later than T.
    EXPECT_GT(endedAt, 0.95f * T);
    // One frame of slack, because the end can only be noticed on a frame boundary.
    EXPECT_LE(endedAt, T + dt);
    EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), 0, start.y + 0.7f * v));
}

TEST_F(ScrollViewTest, FlingsThatGiveNoInertia) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, int>> moves; // (y, ms after the previous sample)
        // Time between the last move and the release. The release is a sample too: in the first
        // case four moves and the release make 5 * 100 ms = 0.5 s.
        int releaseMs;
        // A total time equal to the threshold already gives no inertia: 50 + 50 ms against 0.1 s
        // is the second case. The last case adds up to no time at all, which must not turn into an
        // endless speed.
        float threshold;
    } cases[] = {
        {"samples spanning 0.5 s", {{60, 100}, {70, 100}, {80, 100}, {90, 100}}, 100, 0.5f},
        {"samples spanning the threshold", {{60, 50}, {70, 50}}, 0, 0.1f},
        {"moves summing to zero", {{70, 10}, {50, 10}}, 0, 0.5f},
        {"no time passing", {{60, 0}, {70, 0}}, 0, 0.5f},
    };
    for (const Case& c : cases) {
        ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 1000);
        view->setTouchTotalTimeThreshold(c.threshold);
        press(100, 50);
        for (const auto& m : c.moves)
            move(100, m.first, m.second);
        // Lifts the finger where the last move left it, so the release adds time but no distance.
        release(100, c.moves.back().first, c.releaseMs);
        const Vec2 released = view->getInnerContainerPosition();
        take();
        // A fling, had one started, would show in these frames as a move or an event.
        step(0.1f);
        step(0.1f);
        EXPECT_TRUE(take().empty()) << c.name;
        EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), released.x, released.y)) << c.name;
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, OnlyTheLastFiveSamplesCount) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 5000);
    press(100, 45);
    // This sample must drop out of the five. Added to the others it would make the sum 90 - 50 =
    // 40 points up, and the fling would go the other way.
    move(100, 135, 400); // a slow start: 90 points up in 0.4 s
    for (int i = 1; i <= 5; ++i)
        move(100, 135 - 10.0f * i, 10); // then 10 points down every 10 ms
    release(100, 85, 0);
    // Five samples: four fast moves and the release, -40 points in 0.04 s:
    // -1000 points per second, so 700 points down: past the top, stopped.
    take();
    for (int i = 0; i < 400 && count(take(), "AUTOSCROLL_ENDED") == 0; ++i)
        step(1.0f / 60.0f);
    // The release finds the content at -4900 + 90 - 50 = -4860, only 40 points from the top. The
    // 700-point fling runs into the edge at -4900, and with bounce off it stays there.
    EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), 0, -4900)) << "stopped at the top edge";
}

TEST_F(ScrollViewTest, AReleaseOutOfBoundsBouncesBackInOneSecondWithoutInertia) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 300);
    view->setBounceEnabled(true);
    press(100, 80);
    move(100, 60, 10); // down 20 past the top at full speed: y -220
    move(100, 50, 10); // then at half speed: y -225
    ASSERT_TRUE(Vec2Is(view->getInnerContainerPosition(), 0, -225));
    // The drag had speed and was released in time, but the content is out of bounds, so the bounce
    // back takes the place of a fling.
    release(100, 50, 10);
    take();
    // The bounce back: 25 points over 1 s, ease-out, no inertia on top.
    const float dt = 1.0f / 50.0f;
    float t = 0.0f;
    // Up to 60 frames of 0.02 s make 1.2 s, which leaves room for the one-second bounce to finish
    // late and be caught by the check on t.
    for (int i = 0; i < 60; ++i) {
        step(dt);
        t += dt;
        const std::vector<std::string> frameEvents = take();
        if (count(frameEvents, "AUTOSCROLL_ENDED")) {
            // The ease-out comes within float precision of its end a little before the full
            // second, so a slightly early end is accepted.
            EXPECT_GT(t, 0.95f) << "ended early";
            EXPECT_LE(t, 1.0f + dt) << "ended late";
            break;
        }
        // No braking: the bounce back leads inside.
        ASSERT_NEAR(view->getInnerContainerPosition().y, -225 + 25 * tweenfunc::quintEaseOut(std::min(1.0f, t)), 0.01f)
            << "at " << t;
    }
    EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), 0, -200));
}

TEST_F(ScrollViewTest, APressStopsAnAutoScrollWithNoEndEvent) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 1000);
    // Without attenuation the motion is linear: from -900 to 0 in 1 s, so two quarter-second
    // frames bring it to -450.
    view->scrollToBottom(1.0f, false);
    step(0.25f);
    step(0.25f);
    const Vec2 halfway = view->getInnerContainerPosition();
    EXPECT_TRUE(Vec2Is(halfway, 0, -450));
    // The press alone stops the scroll; no move or release is needed.
    press(100, 60);
    take();
    step(0.25f);
    step(0.25f);
    EXPECT_TRUE(take().empty());
    // Half a second has passed on the frame clock with the finger down, and the content has not
    // moved from where the press caught it.
    EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), halfway.x, halfway.y));
    release(100, 60);

    // stopAutoScroll and a jump stop it silently too.
    view->scrollToTop(1.0f, true);
    step(0.25f);
    view->stopAutoScroll();
    take();
    step(0.25f);
    EXPECT_TRUE(take().empty());
    view->scrollToTop(1.0f, true);
    step(0.25f);
    view->jumpToPercentVertical(50);
    take();
    step(0.25f);
    EXPECT_TRUE(take().empty());
}

TEST_F(ScrollViewTest, AutoScrollsEndWithTheEndEventBeforeTheLastMove) {
    // One view serves all the cases, so each scroll begins where the last one ended. That is why
    // "scroll to top" expects x = -200: it keeps the x of the bottom-right corner reached before
    // it.
    ScrollView* view = makeView(Dir::BOTH, 200, 100, 400, 300);
    struct Case {
        const char* name;
        std::function<void()> start;
        Vec2 destination;
    } cases[] = {
        {"scroll to bottom right", [view] { view->scrollToBottomRight(0.3f, true); }, Vec2(-200, 0)},
        {"scroll to top", [view] { view->scrollToTop(0.3f, false); }, Vec2(-200, -200)},
        {"zero time, percent both", [view] { view->scrollToPercentBothDirection(Vec2(0, 50), 0.0f, true); },
         Vec2(0, -100)},
        {"scroll to top left", [view] { view->scrollToTopLeft(0.3f, true); }, Vec2(0, -200)},
    };
    for (const Case& c : cases) {
        c.start();
        std::vector<std::string> all;
        for (int i = 0; i < 60; ++i) {
            step(0.05f);
            const std::vector<std::string> frameEvents = take();
            all.insert(all.end(), frameEvents.begin(), frameEvents.end());
            // Stops at the ending frame, so that the last two entries of the list are the end
            // event and the final move.
            if (count(frameEvents, "AUTOSCROLL_ENDED"))
                break;
        }
        ASSERT_GE(all.size(), 2u) << c.name;
        EXPECT_EQ(all[all.size() - 2], "AUTOSCROLL_ENDED") << c.name << ": " << joined(all);
        EXPECT_EQ(all.back(), "CONTAINER_MOVED") << c.name << ": " << joined(all);
        EXPECT_EQ(count(all, "AUTOSCROLL_ENDED"), 1u) << c.name;
        EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), c.destination.x, c.destination.y)) << c.name;
    }
    // A zero-time scroll completes on the next update, in one step.
    view->scrollToBottom(0.0f, false);
    // No time passes at all, yet the frame still completes the scroll: its progress cannot come
    // from dividing by the zero duration.
    step(0.0f);
    EXPECT_EQ(joined(take()), "AUTOSCROLL_ENDED, CONTAINER_MOVED");
    EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), 0, 0));
}

TEST_F(ScrollViewTest, WithBounceOffAnAutoScrollStopsAtTheEdge) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 300);
    // -200 + 2 * 200 = 200, while the bottom edge is at 0. The percentage is not clamped, so the
    // scroll itself has to stop at the edge.
    view->scrollToPercentVertical(200, 1.0f, false); // 200 points past the bottom
    std::vector<std::string> all;
    for (int i = 0; i < 30 && count(all, "AUTOSCROLL_ENDED") == 0; ++i) {
        step(0.1f);
        const std::vector<std::string> frameEvents = take();
        all.insert(all.end(), frameEvents.begin(), frameEvents.end());
    }
    EXPECT_EQ(count(all, "AUTOSCROLL_ENDED"), 1u) << joined(all);
    EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), 0, 0)) << "held at the bottom edge";
}

TEST_F(ScrollViewTest, WithBounceOnAnAutoScrollPastTheEdgeBrakesAndComesBack) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 300);
    view->setBounceEnabled(true);
    view->scrollToPercentVertical(200, 1.0f, false);
    // Starts below any position the content can take here, so the first frame replaces it.
    float maxY = -1e9f;
    int ends = 0;
    // Waits for two ends. The limit of 200 frames, 10 s, keeps a missing bounce back from looping
    // without end.
    for (int i = 0; i < 200 && ends < 2; ++i) {
        step(0.05f);
        maxY = std::max(maxY, view->getInnerContainerPosition().y);
        ends += static_cast<int>(count(take(), "AUTOSCROLL_ENDED"));
    }
    EXPECT_EQ(ends, 2) << "the scroll, then the bounce back";
    // At 0.55 s the content is 20 past the edge; from there the clock runs
    // 20 times faster (the scroll ends in the next frame) and only 5 % of the
    // remaining 180 points are covered: 20 + 9.
    EXPECT_NEAR(maxY, 29.0f, 1e-3f);
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(0, 0)));
}

// ---- nested widgets

class NestedTouchTest : public ScrollViewTest {
protected:
    // A touch-enabled 100 x 40 widget that notes its phases, at (50, 30)
    // in the view while the content is at its top.
    Widget* nested(ScrollView* view) {
        Widget* widget = Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(100, 40));
        widget->setAnchorPoint(Vec2::ZERO);
        // Measured from the content's bottom, so the widget sits at y = 30 in the view whatever
        // the content's height: with 300 points it is at 230, and the content's own -200 brings
        // that to 30.
        widget->setPosition(Vec2(50, view->getInnerContainerSize().height - 70));
        widget->setTouchEnabled(true);
        widget->addTouchEventListener([this](Ref*, Widget::TouchEventType type) {
            // Indexed by the enumerator's value, so the order here has to match the order of
            // Widget::TouchEventType.
            static const char* names[] = {"BEGAN", "MOVED", "ENDED", "CANCELED"};
            phases.push_back(names[static_cast<int>(type)]);
        });
        view->addChild(widget);
        return widget;
    }
    // Phases the nested widget received, kept apart from the view's events so that both sides of a
    // drag can be checked.
    std::vector<std::string> phases;
};

TEST_F(NestedTouchTest, ANestedWidgetKeepsItsPressUntilTheDragPassesSevenOneHundredSixtiethsOfAnInch) {
    // Headless: no GL view (scale 1) and the platform's fallback of 96 DPI,
    // so the limit is 7/160 * 96 = 4.2 points. Drags stay on the widget (so
    // only the view's take-over can cancel its press).
    const float limit = 7.0f / 160.0f * 96.0f;
    struct Case {
        // With one direction, just the part of the drag along it counts: (40, 4) on a vertical
        // view is long but stays under the limit. With BOTH the length counts: (3, 3) is 4.24
        // points and passes, (2.9, 2.9) is 4.10 and does not.
        Dir dir;
        Vec2 drag;
        bool takenOver;
    } cases[] = {
        {Dir::VERTICAL, Vec2(0, 4.0f), false},   {Dir::VERTICAL, Vec2(40, 4.0f), false},
        {Dir::VERTICAL, Vec2(0, 4.5f), true},    {Dir::HORIZONTAL, Vec2(-4.0f, 15), false},
        {Dir::HORIZONTAL, Vec2(-4.5f, 0), true}, {Dir::BOTH, Vec2(3, 3), true}, // 4.24 > 4.2
        {Dir::BOTH, Vec2(2.9f, 2.9f), false},
    };
    for (const Case& c : cases) {
        // At the origin, so points in the scene and in the view are the same. The widget covers x
        // 50 to 150 and y 30 to 70, and the press at (100, 50) is its middle.
        ScrollView* view = makeView(c.dir, 200, 100, 400, 300, Vec2(0, 0));
        view->setInertiaScrollEnabled(false);
        nested(view);
        phases.clear();
        press(100, 50);
        ASSERT_EQ(joined(phases), "BEGAN");
        ASSERT_TRUE(take().empty());
        move(100 + c.drag.x, 50 + c.drag.y);
        // The content starts at its top, 100 - 300 = -200, so any other position means the view
        // took the drag over.
        const bool moved = !(view->getInnerContainerPosition() == Vec2(0, -200));
        EXPECT_EQ(moved, c.takenOver) << "drag (" << c.drag.x << ", " << c.drag.y << ") limit " << limit;
        release(100 + c.drag.x, 50 + c.drag.y);
        // When the view takes over, the widget's press ends as CANCELED at that point. It gets no
        // ENDED on the release, so a button inside would not count as clicked.
        EXPECT_EQ(phases.back(), c.takenOver ? "CANCELED" : "ENDED")
            << "drag (" << c.drag.x << ", " << c.drag.y << "): " << joined(phases);
        view->removeFromParent();
        phases.clear();
    }
}

TEST_F(NestedTouchTest, WithDirectionNoneNestedTouchesAreIgnoredButTheViewsOwnDragsMoveBothAxes) {
    ScrollView* view = makeView(Dir::NONE, 200, 100, 400, 300, Vec2(0, 0));
    view->setInertiaScrollEnabled(false);
    nested(view);
    phases.clear();
    press(100, 50); // on the nested widget
    move(120, 65);
    release(120, 65);
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(0, -200))) << "a nested drag moved the content";
    // The widget gets its full sequence with no cancel, although the drag of (20, 15) is far
    // beyond the take-over limit.
    EXPECT_EQ(joined(phases), "BEGAN, MOVED, ENDED");

    // x = 20 is left of the widget, which begins at 50, so the view receives this press itself. It
    // then moves by the whole drag, 10 left and 5 up.
    press(20, 90); // on the view, not the widget
    move(10, 95);
    EXPECT_TRUE(Near(view->getInnerContainerPosition(), Vec2(-10, -195)));
    release(10, 95);
}

TEST_F(NestedTouchTest, AViewWithTouchOffPassesNestedTouchesUpAndDoesNotScroll) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 300, Vec2(0, 0));
    // Turns off touches for the view alone. The nested widget keeps its own setting and still gets
    // its press.
    view->setTouchEnabled(false);
    nested(view);
    phases.clear();
    press(100, 50);
    move(100, 65);
    release(100, 65);
    EXPECT_TRUE(Vec2Is(view->getInnerContainerPosition(), 0, -200));
    EXPECT_EQ(joined(phases), "BEGAN, MOVED, ENDED");
}

TEST_F(NestedTouchTest, AFlingStartedOnANestedWidgetGivesInertia) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 2000, Vec2(0, 0));
    nested(view);
    phases.clear();
    press(100, 40);
    for (int i = 1; i <= 5; ++i)
        move(100, 40 + 10.0f * i, 10);
    release(100, 90, 0);
    EXPECT_EQ(phases.back(), "CANCELED");
    // Read after the release but before any frame, so it is the point where the fling begins.
    const float releasedY = view->getInnerContainerPosition().y;
    for (int i = 0; i < 400 && count(take(), "AUTOSCROLL_ENDED") == 0; ++i)
        step(1.0f / 60.0f);
    // The last four moves and the release give 40 points in 0.04 s, or 1000 points a second, and
    // seven tenths of that is 700. The part of the drag spent on the widget before the take-over
    // does not spoil the speed.
    EXPECT_NEAR(view->getInnerContainerPosition().y - releasedY, 700.0f, 0.01f);
}

// ---- lifetime

TEST_F(ScrollViewTest, AListenerThatRemovesTheViewLeavesNothingFreedInUse) {
    const std::string when[] = {"SCROLLING", "SCROLL_TO_TOP", "CONTAINER_MOVED", "BOUNCE_TOP", "AUTOSCROLL_ENDED"};
    for (const std::string& trigger : when) {
        ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 300);
        // These two triggers need bounce: it sends BOUNCE_TOP when the drag goes past the edge,
        // and the release beyond it starts a bounce back that ends with AUTOSCROLL_ENDED.
        view->setBounceEnabled(trigger == "BOUNCE_TOP" || trigger == "AUTOSCROLL_ENDED");
        for (int i = 0; i < 3; ++i) {
            Widget* child = Widget::create();
            view->addChild(child);
        }
        bool removed = false;
        view->addEventListener([&, view](Ref*, Ev type) {
            // The flag is checked first, so the removal runs once even if the event comes again
            // while the view finishes what it was doing. After that the view may be gone, and
            // nothing below touches it unless the flag is still false.
            if (!removed && trigger == eventName(type)) {
                removed = true;
                // The children go first, from inside the view's own event call, so the view loses
                // both its content and its last owner while it is still running.
                view->removeAllChildren();
                view->removeFromParent(); // the scene's reference was the last
            }
        });
        // With bounce on the content goes -200, -190, -205, -210, the last step at half speed.
        // With bounce off it stops at -200. The touches go on after the view is removed, which is
        // part of the check.
        press(100, 60);
        move(100, 70, 10); // up 10
        move(100, 55, 10); // down 15: to the top edge (5 past it with bounce on)
        move(100, 45, 10);
        release(100, 45, 10);
        // Three seconds of frames, well past the one-second bounce back, so an update left behind
        // for the removed view would get its chance to run.
        for (int i = 0; i < 90; ++i)
            step(1.0f / 30.0f);
        EXPECT_TRUE(removed) << trigger;
        // If the trigger never came the view is still in the scene. It is removed here so that it
        // does not take the touches of the next round.
        if (!removed)
            view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ScrollEventsGoToTheNumberedCallbackAndTheLegacyListenerWithTheirNumbers) {
    ScrollView* view = makeView(Dir::VERTICAL, 200, 100, 200, 300);
    view->setBounceEnabled(true);
    view->setInertiaScrollEnabled(false);
    Owned<LegacyListener> legacy(new LegacyListener());
    view->addEventListenerScrollView(legacy.get(), static_cast<ScrollViewEventSelector>(&LegacyListener::onEvent));
    std::vector<int> numbered;
    view->addNumberedEventListener([&numbered](Ref*, int number) { numbered.push_back(number); });
    press(100, 60);
    move(100, 50, 10); // down past the top: bounce top, moved, scrolling, to top
    // Bounce top is 5, scrolling 4 and scroll to top 0. The container's move is missing from this
    // list and stands as 9 in the numbered one, between the bounce and the scrolling.
    EXPECT_EQ(legacy->numbers, (std::vector<int>{5, 4, 0}));
    EXPECT_EQ(numbered, (std::vector<int>{5, 9, 4, 0}));
}

// ---- cloning

TEST_F(ScrollViewTest, ACloneCarriesTheSettingsPlaceAndContent) {
    ScrollView* view = makeView(Dir::HORIZONTAL, 200, 100, 600, 100);
    // Together with the next two lines this sets values for the copy to carry over, so they can be
    // told apart from settings that were never copied.
    view->setBounceEnabled(true);
    view->setInertiaScrollEnabled(false);
    view->setTouchTotalTimeThreshold(0.25f);
    Widget* child = Widget::create();
    child->setName("kid");
    view->addChild(child);
    view->jumpToPercentHorizontal(50);
    // clone() hands back a base type, and the cast yields null if the copy is not a scroll view.
    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "ScrollView");
    EXPECT_EQ(copy->getDirection(), Dir::HORIZONTAL);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_FALSE(copy->isInertiaScrollEnabled());
    EXPECT_EQ(copy->getTouchTotalTimeThreshold(), 0.25f);
    EXPECT_TRUE(SizeIs(copy->getInnerContainerSize(), 600, 100));
    ASSERT_EQ(copy->getChildrenCount(), 1);
    EXPECT_EQ(copy->getChildren()[0]->getName(), "kid");
    // Same name but another object: the content is cloned, not shared or moved over from the first
    // view.
    EXPECT_NE(copy->getChildren()[0], child);
    EXPECT_TRUE(copy->isClippingEnabled());
}

TEST_F(ScrollViewTest, TheObjectFactoryMakesScrollViews) {
    Ref* made = ObjectFactory::getInstance()->createObject("ScrollView");
    // The cast gives null for a missing object as well as for one of another type, so one check
    // covers both.
    ASSERT_NE(dynamic_cast<ScrollView*>(made), nullptr);
}

TEST_F(ScrollViewTest, ScrollBarQueriesOnAViewWithoutBarsGiveTheDefaults) {
    ScrollView* view = makeView(Dir::BOTH, 200, 100, 400, 300);
    // The setters have no bar to act on, so they must be harmless, and the values given to them
    // must not come back from the getters: the corner offsets stay 0 and not 5, the width 0 and
    // not 30.
    view->setScrollBarEnabled(false);
    view->setScrollBarPositionFromCorner(Vec2(5, 5));
    view->setScrollBarPositionFromCornerForVertical(Vec2(5, 5));
    view->setScrollBarPositionFromCornerForHorizontal(Vec2(5, 5));
    view->setScrollBarWidth(30);
    EXPECT_TRUE(Vec2Is(view->getScrollBarPositionFromCornerForVertical(), 0, 0));
    EXPECT_TRUE(Vec2Is(view->getScrollBarPositionFromCornerForHorizontal(), 0, 0));
    EXPECT_EQ(view->getScrollBarWidth(), 0.0f);
    EXPECT_EQ(view->getScrollBarColor(), Color3B::WHITE);
    EXPECT_EQ(view->getScrollBarOpacity(), 255);
    EXPECT_FALSE(view->isScrollBarAutoHideEnabled());
    EXPECT_EQ(view->getScrollBarAutoHideTime(), 0.0f);
}

TEST_F(ScrollViewTest, TheBuiltInTouchClockIsMonotonic) {
    // Passing null brings back the built-in clock, so this test can read it in place of clockMs.
    setScrollViewTouchClock(nullptr);
    using namespace std::chrono;
    // The reading is taken between two of the steady clock. All three are cut to whole
    // milliseconds and may be equal, so the bounds are inclusive.
    const auto before = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    const std::int64_t now = scrollViewTouchClockNow();
    const auto after = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    // Puts the fixture's clock back and shows that an installed clock is the one that gets read.
    setScrollViewTouchClock([this] { return clockMs; });
    EXPECT_EQ(scrollViewTouchClockNow(), clockMs);
}

// A plain test without the fixture: the conversion is static and takes the scale and density as
// arguments, so it needs no Director or view.
TEST(ScrollViewInches, PointsBecomeInchesThroughTheScaleAndTheDensity) {
    struct Case {
        Vec2 distance;
        float scaleX, scaleY;
        int dpi;
        // Each axis is scaled before the length is taken: (3, 4) at scales 2 and 0.5 becomes (6,
        // 2), whose length is the square root of 40, divided by 96 dots per inch.
        float inches;
    } cases[] = {
        {Vec2(0, 4.2f), 1, 1, 96, 0.04375f},
        {Vec2(3, 4), 1, 1, 100, 0.05f},
        {Vec2(3, 4), 2, 0.5f, 96, std::sqrt(36.0f + 4.0f) / 96.0f},
        {Vec2(0, 4.2f), 1, 1, 0, 0.04375f}, // no density: taken as 96
        {Vec2(0, 4.2f), 1, 1, -5, 0.04375f},
    };
    for (const Case& c : cases) {
        const float inches = ScrollView::pointsToInches(c.distance, c.scaleX, c.scaleY, c.dpi);
        // Checked apart from the value so that a division by a density of 0 shows up as such.
        EXPECT_TRUE(std::isfinite(inches)) << "dpi " << c.dpi;
        EXPECT_NEAR(inches, c.inches, 1e-6f) << "(" << c.distance.x << ", " << c.distance.y << ") dpi " << c.dpi;
    }
}

TEST_F(ScrollViewTest, AnEmptyViewOfNoSizeStaysFinite) {
    ScrollView* view = makeView(Dir::BOTH, 0, 0, 0, 0);
    // With no size there is no range to take a percentage of, and a division by it would give NaN
    // or infinity, which would then stay in the position.
    view->jumpToPercentBothDirection(Vec2(50, 50));
    view->scrollToPercentVertical(50, 0.5f, true);
    // About 1.3 s of frames, so the half-second scroll runs through its end as well.
    for (int i = 0; i < 40; ++i)
        step(1.0f / 30.0f);
    const Vec2 at = view->getInnerContainerPosition();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << at.x << ", " << at.y;
}

} // namespace
