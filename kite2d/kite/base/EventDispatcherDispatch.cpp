// Delivery of one event to the filed listeners, and the application of the
// changes listener callbacks deferred while it ran.
#include "kite/2d/Camera.h"
#include "kite/2d/Node.h"
#include "kite/2d/Scene.h"
#include "kite/base/EventCustom.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerTouch.h"
#include "kite/base/EventTouch.h"

#include <algorithm>
#include <cstdint>

namespace kite2d {

namespace {

// These live at namespace scope because listenerIDForEvent hands them out by reference; a local
// string would leave the caller holding a dead one.
const std::string KEYBOARD_ID = "__kt_keyboard";
const std::string ACCELERATION_ID = "__kt_acceleration";
const std::string MOUSE_ID = "__kt_mouse";
const std::string FOCUS_ID = "__kt_focus_event";
const std::string CONTROLLER_ID = "__kt_controller";
const std::string NO_ID;

// The depth of nested dispatches goes back down on every way out, also when a
// listener throws.
class DispatchDepth {
public:
    // Takes the counter by reference so that the guard changes _inDispatch itself. updateListeners
    // reads that depth: 1 means the outermost dispatch, anything higher a dispatch started from a
    // callback.
    explicit DispatchDepth(int& depth) : _depth(depth) { ++_depth; }
    ~DispatchDepth() { --_depth; }
    DispatchDepth(const DispatchDepth&) = delete;
    DispatchDepth& operator=(const DispatchDepth&) = delete;

private:
    int& _depth;
};

// Widgets hit-test against the visiting camera only while the dispatcher
// delivers through it.
class VisitingCameraReset {
public:
    VisitingCameraReset() = default;
    // Runs on the early return of a stopped event and on an exception too, so the static pointer
    // does not outlive the walk that set it.
    ~VisitingCameraReset() { Camera::_visitingCamera = nullptr; }
    VisitingCameraReset(const VisitingCameraReset&) = delete;
    VisitingCameraReset& operator=(const VisitingCameraReset&) = delete;
};

// The camera copy keeps its cameras alive: a listener may take a camera out
// of the scene (and so free it) while the walk still has it ahead.
class RetainedCameras {
public:
    // The copy is made first and the retains go through the copy, not the scene's vector. The
    // destructor releases from the same copy, so the two stay balanced even if the scene's camera
    // list changes in between. Null entries are skipped on both sides.
    explicit RetainedCameras(const std::vector<Camera*>& cameras) : _cameras(cameras) {
        for (Camera* camera : _cameras)
            if (camera)
                camera->retain();
    }
    ~RetainedCameras() {
        for (Camera* camera : _cameras)
            if (camera)
                camera->release();
    }
    RetainedCameras(const RetainedCameras&) = delete;
    RetainedCameras& operator=(const RetainedCameras&) = delete;

