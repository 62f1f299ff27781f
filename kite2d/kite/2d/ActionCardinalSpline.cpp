/*
 * Moves a node along a cardinal spline through a list of control points. Progress is split evenly
 * between the segments, however long they are; update() finds the segment, blends the four points
 * around it and adds any movement made by others. The result goes to the virtual updatePosition(),
 * where the relative variant adds the start position. The Catmull-Rom variants are the same
 * splines with a fixed tension. startWithTarget() must run before update(), since it sets the
 * segment length.
 */
#include "kite/2d/ActionCardinalSpline.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/CardinalSpline.h"
#include "kite/2d/Node.h"
#include "kite/base/Log.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kite2d {

// ---- CardinalSplineTo

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension) {
    auto* action = new (std::nothrow) CardinalSplineTo();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, points, tension));
}

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension) {
    // One point would make each segment infinitely long (positions NaN until
    // the end); none would throw from the frame loop.
    if (points == nullptr || points->count() < 2) {
        log("CardinalSplineTo::initWithDuration error: needs at least 2 points, has %zd",
            points != nullptr ? points->count() : static_cast<ssize_t>(0));
        return false;
    }
    ActionInterval::initWithDuration(duration);
    // The array is retained, not copied, so later changes to it by the caller show in the running
    // action.
    setPoints(points);
    _tension = tension;
    return true;
}

CardinalSplineTo::~CardinalSplineTo() {
    if (_points != nullptr)
        _points->release();
}

void CardinalSplineTo::setPoints(PointArray* points) {
    // Retaining first keeps the array alive when the one already held is set again.
    if (points != nullptr)
        points->retain();
    if (_points != nullptr)
        _points->release();
    _points = points;
}

CardinalSplineTo* CardinalSplineTo::clone() const {
    // The copy gets its own array, so editing one action's points leaves the other alone. With no
    // points, create() logs and returns null.
    return create(_duration, _points != nullptr ? _points->clone() : nullptr, _tension);
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
    return create(_duration, _points != nullptr ? _points->reverse() : nullptr, _tension);
}

void CardinalSplineTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const ssize_t count = _points != nullptr ? _points->count() : 0;
    // Each segment's share of the progress, fixed at the start: 5 points make 4 segments of 0.25.
    // The fallback of 1 avoids a division by zero.
    _deltaT = count > 1 ? 1.0f / static_cast<float>(count - 1) : 1.0f;
    if (target != nullptr)
        _previousPosition = target->getPosition();
    // Cleared so that a restarted action does not carry over shifts from its last run.
    _accumulatedDiff = Vec2::ZERO;
}

void CardinalSplineTo::update(float time) {
    if (_target == nullptr || _points == nullptr)
        return;
    const ssize_t count = _points->count();
    if (count < 2)
        return; // emptied while running

    ssize_t p;
    float lt;
    // The end is handled by itself so that rounding cannot leave the node short: the lookups clamp
    // to the last point.
    if (time == 1.0f) {
        p = count - 1;
        lt = 1.0f;
    } else {
        // Eased progress may leave [0, 1]: the lookups clamp, and the segment
        // is kept where a float-to-integer conversion is defined.
        float segment = time / _deltaT;
        // Converting NaN to an integer is undefined, and std::min and std::max would not reliably
        // remove it.
        if (std::isnan(segment))
            segment = 0.0f;
        segment = std::min(static_cast<float>(count), std::max(segment, -1.0f));
        p = static_cast<ssize_t>(segment);
        // With 5 points, time 0.6 gives segment 2.4, so p is 2 and lt is (0.6 - 0.5) / 0.25 = 0.4.
        lt = (time - _deltaT * static_cast<float>(p)) / _deltaT;
    }

    // The curve runs from pp1 to pp2; pp0 and pp3 shape it at the two ends. At the first and last
    // segments these indexes fall outside the array and rely on the clamped lookup.
    const Vec2 pp0 = _points->getControlPointAtIndex(p - 1);
    const Vec2 pp1 = _points->getControlPointAtIndex(p + 0);
    const Vec2 pp2 = _points->getControlPointAtIndex(p + 1);
    const Vec2 pp3 = _points->getControlPointAtIndex(p + 2);
    Vec2 newPos = ktCardinalSplineAt(pp0, pp1, pp2, pp3, _tension, lt);

    // The difference from the position last set here is what others moved the node by. It is
    // summed over the run because the spline point is computed afresh each step and would
    // otherwise drop it.
    const Vec2 diff = _target->getPosition() - _previousPosition;
    if (diff.x != 0.0f || diff.y != 0.0f)
        _accumulatedDiff += diff;
    newPos += _accumulatedDiff;
    updatePosition(newPos);
}

