// Filing, removing, pausing and ordering listeners in the event dispatcher,
// on a fake node tree under a running scene.
#include "EventTestSupport.h"

#include "kite/base/EventListenerFocus.h"

#include <ostream>
#include <cmath>
#include <limits>

using namespace kite2d;
using kitetest::FakeNode;
using kitetest::join;
using kitetest::Owned;

namespace {

// Checks the order in which the event dispatcher calls its listeners and when it files, pauses and
// releases them. Most tests build nodes under the fixture's scene, file keyboard listeners made by
// keys() under short names, call pressKey() to dispatch, and compare the names gathered in log
// with the expected order. The log grows from one dispatch to the next, so a test that presses
// again clears it first. Tests that check ownership read reference counts, in which a listener
// fresh from its factory already carries the autorelease pool's reference.
class EventRegistration : public kitetest::EventTestBase {};

// Bits compared with dirtyFlag(): FIXED means the fixed-priority list awaits sorting, SCENE_GRAPH
// the node-bound list. The tests also expect 0 for an entry that is in order and -1 once an ID has
// no entry left.
constexpr int FIXED = 1;
constexpr int SCENE_GRAPH = 2;

// Listeners are filed in mixed order so that filing order alone cannot give the expected result.
// Fixed priorities run in ascending order, and the scene-graph group sits where zero would be.
TEST_F(EventRegistration, FixedBelowZeroThenSceneGraphFrontFirstThenFixedAboveZero) {
    FakeNode* back = node("back", 0);
    FakeNode* front = node("front", 1);
    dispatcher->addEventListenerWithFixedPriority(keys("+7"), 7);
    dispatcher->addEventListenerWithSceneGraphPriority(keys("back"), back);
    dispatcher->addEventListenerWithFixedPriority(keys("-1"), -1);
    dispatcher->addEventListenerWithFixedPriority(keys("+3"), 3);
    dispatcher->addEventListenerWithSceneGraphPriority(keys("front"), front);
    dispatcher->addEventListenerWithFixedPriority(keys("-5"), -5);

    pressKey();

    EXPECT_EQ(join(log), "-5 -1 front back +3 +7");
    // Counts the fixed listeners below zero, here -5 and -1. They are the ones called before the
    // scene-graph group, so the count has to agree with the sorted list.
    EXPECT_EQ(dispatcher->getListeners(EventListenerKeyboard::LISTENER_ID)->getNegativeCount(), 2);
}

TEST_F(EventRegistration, EqualFixedPrioritiesKeepTheirFilingOrder) {
    // Three listeners share priority 2 and two share -3. The sort has to be stable: one that may
    // swap equal elements could still group them rightly yet lose the order a, b, c.
    for (const char* name : {"a", "b", "c"})
        dispatcher->addEventListenerWithFixedPriority(keys(name), 2);
    dispatcher->addEventListenerWithFixedPriority(keys("first"), 1);
    for (const char* name : {"x", "y"})
        dispatcher->addEventListenerWithFixedPriority(keys(name), -3);

    pressKey();

    EXPECT_EQ(join(log), "x y first a b c");
}

// The draw order the ranking follows: a higher global Z first; within one
// global Z, children with negative local Z before their parent, the parent
// before its other children; absent children are skipped. The front-most
// node (drawn last) hears first.
TEST_F(EventRegistration, SceneGraphListenersFollowTheDrawOrderFrontMostFirst) {
    // Worked through: global Z -1 draws sunk; global Z 0 draws behind, parent, above1, above2,
    // sibling; global Z 5 draws lifted. Reading that sequence backwards gives the expected log.
    // sunk has the highest local Z, 9, and is still heard last because global Z is compared first.
    FakeNode* parent = node("parent", 0);
    FakeNode* behind = node("behind", -1, parent);
    parent->addAbsentChild();
    // Added before above1 although its local Z is higher, so the result must come from local Z and
    // not from the order in which children were added.
    FakeNode* above2 = node("above2", 2, parent);
    FakeNode* above1 = node("above1", 1, parent);
    FakeNode* sibling = node("sibling", 3);
    FakeNode* lifted = node("lifted", -4); // drawn first locally, but a higher global Z
    lifted->setGlobalZOrder(5.0f);
    FakeNode* sunk = node("sunk", 9);
    sunk->setGlobalZOrder(-1.0f);

    for (FakeNode* n : {parent, behind, above2, above1, sibling, lifted, sunk})
        dispatcher->addEventListenerWithSceneGraphPriority(keys(n->name()), n);

    pressKey();

    EXPECT_EQ(join(log), "lifted sibling above2 above1 parent behind sunk");
}

TEST_F(EventRegistration, ListenersOfOneNodeKeepFilingOrderAndNodesOutsideTheSceneComeLast) {
    FakeNode* a = node("a", 1);
    FakeNode* b = node("b", 0);
    Owned<FakeNode> outside(new FakeNode(dispatcher, "outside"));
    // Without this call the node would not be running, its listener would be filed paused, and the
    // test could not see where it ranks.
    outside->onEnter(); // running, but not under the running scene
    dispatcher->addEventListenerWithSceneGraphPriority(keys("outside"), outside.get());
    // b is filed before a1 and a2 but heard after them, because a has the higher local Z. Filing
    // order only decides between listeners of the same node.
    dispatcher->addEventListenerWithSceneGraphPriority(keys("b"), b);
    dispatcher->addEventListenerWithSceneGraphPriority(keys("a1"), a);
    dispatcher->addEventListenerWithSceneGraphPriority(keys("a2"), a);

    pressKey();

    EXPECT_EQ(join(log), "a1 a2 b outside");
}

// NaN compares false with every number and with itself, so a plain less-than on global Z gives the
// sort no consistent order. Here the drawing order is b at -2, a at 0, then nan1 and nan2, and
// listeners are called in the reverse of that.
TEST_F(EventRegistration, NaNGlobalZOrdersRankBehindNumbersWithoutBreakingTheSort) {
    FakeNode* a = node("a");
    FakeNode* n1 = node("nan1");
    FakeNode* b = node("b");
    FakeNode* n2 = node("nan2");
    n1->setGlobalZOrder(std::numeric_limits<float>::quiet_NaN());
    n2->setGlobalZOrder(std::numeric_limits<float>::quiet_NaN());
    b->setGlobalZOrder(-2.0f);
    for (FakeNode* n : {a, n1, b, n2})
        dispatcher->addEventListenerWithSceneGraphPriority(keys(n->name()), n);

    pressKey();

    // NaN groups count as the highest global Z, in drawing order.
    EXPECT_EQ(join(log), "nan2 nan1 a b");
}

TEST_F(EventRegistration, ZOrderChangesReorderAtTheNextDispatch) {
    FakeNode* a = node("a", 0);
    FakeNode* b = node("b", 1);
    dispatcher->addEventListenerWithSceneGraphPriority(keys("a"), a);
    dispatcher->addEventListenerWithSceneGraphPriority(keys("b"), b);
    pressKey();
    ASSERT_EQ(join(log), "b a");

    // Lifts a from 0 above b at 1. The change is only marked on the node, so the flag for the
    // listener ID still reads 0 until the next dispatch turns the mark into a sort.
    a->setLocalZOrder(2);
    EXPECT_EQ(dispatcher->dirtyFlag(EventListenerKeyboard::LISTENER_ID), 0)
        << "node marks are turned into flags at dispatch";
    log.clear();
    pressKey();
    EXPECT_EQ(join(log), "a b");

    // a still has the higher local Z, 2 against 1, but b now has global Z 1 against 0, and global
    // Z decides first.
    b->setGlobalZOrder(1.0f);
    log.clear();
    pressKey();
    EXPECT_EQ(join(log), "b a");
}

TEST_F(EventRegistration, SetPriorityReordersOnlyWhenTheValueChangesAndIgnoresSceneGraphListeners) {
    auto* low = keys("low");
    auto* high = keys("high");
    FakeNode* n = node("n");
    auto* onNode = keys("node");
    dispatcher->addEventListenerWithFixedPriority(low, 1);
    dispatcher->addEventListenerWithFixedPriority(high, 2);
    dispatcher->addEventListenerWithSceneGraphPriority(onNode, n);
    pressKey();
    ASSERT_EQ(join(log), "node low high");
    const std::string id = EventListenerKeyboard::LISTENER_ID;
    ASSERT_EQ(dispatcher->dirtyFlag(id), 0);

    // Setting the value already held must not request a sort, so the flag stays at 0.
    dispatcher->setPriority(low, 1);
    EXPECT_EQ(dispatcher->dirtyFlag(id), 0) << "same value";
    // A listener bound to a node keeps fixed priority 0, which is what tells it apart from
    // fixed-priority listeners. Taking the 5 would make it look like one of them.
    dispatcher->setPriority(onNode, 5);
    EXPECT_EQ(onNode->getFixedPriority(), 0);
    EXPECT_EQ(dispatcher->dirtyFlag(id), 0) << "scene-graph listener";
    dispatcher->setPriority(low, 0);
    EXPECT_EQ(low->getFixedPriority(), 1) << "0 is no fixed priority";
    // A null listener has to be ignored. There is nothing to compare afterwards; the test only
    // needs to get past the call.
    dispatcher->setPriority(nullptr, 3);

    // Moving from 1 to -4 crosses zero, so low passes in front of the node's listener and the
    // negative count must rise from 0 to 1. Only the fixed list is flagged, since no node moved.
    dispatcher->setPriority(low, -4);
    EXPECT_EQ(dispatcher->dirtyFlag(id), FIXED);
    log.clear();
    pressKey();
    EXPECT_EQ(join(log), "low node high");
    EXPECT_EQ(dispatcher->getListeners(id)->getNegativeCount(), 1);
}

// Filing takes a reference and marks the listener registered. A refused call must do neither, or
// the listener would leak or could not be filed properly later.
TEST_F(EventRegistration, RefusedListenersAreNotFiledAndTakeNoReference) {
    FakeNode* n = node("n");
    auto* empty = EventListenerKeyboard::create(); // neither callback
    auto* emptyFocus = EventListenerFocus::create();
    auto* filed = keys("filed");
    dispatcher->addEventListenerWithFixedPriority(empty, 1);
    dispatcher->addEventListenerWithSceneGraphPriority(emptyFocus, n);
    dispatcher->addEventListenerWithFixedPriority(filed, 0); // 0 means scene graph: refused
    dispatcher->addEventListenerWithSceneGraphPriority(filed, nullptr);
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerKeyboard::LISTENER_ID));
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerFocus::LISTENER_ID));
    // The casts give the braced list a single element type; pointers to different listener classes
    // would not deduce one.
    for (EventListener* l : {static_cast<EventListener*>(empty), static_cast<EventListener*>(emptyFocus),
                             static_cast<EventListener*>(filed)}) {
        EXPECT_FALSE(l->isRegistered());
        EXPECT_EQ(l->getReferenceCount(), 1u) << "only the autorelease pool's";
    }

    dispatcher->addEventListenerWithFixedPriority(filed, 4);
    // Filing a listener that is already registered must change nothing, whichever add method is
    // used: priority stays 4, not 9 or 0, the list holds it once, and the count stays at 2, one
    // for the pool and one for the dispatcher.
    dispatcher->addEventListenerWithFixedPriority(filed, 9); // filed twice: ignored
    dispatcher->addEventListenerWithSceneGraphPriority(filed, n);
    EXPECT_EQ(filed->getReferenceCount(), 2u);
    EXPECT_EQ(filed->getFixedPriority(), 4);
    EXPECT_EQ(dispatcher->getListeners(EventListenerKeyboard::LISTENER_ID)->size(), 1u);

    // A null callback still yields a listener object, so a non-null result does not prove it was
    // filed. isRegistered() tells the two apart.
    auto* custom = dispatcher->addCustomEventListener("c", nullptr);
    ASSERT_NE(custom, nullptr);
    EXPECT_FALSE(custom->isRegistered());
    EXPECT_FALSE(dispatcher->hasEventListener("c"));
}

