// The action manager driven by a headless Director on a hand-moved clock:
// its place in the frame, records and their paused flag, actions that stop,
// remove or add actions (their own or others') while they run, nodes that
// only the manager still holds, removal by tag and flags, pausing everything
// and resuming it, and what a removal leaves behind.

#include "kite/2d/ActionCallFunc.h"
#include "kite/2d/ActionFade.h"
#include "kite/2d/ActionInstant.h"
#include "kite/2d/ActionManager.h"
#include "kite/2d/ActionRepeat.h"
#include "kite/2d/ActionSequence.h"
#include "kite/base/Scheduler.h"

#include "ActionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kite2d;
using kitetest::ActionFrameTest;
using kitetest::joined;
using kitetest::RecordingAction;
using kitetest::TestNode;

namespace {

using ActionManagerTest = ActionFrameTest;

TEST_F(ActionManagerTest, TheDirectorsManagerRunsBeforeEveryGameUpdateAndNotWhilePaused) {
    ASSERT_NE(manager, nullptr);
    TestNode* target = runningNode();
    target->runAction(RecordingAction::create(10.0f, &journal, "a"));
    // The callback is registered under `this` and writes to the fixture's journal. It shares the
    // journal with the recorder, so the lines show which of the two runs first in each frame.
    director->getScheduler()->schedulePerFrame([this](float) { journal.push_back("game"); }, this,
                                               Scheduler::PRIORITY_NON_SYSTEM_MIN, false);
    // Frame lengths are in milliseconds: 250 ms of a 10 s action are 0.25 / 10 = 0.025. The first
    // frame starts the clock and yields 0.
    frames(2, 250);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.update:0", "game", "a.update:0.025", "game"}))
        << joined(journal);

    journal.clear();
    director->pause();
    frames(3, 250);
    director->resume();
    // Had this 250 ms frame counted, the action would now be at 0.05; staying at 0.025 shows the
    // zero step. The game callback was silent during the pause too, since the journal holds a
    // single "game".
    frame(250);
    // The paused frames moved nothing; resuming starts with a zero step.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.update:0.025", "game"})) << joined(journal);
    // Removes the callback before the fixture it refers to is destroyed.
    director->getScheduler()->unscheduleAllForTarget(this);
}

TEST_F(ActionManagerTest, ANodeThatIsNotRunningGetsAPausedRecordUntilItEnters) {
    // The node is not in the running scene, so runAction creates its record paused. The action is
    // started at once all the same, which is why "a.start" appears while no update does.
    TestNode* target = node();
    target->runAction(RecordingAction::create(1.0f, &journal, "a"));
    // A later action does not change the record's flag.
    manager->addAction(RecordingAction::create(1.0f, &journal, "b"), target, false);
    frames(2, 100);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "b.start"})) << joined(journal);

    // Adopting the node into the running scene makes it enter, and that resumes the record with
    // both actions. Their first step is still the uncounted one, so the waiting time is not made
    // up for: progress begins at 0 and reaches 0.25 one frame later.
    scene->adopt(target); // enters: resume
    frames(2, 250);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "b.start", "a.update:0", "b.update:0", "a.update:0.25",
                                                 "b.update:0.25"}))
        << joined(journal);
}

TEST_F(ActionManagerTest, RecordsAreSteppedInTheOrderTheyFirstGotAnAction) {
    TestNode* first = runningNode("first");
    TestNode* second = runningNode("second");
    // The second node gets its action first, so its record comes first, whatever order the nodes
    // were created in. Its later action s2 joins that existing record and is therefore stepped
    // before f1.
    second->runAction(RecordingAction::create(1.0f, &journal, "s1"));
    first->runAction(RecordingAction::create(1.0f, &journal, "f1"));
    second->runAction(RecordingAction::create(1.0f, &journal, "s2"));
    journal.clear();
    frame(100);
    EXPECT_EQ(journal, (std::vector<std::string>{"s1.update:0", "s2.update:0", "f1.update:0"})) << joined(journal);
    // Counts actions over all records (2 + 1), not records.
    EXPECT_EQ(manager->getNumberOfRunningActions(), 3);
}

