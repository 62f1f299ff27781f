// Delivering events through the dispatcher: order and stopping, eligibility,
// changes made from callbacks, touches with claims and swallowing, cameras,
// nesting, exceptions, and custom events that carry built-in names.
#include "EventTestSupport.h"

#include "kite/base/EventAcceleration.h"
#include "kite/base/EventFocus.h"
#include "kite/base/EventListenerAcceleration.h"
#include "kite/base/EventListenerFocus.h"

#include <ostream>
#include <algorithm>
#include <stdexcept>

using namespace kite2d;
using kitetest::FakeCamera;
using kitetest::FakeNode;
using kitetest::join;
using kitetest::Owned;

namespace {

// Sends keyboard, mouse, touch, focus and custom events through a dispatcher and compares a log of
// the listeners reached, in order. Helper listeners append their name and phase to the shared log,
// and dispatching is synchronous, so the log is complete when pressKey(), touch() or mouseDown()
// returns. Additions and removals made inside a callback wait until the outermost dispatch ends,
// which the tests follow through the waiting counts and reference counts. A fresh listener belongs
// to the autorelease pool, so a count of 1 means that the dispatcher has let go of it.
constexpr int SCENE_GRAPH_FLAG = 2;

// Fixture whose three touches live as long as the test. Listeners remember claims by Touch
// pointer, so the same objects must be passed to BEGAN and to the later phases for a claim to
// match.
class EventDispatch : public kitetest::EventTestBase {
protected:
    // A one-by-one listener logging "<name>:<phase><touch id>", claiming
    // touches whose id is in `claims` (all when empty).
    EventListenerTouchOneByOne* oneByOne(const std::string& name, std::vector<int> claims = {}, bool swallow = false) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The name and the claim list are captured by value because the callback outlives this
        // call.
        listener->onTouchBegan = [this, name, claims](Touch* t, Event*) {
            log.push_back(name + ":began" + std::to_string(t->getId()));
            // The return value is the claim. With claims {1}, touch 2 is still logged as began but
            // answers false, so its later phases must not reach this listener.
            return claims.empty() || std::find(claims.begin(), claims.end(), t->getId()) != claims.end();
        };
        listener->onTouchMoved = [this, name](Touch* t, Event*) {
            log.push_back(name + ":moved" + std::to_string(t->getId()));
        };
        listener->onTouchEnded = [this, name](Touch* t, Event*) {
            log.push_back(name + ":ended" + std::to_string(t->getId()));
        };
        listener->onTouchCancelled = [this, name](Touch* t, Event*) {
            log.push_back(name + ":cancelled" + std::to_string(t->getId()));
        };
        return listener;
    }

    // An all-at-once listener logging "<name>:<phase>[ids]".
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& name) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Returns a callback for one phase, so the four phases share one body. Only the phase
        // pointer is stored, which is enough because the callers pass string literals.
        auto record = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch*>& touches, Event*) {
                // The IDs show which touches were left after swallowing: touches 1 and 3 are
                // logged as "[1,3]".
                std::string ids;
                for (Touch* t : touches)
                    ids += (ids.empty() ? "" : ",") + std::to_string(t->getId());
                log.push_back(name + ":" + phase + "[" + ids + "]");
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        return listener;
    }

    void touch(EventTouch::EventCode code, std::vector<Touch*> touches) {
        // The event lives on the stack for this one dispatch, so a callback must not keep a
        // pointer to it. Touches are delivered in the order given.
        EventTouch event;
        event.setEventCode(code);
        for (Touch* t : touches)
            event.addTouch(t);
        dispatcher->dispatchEvent(&event);
    }

    EventListenerMouse* mouse(const std::string& name) {
        auto* listener = EventListenerMouse::create();
        listener->onMouseDown = [this, name](EventMouse*) {
            // The visiting camera is set only while scene graph listeners are being walked and is
            // null again afterwards, so it has to be read inside the callback.
            Camera* visiting = Camera::getVisitingCamera();
            auto* fake = dynamic_cast<FakeCamera*>(visiting);
            // Logs the camera's name, "?" for a camera that is not a FakeCamera, or "none" when no
            // camera is being visited, as with fixed priorities.
            log.push_back(name + "@" + (fake ? fake->name() : visiting ? "?" : "none"));
        };
        return listener;
    }

    void mouseDown() {
        EventMouse event(EventMouse::MouseEventType::MOUSE_DOWN);
        event.setCursorPosition(10.0f, 20.0f);
        dispatcher->dispatchEvent(&event);
    }

    Owned<Touch> t1{new Touch()};
    Owned<Touch> t2{new Touch()};
    Owned<Touch> t3{new Touch()};

    void SetUp() override {
        t1->setTouchData(1, 1.0f, 1.0f);
        t2->setTouchData(2, 2.0f, 2.0f);
        t3->setTouchData(3, 3.0f, 3.0f);
    }
};

