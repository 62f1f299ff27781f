// The widget base on a headless Director with the engine's event dispatcher:
// touches go through real dispatches (camera by camera through the running
// scene's default camera, 480 x 320 points), focus events through a real
// focus listener, D-pad keys through a real keyboard dispatch. Size rules
// against a probe widget whose renderer size is fixed.

#include "kite/2d/Component.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventFocus.h"
#include "kite/base/EventKeyboard.h"
#include "kite/base/EventListenerFocus.h"
#include "kite/base/EventTouch.h"
#include "kite/base/Touch.h"
#include "kite/ui/LayoutSeams.h"
#include "kite/ui/UIHelper.h"
#include "kite/ui/Widget.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

using namespace kite2d;
using namespace kite2d::ui;
using namespace scenetest;

namespace {

// These words are compared letter for letter with the expected journal strings, so a changed
// spelling here fails the touch tests. The final return covers a value outside the four cases and
// keeps the function from running off its end.
const char* phaseName(Widget::TouchEventType type) {
    switch (type) {
    case Widget::TouchEventType::BEGAN: return "BEGAN";
    case Widget::TouchEventType::MOVED: return "MOVED";
    case Widget::TouchEventType::ENDED: return "ENDED";
    case Widget::TouchEventType::CANCELED: return "CANCELED";
    }
    return "?";
}

// A widget whose renderer has a fixed natural size and that notes its look
// hooks, size changes and intercepted phases.
class ProbeWidget : public Widget {
public:
    // The journal pointer is stored without ownership, so the vector must outlive the widget; null
    // leaves the widget silent. The widget comes back autoreleased: give it a parent or retain it
    // before the current pool is cleared, or it is destroyed.
    static ProbeWidget* create(std::vector<std::string>* journal = nullptr, const std::string& name = "w") {
        auto* widget = new ProbeWidget();
        widget->_journal = journal;
        widget->setName(name);
        widget->init();
        widget->autorelease();
        return widget;
    }

    // Stands in for a real renderer. While a widget ignores its custom size, this is the size its
    // content takes, which keeps the numbers in the size table predictable.
    Size getVirtualRendererSize() const override { return rendererSize; }
    // The journal line is written first because it reads the sender's name, and onIntercept may
    // take the sender or this widget out of the tree. The base class runs last, so it meets the
    // tree as the hook left it.
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override {
        note(std::string("intercept ") + phaseName(event) + " from " + sender->getName());
        if (onIntercept)
            onIntercept(event);
        Widget::interceptTouchEvent(event, sender, touch);
    }

    using Widget::updateContentSizeWithTextureSize;

    // Chosen to give short fractions: in a 200 x 100 parent the default 40 x 30 comes out as 0.2
    // and 0.3.
    Size rendererSize{40, 30};
    // Counts from construction on, init included, so a test that wants only its own changes has to
    // reset it first.
    int sizeChanges = 0;
    // One letter per look hook in the order of the calls: N normal, P pressed, D disabled. Repeats
    // are kept, so "DD" means the disabled hook ran twice.
    std::string hooks;
    std::function<void(TouchEventType)> onIntercept;

protected:
    void onSizeChanged() override {
        ++sizeChanges;
        Widget::onSizeChanged();
    }
    void onPressStateChangedToNormal() override { hooks += "N"; }
    void onPressStateChangedToPressed() override { hooks += "P"; }
    void onPressStateChangedToDisabled() override { hooks += "D"; }
    // clone() gets its empty instance here, which is why the clone test may cast the result to
    // ProbeWidget. The instance shares the journal but starts with the default name "w", so a
    // clone's right name proves that the name was copied.
    Widget* createCloneInstance() override { return ProbeWidget::create(_journal); }

private:
    // Lines read like "parent: intercept BEGAN from child". The prefix names the widget that
    // intercepts, not the one that was touched.
    void note(const std::string& line) {
        if (_journal)
            _journal->push_back(getName() + ": " + line);
    }
    std::vector<std::string>* _journal = nullptr;
};

// A layout container stand-in: a widget that clips its children.
class ClippingWidget : public Widget, public LayoutContainerProtocol {
public:
    static ClippingWidget* create() {
        auto* widget = new ClippingWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    // Reads the flag at each call, so a test can switch clipping between two taps without
    // rebuilding the tree.
    bool isClippingEnabled() const override { return clipping; }
    // Needed to satisfy the protocol; handing back the current widget means the focus has nowhere
    // else to go.
    Widget* findNextFocusedWidget(FocusDirection, Widget* current) override { return current; }
    bool clipping = true;
};

// Gives each test a running scene, probe buttons that write to one journal, and a single finger.
// Tests tap or send single phases, then compare take() with the expected text, so both the
// callbacks and their order are checked.
class WidgetTest : public DirectorFixture<> {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // Touch points then convert to GL points exactly.
        director->setProjection(Director::Projection::_2D);
        // The fixture holds its own reference to the scene, paired with the release in TearDown,
        // so the pointer stays valid even when a test clears the autorelease pool.
        scene = retained(Scene::create());
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        // The navigation switch and the focused widget are static and outlive a single test, so
        // navigation is turned off here, whether or not the test used it, to keep it from leaking
        // into the next one.
        Widget::enableDpadNavigation(false);
        scene->removeAllChildren();
        frame();
        scene->release();
        DirectorFixture::TearDown();
        // Checked last, after the base fixture is down: widgets may live on in the autorelease
        // pool once their parent has let go, and only their destruction has to clear the static
        // pointer.
        EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr) << "a destroyed widget stays focused";
    }

