// The child list: adding (and the refusals), removing, z order with order of
// arrival, lookups and the name-pattern search.

#include "kite/2d/Scene.h"

#include "NodeTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

using namespace kite2d;
using namespace nodetest;

namespace {

// Joins the names with single spaces in list order, so one string comparison checks both which
// children are there and how they are sorted. A null entry shows as "<null>" instead of crashing
// the test.
std::string names(const std::vector<Node*>& nodes) {
    std::string text;
    for (const Node* node : nodes)
        text += (text.empty() ? "" : " ") + (node ? node->getName() : std::string("<null>"));
    return text;
}

class NodeChildrenTest : public DirectorTest {};

TEST_F(NodeChildrenTest, AddSetsParentTagOrNameAndHoldsAReference) {
    Owned<RecordingNode> parent(newNode("parent"));
    Owned<RecordingNode> child(newNode("child"));
    child->setTag(3);

    parent->addChild(child.get(), 5, 7);
    EXPECT_EQ(child->getParent(), parent.get());
    // One reference came from newNode and is kept by the Owned holder; addChild takes the second
    // for the parent.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    EXPECT_EQ(child->getTag(), 7);
    EXPECT_EQ(child->getName(), "child") << "the tag form keeps the name";
    EXPECT_EQ(child->getLocalZOrder(), 5);
    // The z order sits in the upper 32 bits of the sort key, so shifting the key right by 32 gives
    // 5 back.
    EXPECT_EQ(child->getSortKey() >> 32, 5);
    EXPECT_EQ(parent->getChildrenCount(), 1);
    // Adding only raises flags on the parent; the list itself is put in order later, by
    // sortAllChildren.
    EXPECT_TRUE(parent->transformUpdated());
    EXPECT_TRUE(parent->reorderDirty());

    Owned<RecordingNode> named(newNode("own"));
    named->setTag(9);
    // The third argument picks the overload: an int is a tag, a std::string is a name. The name
    // form leaves the tag alone, hence the 9 below.
    parent->addChild(named.get(), 0, std::string());
    EXPECT_EQ(named->getName(), "own") << "an empty name keeps the child's own";
    EXPECT_EQ(named->getTag(), 9);
    Owned<RecordingNode> renamed(newNode("old"));
    parent->addChild(renamed.get(), 0, std::string("new"));
    EXPECT_EQ(renamed->getName(), "new");
    EXPECT_EQ(parent->getChildByName("new"), renamed.get());
    EXPECT_EQ(parent->getChildByName("old"), nullptr);
}

// Runs each refused pair through every addChild overload shown here, then checks that the tree,
// the reference counts and the names are as they were before.
TEST_F(NodeChildrenTest, ChildrenThatCannotBeAddedAreRefusedWithALogLine) {
    Owned<RecordingNode> root(newNode("root"));
    Owned<RecordingNode> parent(newNode("parent"));
    Owned<RecordingNode> child(newNode("child"));
    Owned<RecordingNode> elsewhere(newNode("elsewhere"));
    root->addChild(parent.get());
    parent->addChild(child.get());
    root->addChild(elsewhere.get());

    struct Case {
        const char* what;
        Node* target;
        Node* child;
        const char* logged;
    };
    // The expected text also pins which check speaks first. "itself" already has a parent that is
    // not the target, so it is refused for that and not as its own ancestor. "its root" has no
    // parent, so it gets as far as the walk up from the target: child, parent, root.
    const Case cases[] = {
        {"null", parent.get(), nullptr, "the child is null"},
        {"twice", parent.get(), child.get(), "already a child of this node"},
        {"another parent", parent.get(), elsewhere.get(), "already has another parent"},
        {"itself", child.get(), child.get(), "has another parent"},
        {"its root", child.get(), root.get(), "this node or one of its ancestors"},
    };
    for (const Case& c : cases) {
        for (int form = 0; form < 4; ++form) {
            SCOPED_TRACE(std::string(c.what) + ", form " + std::to_string(form));
            // A fresh capture for each form, so the count of exactly one belongs to a single call.
            // An overload that forwards to another must not report the refusal twice.
            vltest::LogCapture capture(NONE);
            const size_t before = c.target->getChildren().size();
            switch (form) {
            case 0: c.target->addChild(c.child); break;
            case 1: c.target->addChild(c.child, 1); break;
            case 2: c.target->addChild(c.child, 1, 4); break;
            default: c.target->addChild(c.child, 1, std::string("x")); break;
            }
            EXPECT_EQ(c.target->getChildren().size(), before);
            EXPECT_EQ(capture.Count("Kite: Node::addChild: refused"), 1u) << capture.Dump();
            EXPECT_TRUE(capture.Contains(c.logged)) << capture.Dump();
        }
    }
    // Nothing moved.
    EXPECT_EQ(child->getParent(), parent.get());
    EXPECT_EQ(elsewhere->getParent(), root.get());
    EXPECT_EQ(root->getParent(), nullptr);
    // Still the holder and the parent: a refused add must not keep a reference.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    // The last form passed the name "x" for this node, so a refusal has to come before the
    // renaming.
    EXPECT_EQ(elsewhere->getName(), "elsewhere");
}

// A scene without a parent passes the parent check, so the walk through the target's ancestors is
// what stops the cycle scene, node, scene.
TEST_F(NodeChildrenTest, ARootSceneIsRefusedUnderItsOwnDescendant) {
    Owned<Scene> scene(new Scene());
    Owned<RecordingNode> node(newNode("node"));
    scene->addChild(node.get());
    vltest::LogCapture capture(NONE);
    node->addChild(scene.get());
    EXPECT_TRUE(node->getChildren().empty());
    EXPECT_EQ(capture.Count("one of its ancestors"), 1u) << capture.Dump();
}

TEST_F(NodeChildrenTest, EqualZOrdersKeepTheirArrivalAndReorderingMovesBehind) {
    Owned<RecordingNode> parent(newNode("p"));
    // Sorted by z and then by arrival: -1 gives b e, 0 gives a c f, 1 gives d.
    const std::pair<const char*, int> adds[] = {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 1}, {"e", -1}, {"f", 0}};
    for (const auto& add : adds) {
        auto* child = newNode(add.first);
        parent->addChild(child, add.second);
        // Drops the creator's reference, which leaves the parent as the one owner; releasing
        // before addChild would destroy the node.
        child->release();
    }
    parent->sortAllChildren();
    EXPECT_EQ(names(parent->getChildren()), "b e a c f d");