    const std::vector<Camera*>& cameras() const { return _cameras; }

private:
    std::vector<Camera*> _cameras;
};

// offerInOrder asks this just before it offers a listener, so a callback that disables, pauses or
// removes a listener further down the list takes effect within the same event. A removed listener
// may still sit in the list during a dispatch; isRegistered is what filters it out.
bool isEligible(const EventListener* listener) {
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

// Offers list[*next] on, below `end` and the list's size, to onEvent,
// skipping listeners that are off; *next is left where the walk ended. True
// when a listener stopped the event: the list is not touched after that.
bool offerInOrder(const std::vector<EventListener*>& list, size_t* next, size_t end,
                  const std::function<bool(EventListener*)>& onEvent) {
    // The size is read again on every step and the position lives with the caller, which lets a
    // second call go on where the first ended. With priorities -2, -1, 3 and a negative count of
    // 2, the first call offers entries 0 and 1 and leaves *next at 2; the later call starts there
    // and offers only the 3.
    for (; *next < end && *next < list.size(); ++*next) {
        EventListener* listener = list[*next];
        if (isEligible(listener) && onEvent(listener))
            return true;
    }
    return false;
}

} // namespace

// For a custom event the result refers to the name inside the event, so it may be used only while
// the event lives. Touch events fall to the default branch; dispatchEvent sends them to
// dispatchTouchEvent before it asks for an ID.
const std::string& EventDispatcher::listenerIDForEvent(const Event* event) {
    switch (event->getType()) {
    case Event::Type::KEYBOARD: return KEYBOARD_ID;
    case Event::Type::ACCELERATION: return ACCELERATION_ID;
    case Event::Type::MOUSE: return MOUSE_ID;
    case Event::Type::FOCUS: return FOCUS_ID;
    case Event::Type::GAME_CONTROLLER: return CONTROLLER_ID;
    case Event::Type::CUSTOM: return static_cast<const EventCustom*>(event)->getEventName();
    default: return NO_ID;
    }
}

// The order matters: pending node changes are taken in, the depth goes up, the lists are sorted,
// the listeners are called, and only then are deferred changes applied. If a listener throws, the
// depth still goes down but updateListeners is skipped, so the deferred lists keep their content
// for a later dispatch.
void EventDispatcher::dispatchEvent(Event* event) {
    if (!_isEnabled)
        return;

    // Has to come before sortEventListeners, which works from the dirty flags; otherwise nodes
    // moved since the last dispatch would be visited in their old order.
    updateDirtyFlagForSceneGraph();

    DispatchDepth depth(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const EventListener::ListenerID& listenerID = listenerIDForEvent(event);
    sortEventListeners(listenerID);

    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        EventListenerVector* listeners = it->second;
        auto onEvent = [event](EventListener* listener) -> bool {
            // Set anew before every callback, since the target differs from listener to listener.
            event->setCurrentTarget(listener->getAssociatedNode());
            // The touch kinds have no forwarding callback; they meet a
            // non-touch event only when a custom event carries their ID.
            if (listener->_onEvent)
                listener->_onEvent(event);
            return event->isStopped();
        };
        // Mouse events share the touch walk because they too are matched against cameras; the
        // other types here go through the scene-graph list once, without regard to cameras.
        if (event->getType() == Event::Type::MOUSE)
            dispatchTouchEventToListeners(listeners, onEvent);
        else
            dispatchEventToListeners(listeners, onEvent);
    }

    // Reached also when a listener stopped the event, because stopping only ends the walk, and
    // when the ID has no entry, so that changes left by an earlier dispatch that threw are still
    // applied.
    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    // The event lives on this stack frame, so a listener must not keep a pointer to it past its
    // callback.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

// The walks index the lists instead of iterating them: nothing erases from a
// list during a dispatch, but a nested dispatch of the same ID may re-sort it
// in place, and positions stay valid through that.
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent) {
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

    // Shared by both walks over the fixed list: after the first it stands at the first priority
    // above 0, where the last call resumes.
    size_t i = 0;
    if (fixed && !fixed->empty() &&
        offerInOrder(*fixed, &i, static_cast<size_t>(listeners->getNegativeCount()), onEvent))
        return;

    size_t j = 0;
    // SIZE_MAX sets no bound of its own, which leaves the list's current size as the only end.
    if (sceneGraph && offerInOrder(*sceneGraph, &j, SIZE_MAX, onEvent))
        return;

    if (fixed)
        offerInOrder(*fixed, &i, fixed->size(), onEvent);
}

// After onEvent answers true nothing here touches `listeners` again: a touch
// handler that stopped the event has applied the deferred changes, which may
// have deleted the entry.
void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners,
                                                    const std::function<bool(EventListener*)>& onEvent) {
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

    size_t i = 0;
    if (fixed && !fixed->empty() &&
        offerInOrder(*fixed, &i, static_cast<size_t>(listeners->getNegativeCount()), onEvent))
        return;

    // Without a running scene there are no cameras to walk, so only the scene-graph part is
    // skipped; fixed priorities above 0 still get the event.
    Scene* scene = sceneGraph ? getRunningScene() : nullptr;
    if (scene) {
        // Enabled and paused states are sampled once here for the whole camera walk. Registration
        // and the node are looked at again before each call, as callbacks may change them.
        std::vector<EventListener*> sceneListeners;
        sceneListeners.reserve(sceneGraph->size());
        for (EventListener* listener : *sceneGraph)
            if (isEligible(listener))
                sceneListeners.push_back(listener);

        const RetainedCameras cameras(scene->getCameras());
        // Declared after the retained cameras and so destroyed before them: the visiting camera is
        // set to null before the references that keep it alive are dropped.
        const VisitingCameraReset resetVisitingCamera;
        const std::vector<Camera*>& cameraList = cameras.cameras();
        // Goes from the last camera in the scene's list to the first. A listener is offered the
        // event once per visible camera its node's mask matches: with mask 3 and cameras flagged 1
        // and 2 it is called twice, unless the event is stopped or swallowed first.
        for (auto camera = cameraList.rbegin(); camera != cameraList.rend(); ++camera) {
            if (*camera == nullptr || !(*camera)->isVisible())
                continue;
            Camera::_visitingCamera = *camera;
            const unsigned short cameraFlag = (*camera)->getCameraFlag();
            for (EventListener* listener : sceneListeners) {
                // Read again for every call, because an earlier callback may have removed the
                // listener and so cut its tie to the node. The null test must precede
                // getCameraMask.
                Node* node = listener->getAssociatedNode();
                if (!listener->isRegistered() || node == nullptr || (node->getCameraMask() & cameraFlag) == 0)
                    continue;
                if (onEvent(listener))
                    return;
            }
        }
    }

    if (fixed)
        offerInOrder(*fixed, &i, fixed->size(), onEvent);
}

// One-by-one listeners run first, touch by touch, and what they swallow is taken out of the set
// the all-at-once listeners get afterwards. A handler that finds the event stopped calls
// updateListeners itself, so the code after a walk must return without using the listener entries
// again.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    const EventListener::ListenerID& oneByOneID = EventListenerTouchOneByOne::LISTENER_ID;
    const EventListener::ListenerID& allAtOnceID = EventListenerTouchAllAtOnce::LISTENER_ID;