    // A touch-enabled probe of 100 x 60 points with its bottom-left corner
    // at (x, y) in the scene, noting its callbacks in the journal.
    ProbeWidget* button(const std::string& name, float x, float y, Node* parent = nullptr) {
        // The result covers x to x + 100 and y to y + 60. Ignore-size is switched off first, since
        // otherwise the content would stay at the renderer's 40 x 30; the zero anchor makes the
        // position the bottom-left corner. A null parent means the scene itself.
        ProbeWidget* widget = ProbeWidget::create(&journal, name);
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(100, 60));
        widget->setAnchorPoint(Vec2::ZERO);
        widget->setPosition(Vec2(x, y));
        widget->setTouchEnabled(true);
        // The name is captured by value, so the callback needs nothing from the widget and still
        // works when the widget has just been removed. The journal is reached through the fixture,
        // which outlives the widgets.
        widget->addTouchEventListener(
            [this, name](Ref*, Widget::TouchEventType type) { journal.push_back(name + " " + phaseName(type)); });
        widget->addClickEventListener([this, name](Ref*) { journal.push_back(name + " click"); });
        (parent ? parent : scene)->addChild(widget);
        return widget;
    }

    // One finger event at (x, y) in GL points.
    void touch(EventTouch::EventCode code, float x, float y) {
        // Touch data counts y from the top of the view while the tests use GL points from the
        // bottom, so y is mirrored: 50 in a view 320 high is passed as 270. The finger id is
        // always 0, which makes successive events phases of the same touch.
        finger.setTouchData(0, x, viewSize.height - y);
        // The event may live on the stack because the dispatch runs to its end before this method
        // returns; the callbacks have written to the journal by then.
        EventTouch event;
        event.setEventCode(code);
        event.addTouch(&finger);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    // Sends no MOVED phase, so a claimed tap leaves just BEGAN, ENDED and the click in the
    // journal.
    void tap(float x, float y) {
        touch(EventTouch::EventCode::BEGAN, x, y);
        touch(EventTouch::EventCode::ENDED, x, y);
    }
    // Emptying the journal here makes each expectation cover only what happened since the previous
    // call. A test that skips it after a tap carries those lines into its next comparison.
    std::string take() {
        std::string text = joined(journal);
        journal.clear();
        return text;
    }

    Scene* scene = nullptr;
    std::vector<std::string> journal;
    // One object serves all phases, so the began and ended events carry the same Touch and the
    // engine can match them up.
    Touch finger;
};

// The button spans x 20 to 120 and y 20 to 80, so (50,50) is inside while (150,50) and (200,50)
// are outside. MOVED keeps coming once the touch is claimed, wherever the finger goes. Only the
// state at the release decides: inside gives ENDED and a click, outside gives CANCELED and no
// click.
TEST_F(WidgetTest, TouchPhasesGiveTheCallbacksAndTheClickOnlyForAReleaseInside) {
    using C = EventTouch::EventCode;
    struct Case {
        const char* name;
        std::vector<std::pair<C, Vec2>> steps;
        const char* expected;
    };
    const Case cases[] = {
        {"release inside", {{C::BEGAN, {50, 50}}, {C::ENDED, {60, 40}}}, "a BEGAN, a ENDED, a click"},
        {"moved out, released outside",
         {{C::BEGAN, {50, 50}}, {C::MOVED, {200, 50}}, {C::MOVED, {300, 50}}, {C::ENDED, {300, 50}}},
         "a BEGAN, a MOVED, a MOVED, a CANCELED"},
        {"out and back in before the release",
         {{C::BEGAN, {50, 50}}, {C::MOVED, {200, 50}}, {C::MOVED, {60, 50}}, {C::ENDED, {60, 50}}},
         "a BEGAN, a MOVED, a MOVED, a ENDED, a click"},
        {"cancelled by the system", {{C::BEGAN, {50, 50}}, {C::CANCELLED, {50, 50}}}, "a BEGAN, a CANCELED"},
        {"began outside", {{C::BEGAN, {150, 50}}, {C::ENDED, {50, 50}}}, ""},
    };
    ProbeWidget* a = button("a", 20, 20);
    for (const Case& c : cases) {
        a->hooks.clear();
        for (const auto& step : c.steps)
            touch(step.first, step.second.x, step.second.y);
        EXPECT_EQ(take(), c.expected) << c.name;
        // All cases share one widget, so a highlight left on would spoil the next case. It must be
        // gone after a release, after a cancel and after a touch that was never claimed.
        EXPECT_FALSE(a->isHighlighted()) << c.name;
    }

    // The pressed look follows the finger in and out.
    a->hooks.clear();
    // Traced: the touch presses (P), leaving the button shows the normal look (N), coming back
    // presses again (P) and the release ends in normal (N).
    touch(C::BEGAN, 50, 50);
    touch(C::MOVED, 200, 50);
    touch(C::MOVED, 60, 50);
    touch(C::ENDED, 60, 50);
    EXPECT_EQ(a->hooks, "PNPN");
    // Through the Director's view-to-GL conversion (float rounding).
    EXPECT_NEAR(a->getTouchBeganPosition().x, 50, 1e-3);
    EXPECT_NEAR(a->getTouchBeganPosition().y, 50, 1e-3);
    EXPECT_NEAR(a->getTouchEndPosition().x, 60, 1e-3);
    EXPECT_NEAR(a->getTouchEndPosition().y, 50, 1e-3);
}