TEST_F(EventRegistration, SceneGraphListenerWaitsForItsNodeToRunAndFilingForARunningNodeResumesItsListeners) {
    Owned<FakeNode> detached(new FakeNode(dispatcher, "detached"));
    auto* waiting = keys("waiting");
    // Filing succeeds although the node is not running: the listener is registered but paused, so
    // a dispatch passes over it.
    dispatcher->addEventListenerWithSceneGraphPriority(waiting, detached.get());
    EXPECT_TRUE(waiting->isPaused());
    EXPECT_TRUE(waiting->isRegistered());
    pressKey();
    EXPECT_EQ(join(log), "");

    scene->addChild(detached.get(), 0); // enters the running scene
    EXPECT_FALSE(waiting->isPaused());
    pressKey();
    EXPECT_EQ(join(log), "waiting");

    // A listener unpaused by an earlier fixed-priority filing still waits for
    // its node.
    auto* refiled = keys("refiled");
    // Fixed-priority filing unpauses the listener, and removal leaves it that way. Filing it for a
    // node must therefore set the paused state from the node itself; relying on the state it
    // arrives with would let refiled run for a node that is not running.
    dispatcher->addEventListenerWithFixedPriority(refiled, 1);
    dispatcher->removeEventListener(refiled);
    ASSERT_FALSE(refiled->isPaused());
    Owned<FakeNode> stillDetached(new FakeNode(dispatcher, "stillDetached"));
    dispatcher->addEventListenerWithSceneGraphPriority(refiled, stillDetached.get());
    EXPECT_TRUE(refiled->isPaused());
    log.clear();
    pressKey();
    EXPECT_EQ(join(log), "waiting");

    FakeNode* n = node("n");
    auto* first = keys("first");
    dispatcher->addEventListenerWithSceneGraphPriority(first, n);
    dispatcher->pauseEventListenersForTarget(n);
    ASSERT_TRUE(first->isPaused());
    // The resume works on the node and not on the new listener alone, so it also undoes the
    // explicit pause of first. Code that pauses a running node and then files another listener for
    // it has to pause again.
    dispatcher->addEventListenerWithSceneGraphPriority(keys("second"), n);
    EXPECT_FALSE(first->isPaused()) << "filing for a running node resumes all of its listeners";
}

