// Entering and leaving the running tree, and what it does to the node's
// timers, per-frame updates, event listeners and components.

#include "kite/2d/ActionFloat.h"
#include "kite/2d/ActionInterval.h"
#include "kite/2d/ActionManager.h"
#include "kite/2d/NodeComponentContainer.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerCustom.h"
#include "kite/base/Scheduler.h"

#include "NodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kite2d;
using namespace nodetest;

namespace {

// Drives a small node tree by hand: the tests call the lifecycle methods on p, step a scheduler or
// action manager by fixed times, and compare the journal and counters with what should have run.
// Running state is the common thread, since timers, updates, listeners and actions registered on a
// node that is not running start out paused, and entering resumes them. The derived fixtures add
// an action manager of their own and a journalling component container. Both rely on this fixture
// to build the tree first and to take it down while their own helpers still exist.
class NodeLifecycleTest : public DirectorTest {
protected:
    // p with children a and b; b with child g.
    void SetUp() override {
        DirectorTest::SetUp();
        p = newNode("p");
        a = adopt(p, "a");
        b = adopt(p, "b");
        g = adopt(b, "g");
        // Drops whatever building the tree has written, so that a test sees just its own entries.
        journal.clear();
    }
    void TearDown() override {
        // Some tests end with p still entered. Leaving here balances that onEnter before the tree
        // is released.
        if (p->isRunning())
            p->onExit();
        p->release();
        DirectorTest::TearDown();
    }
    RecordingNode* adopt(Node* parent, const std::string& name) {
        RecordingNode* child = newNode(name);
        parent->addChild(child);
        // The parent took its own reference in addChild, so the one from new is given up. The
        // fixture's a, b and g are therefore plain pointers, good only while the nodes stay in the
        // tree; p alone is owned.
        child->release();
        return child;
    }
    // Steps the director's scheduler only: a node that was given another scheduler gets nothing
    // from this.
    void frame(float dt) { director->getScheduler()->update(dt); }

