// The layout container on a headless Director: the three layout managers
// against an independent python reference of the placement tables
// (layout_reference.py), parameters supplied to children, the nested
// scissor rectangle, clipping and background switches, and D-pad focus
// searches over nested layouts (a table of moves and seeded random trees
// that must all end).

#include "kite/2d/DrawNode.h"
#include "kite/2d/LayerColor.h"
#include "kite/2d/LayerGradient.h"
#include "kite/2d/Scene.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventTouch.h"
#include "kite/base/Touch.h"
#include "kite/ui/Layout.h"
#include "kite/ui/LayoutComponent.h"
#include "kite/ui/LayoutParameter.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

using namespace kite2d;
using namespace kite2d::ui;
using namespace scenetest;

namespace {

using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// One child of a case, used twice: describe() writes it as text for the reference and build()
// turns it into a widget. managerCases() fills it with positional braces, so the field order is
// part of the contract.
struct ChildSpec {
    std::string name;
    float ax, ay, w, h;
    // Handed to the Margin constructor in this order.
    float ml, mt, mr, mb;
    // The position set before any layout runs. Non-zero values, such as 17, 19 for a passed-over
    // child, tell an untouched child from one placed at the origin.
    float px, py;
    int kind; // gravity or align; -1: the current parameter is of the other kind
    std::string relName, relTo;
};

struct CaseSpec {
    char type; // 'V', 'H', 'R'
    float W, H;
    std::vector<ChildSpec> children;
};

// The text form of a case, both the reference's input and the message of a failed check. A
// negative kind becomes "-" and an empty name ".", so each child line keeps the same number of
// space-separated fields; a name must therefore hold no space.
std::string describe(const CaseSpec& c) {
    std::ostringstream out;
    out << "case " << c.type << " " << c.W << " " << c.H << "\n";
    for (const ChildSpec& s : c.children)
        out << "child " << s.name << " " << s.ax << " " << s.ay << " " << s.w << " " << s.h << " " << s.ml << " "
            << s.mt << " " << s.mr << " " << s.mb << " " << s.px << " " << s.py << " "
            << (s.kind < 0 ? std::string("-") : std::to_string(s.kind)) << " " << (s.relName.empty() ? "." : s.relName)
            << " " << (s.relTo.empty() ? "." : s.relTo) << "\n";
    out << "end\n";
    return out.str();
}

// The reference's answer per case: name -> (x, y).
std::vector<std::map<std::string, Vec2>> reference(const std::vector<CaseSpec>& cases) {
    const std::string input = ::testing::TempDir() + "layout_cases.txt";
    {
        // The inner scope closes the stream, so the file is fully written before python opens it.
        std::ofstream out(input);
        for (const CaseSpec& c : cases)
            out << describe(c);
    }
    const std::string command = "python3 " KITE_UI_TEST_DIR "/layout_reference.py < " + input;
    // Starts with one empty map, and each "end" line opens another. Three cases therefore leave
    // four maps, the last one empty, which is dropped after the loop. If the script prints
    // nothing, the single map is dropped and the result is empty.
    std::vector<std::map<std::string, Vec2>> answers(1);
    FILE* pipe = popen(command.c_str(), "r");
    // An empty result fails the caller's size check, so this needs no report of its own.
    if (pipe == nullptr)
        return {};
    char line[256];
    while (fgets(line, sizeof line, pipe)) {
        // 63 characters plus the terminator, matching the width in the sscanf format below.
        char name[64];
        double x, y;
        // fgets keeps the newline, so it is part of the comparison. A line that is neither this
        // nor a name with two numbers is ignored.
        if (std::string(line) == "end\n")
            answers.emplace_back();
        else if (sscanf(line, "%63s %lf %lf", name, &x, &y) == 3)
            answers.back()[name] = Vec2(static_cast<float>(x), static_cast<float>(y));
    }
    pclose(pipe);
    answers.pop_back();
    return answers;
}

// Runs an empty 2D scene, so a test only has to add its nodes and call frame() to have them
// visited. It also holds the builders that the later fixtures reuse.
class LayoutTest : public DirectorFixture<> {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        director->setProjection(Director::Projection::_2D);
        // The fixture keeps its own reference, given back in TearDown, so the pointer stays valid
        // through the whole test.
        scene = retained(Scene::create());
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        // A static switch that would outlast the test, so it is turned off whatever the test did.
        Widget::enableDpadNavigation(false);
        scene->removeAllChildren();
        frame();
        scene->release();
        DirectorFixture::TearDown();
    }