// The back button spans x 20 to 120 and the front one 60 to 160. A tap at x 90 hits both and shows
// who wins; one at x 30 hits only the back one.
TEST_F(WidgetTest, OnlyAnEnabledVisibleWidgetUnderEnabledVisibleAncestorsClaimsAndTheFrontOneWins) {
    // Two overlapping buttons: the later child is in front.
    ProbeWidget* back = button("back", 20, 20);
    ProbeWidget* front = button("front", 60, 20);
    tap(90, 40);
    EXPECT_EQ(take(), "front BEGAN, front ENDED, front click") << "the front one claims and swallows";
    tap(30, 40);
    EXPECT_EQ(take(), "back BEGAN, back ENDED, back click");

    front->setEnabled(false);
    tap(90, 40);
    EXPECT_EQ(take(), "back BEGAN, back ENDED, back click") << "a disabled widget claims nothing";
    front->setEnabled(true);

    // Under a disabled ancestor widget (with a plain node between).
    ProbeWidget* holder = ProbeWidget::create(&journal, "holder");
    // The holder keeps its 40 x 30 size at the origin, while the inner button sits at (300,200),
    // far outside it. The tap is still claimed: a widget parent that does not clip sets no bounds
    // for its children's touches.
    holder->setAnchorPoint(Vec2::ZERO);
    Node* plain = Node::create("plain");
    holder->addChild(plain);
    scene->addChild(holder);
    ProbeWidget* inner = button("inner", 300, 200, plain);
    tap(350, 230);
    EXPECT_EQ(take(), "inner BEGAN, inner ENDED, inner click")
        << "a widget above a plain node is no widget parent: no intercept";
    // The inner button itself stays enabled, and a plain node sits between it and the holder. The
    // check for disabled ancestors must therefore climb past plain nodes, although the intercept
    // chain stops at them.
    holder->setEnabled(false);
    tap(350, 230);
    EXPECT_EQ(take(), "") << "a disabled ancestor widget";
    holder->setEnabled(true);
    plain->setVisible(false);
    tap(350, 230);
    EXPECT_EQ(take(), "") << "a hidden ancestor node";
    plain->setVisible(true);
    inner->setTouchEnabled(false);
    tap(350, 230);
    EXPECT_EQ(take(), "") << "touch switched off";
    (void)back;
}

// The parent has no touch listener, so it shows up in the journal only through its intercept. Each
// phase reaches the parent before the child's own callback; the click has no intercept of its own
// and follows ENDED directly.
TEST_F(WidgetTest, AParentInterceptsEachPhaseBeforeTheChildsCallback) {
    ProbeWidget* parent = ProbeWidget::create(&journal, "parent");
    parent->ignoreContentAdaptWithSize(false);
    parent->setContentSize(Size(400, 300));
    parent->setAnchorPoint(Vec2::ZERO);
    scene->addChild(parent);
    button("child", 20, 20, parent);

    using C = EventTouch::EventCode;
    touch(C::BEGAN, 50, 50);
    touch(C::MOVED, 55, 50);
    touch(C::ENDED, 55, 50);
    EXPECT_EQ(take(), "parent: intercept BEGAN from child, child BEGAN, parent: intercept MOVED from child, "
                      "child MOVED, parent: intercept ENDED from child, child ENDED, child click");

    auto* child = static_cast<ProbeWidget*>(parent->getChildByName("child"));
    // The switch sits on the child that was touched, not on the parent: the same parent with the
    // same hook now hears nothing.
    child->setPropagateTouchEvents(false);
    tap(50, 50);
    EXPECT_EQ(take(), "child BEGAN, child ENDED, child click") << "no propagation";
}

