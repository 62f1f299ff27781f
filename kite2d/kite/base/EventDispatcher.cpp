// Registration, removal, pausing and ordering of listeners. The dispatch
// itself and the application of deferred changes are in
// EventDispatcherDispatch.cpp.
#include "kite/base/EventDispatcher.h"

#include "kite/2d/Node.h"
#include "kite/2d/Scene.h"
#include "kite/base/EventListenerCustom.h"
#include "kite/base/EventListenerTouch.h"

#include <algorithm>
#include <cmath>

namespace kite2d {

namespace {

// Room for the first listeners of a group and for the deferred changes of a
// busy frame, so filing does not reallocate at once.
constexpr size_t LISTENER_LIST_RESERVE = 100;
constexpr size_t DEFERRED_RESERVE = 50;

} // namespace

// ---- EventListenerVector

EventDispatcher::EventListenerVector::~EventListenerVector() {
    delete _sceneGraphListeners;
    delete _fixedListeners;
}

size_t EventDispatcher::EventListenerVector::size() const {
    size_t total = 0;
    if (_sceneGraphListeners)
        total += _sceneGraphListeners->size();
    if (_fixedListeners)
        total += _fixedListeners->size();
    return total;
}

bool EventDispatcher::EventListenerVector::empty() const {
    return (_sceneGraphListeners == nullptr || _sceneGraphListeners->empty()) &&
           (_fixedListeners == nullptr || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    std::vector<EventListener*>*& list = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (list == nullptr) {
        list = new std::vector<EventListener*>();
        list->reserve(LISTENER_LIST_RESERVE);
    }
    list->push_back(listener);
}

void EventDispatcher::EventListenerVector::clearSceneGraphListeners() {
    delete _sceneGraphListeners;
    _sceneGraphListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedListeners() {
    delete _fixedListeners;
    _fixedListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clear() {
    clearSceneGraphListeners();
    clearFixedListeners();
}

// ---- construction

EventDispatcher::EventDispatcher() {
    _toAddedListeners.reserve(DEFERRED_RESERVE);
    _toRemovedListeners.reserve(DEFERRED_RESERVE);
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher() {
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    for (auto& entry : _listenerMap)
        delete entry.second;
    _listenerMap.clear();
    for (auto& entry : _nodeListenersMap)
        delete entry.second;
    _nodeListenersMap.clear();
    // Only a dispatch ended by an exception leaves deferred changes behind.
    // Waiting additions hold the dispatcher's reference; waiting removals gave
    // theirs back when their lists were emptied above.
    for (EventListener* listener : _toAddedListeners) {
        unregisterListener(listener);
        listener->release();
    }
    _toAddedListeners.clear();
    _toRemovedListeners.clear();
}

// ---- adding

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // Caller errors the dispatcher would otherwise trip over later: no node,
    // or a listener filed twice.
    if (listener == nullptr || node == nullptr || listener->isRegistered() || !listener->checkAvailable())
        return;
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    // Paused until its node runs, also when an earlier fixed-priority filing
    // of this listener had unpaused it.
    listener->setPaused(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    // Priority 0 means scene-graph order, which needs a node.
    if (listener == nullptr || fixedPriority == 0 || listener->isRegistered() || !listener->checkAvailable())
        return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener)
        addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener) {
    if (_inDispatch == 0)
        forceAddEventListener(listener);
    else
        _toAddedListeners.push_back(listener);
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    EventListenerVector* listeners = nullptr;
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end()) {
        listeners = new EventListenerVector();
        _listenerMap.emplace(listenerID, listeners);
    } else {
        listeners = it->second;
    }
    listeners->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        if (node->isRunning())
            resumeEventListenersForTarget(node, false);
    } else {
        setDirty(listenerID, FIXED_PRIORITY);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    NodeListeners*& record = _nodeListenersMap[node];
    if (record == nullptr)
        record = new NodeListeners();
    record->listeners.push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto it = _nodeListenersMap.find(node);
    if (it == _nodeListenersMap.end())
        return;
    std::vector<EventListener*>& list = it->second->listeners;
    auto found = std::find(list.begin(), list.end(), listener);
    if (found != list.end())
        list.erase(found);
    if (list.empty()) {
        delete it->second;
        _nodeListenersMap.erase(it);
    }
}

void EventDispatcher::unregisterListener(EventListener* listener) {
    listener->setRegistered(false);
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
    if (Node* node = listener->getAssociatedNode()) {
        dissociateNodeAndEventListener(node, listener);
        listener->setAssociatedNode(nullptr);
    }
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag) {
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end())
        _priorityDirtyFlagMap.emplace(listenerID, flag);
    else
        it->second |= flag;
}

void EventDispatcher::releaseListener(EventListener* listener) {
    if (listener)
        listener->release();
}

// ---- removing

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener == nullptr)
        return;
    if (std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) != _toRemovedListeners.end()) {
        // Removed earlier in this dispatch. When it was filed again since, the
        // new filing waits in to-be-added: drop that one.
        auto waiting = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
        if (waiting != _toAddedListeners.end()) {
            _toAddedListeners.erase(waiting);
            unregisterListener(listener);
            releaseListener(listener);
        }
        return;
    }

    bool isFound = false;
    auto removeFromList = [this, listener, &isFound](std::vector<EventListener*>* list) {
        if (list == nullptr)
            return;
        auto it = std::find(list->begin(), list->end(), listener);
        if (it == list->end())
            return;
        isFound = true;
        listener->retain();
        unregisterListener(listener);
        if (_inDispatch == 0) {
            list->erase(it);
            releaseListener(listener);
        } else {
            _toRemovedListeners.push_back(listener);
        }
    };

    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        EventListenerVector* listeners = it->second;
        removeFromList(listeners->getSceneGraphPriorityListeners());
        if (isFound) {
            setDirty(it->first, SCENE_GRAPH_PRIORITY);
        } else {
            removeFromList(listeners->getFixedPriorityListeners());
            if (isFound)
                setDirty(it->first, FIXED_PRIORITY);
        }

        // A running dispatch may hold this entry (the touch dispatch holds
        // both touch entries across its callbacks), so empty entries are only
        // swept here between dispatches; the dispatch end sweeps the others.
        if (_inDispatch == 0 && listeners->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            delete listeners;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }

        if (isFound) {
            listener->release();
            return;
        }
    }

    auto waiting = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (waiting != _toAddedListeners.end()) {
        _toAddedListeners.erase(waiting);
        unregisterListener(listener);
        releaseListener(listener);
    }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& id) {
    // A copy: the caller's string may belong to a listener released below.
    const EventListener::ListenerID listenerID = id;

    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        EventListenerVector* listeners = it->second;
        auto removeAll = [this](std::vector<EventListener*>* list) {
            if (list == nullptr)
                return;
            for (auto entry = list->begin(); entry != list->end();) {
                EventListener* listener = *entry;
                unregisterListener(listener);
                if (_inDispatch == 0) {
                    entry = list->erase(entry);
                    // Left over in to-be-removed only by a dispatch that
                    // ended in an exception: it must not be released again
                    // when the next dispatch ends.
                    auto deferred = std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener);
                    if (deferred != _toRemovedListeners.end())
                        _toRemovedListeners.erase(deferred);
                    releaseListener(listener);
                } else {
                    ++entry;
                }
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());

        _priorityDirtyFlagMap.erase(listenerID);

        if (_inDispatch == 0) {
            delete listeners;
            _listenerMap.erase(it);
        }
    }

    for (auto entry = _toAddedListeners.begin(); entry != _toAddedListeners.end();) {
        EventListener* listener = *entry;
        if (listener->getListenerID() == listenerID) {
            entry = _toAddedListeners.erase(entry);
            unregisterListener(listener);
            releaseListener(listener);
        } else {
            ++entry;
        }
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType) {
    switch (listenerType) {
    case EventListener::Type::TOUCH_ONE_BY_ONE:
        removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
        break;
    case EventListener::Type::TOUCH_ALL_AT_ONCE:
        removeEventListenersForListenerID(EventListenerTouchAllAtOnce::LISTENER_ID);
        break;
    case EventListener::Type::KEYBOARD: removeEventListenersForListenerID("__kt_keyboard"); break;
    case EventListener::Type::MOUSE: removeEventListenersForListenerID("__kt_mouse"); break;
    case EventListener::Type::ACCELERATION: removeEventListenersForListenerID("__kt_acceleration"); break;
    default: break;
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    // The node's record, with its rank and dirty mark, goes with its last
    // listener.
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        // Each removal changes the node's list (and the last one deletes it).
        const std::vector<EventListener*> listeners = it->second->listeners;
        for (EventListener* listener : listeners)
            removeEventListener(listener);
    }

    for (auto entry = _toAddedListeners.begin(); entry != _toAddedListeners.end();) {
        EventListener* listener = *entry;
        if (listener->getAssociatedNode() == target) {
            entry = _toAddedListeners.erase(entry);
            unregisterListener(listener);
            releaseListener(listener);
        } else {
            ++entry;
        }
    }

    if (recursive)
        for (Node* child : target->getChildren())
            if (child)
                removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeAllEventListeners() {
    bool cleanMap = true;
    std::vector<EventListener::ListenerID> listenerIDs;
    listenerIDs.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first) != 0)
            cleanMap = false;
        else
            listenerIDs.push_back(entry.first);
    }
    for (const auto& listenerID : listenerIDs)
        removeEventListenersForListenerID(listenerID);

    if (_inDispatch == 0 && cleanMap) {
        for (auto& entry : _listenerMap)
            delete entry.second;
        _listenerMap.clear();
    }
}