    // A plain widget of a fixed size. The zero anchor makes its position its bottom left corner,
    // which the coordinates in the tests count on; build() sets another anchor afterwards.
    static Widget* box(const std::string& name, float w, float h, const Vec2& at = Vec2::ZERO) {
        Widget* widget = Widget::create();
        widget->setName(name);
        // Comes before the size, so that the widget keeps the size given here and not one taken
        // from its content.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(w, h));
        widget->setAnchorPoint(Vec2::ZERO);
        widget->setPosition(at);
        return widget;
    }
    static Layout* layout(Layout::Type type, float w, float h, const Vec2& at = Vec2::ZERO) {
        Layout* l = Layout::create();
        l->setLayoutType(type);
        l->setContentSize(Size(w, h));
        l->setPosition(at);
        return l;
    }

    // Turns a case into a layout in the scene. Nothing is placed yet: the caller runs frame() for
    // that and removes the layout when done.
    Layout* build(const CaseSpec& c) {
        const Layout::Type type = c.type == 'V'   ? Layout::Type::VERTICAL
                                  : c.type == 'H' ? Layout::Type::HORIZONTAL
                                                  : Layout::Type::RELATIVE;
        Layout* l = layout(type, c.W, c.H);
        for (const ChildSpec& s : c.children) {
            Widget* w = box(s.name, s.w, s.h, Vec2(s.px, s.py));
            w->setAnchorPoint(Vec2(s.ax, s.ay));
            // Adding comes before the parameters are touched, because addChild supplies the
            // parameter of the kind the layout needs. The casts below rely on that, and a
            // parameter of the other kind set earlier would be replaced here.
            l->addChild(w);
            const Margin margin(s.ml, s.mt, s.mr, s.mb);
            if (s.kind < 0) {
                // Of the other kind: the manager must pass it over.
                LayoutParameter* other = c.type == 'R' ? static_cast<LayoutParameter*>(LinearLayoutParameter::create())
                                                       : RelativeLayoutParameter::create();
                other->setMargin(margin);
                w->setLayoutParameter(other);
            } else if (c.type == 'R') {
                auto* p = static_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
                // The number is cast straight to the enum, so the kinds in managerCases() have to
                // follow the enum's values.
                p->setAlign(static_cast<Align>(s.kind));
                p->setMargin(margin);
                // The first name is the one other children refer to, the second the sibling this
                // child is placed against. In the chain case "b" carries the name "b" and refers
                // to "a".
                p->setRelativeName(s.relName);
                p->setRelativeToWidgetName(s.relTo);
            } else {
                auto* p = static_cast<LinearLayoutParameter*>(w->getLayoutParameter());
                p->setGravity(static_cast<Gravity>(s.kind));
                p->setMargin(margin);
            }
        }
        scene->addChild(l);
        return l;
    }

    Scene* scene = nullptr;
};

