// The ui helpers: tree searches, UTF-8 substrings (against Python's own
// code-point slicing for the multi-byte case), cap-inset limits and the
// layout-refresh switch with a recording layout component installed through
// the factory seam.

#include "kite/2d/Component.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/ui/LayoutSeams.h"
#include "kite/ui/UIHelper.h"
#include "kite/ui/Widget.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace kite2d;
using namespace kite2d::ui;
using namespace scenetest;

namespace {

// Checks the ui helpers through small widget trees and tables of inputs with expected results. The
// layout test installs a factory that hands widgets a recording component, which stores the
// percentages it is given and appends each setter call and refresh to a text journal. Comparing
// that journal shows which calls reached the component and in what order, while the refresh
// counter shows which widgets a layout pass visited. The factory and the layout switch outlive a
// test body, so the fixture resets both.
class RecordingLayoutComponent : public Component, public LayoutComponentProtocol {
public:
    static RecordingLayoutComponent* create() {
        auto* made = new RecordingLayoutComponent();
        // Hands the creation reference to the current pool: the caller gets a pointer it does not
        // own, and the component outlives the pool's next clear only if something else retains it.
        made->autorelease();
        return made;
    }
    void setPercentContentSizeEnabled(bool enabled) override { note("sizeEnabled", enabled); }
    void setPercentContentSize(const Vec2& p) override {
        percent = p;
        // Only x goes into the journal; y can be checked through `percent` alone.
        note("size", p.x);
    }
    Vec2 getPercentContentSize() const override { return percent; }
    void setPositionPercentXEnabled(bool enabled) override { note("xEnabled", enabled); }
    void setPositionPercentYEnabled(bool enabled) override { note("yEnabled", enabled); }
    void setPositionPercentX(float x) override {
        position.x = x;
        note("x", x);
    }
    void setPositionPercentY(float y) override {
        position.y = y;
        note("y", y);
    }
    float getPositionPercentX() const override { return position.x; }
    float getPositionPercentY() const override { return position.y; }
    void refreshLayout() override {
        ++refreshes;
        journal += "refresh;";
    }