    RecordingNode* p = nullptr;
    RecordingNode* a = nullptr;
    RecordingNode* b = nullptr;
    RecordingNode* g = nullptr;
};

TEST_F(NodeLifecycleTest, EnterAndExitWalkTheTreeAndCountAttachedNodes) {
    // The count is static and shared by the whole process, so the test compares against a baseline
    // and not against 0.
    const int attached = Node::getAttachedNodeCount();
    p->onEnter();
    EXPECT_EQ(joined(journal), "p.onEnter, a.onEnter, b.onEnter, g.onEnter");
    EXPECT_TRUE(p->isRunning() && a->isRunning() && b->isRunning() && g->isRunning());
    EXPECT_EQ(Node::getAttachedNodeCount(), attached + 4);

    journal.clear();
    p->onEnterTransitionDidFinish();
    p->onExitTransitionDidStart();
    EXPECT_EQ(joined(journal), "p.onEnterTransitionDidFinish, a.onEnterTransitionDidFinish, "
                               "b.onEnterTransitionDidFinish, g.onEnterTransitionDidFinish, "
                               "p.onExitTransitionDidStart, a.onExitTransitionDidStart, "
                               "b.onExitTransitionDidStart, g.onExitTransitionDidStart");

    journal.clear();
    p->onExit();
    EXPECT_EQ(joined(journal), "p.onExit, a.onExit, b.onExit, g.onExit");
    EXPECT_FALSE(p->isRunning() || a->isRunning() || b->isRunning() || g->isRunning());
    EXPECT_EQ(Node::getAttachedNodeCount(), attached);
}

TEST_F(NodeLifecycleTest, TheCallbacksRunFirstInTheirOperation) {
    std::vector<std::string> order;
    // Recording isRunning() shows where in the operation the callback sits: on entering before the
    // flag is set, on leaving before it is cleared. That \"a enter\" comes second shows that p's
    // callback also precedes the walk to the children.
    p->setOnEnterCallback([&] { order.push_back(std::string("enter running=") + (p->isRunning() ? "1" : "0")); });
    p->setOnExitCallback([&] { order.push_back(std::string("exit running=") + (p->isRunning() ? "1" : "0")); });
    p->setOnEnterTransitionDidFinishCallback([&] { order.push_back("finish"); });
    p->setOnExitTransitionDidStartCallback([&] { order.push_back("start"); });
    a->setOnEnterCallback([&] { order.push_back("a enter"); });
    p->onEnter();
    p->onEnterTransitionDidFinish();
    p->onExitTransitionDidStart();
    p->onExit();
    EXPECT_EQ(order, (std::vector<std::string>{"enter running=0", "a enter", "finish", "start", "exit running=1"}));
}

TEST_F(NodeLifecycleTest, AChildAddedToARunningParentEntersAtOnce) {
    p->onEnter();
    journal.clear();
    // p has entered but its transition has not finished, so the new child gets onEnter alone.
    Owned<RecordingNode> late(newNode("late"));
    p->addChild(late.get());
    EXPECT_EQ(joined(journal), "late.onEnter");
    EXPECT_TRUE(late->isRunning());
    p->removeChild(late.get());

    // Once the parent's transition has finished, the child's follows.
    p->onEnterTransitionDidFinish();
    journal.clear();
    Owned<RecordingNode> later(newNode("later"));
    p->addChild(later.get());
    EXPECT_EQ(joined(journal), "later.onEnter, later.onEnterTransitionDidFinish");

    // Entering again clears the finished transition.
    p->onExit();
    p->onEnter();
    journal.clear();
    Owned<RecordingNode> last(newNode("last"));
    p->addChild(last.get());
    EXPECT_EQ(joined(journal), "last.onEnter");
}

TEST_F(NodeLifecycleTest, ANodeTakesTheDirectorsSchedulerAndHoldsIt) {
    Scheduler* scheduler = director->getScheduler();
    const unsigned int before = scheduler->getReferenceCount();
    {
        // The inner scope destroys the node, so the count after it shows that the scheduler
        // reference was given back.
        Owned<RecordingNode> node(newNode("n"));
        EXPECT_EQ(node->getScheduler(), scheduler);
        EXPECT_EQ(scheduler->getReferenceCount(), before + 1);
    }
    EXPECT_EQ(scheduler->getReferenceCount(), before);
}

TEST_F(NodeLifecycleTest, TimersAndUpdatesWaitForTheNodeToRun) {
    int ticks = 0;
    g->schedule([&](float) { ++ticks; }, "tick");
    g->scheduleUpdate();
    // The node is paused, so this frame does not even start the timer's clock; that waits for the
    // first frame after onEnter.
    frame(0.1f);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(g->updates.empty());
    EXPECT_TRUE(director->getScheduler()->isTargetPaused(g));

    // A timer's first unpaused frame starts its clock; it fires from the next.
    p->onEnter();
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(ticks, 1);
    // A per-frame update has no clock to start, so it ran in both frames where the timer fired in
    // one.
    ASSERT_EQ(g->updates.size(), 2u);
    EXPECT_FLOAT_EQ(g->updates[0], 0.1f);

    // Registered while running: not paused.
    int running = 0;
    // In the two frames below this timer starts its clock and then fires once, while g's, already
    // started, fires in both and goes from 1 to 3.
    a->schedule([&](float) { ++running; }, 0.0f, "running");
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(ticks, 3);

    p->onExit();
    frame(0.1f);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(running, 1);
    // Four frames ran between onEnter and onExit, and each gave one update; the frames before and
    // after added none.
    EXPECT_EQ(g->updates.size(), 4u);
}

TEST_F(NodeLifecycleTest, ScheduleOnceAndRepeatCountsReachTheScheduler) {
    p->onEnter();
    int once = 0;
    int repeated = 0;
    a->scheduleOnce([&](float) { ++once; }, 0.25f, "once");
    a->schedule([&](float) { ++repeated; }, 0.1f, 2, 0.0f, "thrice");
    EXPECT_TRUE(a->isScheduled("once"));
    // Ten frames are more than either timer needs, so the counts also show that both stop by
    // themselves.
    for (int i = 0; i < 10; ++i)
        frame(0.1f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3) << "repeat 2 fires three times";
    // A one-shot timer takes itself off the scheduler once it has fired.
    EXPECT_FALSE(a->isScheduled("once"));

    a->schedule([&](float) {}, "gone");
    a->unschedule("gone");
    EXPECT_FALSE(a->isScheduled("gone"));
}

class TickingNode : public RecordingNode {
public:
    using RecordingNode::RecordingNode;
    // Has the signature a ScheduleSelector needs, so the test can schedule it by member pointer
    // instead of by a keyed function.
    void tick(float) { ++ticks; }
    int ticks = 0;
};

TEST_F(NodeLifecycleTest, SelectorsScheduleOnTheNode) {
    Owned<TickingNode> node(new TickingNode(journal, "t"));
    const ScheduleSelector tick = KT_SCHEDULE_SELECTOR(TickingNode::tick);
    // Repeat 1 means one firing and one more. The first frame starts the clock and the next two
    // fire, so five frames leave the count at 2.
    node->schedule(tick, 0.0f, 1, 0.0f);
    EXPECT_TRUE(node->isScheduled(tick));
    node->onEnter();
    for (int i = 0; i < 5; ++i)
        frame(0.1f);
    EXPECT_EQ(node->ticks, 2);
    // The earlier timer has run out, so the same selector starts afresh: one frame for the clock,
    // one to fire, and 2 becomes 3.
    node->scheduleOnce(tick, 0.0f);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(node->ticks, 3);
    node->schedule(tick);
    // A null selector matches nothing, and the timer for tick must survive it.
    node->unschedule(static_cast<ScheduleSelector>(nullptr));
    EXPECT_TRUE(node->isScheduled(tick));
    node->unschedule(tick);
    EXPECT_FALSE(node->isScheduled(tick));
    // This node is not in p's tree, so TearDown does not take it out of the running state.
    node->onExit();
}

TEST_F(NodeLifecycleTest, CleanupStopsTheSubtreesTimersButKeepsItsListeners) {
    int ticks = 0;
    g->schedule([&](float) { ++ticks; }, "tick");
    b->scheduleUpdate();
    p->onEnter();
    journal.clear();
    // The nodes are still running, so what stops here is removed and not merely paused.
    b->cleanup();
    EXPECT_EQ(joined(journal), "b.cleanup, g.cleanup");
    frame(0.1f);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(b->updates.empty());
    // A timer's first frame only starts its clock, so this check is what tells that g's timer is
    // gone; b's update would already have shown in that frame.
    EXPECT_FALSE(g->isScheduled("tick"));
}

TEST_F(NodeLifecycleTest, ListenersPauseWithTheNodeAndStayWithItsDispatcher) {
    auto* dispatcher = new EventDispatcher();
    auto* other = new EventDispatcher();
    a->setEventDispatcher(dispatcher);
    // One reference is the test's from new, the other the node's.
    EXPECT_EQ(dispatcher->getReferenceCount(), 2u);
    auto* listener = EventListenerCustom::create("ping", [](EventCustom*) {});
    // Keeps the listener alive for the checks made after its dispatcher has dropped it.
    listener->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, a);
    EXPECT_TRUE(listener->isPaused());
    p->onEnter();
    EXPECT_FALSE(listener->isPaused());
    a->pause();
    EXPECT_TRUE(listener->isPaused());
    a->resume();
    EXPECT_FALSE(listener->isPaused());
    a->cleanup();
    EXPECT_TRUE(listener->isRegistered()) << "cleanup leaves listeners";
    p->onExit();
    EXPECT_TRUE(listener->isPaused());