// Builds 27 cases: one vertical, one horizontal, one for each of the 22 align values, then the
// chain, the cycle and the missing name.
std::vector<CaseSpec> managerCases() {
    std::vector<CaseSpec> cases;
    for (char type : {'V', 'H'}) {
        CaseSpec c{type, 300, 400, {}};
        // Listed first, so a manager that reserved room for it would shift the children after it.
        c.children.push_back({"skipped", 0.5f, 0.5f, 30, 10, 9, 9, 9, 9, 17, 19, -1, "", ""});
        for (int g = 0; g <= 6; ++g) {
            // Multiples of an eighth are exact in a float. For g = 3 the anchor is 0.375, 0.625;
            // at g = 5 the series starts again from 0, 1.
            const float a = 0.125f * static_cast<float>(g % 5);
            // Size and side margins grow with g, so children that are swapped or counted twice end
            // in visibly different places. For g = 3 the box is 43 by 23 with margins 4, 5, 5 and
            // 3.
            c.children.push_back({"g" + std::to_string(g), a, 1.0f - a, 40.0f + g, 20.0f + g, 1.0f + g, 5, 2.0f + g, 3,
                                  0, 0, g, "", ""});
        }
        cases.push_back(c);
    }
    // Every align against a sibling listed after it, with anchors and margins.
    for (int a = 0; a <= 21; ++a) {
        CaseSpec c{'R', 320, 240, {}};
        // Listed before the sibling it refers to, so one pass in list order cannot place it from a
        // finished neighbour.
        c.children.push_back({"w", 0.25f, 0.75f, 30, 16, 3, 5, 7, 11, 1, 2, a, "", "sib"});
        c.children.push_back({"sib", 0.5f, 0.5f, 60, 40, 0, 0, 0, 0, 0, 0, 5, "sib", ""});
        cases.push_back(c);
    }
    // A chain listed in reverse, a cycle, a missing name and a child
    // without a relative parameter.
    CaseSpec chain{'R', 320, 240, {}};
    // c needs b and b needs a. Going through the list in order, only a can be placed at first,
    // then b, then c.
    chain.children.push_back({"c", 0, 0, 20, 20, 2, 2, 2, 2, 0, 0, 19, "c", "b"});
    chain.children.push_back({"b", 0, 0, 20, 20, 2, 2, 2, 2, 0, 0, 16, "b", "a"});
    chain.children.push_back({"a", 0, 0, 20, 20, 2, 2, 2, 2, 0, 0, 1, "a", ""});
    cases.push_back(chain);
    CaseSpec cycle{'R', 320, 240, {}};
    // p and q wait for each other, so neither can be placed from a finished sibling. Different
    // start positions keep the two apart in the comparison.
    cycle.children.push_back({"p", 0, 0, 20, 20, 0, 0, 0, 0, 11, 12, 19, "p", "q"});
    cycle.children.push_back({"q", 0, 0, 20, 20, 0, 0, 0, 0, 13, 14, 16, "q", "p"});
    // Depends on nobody, so it shows that the cycle does not keep other children from being
    // placed.
    cycle.children.push_back({"free", 0, 0, 20, 20, 0, 0, 0, 0, 0, 0, 9, "free", ""});
    cases.push_back(cycle);
    CaseSpec missing{'R', 320, 240, {}};
    missing.children.push_back({"m", 0.5f, 0.5f, 20, 20, 4, 6, 8, 10, 50, 50, 18, "m", "nobody"});
    missing.children.push_back({"plain", 0.5f, 0.5f, 20, 20, 4, 6, 8, 10, 77, 88, -1, "", ""});
    cases.push_back(missing);
    return cases;
}

TEST_F(LayoutTest, ManagersPlaceChildrenAsTheReferenceDoes) {
    const std::vector<CaseSpec> cases = managerCases();
    const auto expected = reference(cases);
    // Has to stop the test: with fewer answers than cases, expected[i] below would read past the
    // end.
    ASSERT_EQ(expected.size(), cases.size()) << "python reference failed";
    for (size_t i = 0; i < cases.size(); ++i) {
        Layout* l = build(cases[i]);
        frame(); // arranged in the visit
        for (const ChildSpec& s : cases[i].children) {
            const Vec2 at = l->getChildByName(s.name)->getPosition();
            // at() throws if the reference gave no line for this child, so a missing answer cannot
            // pass as a zero position.
            const Vec2 want = expected[i].at(s.name);
            EXPECT_NEAR(at.x, want.x, 1e-3) << describe(cases[i]) << s.name << " x";
            EXPECT_NEAR(at.y, want.y, 1e-3) << describe(cases[i]) << s.name << " y";
        }
        // Leaves the scene empty for the next case.
        l->removeFromParent();
    }
}

