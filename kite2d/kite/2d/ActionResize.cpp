#include "kite/2d/ActionResize.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/Node.h"

#include <new>

namespace kite2d {

// ---- ResizeTo

ResizeTo* ResizeTo::create(float duration, const Size& finalSize) {
    auto* action = new (std::nothrow) ResizeTo();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, finalSize));
}

bool ResizeTo::initWithDuration(float duration, const Size& finalSize) {
    ActionInterval::initWithDuration(duration);
    _finalSize = finalSize;
    return true;
}

ResizeTo* ResizeTo::clone() const { return create(_duration, _finalSize); }

void ResizeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr)
        return;
    _initialSize = target->getContentSize();
    _sizeDelta = _finalSize - _initialSize;
}

void ResizeTo::update(float time) {
    if (_target != nullptr)
        _target->setContentSize(_initialSize + _sizeDelta * time);
}

// ---- ResizeBy

ResizeBy* ResizeBy::create(float duration, const Size& deltaSize) {
    auto* action = new (std::nothrow) ResizeBy();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, deltaSize));
}

bool ResizeBy::initWithDuration(float duration, const Size& deltaSize) {
    ActionInterval::initWithDuration(duration);
    _sizeDelta = deltaSize;
    return true;
}

ResizeBy* ResizeBy::clone() const { return create(_duration, _sizeDelta); }

ResizeBy* ResizeBy::reverse() const { return create(_duration, Size(-_sizeDelta.width, -_sizeDelta.height)); }

void ResizeBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _previousSize = _startSize = target->getContentSize();
}

void ResizeBy::update(float time) {
    if (_target != nullptr)
        _target->setContentSize(_startSize + _sizeDelta * time);
}

} // namespace kite2d
