#pragma once
// kite2d::Action: something that changes one node over time. The action
// manager starts it on its target (startWithTarget), steps it once a frame
// with the frame's delta time (step) and, when it reports done (isDone),
// stops it (stop) and lets it go. Composite actions drive their children the
// same way, or directly through update(progress).
//
// An action does not retain its target: the action manager holds both. An
// action runs on one target at a time; running the same parameters on
// another node takes a clone(). An action removed before it is done (a
// node's stopAllActions, removal by tag or flags) is released without stop.
//
// kite2d::FiniteTimeAction is an action with a duration in seconds; the
// interval actions (ActionInterval.h) and the instant actions
// (ActionInstant.h) build on it.
//
// Kite thread only.

#include "kite/base/Clonable.h"
#include "kite/base/Ref.h"

#include <string>

namespace kite2d {

class Node;

class Action : public Ref, public Clonable {
public:
    // What a tag of -1 means: no tag was given.
    static const int INVALID_TAG = -1;

    // "<Action | Tag = %d" with the tag (no closing bracket).
    virtual std::string description() const;
    // A new, autoreleased copy with the same parameters, not started; null
    // here.
    Action* clone() const override;
    // A new, autoreleased action that plays this one backwards; null here.
    virtual Action* reverse() const;
    // True here.
    virtual bool isDone() const;
    // Binds the action to `target` (and records it as the original target).
    virtual void startWithTarget(Node* target);
    // Unbinds the target; the original target stays.
    virtual void stop();
    // Once a frame, with the frame's delta time in seconds; nothing here.
    virtual void step(float dt);
    // With the normalised progress (0 at the start, 1 at the end); nothing
    // here.
    virtual void update(float time);

    // The node the action runs on; null before the start and after stop.
    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node the action was last started on (kept after stop): the action
    // manager finds a stopped action's record through it.
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    // A bit set of the caller's choosing, matched by removal by flags.
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action() = default;
    ~Action() override = default;

    Node* _originalTarget = nullptr; // not retained
    Node* _target = nullptr; // not retained
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
};

class FiniteTimeAction : public Action {
public:
    // Seconds.
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

} // namespace kite2d