TEST_F(EventRegistration, ExitPausesAndEnterResumesTheWholeSubtree) {
    FakeNode* parent = node("parent");
    FakeNode* child = node("child", 0, parent);
    auto* onParent = keys("parent");
    auto* onChild = keys("child");
    dispatcher->addEventListenerWithSceneGraphPriority(onParent, parent);
    dispatcher->addEventListenerWithSceneGraphPriority(onChild, child);
    ASSERT_FALSE(onChild->isPaused());

    // Leaving the scene reaches the child as well. Paused listeners stay filed, which is why
    // entering again is enough to bring them back without another add.
    parent->onExit();
    EXPECT_TRUE(onParent->isPaused());
    EXPECT_TRUE(onChild->isPaused());
    pressKey();
    EXPECT_EQ(join(log), "");

    parent->onEnter();
    pressKey();
    // The child has local Z 0, so it is drawn after its parent and hears first.
    EXPECT_EQ(join(log), "child parent");

    dispatcher->pauseEventListenersForTarget(parent, true);
    EXPECT_TRUE(onChild->isPaused());
    dispatcher->resumeEventListenersForTarget(parent, false);
    EXPECT_FALSE(onParent->isPaused());
    EXPECT_TRUE(onChild->isPaused()) << "not recursive";
    dispatcher->resumeEventListenersForTarget(parent, true);
    EXPECT_FALSE(onChild->isPaused());
}