    // Same z order again: a new arrival, so it goes behind its equals.
    parent->reorderChild(parent->getChildByName("a"), 0);
    parent->sortAllChildren();
    EXPECT_EQ(names(parent->getChildren()), "b e c f a d");

    // Through the child: re-filed with the parent at the new z order.
    parent->getChildByName("d")->setLocalZOrder(-1);
    // setLocalZOrder gives d a new arrival as well as a new z order, so it lands behind b and e.
    // The list does not move until sortAllChildren runs, which also clears the flag.
    EXPECT_TRUE(parent->reorderDirty());
    parent->sortAllChildren();
    EXPECT_EQ(names(parent->getChildren()), "b e d c f a");
    EXPECT_FALSE(parent->reorderDirty());

    // The same z order through the child changes nothing.
    parent->getChildByName("b")->setLocalZOrder(-1);
    // Unlike reorderChild, which moved "a" behind its equals although its z order stayed 0, this
    // call leaves an unchanged child in its place.
    EXPECT_FALSE(parent->reorderDirty());
}

// Key layout: signed z order in the upper 32 bits, unsigned arrival number in the lower 32.
// Comparing two keys as plain integers therefore sorts by z order first and by arrival among
// equals.
TEST_F(NodeChildrenTest, SortKeysPackZOrderAndArrival) {
    Owned<RecordingNode> parent(newNode("p"));
    Owned<RecordingNode> first(newNode("first"));
    Owned<RecordingNode> second(newNode("second"));
    parent->addChild(first.get(), -3);
    parent->addChild(second.get(), -3);
    const int64_t a = first->getSortKey();
    const int64_t b = second->getSortKey();
    EXPECT_EQ(a >> 32, -3);
    // The arrival counter is static and shared by all nodes, so the test compares the distance
    // between two arrivals and not fixed numbers.
    EXPECT_EQ(static_cast<uint32_t>(b) - static_cast<uint32_t>(a), 1u);
    EXPECT_EQ(static_cast<uint32_t>(b), Node::s_globalOrderOfArrival);
    EXPECT_LT(a, b);
    // Replaces only the upper half of the key. It takes no new arrival number, unlike
    // setLocalZOrder called on a child in a parent.
    first->_setLocalZOrder(2);
    EXPECT_EQ(first->getSortKey() >> 32, 2);
    EXPECT_EQ(static_cast<uint32_t>(first->getSortKey()), static_cast<uint32_t>(a)) << "the arrival stays";
}

