#include "kite/2d/ActionSequence.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/ActionPairs.h"
#include "kite/base/Log.h"

#include <cfloat>
#include <new>

namespace kite2d {

Sequence* Sequence::create(FiniteTimeAction* action1, ...) {
    va_list args;
    va_start(args, action1);
    Sequence* sequence = createWithVariableList(action1, args);
    va_end(args);
    return sequence;
}

Sequence* Sequence::createWithVariableList(FiniteTimeAction* action1, va_list args) {
    return pairedFromVariableList<Sequence>(action1, args);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& arrayOfActions) {
    auto* sequence = new (std::nothrow) Sequence();
    return autoreleasedOrNull(sequence, sequence && sequence->init(arrayOfActions));
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    auto* sequence = new (std::nothrow) Sequence();
    return autoreleasedOrNull(sequence, sequence && sequence->initWithTwoActions(actionOne, actionTwo));
}

bool Sequence::init(const Vector<FiniteTimeAction*>& arrayOfActions) {
    return initPairedFromVector(this, arrayOfActions);
}

bool Sequence::initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    if (actionOne == nullptr || actionTwo == nullptr) {
        log("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
    actionOne->retain();
    actionTwo->retain();
    for (FiniteTimeAction* old : _actions)
        if (old != nullptr)
            old->release();
    _actions[0] = actionOne;
    _actions[1] = actionTwo;
    return true;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : _actions)
        if (action != nullptr)
            action->release();
}

Sequence* Sequence::clone() const {
    if (_actions[0] == nullptr || _actions[1] == nullptr)
        return nullptr;
    return Sequence::create(_actions[0]->clone(), _actions[1]->clone(), nullptr);
}

Sequence* Sequence::reverse() const {
    if (_actions[0] == nullptr || _actions[1] == nullptr)
        return nullptr;
    return Sequence::createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target) {
    if (target == nullptr) {
        log("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (_actions[0] == nullptr || _actions[1] == nullptr) {
        log("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        return;
    }
    if (_duration > FLT_EPSILON) {
        const float first = _actions[0]->getDuration();
        _split = first > FLT_EPSILON ? first / _duration : 0.0f;
    }
    ActionInterval::startWithTarget(target);
    _last = -1;
}

void Sequence::stop() {
    if (_last != -1 && _actions[_last] != nullptr)
        _actions[_last]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (_actions[0] == nullptr || _actions[1] == nullptr)
        return; // never started
    int found;
    float local;
    if (t < _split) {
        found = 0;
        local = _split != 0.0f ? t / _split : 1.0f;
        if (_last == 1) {
            // Time ran backwards into the first half.
            _actions[1]->update(0.0f);
            _actions[1]->stop();
        }
    } else {
        found = 1;
        local = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
        if (_last == -1) {
            // The first child never ran: the step jumped over it, or it has
            // no duration.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    }
    FiniteTimeAction* child = _actions[found];
    if (_last == found && child->isDone())
        return;
    if (_last != found)
        child->startWithTarget(_target);
    child->update(local);
    _last = found;
}

} // namespace kite2d