TEST_F(ActionManagerTest, AnActionThatStopsItsOwnNodeFinishesItsStepAndTheRecordGoesAfterItsTurn) {
    TestNode* target = runningNode();
    TestNode* other = runningNode("other");
    auto* later = RecordingAction::create(1.0f, &journal, "later");
    // The manager drops its reference when the action is removed, so the test needs its own to
    // read the target afterwards.
    later->retain(); // looked at after its removal
    // Declared before the assignment so that the lambda can capture the variable by reference. The
    // callback reads it during a later frame, when it already points to the action.
    CallFunc* self = nullptr;
    self = CallFunc::create([&] {
        journal.push_back("callback");
        // Removes the action that is executing right now. The record's list is empty after this,
        // but the manager is still in the middle of it, so the record itself can go after this
        // turn and no sooner.
        target->stopAllActions();
        // Still alive after its removal: the manager holds it until the step
        // returns (ASan would see a use after free here otherwise).
        journal.push_back("tag " + std::to_string(self->getTag()));
    });
    self->setTag(7);
    target->runAction(self);
    target->runAction(later);
    other->runAction(RecordingAction::create(1.0f, &journal, "other"));
    journal.clear();

    frame(100);
    // `later` was removed with the rest before its turn; the other node runs on.
    EXPECT_EQ(journal, (std::vector<std::string>{"callback", "tag 7", "other.update:0"})) << joined(journal);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);
    // Stop clears an action's target, as a finished action shows further down. The target still
    // being set means that removal skipped stop.
    EXPECT_EQ(later->getTarget(), target) << "removed without stop";
    later->release();
    // A step of the next frame proves that the loop over the records was not disturbed by one of
    // them vanishing.
    frame(100);
    EXPECT_EQ(journal.back(), "other.update:0.1");
}

TEST_F(ActionManagerTest, AnActionThatStopsItsNodeAndAddsAnotherKeepsTheRecordWithTheNewAction) {
    TestNode* target = runningNode();
    auto* replacement = RecordingAction::create(1.0f, &journal, "new");
    // The list is emptied and refilled within one callback. The manager must look at the list
    // again after the step and keep the record, or the new action would be lost with it.
    target->runAction(CallFunc::create([&] {
        target->stopAllActions();
        target->runAction(replacement);
    }));
    frame(100);
    // Started at once; it took the emptied list's first slot, which this
    // turn has passed, so its first step comes with the next frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"new.start"})) << joined(journal);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 1);
    // The new action's first step is the uncounted one, so two frames of 500 ms bring it to 0.5
    // and not to its end.
    frames(2, 500);
    EXPECT_EQ(journal, (std::vector<std::string>{"new.start", "new.update:0", "new.update:0.5"})) << joined(journal);
}

TEST_F(ActionManagerTest, AnActionAddedDuringAStepRunsInTheSameUpdate) {
    TestNode* target = runningNode();
    TestNode* other = runningNode("other");
    // In contrast to the test before, the running action is still in the list when "own" is added,
    // so "own" takes a slot behind it that this turn has yet to reach. The other node's record is
    // likewise appended behind the current one.
    target->runAction(CallFunc::create([&] {
        target->runAction(RecordingAction::create(1.0f, &journal, "own"));
        other->runAction(RecordingAction::create(1.0f, &journal, "other"));
    }));
    frame(100);
    // Both are started at once; the new record comes after this one.
    EXPECT_EQ(journal, (std::vector<std::string>{"own.start", "other.start", "own.update:0", "other.update:0"}))
        << joined(journal);
}