TEST_F(NodeChildrenTest, RemovingExitsAndCleansUpOnlyChildren) {
    Owned<RecordingNode> parent(newNode("p"));
    Owned<RecordingNode> stranger(newNode("stranger"));
    // Raw pointers, valid only as long as the parent holds the nodes, since each creation
    // reference is released in the loop.
    RecordingNode* kept[3];
    for (int i = 0; i < 3; ++i) {
        kept[i] = newNode("c" + std::to_string(i));
        parent->addChild(kept[i], 0, 10 + i);
        kept[i]->release();
    }
    // The children must be running, or their removal would have no exit to record. The journal is
    // cleared next so that it holds nothing from entering.
    parent->onEnter();
    journal.clear();

    // Four removals that match nothing: a node that is not a child, null, an unknown tag and an
    // unknown name. None may disturb the children.
    parent->removeChild(stranger.get());
    parent->removeChild(nullptr);
    parent->removeChildByTag(99);
    parent->removeChildByName("nobody");
    EXPECT_EQ(parent->getChildrenCount(), 3);
    EXPECT_TRUE(journal.empty()) << joined(journal);

    // Owned takes over a reference without adding one, so the retain below supplies the one it
    // will release. The count goes from 1 to 2, and back to 1 when the parent lets go.
    Owned<Node> holder(kept[1]);
    kept[1]->retain();
    // Tag 11 is c1. With cleanup false the node exits but gets no cleanup call, so it could be
    // added again with its state kept.
    parent->removeChildByTag(11, false);
    EXPECT_EQ(joined(journal), "c1.onExitTransitionDidStart, c1.onExit");
    EXPECT_EQ(kept[1]->getParent(), nullptr);
    EXPECT_FALSE(kept[1]->isRunning());
    EXPECT_EQ(kept[1]->getReferenceCount(), 1u);

    journal.clear();
    // From here on kept[2] must not be used: the parent held its last reference.
    parent->removeChildByName("c2");
    EXPECT_EQ(joined(journal), "c2.onExitTransitionDidStart, c2.onExit, c2.cleanup");

    journal.clear();
    kept[0]->removeFromParent();
    EXPECT_EQ(joined(journal), "c0.onExitTransitionDidStart, c0.onExit, c0.cleanup");
    EXPECT_TRUE(parent->getChildren().empty());
    parent->onExit();
}

// Each child goes through exit and cleanup in turn, in list order: x is finished before y starts.
TEST_F(NodeChildrenTest, RemoveAllExitsEveryChildBeforeReleasingThem) {
    Owned<RecordingNode> parent(newNode("p"));
    for (const char* name : {"x", "y"}) {
        auto* child = newNode(name);
        parent->addChild(child);
        child->release();
    }
    parent->onEnter();
    journal.clear();
    parent->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(joined(journal), "x.onExitTransitionDidStart, x.onExit, x.cleanup, "
                               "y.onExitTransitionDidStart, y.onExit, y.cleanup");
    EXPECT_TRUE(parent->getChildren().empty());
    parent->onExit();
}

