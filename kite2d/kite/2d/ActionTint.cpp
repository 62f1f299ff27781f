/*
 * Animates a node's colour over the length of an action, either to a fixed colour or by signed
 * amounts. The start colour is read from the target in startWithTarget, which has to run before
 * update has any effect. From then on update works each channel out from that start and the
 * progress, not from the colour last shown, so rounding does not pile up.
 */
#include "kite/2d/ActionTint.h"

#include "kite/2d/ActionByteValue.h"
#include "kite/2d/ActionCreate.h"
#include "kite/2d/Node.h"

#include <new>

namespace kite2d {

// ---- TintTo

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    auto* action = new (std::nothrow) TintTo();
    // Testing action first keeps initWithDuration from being called on null when the allocation
    // fails.
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) { return create(duration, color.r, color.g, color.b); }

bool TintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    ActionInterval::initWithDuration(duration);
    _to = Color3B(red, green, blue);
    return true;
}

TintTo* TintTo::clone() const { return create(_duration, _to.r, _to.g, _to.b); }

TintTo* TintTo::reverse() const { return nullptr; }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _from = target->getColor();
}

void TintTo::update(float time) {
    if (_target == nullptr)
        return;
    // A straight line between the ends: from 200 to 100 at time 0.5 gives -100 * 0.5 + 200 = 150.
    // The difference is taken in int, so a falling channel gets a negative one.
    auto channel = [time](uint8_t from, uint8_t to) {
        return lowByteOfTruncated(static_cast<float>(to - from) * time + static_cast<float>(from));
    };
    _target->setColor(Color3B(channel(_from.r, _to.r), channel(_from.g, _to.g), channel(_from.b, _to.b)));
}

// ---- TintBy

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    auto* action = new (std::nothrow) TintBy();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue));
}

bool TintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    ActionInterval::initWithDuration(duration);
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

// Only the deltas are carried over; the clone reads its own start colour when it is started.
TintBy* TintBy::clone() const { return create(_duration, _deltaR, _deltaG, _deltaB); }

TintBy* TintBy::reverse() const {
    // Negated in int: -(-32768) does not fit a short and wraps back as it
    // would in 16-bit arithmetic.
    return create(_duration, static_cast<int16_t>(-static_cast<int>(_deltaR)),
                  static_cast<int16_t>(-static_cast<int>(_deltaG)), static_cast<int16_t>(-static_cast<int>(_deltaB)));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr)
        return;
    const Color3B& color = target->getColor();
    _fromR = color.r;
    _fromG = color.g;
    _fromB = color.b;
}

void TintBy::update(float time) {
    if (_target == nullptr)
        return;
    // The sum stays in float until the last step: 200 with a delta of 100 passes through 250 at
    // time 0.5 and wraps only after that.
    auto channel = [time](int16_t from, int16_t delta) {
        return lowByteOfTruncated(static_cast<float>(delta) * time + static_cast<float>(from));
    };
    _target->setColor(Color3B(channel(_fromR, _deltaR), channel(_fromG, _deltaG), channel(_fromB, _deltaB)));
}

} // namespace kite2d
