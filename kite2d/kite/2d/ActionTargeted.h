#pragma once
// kite2d::TargetedAction: runs an action on a node of its own choosing (the
// forced target) instead of the node it is run on. Stopping it stops the
// inner action only; its own target stays set. Kite thread only.

#include "kite/2d/ActionInterval.h"

namespace kite2d {

class TargetedAction : public ActionInterval {
public:
    // The forced target (may be null) and the action are retained. Null
    // (after a log line) for a null action.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    bool initWithTarget(Node* target, FiniteTimeAction* action);

    Node* getForcedTarget() const { return _forcedTarget; }
    void setForcedTarget(Node* forcedTarget);

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    TargetedAction() = default;
    ~TargetedAction() override;

    FiniteTimeAction* _action = nullptr; // retained
    Node* _forcedTarget = nullptr; // retained
};

} // namespace kite2d
