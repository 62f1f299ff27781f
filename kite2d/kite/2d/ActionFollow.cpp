/*
 * Scrolls a target against the movement of another node. Initialising takes a reference to that
 * node and turns the window size and world rectangle into limits for the target's position; each
 * step subtracts the followed position from the window's middle and clamps the result to those
 * limits. The window size is read only at initialisation, so a later change of size does not reach
 * an action that is already running.
 */
#include "kite/2d/ActionFollow.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/Node.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"

#include <algorithm>
#include <new>

namespace kite2d {

namespace {

float clampTo(float value, float lower, float upper) { return value < lower ? lower : std::min(value, upper); }

} // namespace

Follow* Follow::create(Node* followedNode, const Rect& rect) {
    return createWithOffset(followedNode, 0.0f, 0.0f, rect);
}

Follow* Follow::createWithOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect) {
    auto* follow = new (std::nothrow) Follow();
    return autoreleasedOrNull(follow, follow && follow->initWithTargetAndOffset(followedNode, xOffset, yOffset, rect));
}

bool Follow::initWithTarget(Node* followedNode, const Rect& rect) {
    return initWithTargetAndOffset(followedNode, 0.0f, 0.0f, rect);
}

bool Follow::initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect) {
    if (followedNode == nullptr) {
        log("Follow::initWithTarget error: followedNode is nullptr!");
        return false;
    }
    // Retain before release, so that a second init with the same node cannot drop its last
    // reference in between.
    followedNode->retain();
    if (_followedNode != nullptr)
        _followedNode->release();
    _followedNode = followedNode;
    _worldRect = rect;
    _boundarySet = !rect.equals(Rect::ZERO);
    _boundaryFullyCovered = false;

    Director* director = Director::getInstance();
    const Size winSize = director != nullptr ? director->getWinSize() : Size::ZERO;
    _fullScreenSize = Vec2(winSize.width, winSize.height);
    _offsetX = xOffset;
    _offsetY = yOffset;
    _halfScreenSize = Vec2(winSize.width * 0.5f + _offsetX, winSize.height * 0.5f + _offsetY);

    if (_boundarySet) {
        const float x = rect.origin.x;
        const float y = rect.origin.y;
        // These limit the target's position, not the followed node's. With a window 100 wide and a
        // world from x = 0 to 300, the target may range from -(300 - 100) = -200 to 0; a world 60
        // wide gives 40 and 0, which collapse to 20 below.
        _leftBoundary = -((x + rect.size.width) - _fullScreenSize.x);
        _rightBoundary = -x;
        _topBoundary = -y;
        _bottomBoundary = -((y + rect.size.height) - _fullScreenSize.y);
        // A world narrower (or lower) than the window: stay at the middle.
        if (_rightBoundary < _leftBoundary)
            _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) * 0.5f;
        if (_topBoundary < _bottomBoundary)
            _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) * 0.5f;
        // Equal limits on both axes, which a world of exactly the window's size also gives, leave
        // nothing to scroll.
        if (_topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary)
            _boundaryFullyCovered = true;
    }
    return true;
}

Follow::~Follow() {
    if (_followedNode != nullptr)
        _followedNode->release();
}

Follow* Follow::clone() const { return Follow::createWithOffset(_followedNode, _offsetX, _offsetY, _worldRect); }

Follow* Follow::reverse() const { return clone(); }

bool Follow::isDone() const { return _followedNode == nullptr || !_followedNode->isRunning(); }

// The followed node stays retained here; the destructor or another init releases it.
void Follow::stop() { _target = nullptr; }

void Follow::step(float /*dt*/) {
    if (_target == nullptr || _followedNode == nullptr)
        return;
    if (!_boundarySet) {
        _target->setPosition(_halfScreenSize - _followedNode->getPosition());
        return;
    }
    if (_boundaryFullyCovered)
        return;
    // With a middle of 50 and limits of -200 to 0, a followed x of 120 gives -70, while 290 gives
    // -240 and is held at -200.
    const Vec2 p = _halfScreenSize - _followedNode->getPosition();
    _target->setPosition(
        clampTo(p.x, std::min(_leftBoundary, _rightBoundary), std::max(_leftBoundary, _rightBoundary)),
        clampTo(p.y, std::min(_bottomBoundary, _topBoundary), std::max(_bottomBoundary, _topBoundary)));
}

} // namespace kite2d