// With no dispatch running, nothing is walking the lists, so removal can release the listener and
// drop empty entries immediately.
TEST_F(EventRegistration, RemovingOutsideADispatchReleasesAtOnceAndSweepsTheEntry) {
    auto* a = keys("a");
    FakeNode* n = node("n");
    auto* b = keys("b");
    dispatcher->addEventListenerWithFixedPriority(a, 1);
    dispatcher->addEventListenerWithSceneGraphPriority(b, n);
    ASSERT_EQ(a->getReferenceCount(), 2u);

    dispatcher->removeEventListener(a);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_FALSE(a->isRegistered());
    // A repeated removal must not release again: the count stays at 1, the pool's reference, which
    // the dispatcher does not own.
    dispatcher->removeEventListener(a); // not filed any more
    dispatcher->removeEventListener(nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // b still uses the keyboard ID, so the entry has to survive the removal of a.
    EXPECT_TRUE(dispatcher->hasEventListener(EventListenerKeyboard::LISTENER_ID));

    // b is the last listener of both its node and its ID. Its link to the node, the node's list,
    // the ID's entry and the dirty flag all have to go together, or a later lookup would find
    // leftovers of a listener no longer filed.
    dispatcher->removeEventListener(b);
    EXPECT_EQ(b->getAssociatedNode(), nullptr);
    EXPECT_FALSE(dispatcher->hasNodeList(n));
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerKeyboard::LISTENER_ID));
    EXPECT_EQ(dispatcher->dirtyFlag(EventListenerKeyboard::LISTENER_ID), -1);
}