    sortEventListeners(oneByOneID);
    sortEventListeners(allAtOnceID);

    // Fetched once and used throughout: entries are deleted only by the updateListeners of the
    // outermost dispatch, and nested dispatches return from it at once.
    EventListenerVector* oneByOneListeners = getListeners(oneByOneID);
    EventListenerVector* allAtOnceListeners = getListeners(allAtOnceID);
    if (oneByOneListeners == nullptr && allAtOnceListeners == nullptr)
        return;

    // With no all-at-once listeners nobody reads the reduced set, so the erasing is skipped; a
    // swallowed touch still stops at its listener.
    const bool isNeedsMutableSet = oneByOneListeners && allAtOnceListeners;
    // The walk goes over its own copy: callbacks see the event and could
    // change its touches.
    const std::vector<Touch*> originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches = originalTouches;
    // Position in mutableTouches of the touch now being offered. It advances only past touches
    // that stay: with touches A, B, C and B swallowed, A moves it to 1, erasing B puts C at 1, and
    // C moves it to 2, leaving A and C.
    size_t mutableIndex = 0;

    // A touch that ends or is cancelled leaves every claim, also of
    // listeners that did not see this event (disabled, paused, or behind one
    // that stopped or swallowed it): the producer frees the record afterwards
    // and a new touch may get its address.
    struct ForgetClaims {
        EventDispatcher* dispatcher;
        const std::vector<Touch*>* touches;
        ~ForgetClaims() {
            if (touches)
                dispatcher->forgetTouchClaims(*touches);
        }
    };
    const bool isLastPhase = event->getEventCode() == EventTouch::EventCode::ENDED ||
                             event->getEventCode() == EventTouch::EventCode::CANCELLED;
    // Declared after originalTouches, which it points to, so it is destroyed while that vector
    // still exists. As a destructor it covers normal ends, stopped events and exceptions, and it
    // runs after updateListeners. For BEGAN and MOVED the pointer is null and claims stay.
    const ForgetClaims forgetClaims{this, isLastPhase ? &originalTouches : nullptr};

