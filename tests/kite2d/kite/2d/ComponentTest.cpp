// Components in a node's real container on a headless Director: the
// add/remove rules with their hooks and references, the node's per-frame
// update that runs them, and updates that add or remove components or drop
// the last reference to their node.

#include "kite/2d/Component.h"
#include "kite/2d/ComponentContainer.h"
#include "kite/base/Scheduler.h"

#include "NodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace kite2d;
using namespace nodetest;

namespace {

// Notes "<name>.<hook>" for every hook and its destruction.
class RecordingComponent : public Component {
public:
    // The container files components by name, so the name is set here, before a test can add one.
    RecordingComponent(Journal& journal, const std::string& name) : _journal(journal) { setName(name); }
    // Calling getName() here is sound because the Component base is still whole while this
    // destructor body runs.
    ~RecordingComponent() override { note("destroyed"); }

    void update(float delta) override {
        // The line is written before the hook runs, so whatever the hook causes appears after
        // "<name>.update" in the journal.
        note("update");
        lastDelta = delta;
        if (onUpdate)
            onUpdate();
    }
    void onEnter() override {
        note("onEnter");
        if (onEnterHook)
            onEnterHook();
    }
    void onExit() override { note("onExit"); }
    // The owner is read at the moment of the call, so the line itself shows whether it was set by
    // then; "null" stands for no owner.
    void onAdd() override { note(std::string("onAdd:") + (getOwner() ? getOwner()->getName() : "null")); }
    void onRemove() override { note(std::string("onRemove:") + (getOwner() ? getOwner()->getName() : "null")); }

    void note(const std::string& what) { _journal.push_back(getName() + "." + what); }

    float lastDelta = 0.0f;
    // Optional actions run inside update and onEnter. A test may set one to nullptr between frames
    // to switch it off.
    std::function<void()> onUpdate;
    std::function<void()> onEnterHook;

private:
    // Held by reference and written to even from the destructor, so the journal must outlive the
    // component.
    Journal& _journal;
};

class ComponentTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        node = newNode("n");
    }
    void TearDown() override {
        // A test that gives up the node's last reference must set node to nullptr, or it would be
        // released twice here.
        if (node) {
            // A node still running is made to exit before the reference goes, so a test may end
            // without calling onExit itself.
            if (node->isRunning())
                node->onExit();
            node->release();
        }
        DirectorTest::TearDown();
    }
    // One reference, owned by the test until it hands it to a container.
    RecordingComponent* newComponent(const std::string& name) { return new RecordingComponent(journal, name); }
    // Steps the scheduler directly by dt seconds, which makes one frame without drawing anything.
    void frame(float dt) { director->getScheduler()->update(dt); }
    // The journal lines ending in suffix, in their order: ".update" keeps "n.update" and
    // "c.update". The size test comes first because the subtraction is unsigned and would wrap for
    // a line shorter than the suffix.
    Journal only(const std::string& suffix) const {
        Journal lines;
        for (const std::string& line : journal)
            if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                lines.push_back(line);
        return lines;
    }

    RecordingNode* node = nullptr;
};

TEST_F(ComponentTest, ANewComponentIsEnabledNamelessAndOwnerless) {
    Component* component = Component::create();
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->isEnabled());
    EXPECT_EQ(component->getName(), "");
    EXPECT_EQ(component->getOwner(), nullptr);
    EXPECT_TRUE(component->serialize(nullptr));
    component->setEnabled(false);
    EXPECT_FALSE(component->isEnabled()) << "stored";
}