// One removal type with the listeners it is expected to take out. The test files a keyboard, a
// one-by-one touch, a focus and a custom listener each time, so a false also checks that the
// listener was left alone.
struct RemoveByTypeCase {
    EventListener::Type type;
    bool removesKeyboard;
    bool removesTouch;
    bool removesFocus;
    bool removesCustom;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe a failing
// case; without it the struct would be shown as raw bytes.
void PrintTo(const RemoveByTypeCase& c, std::ostream* os) { *os << "type " << static_cast<int>(c.type); }

class RemoveByType : public kitetest::EventTestBase, public ::testing::WithParamInterface<RemoveByTypeCase> {};

TEST_P(RemoveByType, RemovesOnlyTheKindsWithAFixedID) {
    const RemoveByTypeCase c = GetParam();
    auto* keyboard = keys("k");
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [](Touch*, Event*) { return true; };
    auto* focus = EventListenerFocus::create();
    // A focus listener without a callback is refused at filing. It would then count as
    // unregistered before any removal, and the checks below would mean nothing.
    focus->onFocusChanged = [](ui::Widget*, ui::Widget*) {};
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    dispatcher->addEventListenerWithFixedPriority(touch, 1);
    dispatcher->addEventListenerWithFixedPriority(focus, 1);
    auto* custom = dispatcher->addCustomEventListener("custom", [](EventCustom*) {});

    dispatcher->removeEventListenersForType(c.type);

    // Being unregistered stands for having been removed, hence the negation against the expected
    // flag.
    EXPECT_EQ(!keyboard->isRegistered(), c.removesKeyboard);
    EXPECT_EQ(!touch->isRegistered(), c.removesTouch);
    EXPECT_EQ(!focus->isRegistered(), c.removesFocus);
    EXPECT_EQ(!custom->isRegistered(), c.removesCustom);
}

// The FOCUS and CUSTOM rows expect no removal although such listeners are filed. In the
// TOUCH_ALL_AT_ONCE row the touch listener stays because it is of the one-by-one kind, which has
// an ID of its own.
INSTANTIATE_TEST_SUITE_P(
    Types, RemoveByType,
    ::testing::Values(RemoveByTypeCase{EventListener::Type::KEYBOARD, true, false, false, false},
                      RemoveByTypeCase{EventListener::Type::TOUCH_ONE_BY_ONE, false, true, false, false},
                      RemoveByTypeCase{EventListener::Type::TOUCH_ALL_AT_ONCE, false, false, false, false},
                      RemoveByTypeCase{EventListener::Type::FOCUS, false, false, false, false},
                      RemoveByTypeCase{EventListener::Type::CUSTOM, false, false, false, false},
                      RemoveByTypeCase{EventListener::Type::GAME_CONTROLLER, false, false, false, false},
                      RemoveByTypeCase{EventListener::Type::UNKNOWN, false, false, false, false}));

TEST_F(EventRegistration, RemoveAllKeepsTheInternalIDsAndTheDestructorRemovesThemToo) {
    auto* keyboard = keys("k");
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    auto* recreated = dispatcher->addCustomEventListener("event_renderer_recreated", [](EventCustom*) {});
    auto* background = dispatcher->addCustomEventListener("event_come_to_background", [](EventCustom*) {});
    auto* plain = dispatcher->addCustomEventListener("plain", [](EventCustom*) {});
    // The pool is cleared further down, so the test takes its own references to keep these objects
    // alive until its last checks.
    recreated->retain();
    keyboard->retain();

    // Listeners under the two event_ names outlast this call, while the plain custom one and the
    // keyboard one go.
    dispatcher->removeAllEventListeners();

    EXPECT_FALSE(keyboard->isRegistered());
    EXPECT_FALSE(plain->isRegistered());
    EXPECT_TRUE(recreated->isRegistered());
    EXPECT_TRUE(background->isRegistered());
    EXPECT_TRUE(dispatcher->hasEventListener("event_renderer_recreated"));
    EXPECT_FALSE(dispatcher->hasEventListener("plain"));

    auto* other = new EventDispatcher();
    // The keyboard listener can be filed with a second dispatcher because the removal above has
    // unregistered it from the first.
    other->addEventListenerWithFixedPriority(keyboard, 3);
    auto* survivor = other->addCustomEventListener("event_renderer_recreated", [](EventCustom*) {});
    survivor->retain();
    // Drops the pool's references so that the counts below show only the real holders: for
    // survivor, the test and the other dispatcher make 2.
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(survivor->getReferenceCount(), 2u);
    // This was the only reference, so the dispatcher is destroyed here. Unlike
    // removeAllEventListeners(), destruction also lets go of the internal IDs, and survivor falls
    // from 2 to 1.
    other->release(); // the dispatcher goes now, with every listener
    EXPECT_EQ(survivor->getReferenceCount(), 1u);
    EXPECT_FALSE(survivor->isRegistered());
    EXPECT_EQ(keyboard->getReferenceCount(), 1u);
    survivor->release();
    recreated->release();
    keyboard->release();
}

TEST_F(EventRegistration, RemovingATargetRecursivelyReachesChildrenAndTheirWaitingAdditions) {
    FakeNode* parent = node("parent");
    FakeNode* child = node("child", 0, parent);
    FakeNode* grandchild = node("grandchild", 0, child);
    FakeNode* other = node("other");
    auto* onParent = keys("parent");
    auto* onOther = keys("other");
    dispatcher->addEventListenerWithSceneGraphPriority(onParent, parent);
    dispatcher->addEventListenerWithSceneGraphPriority(onOther, other);
    EventListenerKeyboard* lateChild = nullptr;
    EventListenerKeyboard* lateGrandchild = nullptr;
    // Runs inside a dispatch, when new listeners are held in a waiting list and not filed yet. The
    // recursive removal has to search that list too, down to the grandchild; otherwise both
    // additions would be filed after the dispatch for nodes already cleared.
    auto* trigger = keys("trigger", [&](Event*) {
        lateChild = keys("late-child");
        lateGrandchild = keys("late-grandchild");
        dispatcher->addEventListenerWithSceneGraphPriority(lateChild, child);
        dispatcher->addEventListenerWithSceneGraphPriority(lateGrandchild, grandchild);
        dispatcher->removeEventListenersForTarget(parent, true);
        EXPECT_EQ(dispatcher->waitingAdditions(), 0u);
    });
    // Priority -1 makes the trigger run before the scene-graph listeners, so parent's listener is
    // removed before its turn comes.
    dispatcher->addEventListenerWithFixedPriority(trigger, -1);

    pressKey();
    ASSERT_NE(lateChild, nullptr);
    EXPECT_FALSE(onParent->isRegistered());
    EXPECT_FALSE(lateChild->isRegistered());
    EXPECT_FALSE(lateGrandchild->isRegistered());
    // Only the pool's reference is left, so the one taken while the listener waited has been given
    // back.
    EXPECT_EQ(lateChild->getReferenceCount(), 1u);
    EXPECT_EQ(lateGrandchild->getAssociatedNode(), nullptr);
    EXPECT_TRUE(onOther->isRegistered());

    log.clear();
    // The trigger fires again and repeats its additions and the removal, so once more only it and
    // the listener of the untouched node are heard.
    pressKey();
    EXPECT_EQ(join(log), "trigger other");
}

TEST_F(EventRegistration, AListenerWaitingToBeFiledFollowsItsNodesPauseAndResume) {
    FakeNode* n = node("n");
    EventListenerKeyboard* waiting = nullptr;
    // The trigger also hears the second key press. Without this guard it would file another
    // listener and take the node out again, spoiling the final check.
    bool once = true;
    dispatcher->addEventListenerWithFixedPriority(keys("trigger",
                                                       [&](Event*) {
                                                           if (!once)
                                                               return;
                                                           once = false;
                                                           waiting = keys("waiting");
                                                           dispatcher->addEventListenerWithSceneGraphPriority(waiting,
                                                                                                              n);
                                                           // The listener is not filed yet, so pause and resume
                                                           // have to look through the waiting additions as
                                                           // well. The last exit leaves it paused, and filing
                                                           // it after the dispatch must keep that state.
                                                           n->onExit();
                                                           EXPECT_TRUE(waiting->isPaused());
                                                           n->onEnter();
                                                           EXPECT_FALSE(waiting->isPaused());
                                                           n->onExit();
                                                       }),
                                                  1);
    pressKey();
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->isRegistered());
    EXPECT_TRUE(waiting->isPaused()) << "filed for a node that no longer runs";
    n->onEnter();
    log.clear();
    pressKey();
    // waiting belongs to a node and the trigger has priority 1, so the node's listener comes
    // first.
    EXPECT_EQ(join(log), "waiting trigger");
}