    if (oneByOneListeners) {
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* l) -> bool {
                // A custom listener filed under the one-by-one ID is no touch
                // listener.
                if (l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE)
                    return false;
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!listener->isRegistered())
                    return false;

                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                const EventTouch::EventCode eventCode = event->getEventCode();
                if (eventCode == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // onTouchBegan may remove its own listener, which clears its claims;
                        // recording the touch after that would leave a claim on a listener no
                        // longer filed. The listener object itself still exists, since its release
                        // waits for the end of the outermost dispatch.
                        if (isClaimed && listener->isRegistered())
                            listener->_claimedTouches.push_back(touch);
                    }
                } else if (std::find(listener->_claimedTouches.begin(), listener->_claimedTouches.end(), touch) !=
                           listener->_claimedTouches.end()) {
                    isClaimed = true;
                    auto forget = [listener, touch]() {
                        // Removes every occurrence, because a touch can be claimed more than once
                        // when the listener's node matches several cameras. It runs after the
                        // callback, and finding the claims already cleared by a removal does no
                        // harm.
                        auto& claimed = listener->_claimedTouches;
                        claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
                    };
                    switch (eventCode) {
                    case EventTouch::EventCode::MOVED:
                        if (listener->onTouchMoved)
                            listener->onTouchMoved(touch, event);
                        break;
                    case EventTouch::EventCode::ENDED:
                        if (listener->onTouchEnded)
                            listener->onTouchEnded(touch, event);
                        forget();
                        break;
                    case EventTouch::EventCode::CANCELLED:
                        if (listener->onTouchCancelled)
                            listener->onTouchCancelled(touch, event);
                        forget();
                        break;
                    default: break;
                    }
                }

                // Tested before swallowing, since a stopped event ends all delivery and the
                // reduced set is no longer needed. updateListeners may free this listener, so it
                // must not be used after the call.
                if (event->isStopped()) {
                    updateListeners(event);
                    return true;
                }

                // The claim comes from onTouchBegan or from an earlier phase, so a swallowing
                // listener also takes the moves and the end of its touch. A listener that removed
                // itself in the callback no longer swallows, and the touch goes on to the next
                // one.
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (isNeedsMutableSet && mutableIndex < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<std::ptrdiff_t>(mutableIndex));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped())
                return;
            if (!isSwallowed)
                ++mutableIndex;
        }
    }

    // If every touch was swallowed, or the event brought none, these listeners are not called at
    // all.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) -> bool {
            if (l->getType() != EventListener::Type::TOUCH_ALL_AT_ONCE)
                return false;
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered())
                return false;

            event->setCurrentTarget(listener->getAssociatedNode());

            switch (event->getEventCode()) {
            case EventTouch::EventCode::BEGAN:
                if (listener->onTouchesBegan)
                    listener->onTouchesBegan(mutableTouches, event);
                break;
            case EventTouch::EventCode::MOVED:
                if (listener->onTouchesMoved)
                    listener->onTouchesMoved(mutableTouches, event);
                break;
            case EventTouch::EventCode::ENDED:
                if (listener->onTouchesEnded)
                    listener->onTouchesEnded(mutableTouches, event);
                break;
            case EventTouch::EventCode::CANCELLED:
                if (listener->onTouchesCancelled)
                    listener->onTouchesCancelled(mutableTouches, event);
                break;
            default: break;
            }

            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };

        dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent);
        // The handler that saw the stop has already applied the deferred changes.
        if (event->isStopped())
            return;
    }

    updateListeners(event);
}

// Looks the listeners up afresh instead of using pointers from the dispatch, because
// updateListeners may have deleted the entry by now. Touches are compared by address only and
// never dereferenced.
void EventDispatcher::forgetTouchClaims(const std::vector<Touch*>& touches) {
    if (touches.empty())
        return;
    auto forget = [&touches](EventListener* l) {
        if (l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE)
            return;
        auto& claimed = static_cast<EventListenerTouchOneByOne*>(l)->_claimedTouches;
        if (claimed.empty())
            return;
        claimed.erase(std::remove_if(claimed.begin(), claimed.end(),
                                     [&touches](Touch* t) {
                                         return std::find(touches.begin(), touches.end(), t) != touches.end();
                                     }),
                      claimed.end());
    };
    if (EventListenerVector* listeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID)) {
        if (auto* sceneGraph = listeners->getSceneGraphPriorityListeners())
            for (EventListener* listener : *sceneGraph)
                forget(listener);
        if (auto* fixed = listeners->getFixedPriorityListeners())
            for (EventListener* listener : *fixed)
                forget(listener);
    }
    for (EventListener* listener : _toAddedListeners)
        forget(listener);
}

