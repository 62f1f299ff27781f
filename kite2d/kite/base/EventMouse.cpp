/*
 * Keeps the current, previous and first cursor points in view coordinates and converts them when
 * they are read.
 */
#include "kite/base/EventMouse.h"

#include "kite/base/ViewToGL.h"

namespace kite2d {

EventMouse::EventMouse(MouseEventType mouseEventCode) : Event(Type::MOUSE), _mouseEventType(mouseEventCode) {}

void EventMouse::setCursorPosition(float x, float y) {
    _x = x;
    _y = y;
    // Must come before _point is overwritten, or getDelta would always be zero. After calls with
    // (10, 20) and then (13, 25), the previous point is (10, 20) and so is the start point.
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    // Only the first call sets the start point; later calls leave it.
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 EventMouse::getLocation() const { return convertViewToGL(_point); }

Vec2 EventMouse::getPreviousLocation() const { return convertViewToGL(_prevPoint); }

Vec2 EventMouse::getStartLocation() const { return convertViewToGL(_startPoint); }

// Converts both points before subtracting, so the result matches the difference between
// getLocation and getPreviousLocation.
Vec2 EventMouse::getDelta() const { return convertViewToGL(_point) - convertViewToGL(_prevPoint); }

} // namespace kite2d