TEST_F(EventRegistration, ANodeTakesItsListenersWithItWhenItDiesOrChangesDispatcher) {
    auto* mine = keys("mine");
    // Taken as a baseline because the fixture may already hold several references; the checks
    // below look only at the difference.
    const uint32_t dispatcherRefs = dispatcher->getReferenceCount();
    {
        Owned<FakeNode> n(new FakeNode(dispatcher, "n"));
        dispatcher->addEventListenerWithSceneGraphPriority(mine, n.get());
        EXPECT_EQ(dispatcher->getReferenceCount(), dispatcherRefs + 1) << "the node holds the dispatcher";
    }
    // The closing brace released the node's last reference. Its destruction has to unregister the
    // listener and give back the dispatcher, or the dispatcher would keep a link to a dead node.
    EXPECT_FALSE(mine->isRegistered());
    EXPECT_EQ(mine->getReferenceCount(), 1u);
    EXPECT_EQ(dispatcher->getReferenceCount(), dispatcherRefs);

    FakeNode* moving = node("moving");
    auto* moved = keys("moved");
    dispatcher->addEventListenerWithSceneGraphPriority(moved, moving);
    Owned<EventDispatcher> other(new EventDispatcher());
    // Switching removes the node's listeners from the old dispatcher and takes a reference on the
    // new one: 2 here is the Owned handle plus the node.
    moving->setEventDispatcher(other.get());
    EXPECT_FALSE(moved->isRegistered()) << "listeners are not carried over";
    EXPECT_EQ(other->getReferenceCount(), 2u);
    EXPECT_EQ(moving->getEventDispatcher(), other.get());
    // Switching back has to drop the node's hold on other, which returns to the handle's single
    // reference.
    moving->setEventDispatcher(dispatcher);
    EXPECT_EQ(other->getReferenceCount(), 1u);
}

