// The scroll view's touches: its own drags, the touches of widgets nested
// inside it (taken over past a small distance), the touch samples that give
// the fling speed, and the clock that times them.

#include "kite/ui/ScrollView.h"

#include "kite/base/Director.h"
#include "kite/base/Touch.h"
#include "kite/platform/Device.h"
#include "kite/platform/GLView.h"
#include "kite/ui/HeldRef.h"
#include "kite/ui/ScrollViewBar.h"

#include <chrono>
#include <cmath>

namespace kite2d {
namespace ui {

namespace {

// The density assumed when the platform reports none.
constexpr int kFallbackDPI = 96;

// At most this many samples: the fling speed is that of the last moves.
constexpr size_t kMaxTouchSamples = 5;

// A function-local static is built on first use, so the clock can be set even during static
// initialisation. Returning a reference lets the setter and the reader share one object.
ScrollViewTouchClock& touchClock() {
    static ScrollViewTouchClock clock;
    return clock;
}

} // namespace

// The clock must count milliseconds, as gatherTouchMove divides by 1000. An empty one brings back
// the steady clock. Swapping clocks between a press and its release would mix two time bases in
// one delta.
void setScrollViewTouchClock(ScrollViewTouchClock clock) { touchClock() = std::move(clock); }

std::int64_t scrollViewTouchClockNow() {
    // Monotonic: a wall-clock step between two samples would make a
    // negative or huge time delta, and so a wild fling.
    if (const ScrollViewTouchClock& clock = touchClock())
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- touch samples

void ScrollView::gatherTouchMove(const Vec2& delta) {
    // Both queues are trimmed and filled together, so that each displacement keeps its own time
    // delta. The oldest sample goes first.
    while (_touchMoveDisplacements.size() >= kMaxTouchSamples) {
        _touchMoveDisplacements.pop_front();
        _touchMoveTimeDeltas.pop_front();
    }
    _touchMoveDisplacements.push_back(delta);
    const std::int64_t now = scrollViewTouchClockNow();
    // Time since the previous sample, or since the press for the first one: 16 ms are stored as
    // 0.016 s.
    _touchMoveTimeDeltas.push_back(static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.0f);
    _touchMovePreviousTimestamp = now;
}

// Total distance over total time: five moves of 10 points, 16 ms apart, give 50 / 0.08 = 625
// points per second. Dividing the sums rather than averaging single speeds means a lone sample of
// 0 ms does no harm.
Vec2 ScrollView::calculateTouchMoveVelocity() const {
    float totalTime = 0.0f;
    for (float timeDelta : _touchMoveTimeDeltas)
        totalTime += timeDelta;
    // No elapsed time would divide by zero, and too long a total means a slow or resting finger,
    // which should not fling. A pause before lifting counts through the sample handleReleaseLogic
    // adds.
    if (totalTime == 0.0f || totalTime >= _touchTotalTimeThreshold)
        return Vec2::ZERO;
    Vec2 totalMovement;
    for (const Vec2& displacement : _touchMoveDisplacements)
        totalMovement += displacement;
    return totalMovement / totalTime;
}

float ScrollView::pointsToInches(const Vec2& distance, float scaleX, float scaleY, int dpi) {
    // Keeps the divisions below away from zero, where any drag would look infinitely long.
    if (dpi <= 0)
        dpi = kFallbackDPI;
    // Points times view scale are pixels, and pixels over density are inches: 48 points at scale 2
    // and 96 dpi make 1 inch.
    const float x = distance.x * scaleX / static_cast<float>(dpi);
    const float y = distance.y * scaleY / static_cast<float>(dpi);
    return std::sqrt(x * x + y * y);
}

float ScrollView::convertDistanceFromPointToInch(const Vec2& dis) const {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (GLView* view = _director ? _director->getOpenGLView() : nullptr) {
        scaleX = view->getScaleX();
        scaleY = view->getScaleY();
    }
    return pointsToInches(dis, scaleX, scaleY, Device::getDPI());
}

// Both touch positions are projected through the same camera, so their difference is a move in the
// hit plane, not on the screen. The outputs are meant to be used only when this returns true.
bool ScrollView::calculateCurrAndPrevTouchPoints(Touch* touch, Vec3* currPt, Vec3* prevPt) {
    if (_hittedByCamera == nullptr || touch == nullptr)
        return false;
    if (!hitTest(touch->getLocation(), _hittedByCamera, currPt))
        return false;
    if (!hitTest(touch->getPreviousLocation(), _hittedByCamera, prevPt))
        return false;
    return true;
}

// ---- press, move, release

void ScrollView::handlePressLogic(Touch* /*touch*/) {
    _pressed = true;
    // Touching moving content stops it where it is, with no ended event.
    _autoScrolling = false;
    // The first move is timed from the press, and the cleared queues keep an earlier drag's
    // samples out of this fling.
    _touchMovePreviousTimestamp = scrollViewTouchClockNow();
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    if (_verticalScrollBar)
        _verticalScrollBar->onTouchBegan();
    if (_horizontalScrollBar)
        _horizontalScrollBar->onTouchBegan();
}

void ScrollView::handleMoveLogic(Touch* touch) {
    Vec3 current, previous;
    if (!calculateCurrAndPrevTouchPoints(touch, &current, &previous))
        return;
    const Vec2 delta(current.x - previous.x, current.y - previous.y);
    Held hold(this);
    scrollChildren(delta);
    // Records the finger's own move, not the halved or clipped one scrollChildren applied, so the
    // fling follows the finger's speed. It runs after event handlers, hence the hold above.
    gatherTouchMove(delta);
}

void ScrollView::handleReleaseLogic(Touch* touch) {
    Held hold(this);
    Vec3 current, previous;
    // A touch that cannot be projected only loses this last sample; the rest must still run, or
    // the bars would remain in their touched state.
    if (calculateCurrAndPrevTouchPoints(touch, &current, &previous))
        gatherTouchMove(Vec2(current.x - previous.x, current.y - previous.y));
    _pressed = false;
    // Bounce comes before inertia: both go through startAutoScroll, so a fling started afterwards
    // would overwrite the bounce and leave the content outside.
    const bool bounceStarted = startBounceBackIfNeeded();
    if (!bounceStarted && _inertiaScrollEnabled) {
        const Vec2 velocity = calculateTouchMoveVelocity();
        if (!velocity.isZero())
            startInertiaScroll(velocity);
    }
    if (_verticalScrollBar)
        _verticalScrollBar->onTouchEnded();
    if (_horizontalScrollBar)
        _horizontalScrollBar->onTouchEnded();
}

bool ScrollView::onTouchBegan(Touch* touch, Event* unusedEvent) {
    Held hold(this);
    const bool pass = Layout::onTouchBegan(touch, unusedEvent);
    // _hitted is read after Layout has handled the touch. An intercepted touch already had its
    // press in interceptTouchEvent, and a second one would discard the samples.
    if (!_isInterceptTouch && _hitted)
        handlePressLogic(touch);
    return pass;
}

void ScrollView::onTouchMoved(Touch* touch, Event* unusedEvent) {
    Held hold(this);
    Layout::onTouchMoved(touch, unusedEvent);
    if (!_isInterceptTouch)
        handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* unusedEvent) {
    Held hold(this);
    Layout::onTouchEnded(touch, unusedEvent);
    // The release was handled through interceptTouchEvent, so only the flag is cleared here,
    // leaving the next touch to be treated as the view's own.
    if (_isInterceptTouch) {
        _isInterceptTouch = false;
        return;
    }
    handleReleaseLogic(touch);
    _isInterceptTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* unusedEvent) {
    Held hold(this);
    Layout::onTouchCancelled(touch, unusedEvent);
    if (_isInterceptTouch) {
        _isInterceptTouch = false;
        return;
    }
    // A cancelled drag is finished like a release: the content may still bounce back or keep
    // moving by inertia.
    handleReleaseLogic(touch);
    _isInterceptTouch = false;
}

// ---- touches of nested widgets

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    if (_direction == Direction::NONE || sender == nullptr || touch == nullptr)
        return;
    Held hold(this);
    // Handlers run while the event is processed may remove the child, yet the sender is still
    // asked about swallowing after handleReleaseLogic.
    Held holdSender(sender);
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        // While set, the view's own touch handlers leave this touch alone, so it isn't processed
        // twice.
        _isInterceptTouch = true;
        _touchBeganPosition = location;
        handlePressLogic(touch);
        break;
    case TouchEventType::MOVED: {
        _touchMovePosition = location;
        // Measured from where the child was pressed and only along the scroll direction: in a
        // vertical view, a drag of 30 across and 4 down counts as 4. For BOTH the signs don't
        // matter, since only the length is compared.
        const Vec2 began = sender->getTouchBeganPosition();
        Vec2 offset;
        switch (_direction) {
        case Direction::VERTICAL: offset = Vec2(0.0f, std::abs(began.y - location.y)); break;
        case Direction::HORIZONTAL: offset = Vec2(std::abs(began.x - location.x), 0.0f); break;
        case Direction::BOTH: offset = began - location; break;
        case Direction::NONE: break;
        }
        // Checked anew on each move, so a finger returning close to its start stops scrolling
        // again. The distance covered before the takeover is not made up, because handleMoveLogic
        // uses only the latest step; the content therefore doesn't jump.
        if (convertDistanceFromPointToInch(offset) > _childFocusCancelOffsetInInch) {
            // The child's pressed look ends, so its release becomes a cancel.
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    }
    case TouchEventType::CANCELED:
    case TouchEventType::ENDED:
        _touchEndPosition = location;
        handleReleaseLogic(touch);
        // A swallowing child keeps the touch from the view, so the flag must be cleared here.
        // Otherwise it stays set for the view's own end or cancel handler, which then skips a
        // second release and clears it.
        if (sender->isSwallowTouches())
            _isInterceptTouch = false;
        break;
    }
}

} // namespace ui
} // namespace kite2d