// Listeners are filed in the order -2, 5, B, A, so the expected "-2 A B 5" cannot come from
// insertion order. A precedes B because its node has the higher z order.
TEST_F(EventDispatch, OrderIsNegativeSceneGraphFrontFirstPositiveAndAStopEndsIt) {
    FakeNode* a = node("A", 1);
    FakeNode* b = node("B", 0);
    dispatcher->addEventListenerWithFixedPriority(keys("-2"), -2);
    dispatcher->addEventListenerWithFixedPriority(keys("5"), 5);
    dispatcher->addEventListenerWithSceneGraphPriority(keys("B"), b);
    Node* targetSeenByA = nullptr;
    bool stopInA = false;
    dispatcher->addEventListenerWithSceneGraphPriority(keys("A",
                                                            [&](Event* e) {
                                                                // The current target belongs to the delivery in
                                                                // progress, so it is copied out here and compared
                                                                // after the dispatch.
                                                                targetSeenByA = e->getCurrentTarget();
                                                                if (stopInA)
                                                                    e->stopPropagation();
                                                            }),
                                                       a);
    pressKey();
    EXPECT_EQ(join(log), "-2 A B 5");
    EXPECT_EQ(targetSeenByA, a);

    // The callback reads this flag by reference, so the same listener now stops the event. "-2"
    // has already run by then; B and "5" are not reached.
    stopInA = true;
    log.clear();
    pressKey();
    EXPECT_EQ(join(log), "-2 A");
}

TEST_F(EventDispatch, DisabledPausedAndJustRemovedListenersAreSkipped) {
    // This node is never added to the running scene, so a listener attached to it counts as
    // paused.
    Owned<FakeNode> notRunning(new FakeNode(dispatcher, "off"));
    auto* disabled = keys("disabled");
    disabled->setEnabled(false);
    auto* removedLater = keys("removed");
    // Priority -1 runs before 2, so the removal happens while the dispatch still has "removed"
    // ahead of it. The listener is unregistered at once and must be skipped, although its release
    // waits for the end.
    dispatcher->addEventListenerWithFixedPriority(
        keys("remover", [&](Event*) { dispatcher->removeEventListener(removedLater); }), -1);
    dispatcher->addEventListenerWithFixedPriority(disabled, 1);
    dispatcher->addEventListenerWithSceneGraphPriority(keys("paused"), notRunning.get());
    dispatcher->addEventListenerWithFixedPriority(removedLater, 2);
    dispatcher->addEventListenerWithFixedPriority(keys("last"), 3);

    pressKey();
    EXPECT_EQ(join(log), "remover last");
    EXPECT_EQ(removedLater->getReferenceCount(), 1u) << "released at the end of the dispatch";
}

// The new listener must wait for the outermost dispatch to end, not merely for the nested one. If
// the nested end filed it, it would already hear the event still being delivered.
TEST_F(EventDispatch, AListenerAddedInACallbackWaitsForTheNextEventAlsoThroughNestedDispatches) {
    EventListenerKeyboard* added = nullptr;
    int depth = 0;
    dispatcher->addEventListenerWithFixedPriority(keys("outer",
                                                       [&](Event*) {
                                                           // The nested key press calls this callback again.
                                                           // Returning here keeps it from adding a second
                                                           // listener and recursing.
                                                           if (added || depth > 0)
                                                               return;
                                                           added = keys("added");
                                                           dispatcher->addEventListenerWithFixedPriority(added, 9);
                                                           // A waiting listener already counts as registered,
                                                           // although no list that is being walked contains it
                                                           // yet.
                                                           EXPECT_TRUE(added->isRegistered());
                                                           EXPECT_EQ(dispatcher->waitingAdditions(), 1u);
                                                           ++depth;
                                                           pressKey(); // nested
                                                           --depth;
                                                       }),
                                                  1);
    pressKey();
    EXPECT_EQ(join(log), "outer outer") << "neither the event nor the nested one reach it";
    EXPECT_EQ(dispatcher->waitingAdditions(), 0u);
    log.clear();
    pressKey();
    EXPECT_EQ(join(log), "outer added");
}

TEST_F(EventDispatch, AddedAndRemovedWithinOneDispatchIsNeverFiledAndReleasedOnce) {
    EventListenerKeyboard* transient = keys("transient");
    // The test's own reference lets it inspect the count at the end. The expected 2 is the pool's
    // and this one; 3 would mean the dispatcher kept a reference, 1 that it released twice.
    transient->retain();
    dispatcher->addEventListenerWithFixedPriority(keys("t",
                                                       [&](Event*) {
                                                           // The removal finds the listener among the waiting
                                                           // additions and cancels it there. Both key presses
                                                           // run this pair, so a leftover from the first would
                                                           // show up in the second.
                                                           dispatcher->addEventListenerWithFixedPriority(transient, 2);
                                                           dispatcher->removeEventListener(transient);
                                                       }),
                                                  1);
    pressKey();
    pressKey();
    EXPECT_EQ(join(log), "t t");
    EXPECT_FALSE(transient->isRegistered());
    EXPECT_EQ(transient->getReferenceCount(), 2u) << "the pool's and ours";
    transient->release();
}

