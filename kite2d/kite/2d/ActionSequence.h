#pragma once
// kite2d::Sequence: two actions one after the other. Longer lists are folded
// to the left: (a, b, c) is Sequence(Sequence(a, b), c); a single action is
// paired with an ExtraAction. The first child takes the share `split` of the
// sequence's duration.
//
// Each child is started when the sequence's progress first reaches it and is
// finished with update(1) and stopped before the next one starts, also when
// one large step jumps from before the first child to past it; so instant
// children run on the sequence's first step. Time that runs backwards into
// the first half rewinds the second child (update(0), stop).
//
// In the list forms a null element ends the list: the elements after it are
// ignored. A pairing with a null action logs and fails, and a failure is
// carried to the end, so the whole result is null.
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"
#include "kite/base/Vector.h"

#include <cstdarg>

namespace kite2d {

class Sequence : public ActionInterval {
public:
    // The actions up to the first null pointer (the list must end with one).
    static Sequence* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    // Null for an empty vector.
    static Sequence* create(const Vector<FiniteTimeAction*>& arrayOfActions);
    static Sequence* createWithVariableList(FiniteTimeAction* action1, va_list args);
    static Sequence* createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    bool init(const Vector<FiniteTimeAction*>& arrayOfActions);
    // Retains both; duration := max(FLT_EPSILON, d1 + d2).
    bool initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Sequence() = default;
    ~Sequence() override;

    FiniteTimeAction* _actions[2] = {nullptr, nullptr}; // retained
    float _split = 0.0f;
    int _last = -1; // the child updated last: -1 none, 0 first, 1 second
};

} // namespace kite2d
