#include "kite/2d/ActionSkew.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/Node.h"

#include <cmath>
#include <new>

namespace kite2d {

// ---- SkewTo

SkewTo* SkewTo::create(float duration, float sx, float sy) {
    auto* action = new (std::nothrow) SkewTo();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, sx, sy));
}

bool SkewTo::initWithDuration(float duration, float sx, float sy) {
    ActionInterval::initWithDuration(duration);
    _endSkewX = sx;
    _endSkewY = sy;
    return true;
}

SkewTo* SkewTo::clone() const { return create(_duration, _endSkewX, _endSkewY); }

SkewTo* SkewTo::reverse() const { return nullptr; }

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr)
        return;

    const float skewX = target->getSkewX();
    _startSkewX = skewX > 0.0f ? fmodf(skewX, 180.0f) : fmodf(skewX, -180.0f);
    _deltaX = _endSkewX - _startSkewX;
    if (_deltaX > 180.0f)
        _deltaX -= 360.0f;
    if (_deltaX < -180.0f)
        _deltaX += 360.0f;

    const float skewY = target->getSkewY();
    _startSkewY = skewY > 0.0f ? fmodf(skewY, 360.0f) : fmodf(skewY, -360.0f);
    _deltaY = _endSkewY - _startSkewY;
    if (_deltaY > 180.0f)
        _deltaY -= 360.0f;
    if (_deltaY < -180.0f)
        _deltaY += 360.0f;
}

void SkewTo::update(float time) {
    if (_target == nullptr)
        return;
    _target->setSkewX(_startSkewX + _deltaX * time);
    _target->setSkewY(_startSkewY + _deltaY * time);
}

// ---- SkewBy

SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY) {
    auto* action = new (std::nothrow) SkewBy();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, deltaSkewX, deltaSkewY));
}

bool SkewBy::initWithDuration(float duration, float deltaSkewX, float deltaSkewY) {
    SkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY); // end skews are set again at start
    _skewX = deltaSkewX;
    _skewY = deltaSkewY;
    return true;
}

SkewBy* SkewBy::clone() const { return create(_duration, _skewX, _skewY); }

SkewBy* SkewBy::reverse() const { return create(_duration, -_skewX, -_skewY); }

void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    _deltaX = _skewX;
    _deltaY = _skewY;
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}

} // namespace kite2d