TEST_F(EventDispatch, ListenerRemovedThenFiledAgainThenRemovedInOneDispatchEndsUnfiled) {
    auto* flapping = keys("flapping");
    dispatcher->addEventListenerWithFixedPriority(flapping, 5);
    // Limits the changes to the first key press, so the second one only shows what that dispatch
    // left behind.
    bool once = true;
    dispatcher->addEventListenerWithFixedPriority(keys("t",
                                                       [&](Event*) {
                                                           if (!once)
                                                               return;
                                                           once = false;
                                                           // The listener is still in its old place at priority
                                                           // 5 when it is added again at 6. The last removal
                                                           // has to cancel the waiting addition as well as the
                                                           // old place, or it would come back when the dispatch
                                                           // ends.
                                                           dispatcher->removeEventListener(flapping);
                                                           dispatcher->addEventListenerWithFixedPriority(flapping, 6);
                                                           dispatcher->removeEventListener(flapping);
                                                       }),
                                                  1);
    pressKey();
    EXPECT_FALSE(flapping->isRegistered());
    EXPECT_EQ(flapping->getReferenceCount(), 1u);
    log.clear();
    pressKey();
    EXPECT_EQ(join(log), "t");
}

TEST_F(EventDispatch, RemovingAllOfAnIDDuringAnotherIDsDispatchLeavesThemInPlaceUntilThatIDRuns) {
    auto* c1 = dispatcher->addCustomEventListener("ping", [this](EventCustom*) { log.push_back("c1"); });
    auto* c2 = dispatcher->addCustomEventListener("ping", [this](EventCustom*) { log.push_back("c2"); });
    // The callback runs during a keyboard dispatch, and its end tidies the keyboard's lists. The
    // "ping" listeners are unregistered at once but keep their places and the dispatcher's
    // references, hence the count of 2.
    dispatcher->addEventListenerWithFixedPriority(
        keys("k", [&](Event*) { dispatcher->removeCustomEventListeners("ping"); }), 1);
    pressKey();
    EXPECT_FALSE(c1->isRegistered());
    ASSERT_NE(dispatcher->getListeners("ping"), nullptr);
    EXPECT_EQ(dispatcher->getListeners("ping")->size(), 2u) << "unregistered, still in place";
    EXPECT_EQ(c2->getReferenceCount(), 2u);

    // Dispatching "ping" calls neither listener, since both are unregistered. Its end releases
    // them and removes the empty entry, so the count falls from 2 to 1.
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(join(log), "k");
    EXPECT_FALSE(dispatcher->hasEventListener("ping"));
    EXPECT_EQ(c2->getReferenceCount(), 1u);
}

TEST_F(EventDispatch, CustomEventsCarryTheirUserData) {
    int payload = 42;
    void* seen = nullptr;
    std::string name;
    dispatcher->addCustomEventListener("director_after_draw", [&](EventCustom* e) {
        seen = e->getUserData();
        name = e->getEventName();
    });
    // The address is handed through as it is, so the data must live until the call returns. A
    // local variable is enough because the dispatch is synchronous.
    dispatcher->dispatchCustomEvent("director_after_draw", &payload);
    EXPECT_EQ(seen, &payload);
    EXPECT_EQ(name, "director_after_draw");
}

TEST_F(EventDispatch, ADisabledDispatcherDropsEventsAndDefersNothing) {
    FakeNode* n = node("n");
    dispatcher->addEventListenerWithSceneGraphPriority(keys("n"), n);
    dispatcher->setEnabled(false);
    pressKey();
    EXPECT_EQ(join(log), "");
    // The dropped event did no sorting either, so the mark for scene graph order is still set. The
    // next event after enabling does the sort, and the dropped one is not delivered late: "n" is
    // logged once.
    EXPECT_EQ(dispatcher->dirtyFlag(EventListenerKeyboard::LISTENER_ID), SCENE_GRAPH_FLAG);
    dispatcher->setEnabled(true);
    pressKey();
    EXPECT_EQ(join(log), "n");
}

TEST_F(EventDispatch, ANestedDispatchAppliesNothingAndTheOuterOneAppliesEverything) {
    auto* victim = keys("victim");
    dispatcher->addEventListenerWithFixedPriority(victim, 5);
    EventListenerCustom* lateCustom = nullptr;
    dispatcher->addCustomEventListener("inner", [&](EventCustom*) {
        log.push_back("inner");
        dispatcher->removeEventListener(victim);
        lateCustom = dispatcher->addCustomEventListener("inner", [this](EventCustom*) { log.push_back("late"); });
    });
    dispatcher->addEventListenerWithFixedPriority(
        keys("outer",
             [&](Event*) {
                 // When this nested dispatch ends, the outer one is still walking the keyboard
                 // list. The counts below prove that nothing was applied yet: the list still holds
                 // both "outer" and the removed victim.
                 dispatcher->dispatchCustomEvent("inner");
                 EXPECT_EQ(dispatcher->waitingRemovals(), 1u);
                 EXPECT_EQ(dispatcher->waitingAdditions(), 1u);
                 EXPECT_EQ(dispatcher->getListeners(EventListenerKeyboard::LISTENER_ID)->size(), 2u);
             }),
        1);
    pressKey();
    EXPECT_EQ(join(log), "outer inner");
    // The outer end releases the victim and files the late listener, so "inner" now has two
    // listeners. "late" is not in the log because it was filed after the only "inner" event.
    EXPECT_EQ(dispatcher->waitingRemovals(), 0u);
    EXPECT_EQ(dispatcher->getListeners(EventListenerKeyboard::LISTENER_ID)->size(), 1u);
    EXPECT_EQ(victim->getReferenceCount(), 1u);
    ASSERT_NE(lateCustom, nullptr);
    EXPECT_EQ(dispatcher->getListeners("inner")->size(), 2u);
}

