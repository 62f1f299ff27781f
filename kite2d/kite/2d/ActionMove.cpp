/*
 * Slides a node in a straight line, in three dimensions, with the Vec2 overloads passing on to the
 * Vec3 ones. Starting notes the node's position, and each update places the node at that start
 * plus the delta scaled by the progress. Between updates _previousPosition remembers the last
 * position written, which is how movement by others is told apart from the action's own. MoveTo
 * only turns its destination into a delta at start and leaves the rest to MoveBy.
 */
#include "kite/2d/ActionMove.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/Node.h"

#include <new>

namespace kite2d {

// ---- MoveBy

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    return create(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition) {
    auto* action = new (std::nothrow) MoveBy();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, deltaPosition));
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition) {
    return initWithDuration(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition) {
    ActionInterval::initWithDuration(duration);
    _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const { return create(_duration, _positionDelta); }

MoveBy* MoveBy::reverse() const { return create(_duration, -_positionDelta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _previousPosition = _startPosition = target->getPosition3D();
}

void MoveBy::update(float time) {
    if (_target == nullptr)
        return;
    // Take over what moved the target since our last update.
    const Vec3 current = _target->getPosition3D();
    // With start (0, 0) and delta (100, 0), progress 0.5 writes (50, 0). If something else then
    // moves the node to (50, 20), the start becomes (0, 20) and progress 0.6 writes (60, 20).
    _startPosition += current - _previousPosition;
    const Vec3 next = _startPosition + _positionDelta * time;
    _target->setPosition3D(next);
    // Without this the action's own step would be added to the start on the next update.
    _previousPosition = next;
}

// ---- MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    auto* action = new (std::nothrow) MoveTo();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, position));
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    return initWithDuration(duration, Vec3(position.x, position.y, 0.0f));
}

bool MoveTo::initWithDuration(float duration, const Vec3& position) {
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const { return create(_duration, _endPosition); }

MoveTo* MoveTo::reverse() const { return nullptr; }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Measured afresh at each start and fixed for the run, so a push from elsewhere during the run
    // also shifts where the node ends up.
    if (target != nullptr)
        _positionDelta = _endPosition - target->getPosition3D();
}

} // namespace kite2d