// The expected strings pin how much of a touch still runs after the removal. Callbacks of the
// phase in progress are finished, so the dispatch has to keep the widget alive until then, but a
// later phase no longer reaches a widget that has left the tree.
TEST_F(WidgetTest, CallbacksMayRemoveOrReleaseTheirWidget) {
    using C = EventTouch::EventCode;
    // Each case drops the scene's only reference from inside a callback;
    // AddressSanitizer catches any use after that.
    struct Case {
        const char* name;
        std::function<void(ProbeWidget* parent, ProbeWidget* widget)> arm;
        const char* expected;
    };
    const Case cases[] = {
        {"touch began",
         [](ProbeWidget*, ProbeWidget* w) {
             // This listener takes the place of the one set by button(), so no "x BEGAN" is noted.
             // The later ENDED finds no widget and adds nothing either.
             w->addTouchEventListener([w](Ref*, Widget::TouchEventType) { w->removeFromParent(); });
         },
         "parent: intercept BEGAN from x"},
        {"click",
         [this](ProbeWidget*, ProbeWidget* w) {
             // Replaces the button's own click callback, hence "click" and not "x click" at the
             // end of the expected text.
             w->addClickEventListener([this, w](Ref*) {
                 journal.push_back("click");
                 w->removeFromParent();
             });
         },
         "parent: intercept BEGAN from x, x BEGAN, parent: intercept ENDED from x, x ENDED, click"},
        {"focus",
         [this](ProbeWidget*, ProbeWidget* w) {
             // The release takes the focus after the parent's intercept and before the ENDED
             // callback. Here the widget leaves the tree in between, yet ENDED and the click still
             // have to arrive on a live object.
             w->onFocusChanged = [this, w](Widget*, Widget*) {
                 journal.push_back("focus");
                 w->removeFromParent();
             };
         },
         "parent: intercept BEGAN from x, x BEGAN, parent: intercept ENDED from x, focus, x ENDED, x click"},
        {"the parent's intercept",
         [](ProbeWidget* p, ProbeWidget* w) {
             // The intercept comes before the child's callback, so the widget has already lost its
             // parent when "x BEGAN" is noted. ENDED is then missing for both widgets.
             p->onIntercept = [w](Widget::TouchEventType) { w->removeFromParent(); };
         },
         "parent: intercept BEGAN from x, x BEGAN"},
        {"the parent removes itself in its intercept",
         [](ProbeWidget* p, ProbeWidget*) { p->onIntercept = [p](Widget::TouchEventType) { p->removeFromParent(); }; },
         "parent: intercept BEGAN from x, x BEGAN"},
    };
    for (const Case& c : cases) {
        ProbeWidget* parent = ProbeWidget::create(&journal, "parent");
        parent->ignoreContentAdaptWithSize(false);
        parent->setContentSize(Size(400, 300));
        parent->setAnchorPoint(Vec2::ZERO);
        scene->addChild(parent);
        ProbeWidget* widget = button("x", 20, 20, parent);
        // Must come after both widgets are in the tree and before the touches. Earlier it would
        // destroy them; left out, the pool would still hold a reference, removeFromParent would
        // free nothing, and the case would prove nothing about lifetime.
        PoolManager::getInstance()->getCurrentPool()->clear(); // the tree holds the only references
        c.arm(parent, widget);
        touch(C::BEGAN, 50, 50);
        touch(C::ENDED, 50, 50);
        EXPECT_EQ(take(), c.expected) << c.name;
        // Clears whatever a case left in the scene, so that an old parent and button do not
        // compete with the next case's for the same points.
        scene->removeAllChildren();
    }
}

// The child reaches to x 120 but the layout ends at 60, so (40,40) is inside both and (100,40)
// only inside the child. The direct parent does not clip, which forces the search for a clipping
// layout to go further up.
TEST_F(WidgetTest, ATouchOutsideAClippingLayoutAboveIsNotClaimed) {
    ClippingWidget* layout = ClippingWidget::create();
    layout->ignoreContentAdaptWithSize(false);
    layout->setContentSize(Size(60, 60));
    layout->setAnchorPoint(Vec2::ZERO);
    layout->setPosition(Vec2(0, 0));
    scene->addChild(layout);
    Widget* plain = Widget::create();
    layout->addChild(plain); // a widget between the child and its clipping layout
    ProbeWidget* child = button("child", 20, 20, plain);

    tap(40, 40);
    EXPECT_EQ(take(), "child BEGAN, child ENDED, child click") << "inside both";
    child->hooks.clear();
    tap(100, 40);
    EXPECT_EQ(take(), "") << "inside the child, outside the clipping layout";
    EXPECT_EQ(child->hooks, "") << "no pressed look";
    layout->clipping = false;
    tap(100, 40);
    EXPECT_EQ(take(), "child BEGAN, child ENDED, child click") << "clipping off";
}

// ---- size and position

// The widget's measures as one line.
std::string measures(Widget* w) {
    // The stream's default format prints six significant digits and drops trailing zeros: 40 / 60
    // appears as 0.666667 and 150 as plain 150. The table compares text, so another precision
    // would break its rows.
    std::ostringstream out;
    out << "content " << w->getContentSize().width << "x" << w->getContentSize().height << ", custom "
        << w->getCustomSize().width << "x" << w->getCustomSize().height << ", size% " << w->getSizePercent().x << ","
        << w->getSizePercent().y << ", pos " << w->getPosition().x << "," << w->getPosition().y << ", pos% "
        << w->getPositionPercent().x << "," << w->getPositionPercent().y;
    return out.str();
}

