/*
 * Runs two actions as one by forwarding start, stop and progress to both. initWithTwoActions()
 * makes the children equally long before storing them, which is what lets the other methods treat
 * them alike. Both stay retained until the destructor runs or another init replaces them.
 */
#include "kite/2d/ActionSpawn.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/ActionPairs.h"
#include "kite/2d/ActionSequence.h"
#include "kite/base/Log.h"

#include <new>

namespace kite2d {

Spawn* Spawn::create(FiniteTimeAction* action1, ...) {
    va_list args;
    va_start(args, action1);
    Spawn* spawn = createWithVariableList(action1, args);
    va_end(args);
    return spawn;
}

Spawn* Spawn::createWithVariableList(FiniteTimeAction* action1, va_list args) {
    return pairedFromVariableList<Spawn>(action1, args);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& arrayOfActions) {
    auto* spawn = new (std::nothrow) Spawn();
    return autoreleasedOrNull(spawn, spawn && spawn->init(arrayOfActions));
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
    auto* spawn = new (std::nothrow) Spawn();
    return autoreleasedOrNull(spawn, spawn && spawn->initWithTwoActions(action1, action2));
}

bool Spawn::init(const Vector<FiniteTimeAction*>& arrayOfActions) { return initPairedFromVector(this, arrayOfActions); }

bool Spawn::initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
    if (action1 == nullptr || action2 == nullptr) {
        log("Spawn::initWithTwoActions error: action is nullptr!");
        return false;
    }
    const float d1 = action1->getDuration();
    const float d2 = action2->getDuration();
    initWithDuration(d1 > d2 ? d1 : d2);
    FiniteTimeAction* one = action1;
    FiniteTimeAction* two = action2;
    // With durations 2 and 5, action1 becomes a Sequence of itself and a 3 second delay, while
    // action2 stays as it is. Equal durations get no padding.
    if (d1 > d2)
        two = Sequence::createWithTwoActions(action2, DelayTime::create(d1 - d2));
    else if (d1 < d2)
        one = Sequence::createWithTwoActions(action1, DelayTime::create(d2 - d1));
    if (one == nullptr || two == nullptr)
        return false; // out of memory for the padding
    // Retain before release: on a second init with an action already held here, releasing first
    // could free it.
    one->retain();
    two->retain();
    if (_one != nullptr)
        _one->release();
    if (_two != nullptr)
        _two->release();
    _one = one;
    _two = two;
    return true;
}

Spawn::~Spawn() {
    if (_one != nullptr)
        _one->release();
    if (_two != nullptr)
        _two->release();
}

Spawn* Spawn::clone() const {
    if (_one == nullptr || _two == nullptr)
        return nullptr;
    return Spawn::createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const {
    if (_one == nullptr || _two == nullptr)
        return nullptr;
    // A child that has no reverse (SkewTo returns null) makes initWithTwoActions() log and refuse,
    // so the result is null as well.
    return Spawn::createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target) {
    if (target == nullptr) {
        log("Spawn::startWithTarget error: target is nullptr!");
        return;
    }
    if (_one == nullptr || _two == nullptr) {
        log("Spawn::startWithTarget error: _one or _two is nullptr!");
        return;
    }
    // Both checks come first, so a refused start touches neither the base state nor just one
    // child.
    ActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop() {
    if (_one != nullptr)
        _one->stop();
    if (_two != nullptr)
        _two->stop();
    ActionInterval::stop();
}

// One t fits both children because their durations match: halfway through 5 seconds, an action
// padded from 2 seconds is already inside its delay.
void Spawn::update(float t) {
    if (_one != nullptr)
        _one->update(t);
    if (_two != nullptr)
        _two->update(t);
}

} // namespace kite2d
