#pragma once
// Camera actions: they turn a node as if a camera looked at it from another
// point. kite2d::ActionCamera holds an eye, a centre and an up vector and
// installs their look-at matrix, pivoted on the node's anchor point, as the
// node's additional transform (it stays there after the action ends);
// kite2d::OrbitCamera moves the eye over a sphere around the centre during
// its duration. The flip transitions run orbits on their two scenes.
//
// Distances are in units of FLT_EPSILON: the default eye sits FLT_EPSILON
// from the centre and an orbit radius of 1 means that distance. Only the
// direction from the centre to the eye changes the rotation.
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"
#include "kite/math/Vec3.h"

namespace kite2d {

class ActionCamera : public ActionInterval {
public:
    // Default vectors (centre (0, 0, 0), eye (0, 0, FLT_EPSILON), up
    // (0, 1, 0)) and a duration of 0.
    ActionCamera();

    // Each stores the vector and reinstalls the target's transform (when
    // there is a target).
    void setEye(const Vec3& eye);
    void setEye(float x, float y, float z);
    const Vec3& getEye() const { return _eye; }
    void setCenter(const Vec3& center);
    const Vec3& getCenter() const { return _center; }
    void setUp(const Vec3& up);
    const Vec3& getUp() const { return _up; }

    // The default vectors again; the node keeps its transform.
    void restore();

    void startWithTarget(Node* target) override;
    // A default camera action (duration 0, default vectors): nothing of this
    // one is copied.
    ActionCamera* clone() const override;
    // A ReverseTime around a clone of this action.
    ActionInterval* reverse() const override;

protected:
    // Look-at of eye, centre and up, pivoted on the target's anchor point in
    // points, as the target's additional transform.
    void updateTransform();

    Vec3 _center;
    Vec3 _eye;
    Vec3 _up;
};

class OrbitCamera : public ActionCamera {
public:
    // Seconds; the radius in FLT_EPSILON units and its change; the zenith
    // (angle Z, from +z) and azimuth (angle X, from +x towards +y) in degrees
    // and their changes. A NaN radius or start angle is taken from the eye at
    // start.
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);

    // Spherical coordinates of the eye around the centre: the distance in
    // FLT_EPSILON units, the zenith and the azimuth in radians.
    void sphericalRadius(float* newRadius, float* zenith, float* azimuth);

    // The same six values and duration.
    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    OrbitCamera() = default;

    float _radius = 0.0f;
    float _deltaRadius = 0.0f;
    float _angleZ = 0.0f;
    float _deltaAngleZ = 0.0f;
    float _angleX = 0.0f;
    float _deltaAngleX = 0.0f;
    float _radZ = 0.0f;
    float _radDeltaZ = 0.0f;
    float _radX = 0.0f;
    float _radDeltaX = 0.0f;
};

} // namespace kite2d