void CardinalSplineTo::updatePosition(Vec2& newPos) {
    _target->setPosition(newPos);
    // Must match what was just set, or the next step would take this action's own move for someone
    // else's.
    _previousPosition = newPos;
}

// ---- CardinalSplineBy

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension) {
    auto* action = new (std::nothrow) CardinalSplineBy();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, points, tension));
}

CardinalSplineBy* CardinalSplineBy::clone() const {
    return create(_duration, _points != nullptr ? _points->clone() : nullptr, _tension);
}

// Builds the points for the way back, relative to the old end. (0, 0), (10, 0), (10, 5) become the
// steps (0, 0), (10, 0), (0, 5), and the result is (0, 0), (0, -5), (-10, -5).
PointArray* CardinalSplineBy::reversedSteps(const PointArray* points) {
    if (points == nullptr || points->count() < 2)
        return nullptr;
    const ssize_t count = points->count();

    // The first point, then the step to each next one.
    PointArray* steps = points->clone();
    Vec2 previous = steps->getControlPointAtIndex(0);
    for (ssize_t i = 1; i < count; ++i) {
        // Read before it is overwritten: the next step is measured from the original point, not
        // from the step stored in its place.
        const Vec2 current = steps->getControlPointAtIndex(i);
        steps->replaceControlPoint(current - previous, i);
        previous = current;
    }

    // The steps backwards, summed back into points from a start of −last.
    PointArray* reversed = steps->reverse();
    // After the reversal the original first point is at the end; it moves to the front, negated,
    // as the new start.
    Vec2 p = reversed->getControlPointAtIndex(count - 1);
    reversed->removeControlPointAtIndex(count - 1);
    p = -p;
    reversed->insertControlPoint(p, 0);
    for (ssize_t i = 1; i < count; ++i) {
        const Vec2 current = reversed->getControlPointAtIndex(i);
        // The steps are walked in the opposite direction, hence subtracted from the running point.
        const Vec2 absolute = p - current;
        reversed->replaceControlPoint(absolute, i);
        p = absolute;
    }
    return reversed;
}

// With fewer than 2 points reversedSteps() gives null, and create() then logs and returns null.
CardinalSplineBy* CardinalSplineBy::reverse() const { return create(_duration, reversedSteps(_points), _tension); }

void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    // Read once, at the start; movement by others after that arrives through _accumulatedDiff.
    if (target != nullptr)
        _startPosition = target->getPosition();
}

void CardinalSplineBy::updatePosition(Vec2& newPos) {
    // newPos is an offset from the start. _previousPosition takes the sum, since update() compares
    // it with the node's real position.
    const Vec2 p = newPos + _startPosition;
    _target->setPosition(p);
    _previousPosition = p;
}

// ---- CatmullRomTo

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points) {
    auto* action = new (std::nothrow) CatmullRomTo();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, points));
}

bool CatmullRomTo::initWithDuration(float duration, PointArray* points) {
    // The point count check and the log line come from the base method, so they apply here too.
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

// Calls this class's own create(), so the copy keeps its type and needs no tension argument.
CatmullRomTo* CatmullRomTo::clone() const { return create(_duration, _points != nullptr ? _points->clone() : nullptr); }

CatmullRomTo* CatmullRomTo::reverse() const {
    return create(_duration, _points != nullptr ? _points->reverse() : nullptr);
}

// ---- CatmullRomBy

CatmullRomBy* CatmullRomBy::create(float duration, PointArray* points) {
    auto* action = new (std::nothrow) CatmullRomBy();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, points));
}

bool CatmullRomBy::initWithDuration(float duration, PointArray* points) {
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomBy* CatmullRomBy::clone() const { return create(_duration, _points != nullptr ? _points->clone() : nullptr); }

// Uses the step reversal, not a plain reversal of the array, because these points are relative to
// the start.
CatmullRomBy* CatmullRomBy::reverse() const { return create(_duration, reversedSteps(_points)); }

} // namespace kite2d