TEST_F(ActionManagerTest, RemovingTheActionBeforeTheCurrentOneSkipsNothing) {
    TestNode* target = runningNode();
    auto* first = RecordingAction::create(1.0f, &journal, "first");
    target->runAction(first);
    // The callback sits in slot 1 and removes slot 0, which moves everything behind it forward by
    // one. Unless the manager moves its position back too, "third" slips into the slot already
    // handled and misses this frame.
    target->runAction(CallFunc::create([&] { manager->removeAction(first); }));
    target->runAction(RecordingAction::create(1.0f, &journal, "third"));
    journal.clear();
    frame(100);
    EXPECT_EQ(journal, (std::vector<std::string>{"first.update:0", "third.update:0"})) << joined(journal);
    frame(100);
    EXPECT_EQ(journal.back(), "third.update:0.1");
    // The finished callback action has left the record as well, so "third" alone remains.
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 1);
}

TEST_F(ActionManagerTest, ANodeThatOnlyItsRecordHoldsIsDestroyedByTheNextUpdatePausedOrNot) {
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused record" : "running record");
        // The list of destroyed nodes is shared by both passes, so it is emptied before each.
        kitetest::destroyedNodes().clear();
        auto* loose = new TestNode("loose");
        // The action repeats forever, so the node can't go because its action finished; it goes
        // because the record's reference is the last one. The recorder gets no journal, since just
        // the node's end matters.
        manager->addAction(RepeatForever::create(RecordingAction::create(1.0f, nullptr, "r")), loose, paused);
        // new gives one reference and the record adds a second; after this release the record's is
        // left. The node must survive until the next update, which the check before the frame pins
        // down.
        loose->release(); // the record holds the only reference now
        EXPECT_TRUE(kitetest::destroyedNodes().empty());
        frame(16);
        EXPECT_EQ(kitetest::destroyedNodes(), std::vector<std::string>{"loose"});
        EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    }
}

TEST_F(ActionManagerTest, RemovalByTagAndByFlags) {
    struct Case {
        const char* name;
        // A plain function pointer is enough: the lambdas in the table capture nothing and get the
        // manager and the node as arguments.
        void (*remove)(ActionManager*, Node*);
        std::vector<std::string> kept;
    };
    // For flags, one shared bit is enough to match. 0b010 hits B (0b010) and C (0b110), leaving A
    // and D; 0b101 hits A (0b001), C and D (0b100), leaving B. Flags 0 share no bit with anything
    // and remove nothing.
    const std::vector<Case> cases = {
        {"all with tag 1", [](ActionManager* m, Node* n) { m->removeAllActionsByTag(1, n); }, {"C", "D"}},
        {"first with tag 1", [](ActionManager* m, Node* n) { m->removeActionByTag(1, n); }, {"B", "C", "D"}},
        {"tag not present", [](ActionManager* m, Node* n) { m->removeAllActionsByTag(5, n); }, {"A", "B", "C", "D"}},
        {"flags 0b010", [](ActionManager* m, Node* n) { m->removeActionsByFlags(0b010, n); }, {"A", "D"}},
        {"flags 0b101", [](ActionManager* m, Node* n) { m->removeActionsByFlags(0b101, n); }, {"B"}},
        {"flags 0", [](ActionManager* m, Node* n) { m->removeActionsByFlags(0, n); }, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNode* target = runningNode();
        // tag, flags: A(1, 0b001), B(1, 0b010), C(2, 0b110), D(-1, 0b100)
        const std::vector<std::pair<int, unsigned>> marks = {{1, 0b001}, {1, 0b010}, {2, 0b110}, {-1, 0b100}};
        std::vector<RecordingAction*> actions;
        for (size_t i = 0; i < marks.size(); ++i) {
            auto* action = RecordingAction::create(1.0f, nullptr, std::string(1, char('A' + i)));
            action->setTag(marks[i].first);
            action->setFlags(marks[i].second);
            target->runAction(action);
            // Without this reference a removed action could be gone when its updates are read
            // below.
            action->retain(); // read after its removal
            actions.push_back(action);
        }
        // Both lookups are made before the removal, so a wrong tag or a missing action shows up as
        // a setup error and not as a failed removal.
        EXPECT_EQ(manager->getNumberOfRunningActionsInTargetByTag(target, 1), 2u);
        EXPECT_EQ(manager->getActionByTag(2, target), actions[2]);
        c.remove(manager, target);
        // The survivors, in order: the actions still stepped.
        frame(16);
        std::vector<std::string> kept;
        // A surviving action has received update(0) from this one frame; a removed one has an
        // empty list. Walking the actions in creation order gives `kept` the same order as the
        // table.
        for (RecordingAction* action : actions)
            if (!action->updates.empty())
                kept.push_back(action->name());
        EXPECT_EQ(kept, c.kept);
        // Empties the manager before the next case, then gives back the references taken above.
        manager->removeAllActionsFromTarget(target);
        for (RecordingAction* action : actions)
            action->release();
    }
}

TEST_F(ActionManagerTest, PausingEverythingAndResumingTheResultRestoresExactlyTheRunningTargets) {
    TestNode* a = runningNode("a");
    TestNode* b = runningNode("b");
    TestNode* c = runningNode("c");
    for (TestNode* n : {a, b, c})
        n->runAction(RecordingAction::create(10.0f, &journal, n->name()));
    // b is paused by hand before everything is paused. The returned list must leave it out, or
    // resuming that list would wake a node that was meant to stay paused.
    manager->pauseTarget(b);
    Vector<Node*> paused = manager->pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 2);
    EXPECT_EQ(paused.at(0), a);
    EXPECT_EQ(paused.at(1), c);
    journal.clear();
    frame(100);
    EXPECT_TRUE(journal.empty()) << joined(journal);
    manager->resumeTargets(paused);
    frame(100);
    // These are the first steps a and c ever get, hence progress 0; b writes nothing, so it is
    // still paused.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.update:0", "c.update:0"})) << joined(journal);
}

