// The scroll view's motion over time: drags moved through scrollChildren,
// auto scrolls (timed scroll-to operations, inertia after a fling, the
// bounce back), braking once the content leaves its boundary, and the
// per-frame update that advances them.

#include "kite/2d/TweenFunction.h"
#include "kite/ui/HeldRef.h"
#include "kite/ui/ScrollView.h"

#include <cfloat>
#include <cmath>

namespace kite2d {
namespace ui {

namespace {

// While braking the auto-scroll clock runs 20 times faster and, with bounce
// on, the movement past the braking start is cut to 5 %.
constexpr float kOutOfBoundaryBreakingFactor = 0.05f;
// Seconds given to the eased scroll that startBounceBackIfNeeded starts, whatever the overshoot: 5
// or 200 points both get the same time.
constexpr float kBounceBackDuration = 1.0f;
// An inertia scroll covers this share of the fling's speed (in points per
// second) as points.
constexpr float kInertiaDeceleration = 0.7f;

// Position arithmetic in floats leaves small residues, so an offset within 0.0001 on both axes
// counts as none. An exact comparison could start a new bounce for a remainder nobody can see.
bool fltEqualZero(const Vec2& v) { return std::abs(v.x) <= 0.0001f && std::abs(v.y) <= 0.0001f; }

} // namespace

// Event handlers run from inside this method while later lines still use members, so the view is
// held for the whole call.
void ScrollView::scrollChildren(const Vec2& deltaMove) {
    Held hold(this);
    Vec2 realMove = deltaMove;
    if (_bounceEnabled) {
        // With bounce on, an axis already past its edge follows the finger at half speed: a drag
        // of 8 moves the content 4. The test looks at the position before the move, so the move
        // that first crosses the edge counts in full.
        const Vec2 out = getHowMuchOutOfBoundary();
        realMove.x *= out.x == 0.0f ? 1.0f : 0.5f;
        realMove.y *= out.y == 0.0f ? 1.0f : 0.5f;
    } else {
        // The added value is the correction for the position after the move, which clips the move
        // at the edge: with 10 points of room, a move of 30 gets -20 and becomes 10.
        realMove += getHowMuchOutOfBoundary(realMove);
    }
    realMove = flattenVectorByDirection(realMove);

    // Decided before the move, because each test adds realMove to the present boundary; after
    // moveInnerContainer the move would count twice. The strict sign tests mean a zero component
    // reports no edge, and at most one edge per axis is set.
    bool scrolledToBottom = false, scrolledToTop = false, scrolledToLeft = false, scrolledToRight = false;
    if (_innerContainer) {
        if (realMove.y > 0.0f && _innerContainer->getBottomBoundary() + realMove.y >= _bottomBoundary)
            scrolledToBottom = true;
        else if (realMove.y < 0.0f && _innerContainer->getTopBoundary() + realMove.y <= _topBoundary)
            scrolledToTop = true;
        if (realMove.x < 0.0f && _innerContainer->getRightBoundary() + realMove.x <= _rightBoundary)
            scrolledToRight = true;
        else if (realMove.x > 0.0f && _innerContainer->getLeftBoundary() + realMove.x >= _leftBoundary)
            scrolledToLeft = true;
    }
    moveInnerContainer(realMove, false);

    if (!realMove.isZero())
        processScrollingEvent();
    if (scrolledToBottom)
        processScrollEvent(MoveDirection::BOTTOM, false);
    if (scrolledToTop)
        processScrollEvent(MoveDirection::TOP, false);
    if (scrolledToLeft)
        processScrollEvent(MoveDirection::LEFT, false);
    if (scrolledToRight)
        processScrollEvent(MoveDirection::RIGHT, false);
}

// ---- auto scrolls

void ScrollView::stopAutoScroll() {
    // Ends the scroll where the content stands, without the AUTOSCROLL_ENDED event that
    // processAutoScrolling sends. Start position and target are left as they are, since
    // startAutoScroll overwrites them.
    _autoScrolling = false;
    _autoScrollAttenuate = true;
    _autoScrollTotalTime = 0.0f;
    _autoScrollAccumulatedTime = 0.0f;
}

// The tolerance applies to the eased fraction, not to time. A quintic ease-out comes this close to
// 1 at about 96 % of the duration, so attenuated scrolls finish slightly early.
float ScrollView::getAutoScrollStopEpsilon() const { return FLT_EPSILON; }

void ScrollView::startInertiaScroll(const Vec2& touchMoveVelocity) {
    startAttenuatingAutoScroll(touchMoveVelocity * kInertiaDeceleration, touchMoveVelocity);
}

void ScrollView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    // The fourth root makes time grow slowly with speed: 80 points per second give 2 s and 1280
    // give 4 s, so a 16 times faster fling lasts only twice as long.
    const float time = std::sqrt(std::sqrt(initialVelocity.length() / 5.0f));
    startAutoScroll(deltaMove, time, true);
}

// Replaces any running scroll without an ended event. The start position is stored so that
// processAutoScrolling can compute each frame from it and rounding errors don't add up; a time of
// 0 makes the first update jump to the end.
void ScrollView::startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated) {
    const Vec2 adjusted = flattenVectorByDirection(deltaMove);
    _autoScrolling = true;
    _autoScrollTargetDelta = adjusted;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = getInnerContainerPosition();
    _autoScrollTotalTime = timeInSec;
    _autoScrollAccumulatedTime = 0.0f;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2::ZERO;

    const Vec2 current = getHowMuchOutOfBoundary();
    if (!fltEqualZero(current)) {
        // Marks the outside start as known, so isNecessaryAutoScrollBrake doesn't take it for a
        // fresh crossing. Without this a bounce back would be braked on its first frame.
        _autoScrollCurrentlyOutOfBoundary = true;
        const Vec2 after = getHowMuchOutOfBoundary(adjusted);
        // A positive product means the scroll would end outside on the same side where it began. A
        // bounce back ends with a correction of 0, so its product is 0 and it runs unbraked.
        if (current.x * after.x > 0.0f || current.y * after.y > 0.0f)
            _autoScrollBraking = true;
    }
}