    // A new dispatcher: the old one loses the node's listeners.
    a->setEventDispatcher(other);
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(dispatcher->getReferenceCount(), 1u);
    EXPECT_EQ(other->getReferenceCount(), 2u);
    listener->release();
    dispatcher->release();
    // Null is accepted and makes the node give back its reference, which leaves the test's own for
    // the release below.
    a->setEventDispatcher(nullptr);
    EXPECT_EQ(other->getReferenceCount(), 1u);
    other->release();
}

TEST_F(NodeLifecycleTest, ANewSchedulerDropsTheNodesTimersFromTheOldOne) {
    auto* replacement = new Scheduler();
    int ticks = 0;
    p->onEnter();
    a->schedule([&](float) { ++ticks; }, "tick");
    // Changing the scheduler unschedules the node from the old one; whoever swaps it has to
    // schedule again, as the test does below.
    a->setScheduler(replacement);
    EXPECT_EQ(replacement->getReferenceCount(), 2u);
    EXPECT_FALSE(director->getScheduler()->isScheduled("tick", a));
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(ticks, 0) << "not moved to the new scheduler either";
    a->schedule([&](float) { ++ticks; }, "tick");
    // The node is running, so the new timer is not paused: the first update starts its clock and
    // the second fires it.
    replacement->update(0.1f);
    replacement->update(0.1f);
    EXPECT_EQ(ticks, 1);
    // Puts the director's scheduler back, so that the replacement is down to the test's reference
    // before it is released.
    a->setScheduler(director->getScheduler());
    EXPECT_EQ(replacement->getReferenceCount(), 1u);
    replacement->release();
}

// ---- actions, on an action manager of the test's own

