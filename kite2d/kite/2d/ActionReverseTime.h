#pragma once
// kite2d::ReverseTime: plays an action backwards in time (its update gets
// 1 − progress). It wraps a clone of the action it is made from, so the
// original stays free to run elsewhere. Kite thread only.

#include "kite/2d/ActionInterval.h"

namespace kite2d {

class ReverseTime : public ActionInterval {
public:
    // Null (after a log line) for a null action.
    static ReverseTime* create(FiniteTimeAction* action);
    // Wraps `action` itself (retained); fails with a log line for null or for
    // the action already wrapped.
    bool initWithAction(FiniteTimeAction* action);

    ReverseTime* clone() const override;
    // A clone of the wrapped action (one that is not an interval action,
    // such as an instant action, comes as a Sequence of the clone alone).
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    ReverseTime() = default;
    ~ReverseTime() override;

    FiniteTimeAction* _other = nullptr; // retained
};

} // namespace kite2d