TEST_F(ComponentTest, AddFilesByNameOnceAndRemoveGivesTheReferenceBack) {
    RecordingComponent* first = newComponent("layout");
    RecordingComponent* second = newComponent("layout");

    // A new component counts one reference, the test's; a successful add makes it two and a remove
    // brings it back to one.
    ASSERT_TRUE(node->addComponent(first));
    EXPECT_EQ(first->getOwner(), node);
    EXPECT_EQ(first->getReferenceCount(), 2u) << "the container holds one";
    EXPECT_EQ(joined(journal), "layout.onAdd:n") << "owner set before onAdd";

    journal.clear();
    // A refused add must leave no trace: no hook, no extra reference and no owner, so the caller
    // still owns the component alone.
    EXPECT_FALSE(node->addComponent(second)) << "the name is taken";
    EXPECT_EQ(joined(journal), "");
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(node->getComponent("layout"), first);
    EXPECT_EQ(first->getReferenceCount(), 2u) << "the first stays, retained once";

    // Both are called "layout", so a removal by pointer that looked at the name alone would take
    // out first instead.
    EXPECT_FALSE(node->removeComponent(second)) << "another component under the held name";
    EXPECT_EQ(node->getComponent("layout"), first);
    EXPECT_FALSE(node->removeComponent("nothing"));
    EXPECT_FALSE(node->addComponent(nullptr));

    EXPECT_TRUE(node->removeComponent(first));
    EXPECT_EQ(joined(journal), "layout.onRemove:n") << "onRemove still sees its owner";
    EXPECT_EQ(first->getOwner(), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(node->getComponent("layout"), nullptr);

    journal.clear();
    // Both are back to a single reference, so these releases destroy them at once.
    first->release();
    second->release();
    EXPECT_EQ(joined(journal), "layout.destroyed, layout.destroyed");
}

TEST_F(ComponentTest, TheUpdateRunsTheComponentsAndOnlyRemoveAllUnschedulesIt) {
    node->onEnter();
    RecordingComponent* c = newComponent("c");
    node->addComponent(c);
    // From here the container holds the last reference: c is valid until it is removed, and must
    // not be touched after that.
    c->release();

    journal.clear();
    frame(0.25f);
    // The node's own update comes first, then its components', with the same delta.
    EXPECT_EQ(joined(journal), "n.update, c.update");
    EXPECT_FLOAT_EQ(c->lastDelta, 0.25f);

    journal.clear();
    EXPECT_TRUE(node->removeComponent("c"));
    EXPECT_EQ(joined(journal), "c.onRemove:n, c.destroyed") << "the container held the last reference";
    journal.clear();
    frame(0.25f);
    EXPECT_EQ(joined(journal), "n.update") << "removing the last component leaves the update scheduled";

    RecordingComponent* d = newComponent("d");
    RecordingComponent* e = newComponent("e");
    node->addComponent(d);
    node->addComponent(e);
    // e now belongs to the container alone while the test keeps a reference to d, so
    // removeAllComponents must destroy e and leave d alive with one reference.
    e->release();
    journal.clear();
    node->removeAllComponents();
    // Sorted so that the order in which the container empties itself does not matter.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(joined(journal), "d.onRemove:n, e.destroyed, e.onRemove:n");
    EXPECT_EQ(d->getOwner(), nullptr);
    EXPECT_EQ(d->getReferenceCount(), 1u);
    d->release();

    journal.clear();
    frame(0.25f);
    // Even the node's own "n.update" is gone, unlike after removeComponent above.
    EXPECT_EQ(joined(journal), "") << "removeAll unscheduled the update";
}

TEST_F(ComponentTest, EnterAndExitReachTheComponentsAndTheNodeDestructorReleasesThem) {
    RecordingComponent* c = newComponent("c");
    node->addComponent(c);
    c->release();
    journal.clear();

    node->onEnter();
    node->onExit();
    // The node's line precedes its component's on the way out as well as on the way in.
    EXPECT_EQ(joined(journal), "n.onEnter, c.onEnter, n.onExit, c.onExit");

    journal.clear();
    node->release();
    node = nullptr;
    // The destructor still runs onRemove, and the owner's name can still be read there.
    EXPECT_EQ(joined(journal), "c.onRemove:n, c.destroyed");
}

TEST_F(ComponentTest, AnUpdateMayRemoveAndAddComponents) {
    node->onEnter();
    RecordingComponent* killer = newComponent("killer");
    RecordingComponent* victim = newComponent("victim");
    node->addComponent(killer);
    node->addComponent(victim);
    killer->release();
    victim->release();
    // Held only by the container: removing it during the walk must not leave
    // the walk with a dangling pointer (ASan sees it if it does).
    bool killerRan = false;
    // killerRan is captured by reference and outlives the frame below. The newcomer is released
    // after the add, so the container alone holds it.
    killer->onUpdate = [this, &killerRan] {
        node->removeComponent("victim");
        RecordingComponent* newcomer = newComponent("newcomer");
        node->addComponent(newcomer);
        newcomer->release();
        killerRan = true;
    };

    journal.clear();
    frame(0.1f);
    ASSERT_TRUE(killerRan);
    // Gives the position of a line, or end() if it is missing. Comparing two positions tells which
    // came first, as long as the journal does not change in between.
    auto at = [this](const std::string& line) { return std::find(journal.begin(), journal.end(), line); };
    ASSERT_NE(at("victim.onRemove:n"), journal.end()) << joined(journal);
    ASSERT_NE(at("victim.destroyed"), journal.end()) << joined(journal);
    // The order of the walk is left open: a victim visited before the killer has a rightful update
    // line, which must then precede its removal.
    EXPECT_TRUE(at("victim.update") == journal.end() || at("victim.update") < at("victim.onRemove:n"))
        << "a removed component is not updated: " << joined(journal);
    EXPECT_GT(at("victim.destroyed"), at("killer.update")) << "kept alive until the walk is over";
    EXPECT_EQ(at("newcomer.update"), journal.end()) << "an added component waits for the next frame";

    // Left in place, the hook would make a second newcomer, whose name is taken.
    killer->onUpdate = nullptr;
    journal.clear();
    frame(0.1f);
    // The node, the killer and the newcomer.
    EXPECT_EQ(only(".update").size(), 3u) << joined(journal);
    EXPECT_NE(at("newcomer.update"), journal.end()) << joined(journal);
}

TEST_F(ComponentTest, AnEnterHookMayRemoveAnotherComponent) {
    RecordingComponent* first = newComponent("first");
    RecordingComponent* second = newComponent("second");
    node->addComponent(first);
    node->addComponent(second);
    first->release();
    second->release();
    first->onEnterHook = [this] { node->removeComponent("second"); };
    // The hooks mirror each other, so the test holds whichever component enters first: that one
    // removes the other before its turn.
    second->onEnterHook = [this] { node->removeComponent("first"); };

    journal.clear();
    node->onEnter();
    const auto entered = std::count(journal.begin(), journal.end(), "first.onEnter") +
                         std::count(journal.begin(), journal.end(), "second.onEnter");
    EXPECT_EQ(entered, 1) << "whichever goes first removes the other: " << joined(journal);
    // The survivor is still held by the container, so one destruction is the full count.
    EXPECT_EQ(only(".destroyed").size(), 1u) << joined(journal);
}

TEST_F(ComponentTest, AnUpdateThatDropsTheLastReferenceToItsNodeFinishesTheWalkFirst) {
    node->onEnter();
    bool destroyedDuringWalk = false;
    int updates = 0;
    RecordingComponent* dropper = newComponent("dropper");
    RecordingComponent* other = newComponent("other");
    node->addComponent(dropper);
    node->addComponent(other);
    dropper->release();
    other->release();
    // The node is held by the test alone: the dropper gives that reference
    // away in the middle of the walk.
    RecordingNode* held = node;
    // held is copied because node is cleared first; TearDown then finds nullptr and does not
    // release again.
    dropper->onUpdate = [&, held] {
        node = nullptr;
        held->release();
    };
    // If other runs after the dropper, this sees whether the node outlived the dropped reference;
    // if it runs before, the count of updates still has to come to one.
    auto counting = [&, this] {
        ++updates;
        // Had the node gone, its destructor would have removed the components.
        destroyedDuringWalk = destroyedDuringWalk || !only(".onRemove:n").empty();
    };
    other->onUpdate = counting;

    journal.clear();
    frame(0.1f);
    EXPECT_EQ(updates, 1) << joined(journal);
    EXPECT_FALSE(destroyedDuringWalk);
    EXPECT_EQ(node, nullptr);
    ASSERT_FALSE(journal.empty());
    // The four removal lines must be the very last ones, so an update after them would show up
    // here. Sorting hides the order among the two components.
    std::sort(journal.end() - 4, journal.end());
    EXPECT_EQ(joined(Journal(journal.end() - 4, journal.end())),
              "dropper.destroyed, dropper.onRemove:n, other.destroyed, other.onRemove:n")
        << "the node and its components go once the walk is over: " << joined(journal);

    journal.clear();
    frame(0.1f);
    EXPECT_EQ(joined(journal), "") << "the destroyed node left the scheduler";
}

TEST(ComponentContainerTest, DeletingTheContainerReleasesWhatItStillHolds) {
    Journal journal;
    // Used without a node, so the hooks see no owner and visit() is called by hand in place of a
    // node's update.
    auto* container = new ComponentContainer(nullptr);
    auto* c = new RecordingComponent(journal, "c");
    ASSERT_TRUE(container->add(c));
    c->release();
    EXPECT_EQ(container->size(), 1u);
    container->visit(0.1f);
    EXPECT_EQ(joined(journal), "c.onAdd:null, c.update") << "no owner to retain";
    journal.clear();
    delete container;
    // Deleting the container releases the component without calling onRemove, whereas a node's
    // destructor does call it.
    EXPECT_EQ(joined(journal), "c.destroyed");
}

} // namespace
