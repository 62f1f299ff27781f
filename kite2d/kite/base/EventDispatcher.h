#pragma once
// kite2d::EventDispatcher: the engine's one registry of event listeners and
// the delivery of events to them.
//
// Listeners are filed by listener ID. Within one ID they fall into two
// groups: fixed-priority listeners, ordered by a number their owner chooses
// (never 0), and scene-graph listeners, each tied to a node and ordered by
// where that node is drawn, the front-most first. An event reaches, in this
// order: fixed priorities below 0 (lowest first), the scene-graph listeners,
// fixed priorities above 0 (lowest first); any listener can stop the rest.
// Touch events take their own road (one-by-one listeners may claim and
// swallow each touch, all-at-once listeners then see the touches nobody
// swallowed); touch and mouse events reach scene-graph listeners camera by
// camera.
//
// Listener callbacks may add and remove listeners and dispatch further events
// at any time: while a dispatch runs no list it walks changes; the outermost
// dispatch applies what was deferred when it ends.
//
// The Director makes the dispatcher, enables it once its GL view is attached
// and tells it where the running scene is (setRunningSceneSource); every node
// holds a counted reference to it. The dispatcher holds one reference on
// every listener it files; nodes are not referenced (a node removes its
// listeners before it dies).
//
// Kite thread only; no locks.

#include "kite/base/EventListener.h"
#include "kite/base/Ref.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kite2d {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;
class Scene;
class Touch;

class EventDispatcher : public Ref {
public:
    // The listeners of one ID. Neither list is created before its first
    // listener; neither the lists nor this vector own references.
    class EventListenerVector {
    public:
        EventListenerVector() = default;
        ~EventListenerVector();
        EventListenerVector(const EventListenerVector&) = delete;
        EventListenerVector& operator=(const EventListenerVector&) = delete;

        size_t size() const;
        bool empty() const;

        // Fixed priority 0 goes to the scene-graph list, any other to the
        // fixed-priority list.
        void push_back(EventListener* listener);
        void clearSceneGraphListeners();
        void clearFixedListeners();
        void clear();

        // Sorted ascending by priority (the negative ones first); null while
        // absent.
        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners; }
        // Sorted front-most node first; null while absent.
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return _sceneGraphListeners; }

        // How many fixed-priority listeners, at the head of the sorted list,
        // have a priority below 0.
        int64_t getNegativeCount() const { return _negativeCount; }
        void setNegativeCount(int64_t count) { _negativeCount = count; }

    private:
        std::vector<EventListener*>* _fixedListeners = nullptr;
        std::vector<EventListener*>* _sceneGraphListeners = nullptr;
        int64_t _negativeCount = 0;
    };

    // The Director's running scene, or null when none runs.
    using RunningSceneSource = std::function<Scene*()>;

    // Disabled, with the three internal custom IDs ("event_come_to_foreground",
    // "event_come_to_background", "event_renderer_recreated") whose listeners
    // survive removeAllEventListeners.
    EventDispatcher();
    // Every listener goes, the internal ones too.
    ~EventDispatcher() override;

    // Files a listener ordered by its node's draw order. It stays paused until
    // the node runs; filing it for a running node resumes all of that node's
    // listeners. Ignored when the listener fails checkAvailable, when the node
    // is null and when the listener is already registered.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Files a listener ordered by fixedPriority, unpaused at once. Ignored when
    // the listener fails checkAvailable, for priority 0 and when the listener
    // is already registered.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Creates and files (priority 1) a custom listener. The listener is
    // returned also when it was not filed (an empty callback).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    // A null listener, or one neither filed nor waiting to be, is ignored.
    void removeEventListener(EventListener* listener);
    // The built-in kinds with a fixed ID (touch, keyboard, mouse,
    // acceleration); other types remove nothing.
    void removeEventListenersForType(EventListener::Type listenerType);
    // With recursive, the whole subtree's listeners go too.
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& customEventName);
    // Every listener except those of the internal IDs.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    // Also marks the node for re-sorting.
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Changes the priority of a filed fixed-priority listener; scene-graph
    // listeners, listeners waiting to be filed and priority 0 are ignored.
    void setPriority(EventListener* listener, int fixedPriority);

    // While disabled events are dropped; registration works as usual.
    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    // Delivers the event synchronously. An exception from a listener leaves
    // through here with the dispatcher consistent; the changes deferred by
    // that dispatch wait for the next one that ends normally.
    void dispatchEvent(Event* event);
    // Builds an EventCustom with that name and user data and dispatches it.
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // True while the ID has an entry (an entry may outlive its last listener
    // until the next removal walk or dispatch end sweeps it).
    bool hasEventListener(const EventListener::ListenerID& listenerID) const;
    // The entry of the ID, or null. Valid until the next call into the
    // dispatcher.
    EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;

    // Marks a node and its whole subtree for re-sorting (nodes call it when
    // their draw order may have changed).
    void setDirtyForNode(Node* node);

    // Where the running scene comes from; empty (the start) means none runs.
    // The Director installs it and clears it before it lets go of the
    // dispatcher. Without a running scene scene-graph listeners are not
    // re-sorted (the sort waits) and touch and mouse events skip them.
    void setRunningSceneSource(RunningSceneSource source) { _runningSceneSource = std::move(source); }

    // The listener ID events of this type are looked up under (custom: the
    // event's name; touch and unknown types: the empty string).
    static const std::string& listenerIDForEvent(const Event* event);

protected:
    enum DirtyFlag : int {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    // Registration and ordering.
    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    // registered := false, the node let go, a one-by-one listener's claims
    // forgotten.
    void unregisterListener(EventListener* listener);
    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    void releaseListener(EventListener* listener);
    void updateDirtyFlagForSceneGraph();
    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);
    Scene* getRunningScene() const { return _runningSceneSource ? _runningSceneSource() : nullptr; }

    // Dispatch.
    void dispatchTouchEvent(EventTouch* event);
    void dispatchEventToListeners(EventListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent);
    void dispatchTouchEventToListeners(EventListenerVector* listeners,
                                       const std::function<bool(EventListener*)>& onEvent);
    void updateListeners(Event* event);
    void cleanToRemovedListeners();
    // Drops the touches from the claims of every one-by-one listener, filed or
    // waiting.
    void forgetTouchClaims(const std::vector<Touch*>& touches);

    // Every scene-graph listener of a node, in filing order, with the node's
    // draw rank from the last scene-graph sort (valid while rankGeneration
    // is that sort's) and whether it waits in _dirtyNodes. One record per
    // node, so the sort ranks without a map of its own.
    struct NodeListeners {
        std::vector<EventListener*> listeners;
        int rank = 0;
        uint32_t rankGeneration = 0;
        bool isDirty = false;
    };

    std::unordered_map<EventListener::ListenerID, EventListenerVector*> _listenerMap;
    std::unordered_map<EventListener::ListenerID, int> _priorityDirtyFlagMap;
    std::unordered_map<Node*, NodeListeners*> _nodeListenersMap;
    // Scratch of the scene-graph sort, in visit order; empty between sorts.
    std::vector<std::pair<float, NodeListeners*>> _globalZOrderNodes;
    std::vector<EventListener*> _toAddedListeners;
    std::vector<EventListener*> _toRemovedListeners;
    // Nodes whose draw order may have changed since the last dispatch, each
    // once while its record is alive; entries whose record went are skipped.
    std::vector<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    // Numbers the scene-graph sorts; a rank of an older sort counts as 0.
    uint32_t _sortGeneration = 0;
    std::set<std::string> _internalCustomListenerIDs;
    RunningSceneSource _runningSceneSource;
};

} // namespace kite2d
