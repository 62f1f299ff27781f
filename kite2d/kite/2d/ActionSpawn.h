#pragma once
// kite2d::Spawn: two actions side by side, started together and updated with
// the same progress. The shorter one is padded with a DelayTime of the
// difference (inside a Sequence), so both run over the spawn's whole
// duration and the shorter one ends on its own time with update(1). Lists
// fold to the left like Sequence's ((a, b, c) is Spawn(Spawn(a, b), c); a
// single action is paired with an ExtraAction; a null element ends the list).
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"
#include "kite/base/Vector.h"

#include <cstdarg>

namespace kite2d {

class Spawn : public ActionInterval {
public:
    // The actions up to the first null pointer (the list must end with one).
    static Spawn* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    // Null for an empty vector.
    static Spawn* create(const Vector<FiniteTimeAction*>& arrayOfActions);
    static Spawn* createWithVariableList(FiniteTimeAction* action1, va_list args);
    static Spawn* createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    bool init(const Vector<FiniteTimeAction*>& arrayOfActions);
    // Duration := max(FLT_EPSILON, max(d1, d2)); the shorter action is padded.
    bool initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Spawn() = default;
    ~Spawn() override;

    FiniteTimeAction* _one = nullptr; // retained
    FiniteTimeAction* _two = nullptr; // retained
};

} // namespace kite2d