TEST_F(EventDispatch, AThrowingCallbackLeavesTheDispatcherUsableAndItsChangesWaitForTheNextDispatch) {
    auto* victim = keys("victim");
    dispatcher->addEventListenerWithFixedPriority(victim, 5);
    FakeNode* n = node("n");
    bool doThrow = true;
    auto* thrower = EventListenerMouse::create();
    // The listener is attached to a node, so the exception leaves the dispatcher in the middle of
    // a camera walk, with both the depth and the visiting camera set.
    thrower->onMouseDown = [&](EventMouse*) {
        if (!doThrow)
            return;
        dispatcher->removeEventListener(victim);
        throw std::runtime_error("listener failed");
    };
    dispatcher->addEventListenerWithSceneGraphPriority(thrower, n);

    EXPECT_THROW(mouseDown(), std::runtime_error);
    // The depth must fall back to 0 even when a callback throws. Otherwise the dispatcher would
    // believe it is still dispatching, and later additions would wait forever.
    EXPECT_EQ(dispatcher->dispatchDepth(), 0);
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    EXPECT_FALSE(victim->isRegistered());
    // The removal made before the exception is kept, not applied: the victim no longer counts as
    // registered, but the dispatcher still holds its reference.
    EXPECT_EQ(dispatcher->waitingRemovals(), 1u);

    auto* fresh = keys("fresh");
    dispatcher->addEventListenerWithFixedPriority(fresh, 2);
    EXPECT_EQ(dispatcher->waitingAdditions(), 0u) << "filed at once: no dispatch runs";

    doThrow = false;
    // The victim is still in the keyboard list here but is skipped as unregistered. The end of
    // this dispatch applies the leftover removal and brings the victim's count down to 1.
    pressKey();
    EXPECT_EQ(join(log), "fresh");
    EXPECT_EQ(dispatcher->waitingRemovals(), 0u);
    EXPECT_EQ(victim->getReferenceCount(), 1u);
}

TEST_F(EventDispatch, LeftoverRemovalsOfAThrowingDispatchAreReleasedOnlyOnce) {
    auto* victim = dispatcher->addCustomEventListener("c", [](EventCustom*) {});
    victim->retain();
    dispatcher->addEventListenerWithFixedPriority(keys("thrower",
                                                       [&](Event*) {
                                                           // The exception skips the normal end of the
                                                           // dispatch, so the victim stays on the list of
                                                           // waiting removals with the dispatcher's reference
                                                           // still to be released.
                                                           dispatcher->removeEventListener(victim);
                                                           throw std::runtime_error("listener failed");
                                                       }),
                                                  1);
    EXPECT_THROW(pressKey(), std::runtime_error);
    // No dispatch is running, so the listener is released right here and must also leave the
    // waiting removals. Otherwise the end of the next dispatch would release it again and the
    // count would drop to 1.
    dispatcher->removeCustomEventListeners("c"); // releases it, outside a dispatch
    EXPECT_EQ(victim->getReferenceCount(), 2u);
    dispatcher->removeAllEventListeners();
    dispatcher->dispatchCustomEvent("other"); // the next dispatch end has nothing left to release
    EXPECT_EQ(victim->getReferenceCount(), 2u) << "the pool's and ours";
    victim->release();
}

// ---- touches

TEST_F(EventDispatch, ASwallowingClaimHidesOnlyThatTouchFromLaterListeners) {
    FakeNode* front = node("front", 1);
    FakeNode* back = node("back", 0);
    // The front listener claims and swallows only touch 2. One-by-one listeners are served touch
    // by touch, so 1 goes to front and back, 2 stops at front, and 3 goes to both. The all-at-once
    // listener then gets what is left, [1,3].
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("front", {2}, true), front);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("back", {}, false), back);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);

    touch(EventTouch::EventCode::BEGAN, {t1.get(), t2.get(), t3.get()});
    EXPECT_EQ(join(log), "front:began1 back:began1 front:began2 front:began3 back:began3 all:began[1,3]");

    log.clear();
    // In later phases the claim decides: front hears only touch 2, back only 1 and 3. Touch 2
    // stays swallowed, so it is missing from the all-at-once list again.
    touch(EventTouch::EventCode::MOVED, {t1.get(), t2.get(), t3.get()});
    EXPECT_EQ(join(log), "back:moved1 front:moved2 back:moved3 all:moved[1,3]");
}