TEST_F(ActionManagerTest, StoppingAFadeLeavesTheOpacityWhereItWasAndTheNextFadeStartsThere) {
    TestNode* target = runningNode();
    target->setOpacity(0);
    // The fade runs from 0 to 255 over a second, so the 500 ms frame lands on 127.5. The 16 ms
    // frame before it does not count towards that.
    target->runAction(FadeIn::create(1.0f));
    frame(16); // starts the fade's clock
    frame(500);
    EXPECT_EQ(target->getOpacity(), 127); // 127.5 truncated
    target->stopAllActions();
    // The time passing here would take a fade that was still running to its end, so the unchanged
    // 127 shows that it is gone.
    frame(500);
    EXPECT_EQ(target->getOpacity(), 127) << "no stop, no final update";
    // The new fade takes the present opacity as its start. Its first step writes 127 again, and
    // half way to 0 the value is 63.5, truncated to 63; starting from 255 it would have jumped
    // upwards first.
    target->runAction(FadeOut::create(1.0f));
    frame(16);
    EXPECT_EQ(target->getOpacity(), 127);
    frame(500);
    EXPECT_EQ(target->getOpacity(), 63); // 127 - 63.5
}

TEST_F(ActionManagerTest, ManyActionsOnOneNodeAreSteppedInTheOrderTheyWereAdded) {
    TestNode* target = runningNode();
    std::vector<std::string> expected;
    for (int i = 0; i < 21; ++i) { // past two doublings of the first four slots
        // The expected lines are built in the same loop as the actions, so the comparison checks
        // the order, and that growing the list neither drops nor doubles an entry.
        target->runAction(RecordingAction::create(1.0f, &journal, "a" + std::to_string(i)));
        expected.push_back("a" + std::to_string(i) + ".update:0");
    }
    journal.clear();
    frame(16);
    EXPECT_EQ(journal, expected) << joined(journal);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 21);
}