class NodeActionsTest : public NodeLifecycleTest {
protected:
    void SetUp() override {
        NodeLifecycleTest::SetUp();
        manager = new ActionManager();
        // g is left out, so a test that runs actions on it must set the manager itself.
        for (Node* node : {static_cast<Node*>(p), static_cast<Node*>(a), static_cast<Node*>(b)})
            node->setActionManager(manager);
    }
    void TearDown() override {
        // A record holds its node and the node its manager: the actions go
        // first, or neither would ever be freed.
        manager->removeAllActions();
        // The tree goes while the fixture still holds the manager, because leaving the running
        // state pauses the nodes' actions.
        NodeLifecycleTest::TearDown();
        manager->release();
    }
    // Makes an action that adds one to *steps at each step. Its 10 seconds far outlast the 0.1
    // second updates used here, so it does not finish by itself. It writes through the pointer, so
    // the manager must not be updated once the test's local counter is gone.
    Action* counting(int* steps, int tag = 0, unsigned int flags = 0) {
        Action* action = ActionFloat::create(10, 0, 1, [steps](float) { ++*steps; });
        action->setTag(tag);
        action->setFlags(flags);
        return action;
    }
    ActionManager* manager = nullptr;
};

TEST_F(NodeActionsTest, ActionsRunOnlyWhileTheNodeRuns) {
    int steps = 0;
    a->runAction(counting(&steps));
    EXPECT_EQ(a->getNumberOfRunningActions(), 1);
    manager->update(0.1f);
    EXPECT_EQ(steps, 0) << "added paused: the node is not running";

    p->onEnter();
    manager->update(0.1f);
    const int running = steps;
    EXPECT_GT(running, 0);

    p->onExit();
    manager->update(0.1f);
    EXPECT_EQ(steps, running);
    // Resuming does not ask whether the node is running: after onExit it sets the actions going
    // again.
    a->resume();
    manager->update(0.1f);
    EXPECT_GT(steps, running);
}

TEST_F(NodeActionsTest, StopsAndLookupsGoByTagAndFlags) {
    int steps = 0;
    Action* tagged = a->runAction(counting(&steps, 7));
    a->runAction(counting(&steps, 7));
    a->runAction(counting(&steps, 8, 0x4));
    EXPECT_EQ(a->getActionByTag(7), tagged);
    EXPECT_EQ(a->getNumberOfRunningActionsByTag(7), 2);

    a->stopActionsByFlags(0);
    EXPECT_EQ(a->getNumberOfRunningActions(), 3) << "flags 0 stop nothing";
    // One shared bit is enough: 0x6 & 0x4 is 0x4, so the action flagged 0x4 stops, while the two
    // with flags 0 match nothing.
    a->stopActionsByFlags(0x6);
    EXPECT_EQ(a->getNumberOfRunningActionsByTag(8), 0);
    // Stops a single action with the tag, so one of the two is left for stopAllActionsByTag.
    a->stopActionByTag(7);
    EXPECT_EQ(a->getNumberOfRunningActionsByTag(7), 1);
    a->stopAllActionsByTag(7);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0);

    Action* single = a->runAction(counting(&steps));
    a->stopAction(single);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0);
}

TEST_F(NodeActionsTest, CleanupAndANewManagerDropTheNodesActions) {
    int steps = 0;
    g->setActionManager(manager);
    g->runAction(counting(&steps));
    b->runAction(counting(&steps));
    b->cleanup();
    EXPECT_EQ(b->getNumberOfRunningActions(), 0);
    EXPECT_EQ(g->getNumberOfRunningActions(), 0) << "the subtree too";

    a->runAction(counting(&steps));
    auto* other = new ActionManager();
    a->setActionManager(other);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(a), 0);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0) << "not moved";
    a->runAction(counting(&steps));
    EXPECT_EQ(other->getNumberOfRunningActionsInTarget(a), 1);
    // Going back also drops the action just started in the other manager. Its record would
    // otherwise hold the node, and TearDown empties only the fixture's manager.
    a->setActionManager(manager);
    other->release();
}

// ---- components through the node's container seam

