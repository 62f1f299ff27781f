/*
 * Gives actions their defaults: done at once, with no copy, no reverse and no effect per step, so
 * a subclass overrides what it needs.
 */
#include "kite/2d/Action.h"

#include "kite/base/StringUtils.h"

namespace kite2d {

std::string Action::description() const { return StringUtils::format("<Action | Tag = %d", _tag); }

Action* Action::clone() const { return nullptr; }

Action* Action::reverse() const { return nullptr; }

bool Action::isDone() const { return true; }

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

void Action::stop() { _target = nullptr; }

void Action::step(float /*dt*/) {}

void Action::update(float /*time*/) {}

} // namespace kite2d