TEST_F(EventRegistration, WithoutARunningSceneTheSceneGraphSortWaitsButTheFixedSortRuns) {
    FakeNode* a = node("a", 0);
    FakeNode* b = node("b", 1);
    // Cleared only after the nodes were created, so they are still running and their listeners are
    // not paused. What is missing is a scene to walk for the ranking.
    runningScene = nullptr;
    dispatcher->addEventListenerWithSceneGraphPriority(keys("a"), a);
    dispatcher->addEventListenerWithSceneGraphPriority(keys("b"), b);
    dispatcher->addEventListenerWithFixedPriority(keys("+2"), 2);
    dispatcher->addEventListenerWithFixedPriority(keys("-2"), -2);

    pressKey();
    EXPECT_EQ(join(log), "-2 a b +2") << "scene-graph listeners in filing order";
    // The fixed part of the flag was cleared by its sort, while the scene-graph part stays set.
    // That leftover makes the next dispatch with a scene do the postponed sort, putting b, with
    // local Z 1, before a.
    EXPECT_EQ(dispatcher->dirtyFlag(EventListenerKeyboard::LISTENER_ID), SCENE_GRAPH);

    runningScene = scene;
    log.clear();
    pressKey();
    EXPECT_EQ(join(log), "-2 b a +2");
    EXPECT_EQ(dispatcher->dirtyFlag(EventListenerKeyboard::LISTENER_ID), 0);
}

