/*
 * Moves a node along a cubic Bézier curve, each coordinate worked out by itself. The curve is held
 * as offsets from the start, and every step adds the curve point to a start position that shifts
 * when something else moves the node. The variant with absolute points turns them into such
 * offsets when it starts, then shares the same stepping.
 */
#include "kite/2d/ActionBezier.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/Node.h"

#include <cmath>
#include <new>

namespace kite2d {

namespace {

// The cubic Bézier polynomial of one coordinate.
float bezierAt(float a, float b, float c, float d, float t) {
    // The four weights sum to 1: at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    return powf(1.0f - t, 3.0f) * a + 3.0f * t * powf(1.0f - t, 2.0f) * b + 3.0f * powf(t, 2.0f) * (1.0f - t) * c +
           powf(t, 3.0f) * d;
}

} // namespace

// ---- BezierBy

BezierBy* BezierBy::create(float duration, const _ktBezierConfig& config) {
    auto* action = new (std::nothrow) BezierBy();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, config));
}

bool BezierBy::initWithDuration(float duration, const _ktBezierConfig& config) {
    ActionInterval::initWithDuration(duration);
    _config = config;
    return true;
}

BezierBy* BezierBy::clone() const { return create(_duration, _config); }

BezierBy* BezierBy::reverse() const {
    // Seen from the old end, the control points swap places and each loses endPosition: an end of
    // (10, 0) with controlPoint_2 at (8, 4) gives a new controlPoint_1 of (-2, 4).
    _ktBezierConfig r;
    r.endPosition = -_config.endPosition;
    r.controlPoint_1 = _config.controlPoint_2 + (-_config.endPosition);
    r.controlPoint_2 = _config.controlPoint_1 + (-_config.endPosition);
    return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _previousPosition = _startPosition = target->getPosition();
}

void BezierBy::update(float time) {
    if (_target == nullptr)
        return;
    const _ktBezierConfig& c = _config;
    const float x = bezierAt(0.0f, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, time);
    const float y = bezierAt(0.0f, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, time);
    const Vec2 current = _target->getPosition();
    // Whatever moved the node since the last step is added to the start, so parallel moves add up
    // instead of being overwritten.
    _startPosition += current - _previousPosition;
    const Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

// ---- BezierTo

BezierTo* BezierTo::create(float duration, const _ktBezierConfig& config) {
    auto* action = new (std::nothrow) BezierTo();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, config));
}

bool BezierTo::initWithDuration(float duration, const _ktBezierConfig& config) {
    ActionInterval::initWithDuration(duration);
    // Kept apart from _config, which is recomputed at each start; clone() needs the absolute
    // points.
    _toConfig = config;
    return true;
}

BezierTo* BezierTo::clone() const { return create(_duration, _toConfig); }

BezierTo* BezierTo::reverse() const { return nullptr; }

void BezierTo::startWithTarget(Node* target) {
    // The base call must come first: it sets the _startPosition subtracted below. From (10, 0), an
    // end of (30, 0) becomes an offset of (20, 0).
    BezierBy::startWithTarget(target);
    _config.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
    _config.endPosition = _toConfig.endPosition - _startPosition;
}

} // namespace kite2d