TEST_F(EventDispatch, WithoutAllAtOnceListenersSwallowingStillStopsLaterOneByOneListeners) {
    // Touch 1 is claimed and swallowed by the first listener. Touch 2 is refused by it and goes on
    // to the second, even though both came in the same event.
    dispatcher->addEventListenerWithFixedPriority(oneByOne("first", {1}, true), 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("second"), 2);
    touch(EventTouch::EventCode::BEGAN, {t1.get(), t2.get()});
    EXPECT_EQ(join(log), "first:began1 first:began2 second:began2");
}

TEST_F(EventDispatch, OnlyClaimedTouchesReachTheLaterPhasesAndEndingForgetsTheClaim) {
    auto* listener = oneByOne("l", {1});
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    touch(EventTouch::EventCode::BEGAN, {t1.get(), t2.get()});
    // The list is compared before the later phases run, so a wrong claim is reported here and not
    // as a puzzling log further down.
    ASSERT_EQ(listener->getClaimedTouches(), (std::vector<Touch*>{t1.get()}));
    log.clear();

    touch(EventTouch::EventCode::MOVED, {t2.get()});
    EXPECT_EQ(join(log), "") << "never claimed";
    touch(EventTouch::EventCode::ENDED, {t1.get()});
    EXPECT_EQ(join(log), "l:ended1");
    EXPECT_TRUE(listener->getClaimedTouches().empty());
    // The log was not cleared, so a single "l:ended1" shows that this move added nothing: ending
    // touch 1 dropped its claim.
    touch(EventTouch::EventCode::MOVED, {t1.get()});
    EXPECT_EQ(join(log), "l:ended1");
}

TEST_F(EventDispatch, CancellingReachesClaimersAndAllAtOnceListenersAndForgetsTheClaim) {
    auto* claimer = oneByOne("claimer", {2});
    dispatcher->addEventListenerWithFixedPriority(claimer, 1);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 2);
    touch(EventTouch::EventCode::BEGAN, {t1.get(), t2.get()});
    log.clear();

    // The claimer hears only about touch 2, which it claimed. It does not swallow, so the
    // all-at-once listener receives both touches.
    touch(EventTouch::EventCode::CANCELLED, {t1.get(), t2.get()});
    EXPECT_EQ(join(log), "claimer:cancelled2 all:cancelled[1,2]");
    EXPECT_TRUE(claimer->getClaimedTouches().empty());
}

TEST_F(EventDispatch, AListenerRemovedInItsOwnBeganNeitherClaimsNorSwallows) {
    EventListenerTouchOneByOne* quitter = EventListenerTouchOneByOne::create();
    quitter->setSwallowTouches(true);
    quitter->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("quitter");
        // The listener returns true and swallows, but it is no longer registered when its answer
        // is looked at. Touch 1 therefore goes on to "next" and to the all-at-once listener, and
        // no claim is recorded.
        dispatcher->removeEventListener(quitter);
        return true;
    };
    dispatcher->addEventListenerWithFixedPriority(quitter, 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("next"), 2);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);

    touch(EventTouch::EventCode::BEGAN, {t1.get()});
    EXPECT_EQ(join(log), "quitter next:began1 all:began[1]");
    EXPECT_TRUE(quitter->getClaimedTouches().empty());
}

TEST_F(EventDispatch, AStoppedTouchOrMouseEventAppliesDeferredChangesOnceAndSkipsTheRest) {
    auto* victim = keys("victim");
    dispatcher->addEventListenerWithFixedPriority(victim, 1);
    auto* stopper = EventListenerTouchOneByOne::create();
    // One callback removes, adds and stops. This shows that stopping an event does not skip the
    // changes waiting for the end of the dispatch.
    stopper->onTouchBegan = [&](Touch*, Event* e) {
        log.push_back("stopper");
        dispatcher->removeEventListener(victim);
        dispatcher->addEventListenerWithFixedPriority(keys("late"), 2);
        e->stopPropagation();
        return true;
    };
    dispatcher->addEventListenerWithFixedPriority(stopper, 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("after"), 2);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);

    touch(EventTouch::EventCode::BEGAN, {t1.get(), t2.get()});
    // Stopping during touch 1 ends the whole event: "after" does not see it, touch 2 is not begun,
    // and the all-at-once listener is not called.
    EXPECT_EQ(join(log), "stopper");
    EXPECT_EQ(victim->getReferenceCount(), 1u);
    EXPECT_EQ(dispatcher->waitingAdditions(), 0u);
    // The one remaining keyboard listener is "late": the victim has been released and the waiting
    // addition filed, both by the end of the stopped touch event.
    EXPECT_EQ(dispatcher->getListeners(EventListenerKeyboard::LISTENER_ID)->size(), 1u);

    log.clear();
    FakeNode* n = node("n");
    auto* mouseStopper = EventListenerMouse::create();
    mouseStopper->onMouseDown = [&](EventMouse* e) {
        log.push_back("mouse");
        e->stopPropagation();
    };
    // Scene graph listeners run before positive priorities, so stopping here must keep the event
    // from "fixed" at priority 1.
    dispatcher->addEventListenerWithSceneGraphPriority(mouseStopper, n);
    dispatcher->addEventListenerWithFixedPriority(mouse("fixed"), 1);
    mouseDown();
    EXPECT_EQ(join(log), "mouse");
}

