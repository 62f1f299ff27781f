/*
 * Turns a node by building a look-at matrix from an eye, a centre and an up vector and installing
 * it as the node's additional transform. The setters and the orbit's update() store new vectors,
 * then go through updateTransform(), the one place that touches the node. The orbit works in
 * spherical coordinates around the centre: its start values are settled when it starts, and each
 * step turns them back into an eye position.
 */
#include "kite/2d/ActionCamera.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/ActionReverseTime.h"
#include "kite/2d/Node.h"
#include "kite/math/Mat4.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace kite2d {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kPi = 3.1415927f;

const Vec3 kDefaultCenter(0.0f, 0.0f, 0.0f);
const Vec3 kDefaultEye(0.0f, 0.0f, FLT_EPSILON);
const Vec3 kDefaultUp(0.0f, 1.0f, 0.0f);

} // namespace

// ---- ActionCamera

ActionCamera::ActionCamera() : _center(kDefaultCenter), _eye(kDefaultEye), _up(kDefaultUp) { _duration = 0.0f; }

void ActionCamera::setEye(const Vec3& eye) {
    // Stored even without a target, so an eye set before the start is there for later use.
    _eye = eye;
    updateTransform();
}

void ActionCamera::setEye(float x, float y, float z) { setEye(Vec3(x, y, z)); }

void ActionCamera::setCenter(const Vec3& center) {
    _center = center;
    updateTransform();
}

void ActionCamera::setUp(const Vec3& up) {
    _up = up;
    updateTransform();
}

// Only the vectors change; the node shows them after the next updateTransform().
void ActionCamera::restore() {
    _center = kDefaultCenter;
    _eye = kDefaultEye;
    _up = kDefaultUp;
}

void ActionCamera::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

ActionCamera* ActionCamera::clone() const {
    auto* action = new (std::nothrow) ActionCamera();
    return autoreleasedOrNull(action, action != nullptr);
}

ActionInterval* ActionCamera::reverse() const { return ReverseTime::create(const_cast<ActionCamera*>(this)); }

void ActionCamera::updateTransform() {
    if (_target == nullptr)
        return;
    Mat4 lookAt;
    Mat4::createLookAt(_eye, _center, _up, &lookAt);

    // The product is translate(anchor), look-at, translate(-anchor): the anchor point is brought
    // to the origin, turned there and put back, so it acts as the pivot. An anchor at zero needs
    // neither translation.
    const Vec2& anchor = _target->getAnchorPointInPoints();
    const bool pivoted = anchor != Vec2::ZERO;
    Mat4 m;
    if (pivoted) {
        Mat4 translation;
        Mat4::createTranslation(anchor.x, anchor.y, 0.0f, &translation);
        m.multiply(translation);
    }
    m.multiply(lookAt);
    if (pivoted) {
        Mat4 translation;
        Mat4::createTranslation(-anchor.x, -anchor.y, 0.0f, &translation);
        m.multiply(translation);
    }
    _target->setAdditionalTransform(&m);
}

// ---- OrbitCamera

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* action = new (std::nothrow) OrbitCamera();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, radius, deltaRadius, angleZ,
                                                                         deltaAngleZ, angleX, deltaAngleX));
}

bool OrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX) {
    ActionInterval::initWithDuration(duration);
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    // Only the changes are converted here. The start angles may still be NaN and are converted in
    // startWithTarget(), once they are known.
    _radDeltaZ = deltaAngleZ * kDegreesToRadians;
    _radDeltaX = deltaAngleX * kDegreesToRadians;
    return true;
}

OrbitCamera* OrbitCamera::clone() const {
    return create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
}

void OrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) {
    // For the default eye (0, 0, FLT_EPSILON) this gives a radius of 1, a zenith of 0 and an
    // azimuth of 0.
    const Vec3 e = _eye - _center;
    const float s2 = e.x * e.x + e.y * e.y;
    float r = sqrtf(e.z * e.z + s2);
    float s = sqrtf(s2);
    // An eye straight above or below the centre on the z axis has no azimuth; the tiny divisor
    // makes it 0 instead of NaN.
    if (s == 0.0f)
        s = FLT_EPSILON;
    // With the eye on the centre, 0 / FLT_EPSILON gives a zenith of 90 degrees instead of NaN.
    // Below, asinf covers only -90 to 90 degrees, so a negative x is mirrored through kPi.
    if (r == 0.0f)
        r = FLT_EPSILON;
    *zenith = acosf(e.z / r);
    *azimuth = e.x < 0.0f ? kPi - asinf(e.y / s) : asinf(e.y / s);
    *newRadius = r / FLT_EPSILON;
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionCamera::startWithTarget(target);
    float r = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    sphericalRadius(&r, &zenith, &azimuth);
    // NaN marks a value to be taken from the current eye. The result replaces the NaN, so a clone
    // made after the start copies the number found here.
    if (std::isnan(_radius))
        _radius = r;
    if (std::isnan(_angleZ))
        _angleZ = zenith * kRadiansToDegrees;
    if (std::isnan(_angleX))
        _angleX = azimuth * kRadiansToDegrees;
    _radZ = _angleZ * kDegreesToRadians;
    _radX = _angleX * kDegreesToRadians;
}

void OrbitCamera::update(float time) {
    // Radius 1, zenith 0 changing by 90 degrees and azimuth 0 put the eye at about (FLT_EPSILON,
    // 0, 0) from the centre at time 1.
    const float r = (_radius + _deltaRadius * time) * FLT_EPSILON;
    const float za = _radZ + _radDeltaZ * time;
    const float xa = _radX + _radDeltaX * time;
    _eye = Vec3(cosf(xa) * sinf(za) * r + _center.x, sinf(xa) * sinf(za) * r + _center.y, cosf(za) * r + _center.z);
    updateTransform();
}

} // namespace kite2d
