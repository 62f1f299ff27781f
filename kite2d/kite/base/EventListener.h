#pragma once
// kite2d::EventListener: the base of every listener kind. A listener is bound
// to a listener ID (a string) that selects the events reaching it and
// carries the callbacks to run. The EventDispatcher files it either with a
// fixed priority (any number but 0) or with scene-graph priority (tied to a
// node, ordered by where that node is drawn); while filed the dispatcher
// holds one reference on it.
//
// A new listener is enabled, paused and not registered. The owner switches
// delivery with setEnabled; registration, priority, node and pausing belong
// to the dispatcher.
//
// Kite thread only.

#include "kite/base/Ref.h"

#include <functional>
#include <string>

namespace kite2d {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    ~EventListener() override;

    // Whether the listener is complete enough to be filed; the dispatcher
    // silently refuses one that is not. The base's definition answers whether
    // the forwarding callback is set, for kinds to call.
    virtual bool checkAvailable() = 0;
    // A new listener of the same kind with the same callbacks, autoreleased,
    // not registered and paused; null when memory runs out.
    virtual EventListener* clone() = 0;

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }

    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // True while a scene-graph listener's node is not running.
    bool isPaused() const { return _paused; }
    // True while the dispatcher holds the listener.
    bool isRegistered() const { return _isRegistered; }
    // 0 for a listener ordered by the scene graph.
    int getFixedPriority() const { return _fixedPriority; }
    // The node of a scene-graph listener, null otherwise; not owned.
    Node* getAssociatedNode() const { return _node; }

protected:
    friend class EventDispatcher;

    EventListener();

    // Stores the callback, type and ID; registered false, paused and
    // enabled true. Always succeeds.
    bool init(Type t, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    void setPaused(bool paused) { _paused = paused; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    void setAssociatedNode(Node* node) { _node = node; }

    // The entry point the dispatcher runs for every kind but the touch kinds
    // (empty for those). Each kind installs one that checks the event's type
    // before it casts.
    std::function<void(Event*)> _onEvent;

    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    bool _paused = true;
    bool _isEnabled = true;
};

} // namespace kite2d