// Covers three starting points: no parameter, one of the wrong kind and one that fits. No frame is
// run before the checks, so addChild and setLayoutType must supply the parameters themselves.
TEST_F(LayoutTest, ChildrenGetTheParameterTheTypeNeedsAndKeepAFittingOne) {
    Layout* l = layout(Layout::Type::VERTICAL, 100, 100);
    Widget* bare = box("bare", 10, 10);
    Widget* relative = box("relative", 10, 10);
    relative->setLayoutParameter(RelativeLayoutParameter::create());
    Widget* linear = box("linear", 10, 10);
    LinearLayoutParameter* own = LinearLayoutParameter::create();
    linear->setLayoutParameter(own);
    l->addChild(bare);
    l->addChild(relative);
    l->addChild(linear);
    for (Widget* w : {bare, relative, linear})
        EXPECT_EQ(w->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::LINEAR) << w->getName();
    // Compares pointers, so replacing the fitting parameter by an equal new one would fail too.
    EXPECT_EQ(linear->getLayoutParameter(), own);
    l->setLayoutType(Layout::Type::RELATIVE);
    EXPECT_EQ(bare->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::RELATIVE);
    scene->addChild(l);
}

TEST_F(LayoutTest, NestedScissorRectangleIsTheIntersectionAndNeverNegative) {
    // In world points this covers x 100 to 300 and y 100 to 200. The inner layout starts at 250,
    // 150, so the two share 50 by 50 points.
    Layout* outer = layout(Layout::Type::ABSOLUTE, 200, 100, Vec2(100, 100));
    outer->setClippingType(Layout::ClippingType::SCISSOR);
    outer->setClippingEnabled(true);
    Layout* inner = layout(Layout::Type::ABSOLUTE, 200, 100, Vec2(150, 50));
    inner->setClippingType(Layout::ClippingType::SCISSOR);
    inner->setClippingEnabled(true);
    // Spans -200 to -150 in the world on both axes. Its right edge less the outer's left edge is
    // -250, the width a plain intersection would give.
    Layout* outside = layout(Layout::Type::ABSOLUTE, 50, 50, Vec2(-300, -300));
    outside->setClippingType(Layout::ClippingType::SCISSOR);
    outside->setClippingEnabled(true);
    outer->addChild(inner);
    outer->addChild(outside);
    scene->addChild(outer);
    frame();
    EXPECT_TRUE(RectIs(outer->getClippingRect(), 100, 100, 200, 100));
    EXPECT_TRUE(RectIs(inner->getClippingRect(), 250, 150, 50, 50));
    // Only the size is checked; where an empty rectangle lies is left open.
    const Rect none = outside->getClippingRect();
    EXPECT_EQ(none.size.width, 0.0f);
    EXPECT_EQ(none.size.height, 0.0f);
}

TEST_F(LayoutTest, SwitchingTheClippingTypeWhileOnRebuildsTheStencil) {
    Layout* l = layout(Layout::Type::ABSOLUTE, 50, 50);
    scene->addChild(l);
    EXPECT_EQ(l->getClippingStencil(), nullptr);
    l->setClippingEnabled(true);
    // No type was set, so this also shows that stencil clipping is the default.
    ASSERT_NE(l->getClippingStencil(), nullptr);
    l->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_EQ(l->getClippingStencil(), nullptr);
    // The stencil is gone because scissor clipping needs none, not because clipping was turned
    // off.
    EXPECT_TRUE(l->isClippingEnabled());
    l->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_NE(l->getClippingStencil(), nullptr);
    l->setClippingEnabled(false);
    EXPECT_EQ(l->getClippingStencil(), nullptr);
}

TEST_F(LayoutTest, OnlyTheCurrentBackgroundColourLayerStaysBehindTheImage) {
    Layout* l = layout(Layout::Type::ABSOLUTE, 50, 50);
    l->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    l->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    // One layer, not two: changing the type has to take the gradient layer out.
    ASSERT_EQ(l->getProtectedChildren().size(), 1);
    EXPECT_NE(dynamic_cast<LayerColor*>(l->getProtectedChildren().at(0)), nullptr);
    // Needed beside the check above, since that cast also accepts a subclass of LayerColor.
    EXPECT_EQ(dynamic_cast<LayerGradient*>(l->getProtectedChildren().at(0)), nullptr);
    EXPECT_EQ(l->getProtectedChildren().at(0)->getLocalZOrder(), -2);
    l->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_EQ(l->getProtectedChildren().size(), 0);
    scene->addChild(l);
}

