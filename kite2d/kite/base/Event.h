#pragma once
// kite2d::Event: the base of everything the engine reports to listeners
// (touches, mouse, keys, game controllers, focus changes, named custom
// events). A producer builds the event on its stack, hands it to
// EventDispatcher::dispatchEvent, which runs it through the listeners
// synchronously, and then lets it go.
//
// Kite thread only; no locks.

#include "kite/base/Ref.h"

namespace kite2d {

class Node;

class Event : public Ref {
public:
    // The kind decides the listener ID the dispatcher looks up (touch: the two
    // touch IDs; custom: the event's name) and the class a listener may cast
    // the event to.
    enum class Type {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    ~Event() override;

    Type getType() const { return _type; }

    // No further listener runs for this event.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }

    // The node of the listener being run (null for fixed-priority listeners);
    // the dispatcher sets it before each call. Not owned.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

protected:
    explicit Event(Type type);

    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

} // namespace kite2d