    Vec2 percent;
    Vec2 position;
    int refreshes = 0;
    std::string journal;

private:
    // Flags arrive here converted to float and std::to_string prints six decimals, so true is
    // logged as "xEnabled=1.000000;". The journal comparisons depend on this exact format.
    void note(const char* what, float value) { journal += std::string(what) + "=" + std::to_string(value) + ";"; }
};

class UIHelperTest : public DirectorFixture<> {
protected:
    // Runs after a failed ASSERT too, so a test that stops while the layout system is off or the
    // recording factory is installed does not pass that state on to the next one.
    void TearDown() override {
        setLayoutComponentFactory(nullptr);
        Helper::changeLayoutSystemActiveState(true);
        DirectorFixture::TearDown();
    }
};

TEST_F(UIHelperTest, SearchesDescendOnlyIntoWidgetsParentFirst) {
    Widget* root = Widget::create();
    root->setName("root");
    Widget* a = Widget::create();
    a->setName("a");
    a->setTag(3);
    a->setActionTag(30);
    Widget* deep = Widget::create();
    deep->setName("deep");
    // The same tag as its parent `a`, so the search for tag 3 reveals which of the two is visited
    // first.
    deep->setTag(3);
    deep->setActionTag(31);
    a->addChild(deep);
    Node* plain = Node::create("plain");
    Widget* hidden = Widget::create();
    hidden->setName("under a plain node");
    hidden->setTag(4);
    plain->addChild(hidden);
    root->addChild(a);
    root->addChild(plain);

    EXPECT_EQ(Helper::seekWidgetByName(root, "deep"), deep) << "nested under a widget child";
    EXPECT_EQ(Helper::seekWidgetByName(root, "under a plain node"), nullptr) << "not under a plain node";
    EXPECT_EQ(Helper::seekWidgetByName(root, "root"), root);
    EXPECT_EQ(Helper::seekWidgetByTag(root, 3), a) << "the parent before its child";
    EXPECT_EQ(Helper::seekWidgetByTag(root, 4), nullptr);
    EXPECT_EQ(Helper::seekActionWidgetByActionTag(root, 31), deep);
    EXPECT_EQ(Helper::seekWidgetByTag(nullptr, 3), nullptr);
}

TEST_F(UIHelperTest, SubstringsCountCodePointsAndSurviveAnyStartAndLength) {
    // Three code points in six bytes, so byte offsets give other results: start 2 means the euro
    // sign here, but as a byte offset it would land inside the two-byte letter.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC"; // "aé€": one, two and three bytes
    const std::string::size_type npos = std::string::npos;
    struct Case {
        std::string::size_type start, length;
        std::string expected;
    };
    // The sums near npos wrap: 1 + npos and 2 + (npos - 1) both give 0, an end before the start,
    // and (npos - 1) + 5 gives 3, which looks like a valid end for this text. A range check on
    // start + length would misjudge them.
    const Case cases[] = {
        {1, 5, "\xC3\xA9\xE2\x82\xAC"}, // fewer left than asked for
        {0, 2, "a\xC3\xA9"},
        {2, 1, "\xE2\x82\xAC"},
        {3, 1, ""}, // start at the end
        {4, 1, ""}, // past the end
        {0, 0, ""},
        {npos, npos, ""},
        {npos - 1, 5, ""},
        {1, npos, "\xC3\xA9\xE2\x82\xAC"}, // start + length overflows
        {2, npos - 1, "\xE2\x82\xAC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Helper::getSubStringOfUTF8String(text, c.start, c.length), c.expected)
            << "start " << c.start << ", length " << c.length;
    // The one character asked for is valid by itself; the cut-off sequence after it makes the
    // whole result empty.
    EXPECT_EQ(Helper::getSubStringOfUTF8String("a\xC3", 0, 1), "") << "invalid UTF-8";
    EXPECT_EQ(Helper::getSubStringOfUTF8String("", 0, 1), "");
}

TEST_F(UIHelperTest, CapInsetsBeyondTheTextureBecomeAOnePixelMiddle) {
    struct Case {
        Rect insets;
        Size texture;
        Rect expected;
    };
    // Each axis is judged separately. Width 200 on a 100 wide texture becomes x = 100 / 2 = 50
    // with width 1, while y and height stay. On an empty texture, oversized insets collapse to
    // zero instead of one pixel, and zero-sized insets exceed nothing, so they keep their origin.
    const Case cases[] = {
        {{10, 10, 200, 20}, {100, 50}, {50, 10, 1, 20}}, {{10, 10, 20, 80}, {100, 50}, {10, 25, 20, 1}},
        {{10, 10, 20, 20}, {100, 50}, {10, 10, 20, 20}}, {{10, 10, 200, 80}, {0, 0}, {0, 0, 0, 0}},
        {{10, 10, 0, 0}, {0, 0}, {10, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        const Rect r = Helper::restrictCapInsetRect(c.insets, c.texture);
        EXPECT_TRUE(RectIs(r, c.expected.origin.x, c.expected.origin.y, c.expected.size.width, c.expected.size.height))
            << "insets " << c.insets.size.width << "x" << c.insets.size.height << " on " << c.texture.width << "x"
            << c.texture.height;
    }
}

TEST_F(UIHelperTest, DoLayoutRefreshesDirectChildrenWithALayoutComponentWhileActive) {
    setLayoutComponentFactory([] { return RecordingLayoutComponent::create(); });
    Node* root = Node::create("root");
    Widget* first = Widget::create();
    Widget* second = Widget::create();
    Widget* grandchild = Widget::create();
    root->addChild(first);
    root->addChild(second);
    first->addChild(grandchild);
    // The grandchild gets a component as well, so its zero refreshes below mean it was not
    // visited, not that it had nothing to refresh. `second` stays without one for the last part.
    for (Widget* w : {first, grandchild}) {
        w->setLayoutComponentEnabled(true);
        w->setPositionType(Widget::PositionType::PERCENT); // makes the component
    }
    // The recording class never names itself, so finding it under this name also shows that it was
    // attached under the name the layout code looks up.
    auto* firstComponent = dynamic_cast<RecordingLayoutComponent*>(first->getComponent(LAYOUT_COMPONENT_NAME));
    auto* deepComponent = dynamic_cast<RecordingLayoutComponent*>(grandchild->getComponent(LAYOUT_COMPONENT_NAME));
    ASSERT_NE(firstComponent, nullptr);
    ASSERT_NE(deepComponent, nullptr);
    EXPECT_EQ(second->getComponent(LAYOUT_COMPONENT_NAME), nullptr);
    EXPECT_EQ(firstComponent->journal, "xEnabled=1.000000;yEnabled=1.000000;");

    Helper::doLayout(root);
    EXPECT_EQ(firstComponent->refreshes, 1);
    EXPECT_EQ(deepComponent->refreshes, 0) << "grandchildren are not visited";
    Helper::changeLayoutSystemActiveState(false);
    Helper::doLayout(root);
    EXPECT_EQ(firstComponent->refreshes, 1) << "switched off";

    // Percentages go through the component and are read back from it.
    firstComponent->journal.clear();
    first->setSizePercent(Vec2(0.5f, 0.25f));
    first->setPositionPercent(Vec2(0.75f, 0.1f));
    // The layout system is still switched off here, yet both setters refresh: the switch stops
    // doLayout, not the refresh that follows a widget's own percent change.
    EXPECT_EQ(firstComponent->journal, "sizeEnabled=1.000000;size=0.500000;refresh;x=0.750000;y=0.100000;refresh;");
    // Written behind the widget's back, so reading 0.3 and 0.4 proves that the getter asks the
    // component and does not return the 0.5 and 0.25 set before.
    firstComponent->percent = Vec2(0.3f, 0.4f);
    EXPECT_TRUE(Vec2Is(first->getSizePercent(), 0.3f, 0.4f));
    EXPECT_TRUE(Vec2Is(first->getPositionPercent(), 0.75f, 0.1f));

    // Without a factory the paths do nothing.
    setLayoutComponentFactory(nullptr);
    // `second` has to be the widget used here, since `first` already holds a component from the
    // earlier factory.
    second->setLayoutComponentEnabled(true);
    second->setSizePercent(Vec2(0.5f, 0.5f));
    EXPECT_EQ(second->getComponent(LAYOUT_COMPONENT_NAME), nullptr);
    // Drops the pool's references to the objects made above, so none of the test's pointers may be
    // used after this.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