// Focus: a row of three boxes and a column of two boxes in a root column.
class LayoutFocusTest : public LayoutTest {
protected:
    // Places the row's boxes side by side at the top, with centres at x 50, 150 and 250 and y 250.
    // The column's boxes lie below, with centres at x 50 and y 150 and 50. The expected moves
    // follow from these distances.
    void SetUp() override {
        LayoutTest::SetUp();
        root = layout(Layout::Type::VERTICAL, 400, 300);
        row = layout(Layout::Type::HORIZONTAL, 400, 100);
        col = layout(Layout::Type::VERTICAL, 400, 200);
        for (int i = 0; i < 3; ++i)
            row->addChild(box("r" + std::to_string(i), 100, 100));
        for (int i = 0; i < 2; ++i)
            col->addChild(box("c" + std::to_string(i), 100, 100));
        root->setName("root");
        row->setName("row");
        col->setName("col");
        root->addChild(row);
        root->addChild(col);
        scene->addChild(root);
        // Arranges the tree, so that the focus searches measure real positions.
        frame();
    }
    // Looks only at the direct children of the row and the column, so a move can start from a box
    // but not from a layout.
    Widget* named(const std::string& name) {
        for (Layout* l : {row, col})
            if (auto* w = dynamic_cast<Widget*>(l->getChildByName(name)))
                return w;
        return nullptr;
    }
    // Runs one search, starting at the parent of the named box, and returns the name of the widget
    // it ends on. That may be the start itself or a whole layout. Focus is cleared on both ends,
    // so the next move starts with nothing focused.
    std::string move(const std::string& from, Widget::FocusDirection d) {
        Widget* w = named(from);
        w->setFocused(true);
        Widget* next = static_cast<Layout*>(w->getParent())->findNextFocusedWidget(d, w);
        w->setFocused(false);
        if (next)
            next->setFocused(false);
        return next ? next->getName() : "null";
    }
    Layout* root = nullptr;
    Layout* row = nullptr;
    Layout* col = nullptr;
};

TEST_F(LayoutFocusTest, DpadMovesOverNestedLayouts) {
    using D = Widget::FocusDirection;
    struct Move {
        bool loopRow, loopRoot, passToChild;
        const char* from;
        D direction;
        const char* to;
    };
    const Move moves[] = {
        {false, false, true, "r0", D::RIGHT, "r1"},
        {false, false, true, "r1", D::LEFT, "r0"},
        {false, false, true, "r2", D::RIGHT, "r2"}, // end of the row, no loop: stays
        {true, false, true, "r2", D::RIGHT, "r0"}, // loop: wraps
        {true, false, true, "r0", D::LEFT, "r2"},
        {false, false, true, "c0", D::DOWN, "c1"},
        {false, false, true, "c1", D::UP, "c0"},
        {false, false, true, "c1", D::DOWN, "c1"},
        {false, false, true, "c0", D::UP, "r0"}, // out of the column into the row: nearest child
        {false, false, true, "r2", D::DOWN, "c0"},
        {false, true, true, "c1", D::DOWN, "r2"}, // wraps up: the farthest child
        {false, false, false, "c0", D::UP, "root"}, // no pass-to-child anywhere: the outermost layout
    };
    // The tree is shared by all moves, so each one sets these flags afresh and none depends on the
    // move before it. The column's loop flag is left at its default.
    for (const Move& m : moves) {
        row->setLoopFocus(m.loopRow);
        root->setLoopFocus(m.loopRoot);
        row->setPassFocusToChild(m.passToChild);
        col->setPassFocusToChild(m.passToChild);
        root->setPassFocusToChild(m.passToChild);
        EXPECT_EQ(move(m.from, m.direction), m.to)
            << "from " << m.from << " direction " << static_cast<int>(m.direction) << " loopRow " << m.loopRow
            << " loopRoot " << m.loopRoot << " pass " << m.passToChild;
    }
}

TEST_F(LayoutFocusTest, EqualDistancesGoToTheEarlierChild) {
    // From a widget right between r0 and r1's centres, entering the row.
    Widget* base = box("base", 100, 100, Vec2(50, 300));
    // Its centre is at 100, 350, which is 50 across and 100 up from the centres of both r0 and r1.
    // Only the tie rule can decide between them.
    scene->addChild(base);
    base->setFocused(true);
    // The result is the child's index in the row, so 0 means r0.
    const int index = row->onPassFocusToChild(Widget::FocusDirection::DOWN, base);
    base->setFocused(false);
    EXPECT_EQ(index, 0);
}