// Each row acts on a fresh probe in a fresh parent and compares all measures at once, so an
// unwanted side effect on another measure shows up too. The size percent follows the custom size,
// not the content: asking for 50 in a parent 200 wide gives 0.25 even while the content stays at
// 40.
TEST_F(WidgetTest, SizePercentIgnoreSizeFlipAndLookRulesInOneTable) {
    struct Case {
        const char* name;
        Size parentSize;
        std::function<void(ProbeWidget*)> act;
        const char* expected;
        int sizeChanges; // -1: not checked
    };
    const Case cases[] = {
        {"a new widget takes its renderer's size",
         {200, 100},
         [](ProbeWidget*) {},
         "content 40x30, custom 40x30, size% 0.2,0.3, pos 0,0, pos% 0,0",
         -1},
        {"ignoring the size keeps the size asked for as custom",
         {200, 100},
         [](ProbeWidget* w) { w->setContentSize(Size(50, 20)); },
         "content 40x30, custom 50x20, size% 0.25,0.2, pos 0,0, pos% 0,0",
         1},
        {"switching ignore off applies the custom size",
         {200, 100},
         [](ProbeWidget* w) {
             // Two size changes are expected: one for the size request, which the row above counts
             // even though the content ends at 40 x 30, and one when switching ignore off brings
             // the content to 50 x 20.
             w->setContentSize(Size(50, 20));
             w->ignoreContentAdaptWithSize(false);
         },
         "content 50x20, custom 50x20, size% 0.25,0.2, pos 0,0, pos% 0,0",
         2},
        {"the same size again changes nothing",
         {200, 100},
         [](ProbeWidget* w) {
             // Custom size and renderer size are both 40 x 30 here, so neither the switch nor the
             // request changes anything and onSizeChanged must stay silent.
             w->ignoreContentAdaptWithSize(false);
             w->setContentSize(Size(40, 30));
         },
         "content 40x30, custom 40x30, size% 0.2,0.3, pos 0,0, pos% 0,0",
         0},
        {"a size percent of the parent",
         {200, 100},
         [](ProbeWidget* w) {
             // 200 x 0.5 gives 100 and 100 x 0.25 gives 25. With ignore-size left on, as in the
             // next row, the same percents reach only the custom size.
             w->ignoreContentAdaptWithSize(false);
             w->setSizePercent(Vec2(0.5f, 0.25f));
         },
         "content 100x25, custom 100x25, size% 0.5,0.25, pos 0,0, pos% 0,0",
         -1},
        {"a size percent while ignoring the size",
         {200, 100},
         [](ProbeWidget* w) { w->setSizePercent(Vec2(0.5f, 0.25f)); },
         "content 40x30, custom 100x25, size% 0.5,0.25, pos 0,0, pos% 0,0",
         -1},
        {"percent size type follows a parent resize",
         {200, 100},
         [](ProbeWidget* w) {
             // With this size type the percent is the fixed value and the size is derived from it.
             // Resizing the parent to 300 x 40 alone gives 150 x 20, with no further call on the
             // widget.
             w->ignoreContentAdaptWithSize(false);
             w->setSizeType(Widget::SizeType::PERCENT);
             w->setSizePercent(Vec2(0.5f, 0.5f));
             w->getParent()->setContentSize(Size(300, 40));
         },
         "content 150x20, custom 150x20, size% 0.5,0.5, pos 0,0, pos% 0,0",
         -1},
        {"a position in the parent gives its percent",
         {200, 100},
         [](ProbeWidget* w) { w->setPosition(Vec2(50, 25)); },
         "content 40x30, custom 40x30, size% 0.2,0.3, pos 50,25, pos% 0.25,0.25",
         -1},
        {"a position percent places the widget",
         {200, 100},
         [](ProbeWidget* w) { w->setPositionPercent(Vec2(0.5f, 1.0f)); },
         "content 40x30, custom 40x30, size% 0.2,0.3, pos 100,100, pos% 0.5,1",
         -1},
        {"percent position type follows a parent resize",
         {200, 100},
         [](ProbeWidget* w) {
             // The position is derived again from the new parent: 60 x 0.5 = 30 and 80 x 0.5 = 40.
             // The size type was not changed, so the size stays and its percents are recomputed
             // instead: 40 / 60 and 30 / 80.
             w->setPositionType(Widget::PositionType::PERCENT);
             w->setPositionPercent(Vec2(0.5f, 0.5f));
             w->getParent()->setContentSize(Size(60, 80));
         },
         "content 40x30, custom 40x30, size% 0.666667,0.375, pos 30,40, pos% 0.5,0.5",
         -1},
        {"a zero parent gives zero percents",
         {0, 0},
         [](ProbeWidget* w) {
             w->ignoreContentAdaptWithSize(false);
             w->setContentSize(Size(50, 20));
             w->setPosition(Vec2(10, 10));
         },
         "content 50x20, custom 50x20, size% 0,0, pos 10,10, pos% 0,0",
         -1},
        {"a negative parent gives zero percents",
         {-100, 50},
         [](ProbeWidget* w) {
             // The size percent is guarded per axis: x falls to 0, while y is still 20 / 50 = 0.4.
             // The position percent drops to zero on both axes as soon as one side is negative; y
             // alone would have given 10 / 50 = 0.2.
             w->ignoreContentAdaptWithSize(false);
             w->setContentSize(Size(50, 20));
             w->setPosition(Vec2(10, 10));
         },
         "content 50x20, custom 50x20, size% 0,0.4, pos 10,10, pos% 0,0",
         -1},
        {"percents of a zero parent give zero sizes",
         {0, 0},
         [](ProbeWidget* w) {
             // The percents asked for do not survive a parent without a size: they read 0
             // afterwards, together with the derived size and position.
             w->ignoreContentAdaptWithSize(false);
             w->setSizeType(Widget::SizeType::PERCENT);
             w->setSizePercent(Vec2(0.5f, 0.5f));
             w->setPositionType(Widget::PositionType::PERCENT);
             w->setPositionPercent(Vec2(0.5f, 0.5f));
             w->updateSizeAndPosition();
         },
         "content 0x0, custom 0x0, size% 0,0, pos 0,0, pos% 0,0",
         -1},
        {"a texture size update follows ignore-size",
         {200, 100},
         [](ProbeWidget* w) {
             // The renderer's size is changed first so that it agrees with the size passed in.
             // Ignore-size is still on, so content and custom size both follow: 64 / 200 = 0.32
             // and 48 / 100 = 0.48.
             w->rendererSize = Size(64, 48);
             w->updateContentSizeWithTextureSize(Size(64, 48));
         },
         "content 64x48, custom 64x48, size% 0.32,0.48, pos 0,0, pos% 0,0",
         -1},
    };
    for (const Case& c : cases) {
        ProbeWidget* parent = ProbeWidget::create(nullptr, "parent");
        // Without this the parent would keep its renderer's 40 x 30 as content, and the percents
        // would be taken from that and not from the row's parent size.
        parent->ignoreContentAdaptWithSize(false);
        parent->setContentSize(c.parentSize);
        scene->addChild(parent);
        ProbeWidget* w = ProbeWidget::create();
        w->setAnchorPoint(Vec2::ZERO);
        parent->addChild(w);
        // Reset only after the widget is in its parent, so that changes made by init and by
        // attaching are not charged to the row.
        w->sizeChanges = 0;
        c.act(w);
        EXPECT_EQ(measures(w), c.expected) << c.name;
        if (c.sizeChanges >= 0)
            EXPECT_EQ(w->sizeChanges, c.sizeChanges) << c.name << ": onSizeChanged calls";
        scene->removeAllChildren();
    }

    // Flips keep the logical scale; the node draws mirrored.
    ProbeWidget* w = ProbeWidget::create();
    // The mirror sign is applied to whatever scale is set, before or after the flip: 2 turns into
    // -2, and a later 4 into -4. The call qualified with Node:: goes past the widget's own getter
    // to the value the node holds.
    w->setScale(2.0f, 3.0f);
    w->setFlippedX(true);
    EXPECT_EQ(w->getScaleX(), 2.0f);
    EXPECT_EQ(w->Node::getScaleX(), -2.0f) << "the node holds the mirrored scale";
    w->setScaleX(4.0f);
    EXPECT_EQ(w->getScaleX(), 4.0f);
    EXPECT_EQ(w->Node::getScaleX(), -4.0f);
    w->setFlippedY(true);
    EXPECT_EQ(w->getScaleY(), 3.0f);
    EXPECT_EQ(w->Node::getScaleY(), -3.0f);
    w->setFlippedX(false);
    EXPECT_EQ(w->Node::getScaleX(), 4.0f);

    // Look hooks run on changes only, except setBright(true).
    struct Look {
        const char* name;
        std::function<void(ProbeWidget*)> act;
        const char* hooks;
    };
    const Look looks[] = {
        {"setBright(true) on a bright widget", [](ProbeWidget* p) { p->setBright(true); }, "N"},
        {"highlighting", [](ProbeWidget* p) { p->setHighlighted(true); }, "P"},
        {"the same highlight again",
         [](ProbeWidget* p) {
             p->setHighlighted(true);
             p->setHighlighted(true);
         },
         "P"},
        {"disabled", [](ProbeWidget* p) { p->setEnabled(false); }, "D"},
        {"highlight while disabled",
         [](ProbeWidget* p) {
             // The disabled look wins over the highlight: the second call runs the disabled hook
             // again and never the pressed one, hence "DD".
             p->setEnabled(false);
             p->setHighlighted(true);
         },
         "DD"},
        {"the same bright style", [](ProbeWidget* p) { p->setBrightStyle(Widget::BrightStyle::NORMAL); }, ""},
    };
    for (const Look& look : looks) {
        ProbeWidget* p = ProbeWidget::create();
        EXPECT_EQ(p->hooks, "N") << "init makes the widget bright";
        // Creation already ran the normal hook once, so the string is emptied to leave only what
        // the row's action causes.
        p->hooks.clear();
        look.act(p);
        EXPECT_EQ(p->hooks, look.hooks) << look.name;
    }
}

