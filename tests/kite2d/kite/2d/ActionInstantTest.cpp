// Instant actions through the action manager and inside composites:
// visibility, RemoveSelf with and without cleanup, the flips on a plain node
// (refused with a log line) and through the sprite seam, Place, and the
// callback actions with their selector targets, objects and copies.

#include "kite/2d/ActionCallFunc.h"
#include "kite/2d/ActionInstant.h"
#include "kite/2d/ActionRepeat.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/SpriteFlipping.h"

#include "ActionTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace kite2d;
using kitetest::ActionFrameTest;
using kitetest::joined;
using kitetest::RecordingAction;
using kitetest::TestNode;

namespace {

using InstantTest = ActionFrameTest;

TEST_F(InstantTest, ARunInstantActionActsOnTheNextFrameAndIsGone) {
    TestNode* target = runningNode();
    target->setVisible(false);
    target->runAction(Show::create());
    // runAction only queues the action; nothing changes until the manager's next frame.
    EXPECT_FALSE(target->isVisible());
    frame(16);
    EXPECT_TRUE(target->isVisible());
    // The action is dropped within the same frame that ran it, with no further frame needed.
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);
}

TEST_F(InstantTest, ASequenceOfShowAndACallbackRunsBothOnItsFirstStep) {
    TestNode* target = runningNode();
    target->setVisible(false);
    int calls = 0;
    bool visibleInCallback = false;
    // The callback captures locals by reference, which works because it runs inside frame(), while
    // they are still in scope. Reading the visibility there proves the order: Show has acted
    // before the callback is called.
    target->runAction(Sequence::create(Show::create(), CallFunc::create([&] {
                                           ++calls;
                                           visibleInCallback = target->isVisible();
                                       }),
                                       nullptr));
    frame(16);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(visibleInCallback);
    // Extra frames show that the finished sequence is not stepped again.
    frames(3, 16);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);
}

TEST_F(InstantTest, VisibilityActionsAndTheirReverses) {
    TestNode* target = runningNode();
    // The node starts visible, so one toggle hides it. Each action gets its own frame, since the
    // next check depends on the state it leaves.
    target->runAction(ToggleVisibility::create());
    frame(16);
    EXPECT_FALSE(target->isVisible());
    target->runAction(ToggleVisibility::create()->reverse());
    frame(16);
    EXPECT_TRUE(target->isVisible()) << "twice gives the original visibility";
    target->runAction(Show::create()->reverse());
    frame(16);
    EXPECT_FALSE(target->isVisible()) << "the reverse of Show is Hide";
    target->runAction(Hide::create()->reverse());
    frame(16);
    EXPECT_TRUE(target->isVisible());
}

TEST_F(InstantTest, RemoveSelfWithCleanupStopsTheNodesActionsThisOneIncluded) {
    TestNode* parent = runningNode("parent");
    auto* child = new TestNode("child");
    parent->adopt(child);
    // `new` gives one reference and adopt adds the parent's. Releasing ours means the test no
    // longer keeps the child alive, so its destruction can be observed.
    child->release(); // the parent holds it
    auto* after = RecordingAction::create(1.0f, &journal, "after");
    // Queued before `after`, so it has its turn first. The cleanup then takes `after` off the node
    // before it is ever stepped.
    child->runAction(
        Sequence::create(RemoveSelf::create(true), CallFunc::create([&] { journal.push_back("next"); }), nullptr));
    child->runAction(after);
    // Drops whatever was recorded while setting up, so the journal holds this one frame alone.
    journal.clear();
    frame(16);
    // The sequence finished its step (its callback ran); `after` was removed
    // before its turn; the child went with its record at the end of the turn.
    EXPECT_EQ(journal, (std::vector<std::string>{"next"})) << joined(journal);
    EXPECT_TRUE(parent->getChildren().empty());
    // The child must outlive the rest of its sequence even though the parent has let go, and be
    // destroyed by the end of the frame.
    EXPECT_EQ(kitetest::destroyedNodes(), std::vector<std::string>{"child"});
}