// Does its work only at depth 1, as an outer dispatch may still be walking the lists. It erases
// unregistered listeners of the event's own IDs, deletes empty entries, files the waiting
// listeners and finally handles removals deferred for other IDs.
void EventDispatcher::updateListeners(Event* event) {
    if (_inDispatch > 1)
        return;

    auto cleanUpID = [this](const EventListener::ListenerID& listenerID) {
        auto it = _listenerMap.find(listenerID);
        if (it == _listenerMap.end())
            return;
        EventListenerVector* listeners = it->second;
        auto eraseUnregistered = [this](std::vector<EventListener*>* list) {
            if (list == nullptr)
                return;
            for (auto entry = list->begin(); entry != list->end();) {
                EventListener* listener = *entry;
                if (listener->isRegistered()) {
                    ++entry;
                    continue;
                }
                // The listener leaves both the list and the deferred removals before its release.
                // If it stayed in _toRemovedListeners, cleanToRemovedListeners would use a pointer
                // that may be freed and release it a second time.
                entry = list->erase(entry);
                auto deferred = std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener);
                if (deferred != _toRemovedListeners.end())
                    _toRemovedListeners.erase(deferred);
                releaseListener(listener);
            }
        };
        eraseUnregistered(listeners->getSceneGraphPriorityListeners());
        eraseUnregistered(listeners->getFixedPriorityListeners());
        if (listeners->getSceneGraphPriorityListeners() && listeners->getSceneGraphPriorityListeners()->empty())
            listeners->clearSceneGraphListeners();
        if (listeners->getFixedPriorityListeners() && listeners->getFixedPriorityListeners()->empty())
            listeners->clearFixedListeners();
    };

    if (event->getType() == Event::Type::TOUCH) {
        cleanUpID(EventListenerTouchOneByOne::LISTENER_ID);
        cleanUpID(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        cleanUpID(listenerIDForEvent(event));
    }

    // Checks the entire map, not just this event's IDs, since removals elsewhere can leave empty
    // entries. The dirty flag goes first, while the key it is looked up by still exists.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            delete it->second;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    if (!_toAddedListeners.empty()) {
        for (EventListener* listener : _toAddedListeners)
            forceAddEventListener(listener);
        // Drops the pointers without releasing them: the listeners are filed now and the
        // dispatcher keeps its reference.
        _toAddedListeners.clear();
    }

    if (!_toRemovedListeners.empty())
        cleanToRemovedListeners();
}

// Takes the removals that the sweep of the event's own IDs did not settle, such as a keyboard
// listener removed from a touch callback. An entry emptied here stays in the map until a later
// sweep.
void EventDispatcher::cleanToRemovedListeners() {
    for (EventListener* listener : _toRemovedListeners) {
        auto it = _listenerMap.find(listener->getListenerID());
        if (it == _listenerMap.end()) {
            // With no entry left there is no list to erase from, but the dispatcher's reference
            // still has to be given up.
            releaseListener(listener);
            continue;
        }
        EventListenerVector* listeners = it->second;
        std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
        std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();

        bool isFound = false;
        if (sceneGraph) {
            auto entry = std::find(sceneGraph->begin(), sceneGraph->end(), listener);
            if (entry != sceneGraph->end()) {
                isFound = true;
                sceneGraph->erase(entry);
            }
        }
        // A listener is filed in one of the two lists, so the fixed list is searched only after
        // the scene-graph list had no match.
        if (!isFound && fixed) {
            auto entry = std::find(fixed->begin(), fixed->end(), listener);
            if (entry != fixed->end()) {
                isFound = true;
                fixed->erase(entry);
            }
        }
        if (isFound) {
            if (sceneGraph && sceneGraph->empty())
                listeners->clearSceneGraphListeners();
            if (fixed && fixed->empty())
                listeners->clearFixedListeners();
        }
        // Comes last in the pass because it may free the listener. The vector then holds pointers
        // that are not read again before it is cleared below.
        releaseListener(listener);
    }
    _toRemovedListeners.clear();
}

} // namespace kite2d