// Checks only that searches end, not where. An endless search would show as a hang or a stack
// overflow, not as a failed expectation.
TEST_F(LayoutTest, SeededRandomTreesEndEverySearch) {
    using D = Widget::FocusDirection;
    // The fixed seed makes the same build draw the same trees on each run, so a failure can be
    // repeated.
    std::mt19937 random(45);
    for (int tree = 0; tree < 40; ++tree) {
        Layout* rootLayout = layout(Layout::Type::HORIZONTAL, 400, 300);
        // The possible parents. Starting with the root keeps the modulo below away from zero, and
        // each new layout joins the list, so nesting can go deep.
        std::vector<Layout*> layouts{rootLayout};
        std::vector<Widget*> leaves;
        for (int n = 0; n < 30; ++n) {
            Layout* parent = layouts[random() % layouts.size()];
            if (random() % 3 == 0) {
                Layout* l = layout(static_cast<Layout::Type>(random() % 4), 50, 50,
                                   Vec2(static_cast<float>(random() % 300), static_cast<float>(random() % 200)));
                l->setLoopFocus(random() % 2);
                l->setPassFocusToChild(random() % 2);
                // About one in four layouts and leaves refuses focus, so searches also have to get
                // past widgets they may not stop on.
                l->setFocusEnabled(random() % 4 != 0);
                parent->addChild(l);
                layouts.push_back(l);
            } else {
                Widget* w =
                    box("leaf", 20, 20, Vec2(static_cast<float>(random() % 300), static_cast<float>(random() % 200)));
                w->setFocusEnabled(random() % 4 != 0);
                parent->addChild(w);
                leaves.push_back(w);
            }
        }
        // Looping at the outermost layout sends a search that runs off the edge back in, the
        // setting most likely to make one go round for ever.
        rootLayout->setLoopFocus(true);
        scene->addChild(rootLayout);
        frame();
        for (Widget* leaf : leaves)
            for (D d : {D::LEFT, D::RIGHT, D::UP, D::DOWN}) {
                // Leaves that refuse focus are used as starting points too.
                leaf->setFocused(true);
                Widget* next = static_cast<Layout*>(leaf->getParent())->findNextFocusedWidget(d, leaf);
                if (next)
                    next->setFocused(false);
                leaf->setFocused(false);
            }
        rootLayout->removeFromParent();
    }
    SUCCEED(); // reaching here means every search returned
}

} // namespace

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class LayoutComponentTest : public LayoutTest {};

TEST_F(LayoutComponentTest, CentreWithStretchKeepsEqualMarginsAndANonNegativeWidthAsTheParentShrinks) {
    Widget* parent = box("parent", 400, 300);
    Widget* child = box("child", 10, 10);
    // With the anchor in the middle, the child's edges are its position minus and plus half its
    // width, as the margin checks below compute them.
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->addChild(child);
    scene->addChild(parent);
    LayoutComponent* component = LayoutComponent::bindLayoutComponent(child);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(LayoutComponent::bindLayoutComponent(child), component) << "a second bind makes a second component";
    component->setHorizontalEdge(LayoutComponent::HorizontalEdge::CENTER);
    component->setStretchWidthEnabled(true);
    component->setLeftMargin(30);
    component->setRightMargin(30);
    // The two margins take 60 points. A parent of 250 leaves 190, 61 leaves 1 and 60 leaves 0; at
    // 20 the plain difference would be -40, which has to become 0.
    for (float width : {400.0f, 250.0f, 61.0f, 60.0f, 20.0f, 0.0f}) {
        parent->setContentSize(Size(width, 300));
        component->refreshLayout();
        const float w = child->getContentSize().width;
        EXPECT_GE(w, 0.0f) << "parent width " << width;
        EXPECT_FLOAT_EQ(w, std::max(0.0f, width - 60.0f)) << "parent width " << width;
        // Below 60 both margins cannot be 30 at once, so only the width is checked there.
        if (width >= 60.0f) {
            const float left = child->getPosition().x - 0.5f * w;
            const float right = width - (child->getPosition().x + 0.5f * w);
            EXPECT_FLOAT_EQ(left, 30.0f) << "parent width " << width;
            EXPECT_FLOAT_EQ(right, 30.0f) << "parent width " << width;
        }
    }
}