class FakeContainer : public NodeComponentContainer {
public:
    FakeContainer(Journal& journal, Node* owner) : journal(journal), owner(owner) {}
    ~FakeContainer() override { journal.push_back("container.deleted"); }
    Component* get(const std::string& name) const override {
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? nullptr : components[it - names.begin()];
    }
    bool add(Component* component) override {
        // Written before the duplicate check, so a refused add shows in the journal as well.
        journal.push_back("container.add");
        const std::string name = std::to_string(reinterpret_cast<uintptr_t>(component));
        if (get(name))
            return false;
        names.push_back(name);
        components.push_back(component);
        return true;
    }
    bool remove(const std::string& name) override {
        journal.push_back("container.remove:" + name);
        auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end())
            return false;
        // The component goes first because its index is computed from the iterator, which erasing
        // the name invalidates.
        components.erase(components.begin() + (it - names.begin()));
        names.erase(it);
        return true;
    }
    bool remove(Component* component) override {
        // Builds the name the same way add does; the two must stay in step or removal by pointer
        // finds nothing.
        return remove(std::to_string(reinterpret_cast<uintptr_t>(component)));
    }
    void removeAll() override {
        journal.push_back("container.removeAll");
        names.clear();
        components.clear();
        // Stopping the owner's update is the container's part of the work, and the test that
        // enters p after removeAllComponents depends on it.
        owner->unscheduleUpdate();
    }
    bool isEmpty() const override { return names.empty(); }
    void visit(float) override { journal.push_back("container.visit"); }
    void onEnter() override { journal.push_back("container.onEnter"); }
    void onExit() override { journal.push_back("container.onExit"); }

    // Refers to the fixture's journal, which even the destructor writes to, so the container must
    // go before the fixture does.
    Journal& journal;
    Node* owner;
    std::vector<std::string> names;
    std::vector<Component*> components;
};

class NodeComponentsTest : public NodeLifecycleTest {
protected:
    void SetUp() override {
        NodeLifecycleTest::SetUp();
        // Nodes ask for a container only when a component is first added, so installing the
        // factory after the tree is built is early enough.
        setNodeComponentContainerFactory([this](Node* owner) {
            ++made;
            return new FakeContainer(journal, owner);
        });
    }
    void TearDown() override {
        // The tree goes first, since its containers still write to the journal. The factory is
        // then cleared because it captures this fixture and would outlive it.
        NodeLifecycleTest::TearDown();
        setNodeComponentContainerFactory(nullptr);
    }
    // Turns a number into a pointer that serves as an identity and must not be dereferenced. The
    // fake container names it by that number, so component(5) is found as \"5\".
    static Component* component(uintptr_t id) { return reinterpret_cast<Component*>(id); }
    int made = 0;
};

TEST_F(NodeComponentsTest, AddingMakesTheContainerOnceAndSchedulesTheUpdateEvenWhenRefused) {
    EXPECT_EQ(a->getComponent("1"), nullptr);
    EXPECT_FALSE(a->removeComponent("1"));
    EXPECT_EQ(made, 0) << "lookups make no container";

    EXPECT_TRUE(a->addComponent(component(1)));
    // The same pointer gives the same name, so the container refuses it; it is still the container
    // made by the first add.
    EXPECT_FALSE(a->addComponent(component(1)));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(a->getComponent("1"), component(1));

    p->onEnter();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "container.onEnter"), 1);
    journal.clear();
    frame(0.1f);
    // The node's own update is journalled before it visits the container.
    EXPECT_EQ(joined(journal), "a.update, container.visit");

    EXPECT_TRUE(a->removeComponent(component(1)));
    journal.clear();
    frame(0.1f);
    EXPECT_EQ(joined(journal), "a.update") << "the update stays scheduled, the empty container is not visited";
    p->onExit();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "container.onExit"), 0) << "empty: not told";

    // Adding schedules the update again if need be, and emptying the container takes it off, so
    // the frame after onEnter has nothing to call.
    a->addComponent(component(2));
    a->removeAllComponents();
    p->onEnter();
    journal.clear();
    frame(0.1f);
    EXPECT_EQ(joined(journal), "") << "removeAll unscheduled the update";
}

TEST_F(NodeComponentsTest, TheDestructorEmptiesThenDeletesTheContainer) {
    RecordingNode* node = newNode("n");
    node->addComponent(component(5));
    // Clears the entry from adding, so that only the destructor's calls remain. The order matters
    // because removeAll is called on the container that is then deleted.
    journal.clear();
    node->release();
    EXPECT_EQ(joined(journal), "container.removeAll, container.deleted");
}

TEST_F(NodeLifecycleTest, WithoutAContainerAddComponentAnswersFalseButStillSchedules) {
    // The factory may answer null. The node then has nowhere to put the component and returns
    // false, but its update is scheduled all the same.
    setNodeComponentContainerFactory([](Node*) -> NodeComponentContainer* { return nullptr; });
    p->onEnter();
    EXPECT_FALSE(a->addComponent(reinterpret_cast<Component*>(1)));
    // Reset by hand, because this fixture, unlike NodeComponentsTest, does not clear the factory
    // in TearDown.
    setNodeComponentContainerFactory(nullptr);
    journal.clear();
    frame(0.1f);
    EXPECT_EQ(joined(journal), "a.update");
}

} // namespace