TEST_F(EventDispatch, TouchAndMouseReachSceneGraphListenersOncePerVisibleCameraThatSeesTheirNode) {
    FakeCamera* second = scene->addNew<FakeCamera>("second");
    second->setDepth(1);
    // The flags 2 | 1 match nodes with mask 1 or mask 2. Nodes with mask 4 match none of the
    // cameras here, so "none" is not logged.
    second->setCameraFlag(2 | 1);
    FakeCamera* hidden = scene->addNew<FakeCamera>("hidden");
    // Its depth of 2 would put this camera first in the walk if hidden cameras were not skipped.
    hidden->setDepth(2);
    hidden->setVisible(false);
    FakeNode* seenByBoth = node("both");
    FakeNode* onlySecond = node("only2");
    onlySecond->setCameraMask(2);
    FakeNode* noCamera = node("none");
    noCamera->setCameraMask(4);
    dispatcher->addEventListenerWithSceneGraphPriority(mouse("both"), seenByBoth);
    dispatcher->addEventListenerWithSceneGraphPriority(mouse("only2"), onlySecond);
    dispatcher->addEventListenerWithSceneGraphPriority(mouse("none"), noCamera);
    dispatcher->addEventListenerWithFixedPriority(mouse("fixed"), -1);

    // "fixed" has a negative priority and runs once, outside any camera. The second camera then
    // sees "only2" and "both", and the default camera sees only "both", which is therefore logged
    // twice.
    mouseDown();
    // Cameras from the last in render order to the first.
    EXPECT_EQ(join(log), "fixed@none only2@second both@second both@camera");
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

TEST_F(EventDispatch, WithoutARunningSceneOnlyKeysStillReachSceneGraphListeners) {
    FakeNode* n = node("n");
    dispatcher->addEventListenerWithSceneGraphPriority(keys("key"), n);
    dispatcher->addEventListenerWithSceneGraphPriority(mouse("mouse"), n);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("touch"), n);
    dispatcher->addEventListenerWithFixedPriority(mouse("fixedMouse"), 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("fixedTouch"), 1);
    // Mouse and touch events reach nodes through the cameras of the running scene, so without a
    // scene their node listeners hear nothing. Keys need no camera, and fixed priorities do not
    // depend on a scene.
    runningScene = nullptr;

    pressKey();
    mouseDown();
    touch(EventTouch::EventCode::BEGAN, {t1.get()});
    EXPECT_EQ(join(log), "key fixedMouse@none fixedTouch:began1");
}

TEST_F(EventDispatch, ACameraFreedByACallbackIsNotTouchedAgainByTheWalk) {
    FakeCamera* doomed = scene->addNew<FakeCamera>("doomed");
    doomed->setDepth(1); // walked first
    FakeNode* n = node("n");
    auto* listener = EventListenerMouse::create();
    listener->onMouseDown = [&](EventMouse*) {
        // The name is read before the removal below, because the camera may be gone once the
        // callback returns.
        log.push_back(static_cast<FakeCamera*>(Camera::getVisitingCamera())->name());
        if (Camera::getVisitingCamera() == doomed)
            scene->removeChild(doomed); // the scene held the last reference
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, n);
    // The visiting camera is destroyed inside its own visit. The walk must go on to the next
    // camera without reading the freed one, and must still deliver to "camera".
    mouseDown();
    EXPECT_EQ(join(log), "doomed camera");
    log.clear();
    // The second event collects the cameras afresh and finds only the one that is left.
    mouseDown();
    EXPECT_EQ(join(log), "camera");
}

// ---- faults

// A touch callback that removes a listener walks the map; an entry that
// outlived its last listener must not be freed while the touch dispatch still
// holds it.
TEST_F(EventDispatch, RemovingDuringATouchDispatchDoesNotFreeTheEntryTheDispatchHolds) {
    auto* gone = allAtOnce("gone");
    dispatcher->addEventListenerWithFixedPriority(gone, 1);
    // Removed during another ID's dispatch: the dispatch end empties the
    // all-at-once lists but keeps their entry.
    dispatcher->addEventListenerWithFixedPriority(keys("k", [&](Event*) { dispatcher->removeEventListener(gone); }), 1);
    // This sets up the state the test needs: an entry for the all-at-once ID that exists but has
    // no listeners left. The two assertions below confirm it before the touch is sent.
    pressKey();
    ASSERT_TRUE(dispatcher->hasEventListener(EventListenerTouchAllAtOnce::LISTENER_ID));
    ASSERT_TRUE(dispatcher->getListeners(EventListenerTouchAllAtOnce::LISTENER_ID)->empty());

    Owned<EventListenerKeyboard> neverFiled(EventListenerKeyboard::create());
    // create() leaves its reference to the pool, so this retain is the reference that Owned gives
    // back at the end of the test.
    neverFiled->retain();
    auto* remover = oneByOne("remover");
    remover->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("remover");
        dispatcher->removeEventListener(neverFiled.get()); // walks every entry
        return true;
    };
    dispatcher->addEventListenerWithFixedPriority(remover, 1);
    // Two touches make the callback remove twice while the dispatch is still running and still has
    // the all-at-once phase to come. The empty entry may go only after that.
    touch(EventTouch::EventCode::BEGAN, {t1.get(), t2.get()});
    EXPECT_EQ(join(log), "k remover remover");
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerTouchAllAtOnce::LISTENER_ID)) << "swept at the end";
}