TEST_F(InstantTest, RemoveSelfWithoutCleanupKeepsTheActionsAndTheNodeGoesWhenOnlyTheyHoldIt) {
    TestNode* parent = runningNode("parent");
    auto* child = new TestNode("child");
    parent->adopt(child);
    child->release();
    // With false the node is only taken from its parent; its actions stay registered, and through
    // them the manager still holds the node.
    child->runAction(RemoveSelf::create(false));
    child->runAction(RecordingAction::create(1.0f, &journal, "after"));
    journal.clear();
    frame(16);
    EXPECT_TRUE(parent->getChildren().empty());
    // Left its parent (paused, no longer running) but kept its actions, so
    // only its record held it: dropped after its turn.
    EXPECT_EQ(kitetest::destroyedNodes(), std::vector<std::string>{"child"});
    // Counts over all nodes, so the child's record is gone together with `after`, although that
    // action had a second to run.
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
}

TEST_F(InstantTest, FlipsOnAPlainNodeAreRefusedWithALogLine) {
    vltest::LogCapture capture(NONE);
    TestNode* target = runningNode();
    target->runAction(FlipX::create(true));
    target->runAction(FlipY::create(false));
    frame(16);
    // Each of the two actions logs one line, whether the flag is true or false. They still count
    // as finished, so a refused flip does not stay queued.
    EXPECT_EQ(capture.Count("is not a sprite"), 2u) << capture.Dump();
    EXPECT_TRUE(capture.Contains("Kite: FlipX::update error: the target ")) << capture.Dump();
    EXPECT_TRUE(capture.Contains("Kite: FlipY::update error: the target ")) << capture.Dump();
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);
}

// Stands in for the sprite kind: accepts one node.
class OneSprite : public SpriteFlipping {
public:
    // Stores a bare pointer without retaining it, so the node has to outlive this object.
    explicit OneSprite(Node* sprite) : _sprite(sprite) {}
    // Returning false means the node is not a sprite known here; nothing is recorded then, so
    // `calls` holds accepted flips only.
    bool setFlippedX(Node* target, bool flipped) override {
        if (target != _sprite)
            return false;
        calls.emplace_back("x", flipped);
        return true;
    }
    bool setFlippedY(Node* target, bool flipped) override {
        if (target != _sprite)
            return false;
        calls.emplace_back("y", flipped);
        return true;
    }
    // Axis and flag in the order of arrival, which lets the test check the sequence as well as the
    // values.
    std::vector<std::pair<std::string, bool>> calls;

private:
    Node* _sprite;
};

TEST_F(InstantTest, FlipsReachASpriteAndReverseToTheOppositeFlip) {
    TestNode* sprite = runningNode("sprite");
    OneSprite flipping(sprite);
    // Installs an object from this test's stack for every flip action, so it must be taken out
    // again before the test returns.
    setSpriteFlipping(&flipping);
    vltest::LogCapture capture(NONE);
    // All four are instant, so one frame runs the whole sequence. The reverse of a flip to true is
    // a flip to false on the same axis.
    sprite->runAction(Sequence::create(FlipX::create(true), FlipX::create(true)->reverse(), FlipY::create(true),
                                       FlipY::create(true)->reverse(), nullptr));
    frame(16);
    // Null brings back the built-in handler, which the last check asks directly. It comes before
    // the expectations, so a failure there cannot leave the local object installed.
    setSpriteFlipping(nullptr);
    EXPECT_EQ(flipping.calls,
              (std::vector<std::pair<std::string, bool>>{{"x", true}, {"x", false}, {"y", true}, {"y", false}}));
    EXPECT_FALSE(capture.Contains("not a sprite")) << capture.Dump();
    EXPECT_FALSE(spriteFlipping().setFlippedX(sprite, true)) << "the built-in answer knows no sprite";
}

TEST_F(InstantTest, PlaceMovesTheNodeAndItsCopiesPlaceTheSame) {
    TestNode* target = runningNode();
    Place* place = Place::create(Vec2(12, -3));
    place->retain(); // cloned after its sequence is gone
    // The one-second delay holds the sequence after the first Place, so the position seen after
    // one frame comes from that action and not from its reverse.
    target->runAction(Sequence::create(place, DelayTime::create(1.0f), place->reverse(), nullptr));
    // Set after runAction, so the later position can only come from the frame.
    target->setPosition(0, 0);
    frame(16);
    EXPECT_EQ(target->getPosition(), Vec2(12, -3));
    target->stopAllActions();
    target->setPosition(5, 5);
    target->runAction(place->clone());
    // The original is released before the clone runs, so the clone needs its own position value.
    place->release();
    frame(16);
    EXPECT_EQ(target->getPosition(), Vec2(12, -3));
}