TEST_F(LayoutComponentTest, InactiveComponentChangesNothingAndZeroWidthParentGivesZeroPercent) {
    // The zero width makes the horizontal percentage a division by zero, which has to come out as
    // 0.
    Widget* parent = box("parent", 0, 100);
    Widget* child = box("child", 10, 10);
    parent->addChild(child);
    scene->addChild(parent);
    LayoutComponent* component = LayoutComponent::bindLayoutComponent(child);
    component->setPositionPercentXEnabled(true);
    component->setPosition(Vec2(40, 50));
    EXPECT_EQ(component->getPositionPercentX(), 0.0f);
    // With the percentage on, x is the percentage of the parent's width: 0, not the 40 asked for.
    // Along y the parent is 100 high, so 50 stays and reads as 0.5.
    EXPECT_TRUE(Vec2Is(child->getPosition(), 0, 50));
    EXPECT_FLOAT_EQ(component->getPositionPercentY(), 0.5f);

    component->setPercentWidthEnabled(true);
    // Half of a parent with no width, so the child is already 0 wide before the component is
    // turned off.
    component->setPercentWidth(0.5f);
    component->setActiveEnabled(false);
    parent->setContentSize(Size(200, 100));
    component->refreshLayout();
    // Still 0 although the parent is now 200 wide. Once the component is active again, the same
    // refresh gives 100.
    EXPECT_TRUE(SizeIs(child->getContentSize(), 0, 10)) << "an inactive component resized its owner";
    component->setActiveEnabled(true);
    component->refreshLayout();
    EXPECT_TRUE(SizeIs(child->getContentSize(), 100, 10));
}

TEST_F(LayoutComponentTest, WidgetsPercentSizeGoesThroughTheInstalledComponent) {
    Widget* parent = box("parent", 200, 100);
    Widget* child = box("child", 10, 10);
    parent->addChild(child);
    scene->addChild(parent);
    // Turned on before the percentages are set, so that they reach the component. The child
    // already has its parent, whose 200 by 100 gives 100 by 25.
    child->setLayoutComponentEnabled(true);
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.25f));
    EXPECT_NE(child->getComponent(LAYOUT_COMPONENT_NAME), nullptr);
    EXPECT_TRUE(SizeIs(child->getContentSize(), 100, 25));
}

} // namespace

namespace {

TEST_F(LayoutTest, ATouchOnAWidgetButOutsideItsClippingLayoutIsNotClaimed) {
    Layout* clip = layout(Layout::Type::ABSOLUTE, 100, 100, Vec2(100, 100));
    clip->setClippingEnabled(true);
    // In the world it spans x 100 to 400 and y 120 to 170, while the layout ends at x 200. A point
    // at x 300 is thus on the widget but clipped away.
    Widget* wide = box("wide", 300, 50, Vec2(0, 20));
    wide->setTouchEnabled(true);
    std::vector<std::string> phases;
    wide->addTouchEventListener([&phases](Ref*, Widget::TouchEventType type) {
        phases.push_back(type == Widget::TouchEventType::BEGAN ? "BEGAN" : "other");
    });
    clip->addChild(wide);
    scene->addChild(clip);
    frame();
    Touch finger;
    // Sends a press and a release at one world point. Touch data counts y from the top of the
    // view, hence the subtraction.
    auto tap = [&](float x, float y) {
        for (auto code : {EventTouch::EventCode::BEGAN, EventTouch::EventCode::ENDED}) {
            finger.setTouchData(0, x, viewSize.height - y);
            EventTouch event;
            event.setEventCode(code);
            event.addTouch(&finger);
            director->getEventDispatcher()->dispatchEvent(&event);
        }
    };
    tap(300, 140); // on the widget, right of the layout
    EXPECT_TRUE(phases.empty()) << "claimed outside its clipping layout: " << joined(phases);
    // Proves that the widget does answer touches, so the silence after the first tap comes from
    // the clipping and not from a dead listener.
    tap(150, 140); // on the widget inside the layout
    EXPECT_EQ(joined(phases), "BEGAN, other");
}

} // namespace