// Pairs a built-in listener ID, used here as a custom event's name, with the kind of listener
// filed under that ID.
struct BuiltInNameCase {
    const char* eventName;
    EventListener::Type kind;
};

void PrintTo(const BuiltInNameCase& c, std::ostream* os) { *os << c.eventName; }

// EventDispatch is already a test fixture, so the parameter is added through WithParamInterface;
// deriving from TestWithParam as well would bring in a second Test base.
class CustomEventWithABuiltInName : public EventDispatch, public ::testing::WithParamInterface<BuiltInNameCase> {};

// Every kind's listener would cast the event to its own class; a custom
// event under its ID reaches only custom listeners filed under that name.
TEST_P(CustomEventWithABuiltInName, ReachesOnlyCustomListeners) {
    const BuiltInNameCase c = GetParam();
    FakeNode* n = node("n");
    int kindCalls = 0;
    EventListener* kindListener = nullptr;
    // Each branch builds a listener whose callbacks only count. If the custom event were delivered
    // to it, the count would leave 0.
    switch (c.kind) {
    case EventListener::Type::KEYBOARD: {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++kindCalls; };
        l->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { ++kindCalls; };
        kindListener = l;
        break;
    }
    case EventListener::Type::MOUSE: {
        auto* l = EventListenerMouse::create();
        // One counting callback is copied into all four mouse slots, so a wrong delivery is
        // noticed whichever slot it would use.
        l->onMouseDown = l->onMouseUp = l->onMouseMove = l->onMouseScroll = [&](EventMouse*) { ++kindCalls; };
        kindListener = l;
        break;
    }
    case EventListener::Type::FOCUS: {
        auto* l = EventListenerFocus::create();
        l->onFocusChanged = [&](ui::Widget*, ui::Widget*) { ++kindCalls; };
        kindListener = l;
        break;
    }
    case EventListener::Type::ACCELERATION:
        kindListener = EventListenerAcceleration::create([&](Acceleration*, Event*) { ++kindCalls; });
        break;
    case EventListener::Type::TOUCH_ONE_BY_ONE: {
        auto* l = EventListenerTouchOneByOne::create();
        // Counts the call and answers true in one expression, since the count is at least 1 after
        // the increment.
        l->onTouchBegan = [&](Touch*, Event*) { return ++kindCalls > 0; };
        kindListener = l;
        break;
    }
    case EventListener::Type::TOUCH_ALL_AT_ONCE: {
        auto* l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++kindCalls; };
        kindListener = l;
        break;
    }
    // FAIL() returns from the test, so a kind without a branch does not go on with a null
    // listener.
    default: FAIL() << "no such case";
    }
    dispatcher->addEventListenerWithSceneGraphPriority(kindListener, n);
    // The clone files the same kind under a fixed priority too, so the check covers both the scene
    // graph list and the fixed list.
    dispatcher->addEventListenerWithFixedPriority(kindListener->clone(), -1);
    int customCalls = 0;
    dispatcher->addCustomEventListener(c.eventName, [&](EventCustom*) { ++customCalls; });

    // The user data is just some pointer; neither kind of callback reads it.
    dispatcher->dispatchCustomEvent(c.eventName, this);

    EXPECT_EQ(kindCalls, 0) << c.eventName;
    EXPECT_EQ(customCalls, 1) << c.eventName;
}

INSTANTIATE_TEST_SUITE_P(
    Names, CustomEventWithABuiltInName,
    ::testing::Values(BuiltInNameCase{"__kt_keyboard", EventListener::Type::KEYBOARD},
                      BuiltInNameCase{"__kt_mouse", EventListener::Type::MOUSE},
                      BuiltInNameCase{"__kt_focus_event", EventListener::Type::FOCUS},
                      BuiltInNameCase{"__kt_acceleration", EventListener::Type::ACCELERATION},
                      BuiltInNameCase{"__kt_touch_one_by_one", EventListener::Type::TOUCH_ONE_BY_ONE},
                      BuiltInNameCase{"__kt_touch_all_at_once", EventListener::Type::TOUCH_ALL_AT_ONCE}));