// ---- pausing

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end())
        for (EventListener* listener : it->second->listeners)
            listener->setPaused(true);
    for (EventListener* listener : _toAddedListeners)
        if (listener->getAssociatedNode() == target)
            listener->setPaused(true);

    if (recursive)
        for (Node* child : target->getChildren())
            if (child)
                pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end())
        for (EventListener* listener : it->second->listeners)
            listener->setPaused(false);
    for (EventListener* listener : _toAddedListeners)
        if (listener->getAssociatedNode() == target)
            listener->setPaused(false);

    setDirtyForNode(target);

    if (recursive)
        for (Node* child : target->getChildren())
            if (child)
                resumeEventListenersForTarget(child, true);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (listener == nullptr || fixedPriority == 0)
        return;
    for (const auto& entry : _listenerMap) {
        std::vector<EventListener*>* fixed = entry.second->getFixedPriorityListeners();
        if (fixed == nullptr)
            continue;
        if (std::find(fixed->begin(), fixed->end(), listener) == fixed->end())
            continue;
        if (listener->getFixedPriority() != fixedPriority) {
            listener->setFixedPriority(fixedPriority);
            setDirty(listener->getListenerID(), FIXED_PRIORITY);
        }
        return;
    }
}

// ---- ordering

void EventDispatcher::setDirtyForNode(Node* node) {
    auto it = _nodeListenersMap.find(node);
    if (it != _nodeListenersMap.end() && !it->second->isDirty) {
        it->second->isDirty = true;
        _dirtyNodes.push_back(node);
    }
    for (Node* child : node->getChildren())
        if (child)
            setDirtyForNode(child);
}