TEST_F(NodeChildrenTest, AChildThatRemovesASiblingWhileExitingIsSafe) {
    Owned<RecordingNode> parent(newNode("p"));
    auto* b = newNode("b");
    auto* a = newNode("a");
    parent->addChild(b);
    parent->addChild(a);
    a->release();
    b->release();
    parent->onEnter();
    // a's exit takes out b, which stood before it: a's entry moves down.
    a->setOnExitCallback([&] { parent->removeChild(b); });
    // The list is b, a. a stands at index 1 when its exit begins and at index 0 once the callback
    // has removed b, so an index found before the exit would point past the end.
    parent->removeChild(a);
    EXPECT_TRUE(parent->getChildren().empty());

    // While all children go, one exit removes a later sibling.
    auto* c = newNode("c");
    auto* d = newNode("d");
    parent->addChild(c);
    parent->addChild(d);
    c->release();
    d->release();
    // d loses its last reference while removeAllChildren is still working through the list, so
    // that walk must not rely on a later entry still being there.
    c->setOnExitCallback([&] { parent->removeChild(d); });
    parent->removeAllChildren();
    EXPECT_TRUE(parent->getChildren().empty());
    parent->onExit();
}

TEST_F(NodeChildrenTest, LookupsByTagAndNameTakeTheFirstMatch) {
    Owned<RecordingNode> parent(newNode("p"));
    EXPECT_EQ(parent->getChildByName("x"), nullptr);
    RecordingNode* made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = newNode(i == 2 ? "other" : "twin");
        // Z orders 2, 1, 0 reverse the order of adding. After sorting the list is made[2],
        // made[1], made[0], all with tag 4, so tag 4 finds "other" and "twin" finds the second
        // node made.
        parent->addChild(made[i], 2 - i, 4);
        made[i]->release();
    }
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildByTag(4), made[2]) << "list order, after sorting";
    EXPECT_EQ(parent->getChildByName("twin"), made[1]);
    EXPECT_EQ(parent->getChildByTag(5), nullptr);
}

TEST_F(NodeChildrenTest, TheSceneIsTheRootWhenItIsOne) {
    Owned<Scene> scene(new Scene());
    Owned<RecordingNode> a(newNode("a"));
    Owned<RecordingNode> b(newNode("b"));
    Owned<RecordingNode> loose(newNode("loose"));
    // A scene without a parent does not report itself; only nodes below it do.
    EXPECT_EQ(scene->getScene(), nullptr);
    scene->addChild(a.get());
    a->addChild(b.get());
    EXPECT_EQ(a->getScene(), scene.get());
    EXPECT_EQ(b->getScene(), scene.get());
    EXPECT_EQ(loose->getScene(), nullptr);
    Owned<RecordingNode> child(newNode("child"));
    loose->addChild(child.get());
    EXPECT_EQ(child->getScene(), nullptr) << "a root that is not a scene";
}

// insertChild stores the child, sets its z order and takes a reference, but sets no parent and
// does not enter the child, even though the parent is running.
TEST_F(NodeChildrenTest, InsertChildOnlyAppendsAndHolds) {
    Owned<RecordingNode> parent(newNode("p"));
    Owned<RecordingNode> child(newNode("c"));
    parent->onEnter();
    journal.clear();
    parent->insertChild(child.get(), -2);
    EXPECT_EQ(parent->getChildrenCount(), 1);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getLocalZOrder(), -2);
    EXPECT_EQ(child->getReferenceCount(), 2u);
    EXPECT_TRUE(journal.empty()) << joined(journal);
    parent->onExit();
    parent->removeAllChildrenWithCleanup(false);
}