TEST_F(EventRegistration, TheSortWalkSkipsAbsentChildrenAtEveryPosition) {
    // Absent entries are placed both before and after the real child, so a walk that handles them
    // at only one end would fail.
    scene->addAbsentChild();
    FakeNode* parent = node("parent");
    FakeNode* child = node("child", -1, parent);
    scene->addAbsentChild();
    dispatcher->addEventListenerWithSceneGraphPriority(keys("parent"), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(keys("child"), child);
    pressKey();
    ASSERT_EQ(join(log), "parent child") << "the negative child is drawn first";

    // An absent first entry ends the walk of negative children: the parent
    // now counts as drawn before its child.
    parent->getChildren().insert(parent->getChildren().begin(), nullptr);
    // The entry was inserted straight into the child list, which tells the dispatcher nothing
    // about a new order, so the change has to be marked by hand.
    dispatcher->setDirtyForNode(scene);
    // Recursive pause and resume walk the same child lists and must step over the absent entries
    // too. The resume is needed for the next key press to be heard.
    dispatcher->pauseEventListenersForTarget(scene, true);
    dispatcher->resumeEventListenersForTarget(scene, true);
    log.clear();
    pressKey();
    EXPECT_EQ(join(log), "child parent");

    // Recursive removal has to get past the absent entries as well. It reaches both remaining
    // keyboard listeners, which leaves the ID without an entry.
    dispatcher->removeEventListenersForTarget(scene, true);
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerKeyboard::LISTENER_ID));
}

} // namespace