// The reverse of the test above: a real keyboard, mouse, focus or touch event must not be handed
// to a custom listener whose name equals the event's listener ID.
TEST_F(EventDispatch, BuiltInEventsDoNotReachCustomListenersFiledUnderTheirIDs) {
    int customCalls = 0;
    auto count = [&](EventCustom*) { ++customCalls; };
    for (const char* id :
         {"__kt_keyboard", "__kt_mouse", "__kt_focus_event", "__kt_touch_one_by_one", "__kt_touch_all_at_once"})
        dispatcher->addCustomEventListener(id, count);
    // A real touch listener shares its ID with one of the custom ones. Its log line proves that
    // the touch event was delivered and the custom listener passed over.
    dispatcher->addEventListenerWithFixedPriority(oneByOne("real"), 2);

    pressKey();
    mouseDown();
    EventFocus focus(nullptr, nullptr);
    dispatcher->dispatchEvent(&focus);
    touch(EventTouch::EventCode::BEGAN, {t1.get()});
    EXPECT_EQ(customCalls, 0);
    EXPECT_EQ(join(log), "real:began1");
}

TEST_F(EventDispatch, AnEndedTouchLeavesEveryClaimAlsoOfListenersThatDidNotSeeTheEnd) {
    auto* sleeper = oneByOne("sleeper");
    auto* stopper = oneByOne("stopper");
    bool stopEnds = false;
    // Replaces the helper's callback, so that the stop can be switched on after the touch has been
    // claimed.
    stopper->onTouchEnded = [&](Touch*, Event* e) {
        log.push_back("stopper:ended");
        if (stopEnds)
            e->stopPropagation();
    };
    auto* before = oneByOne("before");
    // By priority the order is before, stopper, sleeper. All three claim touch 1, so each has a
    // claim that must be gone after the end.
    dispatcher->addEventListenerWithFixedPriority(sleeper, 3);
    dispatcher->addEventListenerWithFixedPriority(stopper, 2);
    dispatcher->addEventListenerWithFixedPriority(before, 1);

    touch(EventTouch::EventCode::BEGAN, {t1.get()});
    ASSERT_EQ(sleeper->getClaimedTouches().size(), 1u);
    ASSERT_EQ(stopper->getClaimedTouches().size(), 1u);

    // The end reaches nobody behind the stopper; the sleeper is disabled
    // anyway.
    sleeper->setEnabled(false);
    stopEnds = true;
    // "before" hears the end and the stopper stops it, so the sleeper is never called. The claim
    // is dropped from all of them regardless, because the touch is over for everyone.
    touch(EventTouch::EventCode::ENDED, {t1.get()});
    EXPECT_TRUE(sleeper->getClaimedTouches().empty());
    EXPECT_TRUE(before->getClaimedTouches().empty());

    // The producer frees the record; a new finger gets the same address.
    sleeper->setEnabled(true);
    log.clear();
    // The same object now stands for a new finger with ID 4. Claims are compared by pointer, so a
    // claim left from the old touch would wrongly match the move below.
    t1->setTouchData(4, 9.0f, 9.0f);
    touch(EventTouch::EventCode::MOVED, {t1.get()});
    EXPECT_EQ(join(log), "") << "no listener takes the new touch for its old claim";
}

TEST_F(EventDispatch, ARemovedListenerForgetsItsClaims) {
    auto* listener = oneByOne("l");
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    touch(EventTouch::EventCode::BEGAN, {t1.get(), t2.get()});
    ASSERT_EQ(listener->getClaimedTouches().size(), 2u);
    // Removal clears the claims at once. The listener can still be read and filed again because
    // the pool holds a reference to it.
    dispatcher->removeEventListener(listener);
    EXPECT_TRUE(listener->getClaimedTouches().empty());

    // Filed again later, it hears only touches it claims anew.
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    log.clear();
    // The listener is registered again but has not seen touch 1 begin since then, so the move must
    // not reach it.
    touch(EventTouch::EventCode::MOVED, {t1.get()});
    EXPECT_EQ(join(log), "");

    auto* byNode = oneByOne("node");
    FakeNode* n = node("n");
    dispatcher->addEventListenerWithSceneGraphPriority(byNode, n);
    touch(EventTouch::EventCode::BEGAN, {t3.get()});
    ASSERT_EQ(byNode->getClaimedTouches().size(), 1u);
    // Removing by node takes a different route from removeEventListener() and has to clear the
    // claims as well.
    dispatcher->removeEventListenersForTarget(n);
    EXPECT_TRUE(byNode->getClaimedTouches().empty());
}

TEST_F(EventDispatch, AListenerRemovedInItsOwnEndedStillForgetsThatTouch) {
    auto* listener = oneByOne("l");
    // The listener is unregistered by the time its own callback returns. The touch must leave its
    // claims all the same.
    listener->onTouchEnded = [&](Touch*, Event*) { dispatcher->removeEventListener(listener); };
    // Keeps the listener readable after it has removed itself. The final count of 2 is the pool's
    // reference and this one.
    listener->retain();
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    touch(EventTouch::EventCode::BEGAN, {t1.get()});
    touch(EventTouch::EventCode::ENDED, {t1.get()});
    EXPECT_TRUE(listener->getClaimedTouches().empty());
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    listener->release();
}

} // namespace
