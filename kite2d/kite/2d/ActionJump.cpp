/*
 * Moves a node along parabolic hops laid over a straight line. Starting records where the node
 * stands; each update then computes the whole offset from that start and the progress, instead of
 * adding small steps, so the frame rate does not change where the move ends. JumpTo shares this
 * update and differs in working out its delta when it starts.
 */
#include "kite/2d/ActionJump.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/Node.h"
#include "kite/base/Log.h"

#include <cmath>
#include <new>

namespace kite2d {

// ---- JumpBy

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps) {
    auto* action = new (std::nothrow) JumpBy();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, position, height, jumps));
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    if (jumps < 0) {
        log("JumpBy::initWithDuration error: Number of jumps must be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _delta = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpBy* JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }

JumpBy* JumpBy::reverse() const { return create(_duration, -_delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both get the same value, so the first update does not mistake the starting position for a
    // move made by others.
    if (target != nullptr)
        _previousPosition = _startPosition = target->getPosition();
}

void JumpBy::update(float time) {
    if (_target == nullptr)
        return;
    // frac is the progress within the current hop, and 4 * frac * (1 - frac) peaks at 1 when frac
    // is 0.5. With 2 jumps of height 80, time 0.25 gives frac 0.5 and the full 80; at time 1 frac
    // is 0, so only the delta remains.
    const float frac = fmodf(time * static_cast<float>(_jumps), 1.0f);
    const float y = _height * 4.0f * frac * (1.0f - frac) + _delta.y * time;
    const float x = _delta.x * time;
    const Vec2 current = _target->getPosition();
    _startPosition += current - _previousPosition;
    const Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

// ---- JumpTo

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* action = new (std::nothrow) JumpTo();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, position, height, jumps));
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    if (jumps < 0) {
        log("JumpTo::initWithDuration error:Number of jumps must be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    _height = height;
    _jumps = jumps;
    return true;
}

// Copies the destination and not _delta, which belongs to a single run.
JumpTo* JumpTo::clone() const { return create(_duration, _endPosition, _height, _jumps); }

JumpTo* JumpTo::reverse() const { return nullptr; }

void JumpTo::startWithTarget(Node* target) {
    // Must come first, because it sets the _startPosition that the delta is measured from.
    JumpBy::startWithTarget(target);
    _delta = _endPosition - _startPosition;
}

} // namespace kite2d