// ---- name patterns

class EnumerateChildrenTest : public DirectorTest {
protected:
    // The tree under root, in order of adding: item; a with b and item; box with an item that has
    // its own item; an unnamed node with xy. The expected strings below depend on this order.
    void SetUp() override {
        DirectorTest::SetUp();
        root = newNode("root");
        add(root, "item");
        Node* a = add(root, "a");
        add(a, "b");
        add(a, "item");
        Node* box = add(root, "box");
        Node* boxItem = add(box, "item");
        add(boxItem, "item");
        Node* unnamed = add(root, "");
        add(unnamed, "xy");
    }
    void TearDown() override {
        root->release();
        DirectorTest::TearDown();
    }
    // Returns a pointer that the parent owns, so it is good only while root lives.
    Node* add(Node* parent, const std::string& name) {
        auto* child = newNode(name);
        parent->addChild(child);
        child->release();
        return child;
    }
    // Leaves out the root, since the loop stops at the node that has no parent. The item under a
    // gives "a/item", and xy under the unnamed node gives "/xy".
    static std::string path(const Node* node) {
        std::string text = node->getName();
        for (const Node* p = node->getParent(); p && p->getParent(); p = p->getParent())
            text = p->getName() + "/" + text;
        return text;
    }
    // Lists the matches in the order they are visited. Returning true from the callback ends the
    // search: with stopAfter 2 the first match returns false and the second true. The default of
    // 100 is more than the tree holds.
    std::string found(const std::string& pattern, size_t stopAfter = 100) {
        std::string text;
        size_t seen = 0;
        root->enumerateChildren(pattern, [&](Node* node) {
            text += (text.empty() ? "" : " ") + path(node);
            return ++seen >= stopAfter;
        });
        return text;
    }
    RecordingNode* root = nullptr;
};

TEST_F(EnumerateChildrenTest, PatternsFindWhatTheirFormSays) {
    struct Case {
        const char* pattern;
        size_t stopAfter;
        const char* expected;
    };
    // Without a leading "//" the search starts at root's direct children, so "item" finds one
    // node. With it the whole tree is searched, a node before its own children. A pattern must
    // match the whole name: in "/.." the empty part fits only the unnamed node, and ".." fits xy
    // but not item.
    const Case cases[] = {
        {"item", 100, "item"},
        {"//item", 100, "item a/item box/item box/item/item"},
        {"//item", 2, "item a/item"},
        {"a/b", 100, "a/b"},
        {"a/.*", 100, "a/b a/item"},
        {"it.m", 100, "item"},
        {"[ab].*", 100, "a box"},
        {"nothing", 100, ""},
        // Parent form: any alphanumeric child, then the rest.
        {"b/..", 100, "a/b"},
        // Three characters: a plain pattern (an unnamed child, then any
        // two-character name), not the parent form.
        {"/..", 100, "/xy"},
        {"//", 100, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.pattern, c.stopAfter), c.expected) << "pattern \"" << c.pattern << "\"";
}

TEST_F(EnumerateChildrenTest, ABadPatternIsLoggedAndEndsTheSearchWithoutThrowing) {
    for (const char* pattern : {"[", "//(", "a/*", "(/.."}) {
        SCOPED_TRACE(pattern);
        vltest::LogCapture capture(NONE);
        std::string result;
        EXPECT_NO_THROW(result = found(pattern));
        EXPECT_EQ(result, "");
        // One line even for "//(", which would otherwise be tried at many nodes: the first failure
        // ends the whole search.
        EXPECT_EQ(capture.Count("Node::enumerateChildren: bad name pattern"), 1u) << capture.Dump();
    }
    // A node without children compiles nothing and logs nothing.
    Owned<RecordingNode> leaf(newNode("leaf"));
    vltest::LogCapture capture(NONE);
    leaf->enumerateChildren("[", [](Node*) { return false; });
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{});
}

} // namespace