// A selector target for the member-function forms.
class Receiver : public Ref {
public:
    // The four methods match the four selector forms: no argument, the node, the node with a raw
    // pointer, and an object. Each logs a distinct word, so the log shows which form was called
    // and with what.
    void plain() { log.push_back("plain"); }
    void withNode(Node* node) { log.push_back(node != nullptr ? "node" : "null"); }
    void withData(Node* node, void* data) {
        // The data is read as a C string, so whoever builds the action must pass zero-terminated
        // text.
        log.push_back(std::string(node != nullptr ? "node+" : "null+") + static_cast<const char*>(data));
    }
    void withObject(Ref* object) { log.push_back(object == expectedObject ? "object" : "other"); }
    std::vector<std::string> log;
    Ref* expectedObject = nullptr;
};

TEST_F(InstantTest, CallbackActionsCallWhatTheyHoldAndTheirCopiesToo) {
    TestNode* target = runningNode();
    auto* receiver = new Receiver();
    auto* object = new TestNode("object");
    receiver->expectedObject = object;
    // Static storage, so the raw pointer handed to the action stays valid however long the action
    // lives.
    static char data[] = "data";

    CallFunc* both = CallFunc::create(receiver, KT_CALLFUNC_SELECTOR(Receiver::plain));
    // Gives the same action a function on top of its member function. Only "plain" may show up in
    // the log; "function" would mean the wrong one was chosen.
    both->initWithFunction([&] { receiver->log.push_back("function"); });
    // One reference is the test's and one is the action's. The count is read here, before more
    // actions take the same receiver.
    EXPECT_EQ(receiver->getReferenceCount(), 2u) << "the selector target is retained";
    CallFuncN* withNode = CallFuncN::create(receiver, KT_CALLFUNCN_SELECTOR(Receiver::withNode));
    CallFuncN* lambdaN = CallFuncN::create([&](Node* n) { receiver->log.push_back(n == target ? "lambdaN" : "?"); });
    __KTCallFuncND* withData = __KTCallFuncND::create(receiver, KT_CALLFUNCND_SELECTOR(Receiver::withData), data);
    __KTCallFuncO* withObject = __KTCallFuncO::create(receiver, KT_CALLFUNCO_SELECTOR(Receiver::withObject), object);
    EXPECT_EQ(object->getReferenceCount(), 2u) << "the object is retained";

    // The five originals come first, then a copy of each in the same order, so the log must be the
    // five words twice. For lambdaN the copy is made by reverse(), which calls the same function
    // again.
    target->runAction(Sequence::create(both, withNode, lambdaN, withData, withObject, both->clone(), withNode->clone(),
                                       lambdaN->reverse(), withData->clone(), withObject->clone(), nullptr));
    frame(16);
    const std::vector<std::string> once = {"plain", "node", "lambdaN", "node+data", "object"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(receiver->log, twice) << "a member function wins over a function";

    // Gives up only the references from `new`; actions that still hold the receiver or the object
    // keep their own.
    object->release();
    receiver->release();
}

TEST_F(InstantTest, ACallbackRepeatedRunsEveryRepetitionOnTheFirstStep) {
    TestNode* target = runningNode();
    int calls = 0;
    // Each repetition takes no time, so all four fit into one frame, and the second frame adds
    // none.
    target->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    frame(16);
    EXPECT_EQ(calls, 4);
    frame(16);
    EXPECT_EQ(calls, 4);
}

TEST_F(InstantTest, AnInstantActionStepsOnceWithProgressOneAndIsDone) {
    int calls = 0;
    CallFunc* call = CallFunc::create([&] { ++calls; });
    EXPECT_EQ(call->getDuration(), 0.0f);
    // True even before the start, since an instant action has no time left to wait for.
    EXPECT_TRUE(call->isDone());
    TestNode* target = node();
    call->startWithTarget(target);
    // Stepped by hand, without the manager. The size of the time step does not matter: 123 seconds
    // still give exactly one call.
    call->step(123.0f);
    EXPECT_EQ(calls, 1);
    // Without a target the node actions do nothing.
    Show* show = Show::create();
    // These actions were never started and so have no target; update has to cope with that and
    // return.
    show->update(1.0f);
    RemoveSelf::create()->update(1.0f);
    Place::create(Vec2(1, 1))->update(1.0f);
}

} // namespace
