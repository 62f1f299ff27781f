#include "kite/2d/ActionReverseTime.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/ActionSequence.h"
#include "kite/base/Log.h"

#include <new>

namespace kite2d {

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
    auto* reverse = new (std::nothrow) ReverseTime();
    // A null action reaches initWithAction, which refuses it with its log line.
    FiniteTimeAction* copy = action != nullptr ? action->clone() : nullptr;
    return autoreleasedOrNull(reverse, reverse && reverse->initWithAction(copy));
}

bool ReverseTime::initWithAction(FiniteTimeAction* action) {
    if (action == nullptr || action == _other) {
        log("ReverseTime::initWithAction error: action is null or action equal to _other");
        return false;
    }
    initWithDuration(action->getDuration());
    if (_other != nullptr)
        _other->release();
    _other = action;
    _other->retain();
    return true;
}

ReverseTime::~ReverseTime() {
    if (_other != nullptr)
        _other->release();
}

ReverseTime* ReverseTime::clone() const { return _other != nullptr ? ReverseTime::create(_other->clone()) : nullptr; }

ActionInterval* ReverseTime::reverse() const {
    FiniteTimeAction* copy = _other != nullptr ? _other->clone() : nullptr;
    if (copy == nullptr)
        return nullptr;
    if (auto* interval = dynamic_cast<ActionInterval*>(copy))
        return interval;
    return Sequence::create(copy, nullptr);
}

void ReverseTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_other != nullptr)
        _other->startWithTarget(target);
}

void ReverseTime::stop() {
    if (_other != nullptr)
        _other->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float t) {
    if (_other != nullptr)
        _other->update(1.0f - t);
}

} // namespace kite2d
