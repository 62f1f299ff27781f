#pragma once
// Internal to Sequence and Spawn, which each hold two actions: a list of
// actions becomes a chain of pairs leaning left, ((a, b), c), d, each link
// made by Pair::createWithTwoActions; a lone action is paired with an
// ExtraAction. A link that cannot be made (a null action, no memory) is null,
// and so is every link built on it.

#include "kite/2d/ActionInterval.h"
#include "kite/base/Vector.h"

#include <cstdarg>
#include <cstddef>

namespace kite2d {

// The chain of action1 and the null-terminated actions after it; null when
// action1 is null.
template <class Pair> Pair* pairedFromVariableList(FiniteTimeAction* action1, va_list args) {
    if (action1 == nullptr)
        return nullptr;
    FiniteTimeAction* result = action1;
    bool single = true;
    while (FiniteTimeAction* next = va_arg(args, FiniteTimeAction*)) {
        result = Pair::createWithTwoActions(result, next);
        single = false;
    }
    if (single)
        result = Pair::createWithTwoActions(action1, ExtraAction::create());
    return static_cast<Pair*>(result);
}

// Initialises `outer` as the last link of the chain of `actions`; false for
// an empty list.
template <class Pair> bool initPairedFromVector(Pair* outer, const Vector<FiniteTimeAction*>& actions) {
    const ptrdiff_t count = actions.size();
    if (count == 0)
        return false;
    if (count == 1)
        return outer->initWithTwoActions(actions.at(0), ExtraAction::create());
    FiniteTimeAction* result = actions.at(0);
    for (ptrdiff_t i = 1; i < count - 1; ++i)
        result = Pair::createWithTwoActions(result, actions.at(i));
    return outer->initWithTwoActions(result, actions.at(count - 1));
}

} // namespace kite2d