TEST_F(ActionManagerTest, NullArgumentsAndUnknownTargetsAreIgnored) {
    TestNode* target = runningNode();
    TestNode* stranger = node("stranger");
    auto* action = RecordingAction::create(1.0f, &journal, "a");
    // An action without a node, or a node without an action, must neither create a record nor
    // start anything: the count stays 0 and no "a.start" is written.
    manager->addAction(nullptr, target, false);
    manager->addAction(action, nullptr, false);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(journal.empty()) << joined(journal);
    manager->removeAction(nullptr);
    // From here on the manager holds no record at all, so each call below has either a null
    // argument or a target it can't find, and none may crash or create a record.
    manager->removeAction(action); // never added
    manager->removeAllActionsFromTarget(nullptr);
    manager->removeAllActionsFromTarget(stranger);
    manager->removeActionByTag(1, nullptr);
    manager->removeAllActionsByTag(1, stranger);
    manager->removeActionsByFlags(1, nullptr);
    manager->pauseTarget(stranger);
    manager->resumeTarget(nullptr);
    // Queries answer with null or 0 for such targets, so callers need no check of their own
    // beforehand.
    EXPECT_EQ(manager->getActionByTag(1, stranger), nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(nullptr), 0);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTargetByTag(stranger, -1), 0u);
}

TEST_F(ActionManagerTest, ADoneActionIsStoppedAndReleasedAndItsRecordGoes) {
    TestNode* target = runningNode();
    auto* action = RecordingAction::create(0.5f, &journal, "a");
    // Keeps the action readable after the manager has let it go.
    action->retain();
    target->runAction(action);
    EXPECT_EQ(target->getReferenceCount(), 3u); // fixture, scene, record
    // The 0.5 s action is at 0, 0.5 and 1 after the three frames. In the third it is done, so the
    // same update stops it, removes it and drops the emptied record.
    frames(3, 250);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.update:0", "a.update:0.5", "a.update:1", "a.stop"}))
        << joined(journal);
    // The one reference left is the test's. Both the manager's and the one create handed to the
    // autorelease pool are gone by now.
    EXPECT_EQ(action->getReferenceCount(), 1u);
    // Stop clears the target while the original target is kept, so code can still ask which node a
    // finished action ran on.
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), target);
    EXPECT_EQ(target->getReferenceCount(), 2u) << "the record let the node go";
    action->release();
}

using ActionManagerLifetimeTest = kitetest::ActionUnitTest;

TEST_F(ActionManagerLifetimeTest, DestroyingTheManagerReleasesEveryActionAndNode) {
    // This manager belongs to no director and runs no frame. The test holds its single reference,
    // so the release below destroys it with an action still running in it.
    auto* manager = new ActionManager();
    std::vector<std::string> journal;
    auto* action = RecordingAction::create(1.0f, &journal, "a");
    action->retain();
    manager->addAction(action, target, false);
    EXPECT_EQ(target->getReferenceCount(), 2u);
    manager->release();
    EXPECT_EQ(target->getReferenceCount(), 1u);
    // No frame has run here, so the autorelease pool still holds its reference, unlike in the test
    // of the finished action.
    EXPECT_EQ(action->getReferenceCount(), 2u); // the test and the pool
    action->release();
}

// The node side: runAction, stopAllActions, cleanup and leaving the parent.
TEST_F(ActionManagerTest, ANodeLeavingItsParentWithCleanupLosesItsActionsWithoutItKeepsThemPaused) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        TestNode* parent = runningNode("parent");
        // The parent is already running, so adopting the child makes it enter as well, and its
        // record below starts unpaused. That way the silence after the removal is due to leaving
        // the parent.
        auto* child = new TestNode("child");
        parent->adopt(child);
        child->release();
        child->retain(); // the test's own, to look at it afterwards
        child->runAction(RecordingAction::create(1.0f, &journal, "a"));
        EXPECT_TRUE(child->isRunning());
        child->removeFromParentAndCleanup(cleanup);
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_FALSE(child->isRunning());
        EXPECT_TRUE(parent->getChildren().empty());
        // With cleanup the record goes along with its action. Without it the action stays in the
        // manager but paused, so a node put back later can go on where it was; the frame below
        // must move neither.
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(child), cleanup ? 0 : 1);
        journal.clear();
        frame(16);
        EXPECT_TRUE(journal.empty()) << joined(journal);
        // Removes the action that the pass without cleanup leaves behind. It comes before the
        // release because the child must still be alive for the call.
        child->stopAllActions();
        child->release();
    }
}

} // namespace