void EventDispatcher::updateDirtyFlagForSceneGraph() {
    if (_dirtyNodes.empty())
        return;
    // Listeners of many nodes share an ID: its flag is set once per run of
    // equal IDs instead of hashing the ID for each listener.
    const EventListener::ListenerID* lastID = nullptr;
    for (Node* node : _dirtyNodes) {
        auto it = _nodeListenersMap.find(node);
        if (it == _nodeListenersMap.end() || !it->second->isDirty)
            continue;
        it->second->isDirty = false;
        for (EventListener* listener : it->second->listeners) {
            const EventListener::ListenerID& listenerID = listener->getListenerID();
            if (lastID != nullptr && *lastID == listenerID)
                continue;
            setDirty(listenerID, SCENE_GRAPH_PRIORITY);
            lastID = &listenerID;
        }
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID) {
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end() || it->second == NONE)
        return;
    const int dirtyFlag = it->second;
    it->second = NONE;

    if (dirtyFlag & FIXED_PRIORITY)
        sortEventListenersOfFixedPriority(listenerID);

    if (dirtyFlag & SCENE_GRAPH_PRIORITY) {
        if (Scene* root = getRunningScene())
            sortEventListenersOfSceneGraphPriority(listenerID, root);
        else
            setDirty(listenerID, SCENE_GRAPH_PRIORITY);
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr)
        return;
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    if (fixed == nullptr)
        return;

    std::stable_sort(fixed->begin(), fixed->end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });

    int64_t negativeCount = 0;
    for (const EventListener* listener : *fixed) {
        if (listener->getFixedPriority() >= 0)
            break;
        ++negativeCount;
    }
    listeners->setNegativeCount(negativeCount);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr)
        return;
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
    if (sceneGraph == nullptr)
        return;

    _nodePriorityIndex = 0;
    ++_sortGeneration;
    visitTarget(rootNode, true);

    // Ranks looked up once per listener, not once per comparison. A node the
    // walk did not reach (outside the running scene; null for a listener
    // removed during this dispatch) ranks 0, behind every reached node.
    std::vector<std::pair<int, EventListener*>> ranked;
    ranked.reserve(sceneGraph->size());
    Node* lastNode = nullptr;
    int lastRank = 0;
    for (EventListener* listener : *sceneGraph) {
        Node* node = listener->getAssociatedNode();
        if (node != lastNode || node == nullptr) {
            lastNode = node;
            lastRank = 0;
            auto record = node ? _nodeListenersMap.find(node) : _nodeListenersMap.end();
            if (record != _nodeListenersMap.end() && record->second->rankGeneration == _sortGeneration)
                lastRank = record->second->rank;
        }
        ranked.emplace_back(lastRank, listener);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const std::pair<int, EventListener*>& a, const std::pair<int, EventListener*>& b) {
                         return a.first > b.first;
                     });
    for (size_t i = 0; i < ranked.size(); ++i)
        (*sceneGraph)[i] = ranked[i].second;
}