// ---- focus

TEST_F(WidgetTest, RequestFocusRunsBothCallbacksAndDispatchesOneFocusEvent) {
    ProbeWidget* a = button("a", 20, 20);
    ProbeWidget* b = button("b", 200, 20);
    std::vector<std::string> focus;
    auto noteFocus = [&focus](const char* who) {
        // The returned callback keeps a reference to the focus list and the bare pointer in who,
        // so it must not outlive the list and should be given a string literal. A null widget is
        // written as "-": the first focus, with no loser, reads "event ->a".
        return [&focus, who](Widget* lost, Widget* got) {
            focus.push_back(std::string(who) + " " + (lost ? lost->getName() : "-") + ">" +
                            (got ? got->getName() : "-"));
        };
    };
    auto* listener = EventListenerFocus::create();
    listener->onFocusChanged = noteFocus("event");
    // A fixed-priority listener belongs to no node, so nothing in the scene removes it. It is
    // taken off by hand at the end of the test, while the list it refers to still exists.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    a->requestFocus();
    EXPECT_EQ(joined(focus), "event ->a");
    EXPECT_TRUE(a->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    focus.clear();

    a->onFocusChanged = [&focus, a](Widget* lost, Widget* got) {
        focus.push_back("a " + std::string(lost ? lost->getName() : "-") + ">" + (got ? got->getName() : "-"));
        a->Widget::onFocusChanged = nullptr; // replaced from inside: the call runs through a copy
    };
    // This callback moves the focus itself: the new widget is switched on first, then the old one
    // off. The loser can be null when nothing was focused, hence the check; the getter is b and
    // needs none.
    b->onFocusChanged = [&focus, b](Widget* lost, Widget* got) {
        focus.push_back("b " + std::string(lost ? lost->getName() : "-") + ">" + (got ? got->getName() : "-"));
        got->setFocused(true);
        if (lost)
            lost->setFocused(false);
        (void)b;
    };
    b->requestFocus();
    EXPECT_EQ(joined(focus), "b a>b, a a>b, event a>b") << "the getting widget first, then the losing one";
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    EXPECT_FALSE(a->isFocused());
    focus.clear();
    b->requestFocus();
    EXPECT_TRUE(focus.empty()) << "the focused widget asking again: " << joined(focus);

    // A release inside takes the focus unless focus is switched off.
    b->onFocusChanged = [b](Widget* lost, Widget* got) { (void)b, (void)lost, (void)got; };
    a->onFocusChanged = nullptr;
    ProbeWidget* c = button("c", 20, 200);
    // The button spans x 20 to 120 and y 200 to 260, so the tap at (50,230) is a full release
    // inside. Only the switched-off focus can be the reason that b stays focused.
    c->setFocusEnabled(false);
    tap(50, 230);
    take();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b) << "focus switched off";
    director->getEventDispatcher()->removeEventListener(listener);
}

