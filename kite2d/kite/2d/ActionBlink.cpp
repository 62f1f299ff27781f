/*
 * Splits progress into equal slices, one per blink, and sets the node's visibility from the
 * position within the slice. The visibility found at the start is remembered for stop().
 */
#include "kite/2d/ActionBlink.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/Node.h"
#include "kite/base/Log.h"

#include <cmath>
#include <new>

namespace kite2d {

Blink* Blink::create(float duration, int blinks) {
    auto* action = new (std::nothrow) Blink();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, blinks));
}

bool Blink::initWithDuration(float duration, int blinks) {
    if (blinks < 0) {
        log("Blink::initWithDuration error:blinks should be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _times = blinks;
    return true;
}

Blink* Blink::clone() const { return create(_duration, _times); }

Blink* Blink::reverse() const { return create(_duration, _times); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _originalState = target->isVisible();
}

void Blink::stop() {
    // Done before the base class's stop(), while _target is still at hand.
    if (_target != nullptr)
        _target->setVisible(_originalState);
    ActionInterval::stop();
}

void Blink::update(float time) {
    // At time 1 the remainder is about 0, which would mean hidden, so a finished action changes
    // nothing.
    if (_target == nullptr || isDone())
        return;
    // 1 / 0 is infinite: fmodf then gives `time` and the target stays hidden.
    const float slice = 1.0f / static_cast<float>(_times);
    // With 2 blinks a slice is 0.5: time 0.3 leaves 0.3, above 0.25, so shown; time 0.6 leaves
    // 0.1, so hidden.
    const float m = fmodf(time, slice);
    _target->setVisible(m > slice / 2.0f);
}

} // namespace kite2d