void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    node->sortAllChildren();

    auto record = _nodeListenersMap.find(node);
    NodeListeners* listeners = record == _nodeListenersMap.end() ? nullptr : record->second;
    const std::vector<Node*>& children = node->getChildren();
    const size_t childrenCount = children.size();
    if (childrenCount > 0) {
        // Children with a negative local Z are drawn before their parent.
        size_t i = 0;
        for (; i < childrenCount; ++i) {
            Node* child = children[i];
            if (child == nullptr || child->getLocalZOrder() >= 0)
                break;
            visitTarget(child, false);
        }
        if (listeners)
            _globalZOrderNodes.emplace_back(node->getGlobalZOrder(), listeners);
        for (; i < childrenCount; ++i)
            if (Node* child = children[i])
                visitTarget(child, false);
    } else if (listeners) {
        _globalZOrderNodes.emplace_back(node->getGlobalZOrder(), listeners);
    }

    if (isRootNode) {
        // Ascending global Z, drawing order within one global Z: the same as
        // buckets per global Z taken in ascending order. NaN orders after
        // every number so the comparison stays a strict weak order.
        std::stable_sort(_globalZOrderNodes.begin(), _globalZOrderNodes.end(),
                         [](const std::pair<float, NodeListeners*>& a, const std::pair<float, NodeListeners*>& b) {
                             if (std::isnan(a.first))
                                 return false;
                             if (std::isnan(b.first))
                                 return true;
                             return a.first < b.first;
                         });
        for (const auto& entry : _globalZOrderNodes) {
            entry.second->rank = ++_nodePriorityIndex;
            entry.second->rankGeneration = _sortGeneration;
        }
        _globalZOrderNodes.clear();
    }
}

// ---- lookup

bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const {
    return _listenerMap.find(listenerID) != _listenerMap.end();
}

EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const EventListener::ListenerID& listenerID) const {
    auto it = _listenerMap.find(listenerID);
    return it == _listenerMap.end() ? nullptr : it->second;
}

} // namespace kite2d