void ScrollView::startAutoScrollToDestination(const Vec2& des, float timeInSec, bool attenuated) {
    startAutoScroll(des - getInnerContainerPosition(), timeInSec, attenuated);
}

bool ScrollView::startBounceBackIfNeeded() {
    if (!_bounceEnabled)
        return false;
    // The overshoot is expressed as the correction that brings the content back, so it serves
    // directly as the scroll's delta.
    const Vec2 bounceBack = getHowMuchOutOfBoundary();
    if (fltEqualZero(bounceBack))
        return false;
    startAutoScroll(bounceBack, kBounceBackDuration, true);
    return true;
}

// More than a query: it latches the braking state, which then stays on until the next
// startAutoScroll, and records where braking began.
bool ScrollView::isNecessaryAutoScrollBrake() {
    if (_autoScrollBraking)
        return true;
    if (isOutOfBoundary()) {
        if (!_autoScrollCurrentlyOutOfBoundary) {
            _autoScrollCurrentlyOutOfBoundary = true;
            _autoScrollBraking = true;
            _autoScrollBrakingStartPosition = getInnerContainerPosition();
            return true;
        }
    } else {
        // Coming back inside rearms the check, so a scroll that began outside is braked if it
        // later leaves the boundary again.
        _autoScrollCurrentlyOutOfBoundary = false;
    }
    return false;
}

void ScrollView::processAutoScrolling(float deltaTime) {
    Held hold(this);
    const float brakingFactor = isNecessaryAutoScrollBrake() ? kOutOfBoundaryBreakingFactor : 1.0f;
    // While braking, a frame of 0.016 s advances the clock by 0.016 / 0.05 = 0.32 s, so a scroll
    // with 3 s left ends after about 0.15 s.
    _autoScrollAccumulatedTime += deltaTime * (1.0f / brakingFactor);

    // A zero (or negative) total time completes at once; the division
    // would otherwise give NaN for 0 / 0.
    float percentage = _autoScrollTotalTime > 0.0f ? _autoScrollAccumulatedTime / _autoScrollTotalTime : 1.0f;
    percentage = std::min(1.0f, percentage);
    if (_autoScrollAttenuate)
        percentage = tweenfunc::quintEaseOut(percentage);

    bool reachedEnd = std::abs(percentage - 1.0f) <= getAutoScrollStopEpsilon();
    Vec2 newPosition = reachedEnd ? _autoScrollStartPosition + _autoScrollTargetDelta
                                  : _autoScrollStartPosition + _autoScrollTargetDelta * percentage;

    if (_bounceEnabled) {
        // With a factor of 1 this changes nothing. Braking from y = 100 with a computed 140 gives
        // 100 + 40 * 0.05 = 102, and since the final position is scaled too, a braked scroll stops
        // short of its target.
        newPosition = _autoScrollBrakingStartPosition + (newPosition - _autoScrollBrakingStartPosition) * brakingFactor;
    } else {
        const Vec2 outOfBoundary = getHowMuchOutOfBoundary(newPosition - getInnerContainerPosition());
        if (!fltEqualZero(outOfBoundary)) {
            newPosition += outOfBoundary;
            // Without bounce the corrected position lies on the edge and no further progress is
            // possible there, so the scroll ends early.
            reachedEnd = true;
        }
    }

    if (reachedEnd) {
        // Cleared before the event, so a handler sees the scroll as over and a scroll it starts is
        // not switched off here.
        _autoScrolling = false;
        dispatchEvent(ScrollViewEventType::AUTOSCROLL_ENDED, EventType::AUTOSCROLL_ENDED);
    }
    moveInnerContainer(newPosition - getInnerContainerPosition(), reachedEnd);
}

void ScrollView::update(float dt) {
    if (_autoScrolling)
        processAutoScrolling(dt);
}

} // namespace ui
} // namespace kite2d