// Two separate pointers are tested: the focused widget and the controller's first focused widget.
// Focusing a sets both to a; moving the second to b lets each be checked by destroying one widget
// at a time.
TEST_F(WidgetTest, DestroyingAWidgetClearsTheModulesPointersToIt) {
    Widget::enableDpadNavigation(true);
    ProbeWidget* a = button("a", 20, 20);
    a->setFocused(true);
    ASSERT_EQ(Widget::getFocusNavigationController()->getFirstFocusedWidget(), a);
    ProbeWidget* b = button("b", 200, 20);
    Widget::getFocusNavigationController()->setFirstFocusedWidget(b);
    // Drops the pool's references, so the removals below really destroy the widgets. Otherwise
    // both pointers could rightly stay set.
    PoolManager::getInstance()->getCurrentPool()->clear();

    b->removeFromParent();
    EXPECT_EQ(Widget::getFocusNavigationController()->getFirstFocusedWidget(), nullptr)
        << "the controller's first focused widget";
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    a->removeFromParent();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr) << "the focused widget";
    EXPECT_EQ(Widget::getFocusNavigationController(), nullptr) << "the controller goes with the focused widget";
}

TEST_F(WidgetTest, DpadReleasesMoveTheFocusThroughTheNavigationController) {
    ProbeWidget* a = button("a", 20, 20);
    ProbeWidget* b = button("b", 200, 20);
    ProbeWidget* c = button("c", 20, 200);
    // Only a knows its neighbours: right leads to b, up to c, and other directions give null,
    // which leaves the focus where it is. A move can therefore be tested only while a is focused.
    a->onNextFocusedWidget = [b, c](Widget::FocusDirection d) -> Widget* {
        return d == Widget::FocusDirection::RIGHT ? b : d == Widget::FocusDirection::UP ? c : nullptr;
    };
    a->requestFocus();
    // Sends one key event through the dispatcher; false for pressed means a release, the only kind
    // that moves the focus.
    auto key = [this](EventKeyboard::KeyCode code, bool pressed) {
        EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
    };

    key(EventKeyboard::KeyCode::KEY_DPAD_RIGHT, false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a) << "navigation is off by default";

    Widget::enableDpadNavigation(true);
    key(EventKeyboard::KeyCode::KEY_DPAD_RIGHT, true);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a) << "a press does not move the focus";
    key(EventKeyboard::KeyCode::KEY_DPAD_LEFT, false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a) << "no widget to the left";
    key(EventKeyboard::KeyCode::KEY_A, false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a) << "not a D-pad key";
    key(EventKeyboard::KeyCode::KEY_DPAD_RIGHT, false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    EXPECT_EQ(Widget::getFocusNavigationController()->getFirstFocusedWidget(), b);

    // b is focused already, so its request does nothing. The next one gives the focus back to a,
    // whose neighbour hook the UP key needs.
    b->requestFocus();
    a->requestFocus();
    key(EventKeyboard::KeyCode::KEY_DPAD_UP, false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), c);
    Widget::enableDpadNavigation(false);
    EXPECT_EQ(Widget::getFocusNavigationController(), nullptr);
}

// ---- layout parameters and cloning

