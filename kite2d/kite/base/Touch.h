#pragma once
// kite2d::Touch: one finger (on the desktop also the left mouse button) from
// its "began" to its "ended" or "cancelled" event. The producer (the GL view)
// keeps the record and hands the same one to every event of that finger, then
// releases it after the finger's last event; a listener that keeps a touch
// past that retains it.
//
// Points are stored in view coordinates (design units, y down); the
// getLocation family converts them to GL coordinates through the Director's
// conversion (kite/base/ViewToGL.h).
//
// Kite thread only.

#include "kite/base/Ref.h"
#include "kite/math/Vec2.h"

namespace kite2d {

class Touch : public Ref {
public:
    // How a layer takes its touches (it picks the listener kind).
    enum class DispatchMode {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    Touch() = default;

    // id := id; the current point moves to the previous point and (x, y)
    // becomes the current point; the forces become 0. The first update of a
    // record also fixes the start point, and then the previous point equals
    // the current one.
    void setTouchData(int id, float x, float y);
    // The same with the producer's pressure and its maximum.
    void setTouchData(int id, float x, float y, float force, float maxForce);

    int getId() const { return _id; }

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    // The same three in GL coordinates.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // getLocation() - getPreviousLocation(), each converted on its own.
    Vec2 getDelta() const;

    float getCurrentForce() const { return _curForce; }
    float getMaxForce() const { return _maxForce; }

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
    float _curForce = 0.0f;
    float _maxForce = 0.0f;
};

} // namespace kite2d
