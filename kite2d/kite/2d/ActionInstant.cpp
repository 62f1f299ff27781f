/*
 * Actions that make a single change to their target. The base class turns a step of any length
 * into one update at full progress, and the subclasses put their change in update, ignoring the
 * time they are given. Each change is made again whenever update runs, which matters only for the
 * visibility toggle, since the others set a fixed state or remove the node. Parameters are stored
 * at creation, and clones are built from them without a target.
 */
#include "kite/2d/ActionInstant.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/Node.h"
#include "kite/2d/SpriteFlipping.h"
#include "kite/base/Log.h"

#include <new>

namespace kite2d {

// ---- ActionInstant

bool ActionInstant::isDone() const { return true; }

// The time passed is 1, full progress, because there is no partial state to show.
void ActionInstant::step(float /*dt*/) { update(1.0f); }

void ActionInstant::update(float /*time*/) {}

// ---- Show, Hide, ToggleVisibility

Show* Show::create() {
    // The nothrow form yields null when memory runs out, and that null is passed on to the caller
    // instead of an exception.
    auto* action = new (std::nothrow) Show();
    return autoreleasedOrNull(action, action != nullptr);
}

void Show::update(float /*time*/) {
    if (_target != nullptr)
        _target->setVisible(true);
}

Show* Show::clone() const { return Show::create(); }

// Always hides, whatever the target's visibility was before Show ran, since the earlier state is
// not recorded.
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() {
    auto* action = new (std::nothrow) Hide();
    return autoreleasedOrNull(action, action != nullptr);
}

void Hide::update(float /*time*/) {
    if (_target != nullptr)
        _target->setVisible(false);
}

Hide* Hide::clone() const { return Hide::create(); }

ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() {
    auto* action = new (std::nothrow) ToggleVisibility();
    return autoreleasedOrNull(action, action != nullptr);
}

void ToggleVisibility::update(float /*time*/) {
    // Depends on the current state, so two updates cancel out. That is also why the reverse is
    // simply another toggle.
    if (_target != nullptr)
        _target->setVisible(!_target->isVisible());
}

ToggleVisibility* ToggleVisibility::clone() const { return ToggleVisibility::create(); }

ToggleVisibility* ToggleVisibility::reverse() const { return ToggleVisibility::create(); }

// ---- RemoveSelf

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
    auto* action = new (std::nothrow) RemoveSelf();
    return autoreleasedOrNull(action, action && action->init(isNeedCleanUp));
}

bool RemoveSelf::init(bool isNeedCleanUp) {
    _isNeedCleanUp = isNeedCleanUp;
    return true;
}

void RemoveSelf::update(float /*time*/) {
    // With cleanup this also stops the running action itself, so keep the removal as the last
    // thing done here and read no members after it.
    if (_target != nullptr)
        _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(_isNeedCleanUp); }

// A removal cannot be undone, as the former parent is not remembered; the reverse removes the
// target again.
RemoveSelf* RemoveSelf::reverse() const { return RemoveSelf::create(_isNeedCleanUp); }

// ---- FlipX, FlipY

FlipX* FlipX::create(bool x) {
    auto* action = new (std::nothrow) FlipX();
    return autoreleasedOrNull(action, action && action->initWithFlipX(x));
}

bool FlipX::initWithFlipX(bool x) {
    _flipX = x;
    return true;
}

void FlipX::update(float /*time*/) {
    if (_target == nullptr)
        return;
    // The flip goes through the SpriteFlipping interface instead of a sprite type, and a false
    // result is how a target that is not a sprite shows itself.
    if (!spriteFlipping().setFlippedX(_target, _flipX))
        log("FlipX::update error: the target %p is not a sprite", static_cast<void*>(_target));
}

FlipX* FlipX::clone() const { return FlipX::create(_flipX); }

// Negates the stored flag, not the target's state: the reverse of FlipX(true) sets false even if
// the target was flipped beforehand.
FlipX* FlipX::reverse() const { return FlipX::create(!_flipX); }

FlipY* FlipY::create(bool y) {
    auto* action = new (std::nothrow) FlipY();
    return autoreleasedOrNull(action, action && action->initWithFlipY(y));
}

bool FlipY::initWithFlipY(bool y) {
    _flipY = y;
    return true;
}

void FlipY::update(float /*time*/) {
    if (_target == nullptr)
        return;
    // As in FlipX, a refused flip is only logged; the action still counts as done.
    if (!spriteFlipping().setFlippedY(_target, _flipY))
        log("FlipY::update error: the target %p is not a sprite", static_cast<void*>(_target));
}

FlipY* FlipY::clone() const { return FlipY::create(_flipY); }

FlipY* FlipY::reverse() const { return FlipY::create(!_flipY); }

// ---- Place

Place* Place::create(const Vec2& pos) {
    auto* action = new (std::nothrow) Place();
    return autoreleasedOrNull(action, action && action->initWithPosition(pos));
}

bool Place::initWithPosition(const Vec2& pos) {
    _position = pos;
    return true;
}

void Place::update(float /*time*/) {
    if (_target != nullptr)
        _target->setPosition(_position);
}

Place* Place::clone() const { return Place::create(_position); }

// The position held before the move is not saved, so the reverse places the target at the same
// point instead of returning it.
Place* Place::reverse() const { return Place::create(_position); }

} // namespace kite2d