TEST_F(WidgetTest, LayoutParametersAreKeptPerTypeAndClonesCopyTheTree) {
    ProbeWidget* model = ProbeWidget::create(nullptr, "model");
    // Null is ignored: no parameter is stored and none becomes current.
    model->setLayoutParameter(nullptr);
    EXPECT_EQ(model->getLayoutParameter(), nullptr);
    auto* linear = LinearLayoutParameter::create();
    linear->setGravity(LinearLayoutParameter::LinearGravity::RIGHT);
    linear->setMargin(Margin(1, 2, 3, 4));
    auto* relative = RelativeLayoutParameter::create();
    relative->setAlign(RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT);
    model->setLayoutParameter(linear);
    model->setLayoutParameter(relative);
    // Setting a stored parameter again only makes it current. The relative one stays available
    // under its own type, as the next checks show.
    model->setLayoutParameter(linear);
    EXPECT_EQ(model->getLayoutParameter(), linear) << "the last one set is current";
    EXPECT_EQ(model->getLayoutParameter(LayoutParameter::Type::RELATIVE), relative);
    auto* replacement = LinearLayoutParameter::create();
    model->setLayoutParameter(replacement);
    EXPECT_EQ(model->getLayoutParameter(LayoutParameter::Type::LINEAR), replacement) << "replaced under its type";
    // Brings back the parameter with gravity RIGHT and margin 1, 2, 3, 4, so the clone is checked
    // against values set on purpose and not against the replacement's defaults.
    model->setLayoutParameter(linear);

    model->setTag(7);
    model->setActionTag(9);
    // Has to be off for the 70 x 20 below to become the content size, which the clone is compared
    // with.
    model->ignoreContentAdaptWithSize(false);
    model->setContentSize(Size(70, 20));
    model->setPosition(Vec2(5, 6));
    model->setScale(2.0f);
    model->setFlippedY(true);
    model->setColor(Color3B(10, 20, 30));
    model->setOpacity(99);
    model->setFocusEnabled(false);
    model->setTouchEnabled(true);
    ProbeWidget* child = ProbeWidget::create(nullptr, "child");
    model->addChild(child);
    model->addChild(Node::create("not a widget"));

    auto* copy = static_cast<ProbeWidget*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getActionTag(), 9);
    EXPECT_TRUE(SizeIs(copy->getContentSize(), 70, 20));
    EXPECT_TRUE(Vec2Is(copy->getPosition(), 5, 6));
    EXPECT_EQ(copy->getScaleY(), 2.0f);
    EXPECT_TRUE(copy->isFlippedY());
    EXPECT_EQ(copy->Node::getScaleY(), -2.0f);
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getOpacity(), 99);
    EXPECT_FALSE(copy->isFocusEnabled());
    EXPECT_TRUE(copy->isTouchEnabled());
    ASSERT_EQ(copy->getChildrenCount(), 1) << "only widget children are cloned";
    EXPECT_EQ(copy->getChildren()[0]->getName(), "child");
    EXPECT_NE(copy->getChildren()[0], child);
    // The cast gives null for any other parameter class, so the assertion also proves that the
    // linear one is current in the copy. The parameter must be a new object: sharing it would let
    // a change to the copy alter the model.
    auto* copiedLinear = dynamic_cast<LinearLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(copiedLinear, nullptr) << "the model's current type stays current";
    EXPECT_NE(copiedLinear, linear);
    EXPECT_EQ(copiedLinear->getGravity(), LinearLayoutParameter::LinearGravity::RIGHT);
    EXPECT_TRUE(copiedLinear->getMargin().equals(Margin(1, 2, 3, 4)));
    ASSERT_NE(copy->getLayoutParameter(LayoutParameter::Type::RELATIVE), nullptr);
}

// Runs without the Director fixture, so nothing tears down after it; the pool is cleared by hand
// at the end to free the autoreleased objects.
TEST(LayoutParameterTest, ClonesAndCopiesKeepWhatTheirClassHas) {
    auto* relative = RelativeLayoutParameter::create();
    relative->setAlign(RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_CENTER);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("sibling");
    relative->_put = true;
    relative->setMargin(Margin(1, 2, 3, 4));
    auto* copy = dynamic_cast<RelativeLayoutParameter*>(relative->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLayoutType(), LayoutParameter::Type::RELATIVE);
    EXPECT_EQ(copy->getAlign(), RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_CENTER);
    EXPECT_EQ(copy->getRelativeName(), "me");
    EXPECT_EQ(copy->getRelativeToWidgetName(), "sibling");
    EXPECT_FALSE(copy->_put) << "the placement mark is never copied";
    EXPECT_TRUE(copy->getMargin().equals(Margin(1, 2, 3, 4)));

    auto* plain = LayoutParameter::create();
    plain->setMargin(Margin(5, 6, 7, 8));
    auto* linear = LinearLayoutParameter::create();
    linear->setGravity(LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
    // Copying from the base class can bring over only what that class has: the margin changes to
    // 5, 6, 7, 8, and the gravity set before stays.
    linear->copyProperties(plain);
    EXPECT_TRUE(linear->getMargin().equals(Margin(5, 6, 7, 8)));
    EXPECT_EQ(linear->getGravity(), LinearLayoutParameter::LinearGravity::CENTER_VERTICAL)
        << "a plain model has no gravity to copy";
    EXPECT_EQ(plain->clone()->getLayoutType(), LayoutParameter::Type::NONE);
    EXPECT_EQ(LinearLayoutParameter::create()->getLayoutType(), LayoutParameter::Type::LINEAR);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Margin(1, 2, 3, 4).equals(Margin(1, 2, 3, 4)));
    // Comparing with NaN is false even for the same value, so a margin holding one never counts as
    // equal, not even to an identical margin.
    EXPECT_FALSE(Margin(1, 2, 3, nan).equals(Margin(1, 2, 3, nan))) << "NaN equals nothing";
    EXPECT_FALSE(Margin(1, 2, 3, 4).equals(Margin(1, 2, 3, 5)));
    Margin m;
    m.setMargin(4, 3, 2, 1);
    EXPECT_TRUE(m.equals(Margin(4, 3, 2, 1)));
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
