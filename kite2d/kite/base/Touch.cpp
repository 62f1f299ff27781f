/*
 * Keeps a finger's start, previous and current points in view coordinates and converts them on
 * each request, so nothing converted is stored.
 */
#include "kite/base/Touch.h"

#include "kite/base/ViewToGL.h"

namespace kite2d {

void Touch::setTouchData(int id, float x, float y) { setTouchData(id, x, y, 0.0f, 0.0f); }

void Touch::setTouchData(int id, float x, float y, float force, float maxForce) {
    _id = id;
    // Must run before _point is overwritten.
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    _curForce = force;
    _maxForce = maxForce;
    // On the first update the previous point is still the default one; replacing it makes the
    // first getDelta zero.
    if (!_startPointCaptured) {
        _startPoint = _point;
        _prevPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 Touch::getLocation() const { return convertViewToGL(_point); }

Vec2 Touch::getPreviousLocation() const { return convertViewToGL(_prevPoint); }

Vec2 Touch::getStartLocation() const { return convertViewToGL(_startPoint); }

Vec2 Touch::getDelta() const { return getLocation() - getPreviousLocation(); }

} // namespace kite2d
