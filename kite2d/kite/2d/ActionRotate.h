#pragma once
// Rotation actions. kite2d::RotateTo turns the target to an angle in degrees,
// taking the shorter way round (at most 180 degrees either side, measured
// from the start angle reduced modulo 360); kite2d::RotateBy turns it by an
// angle. The one- and two-angle forms drive the skew rotations X and Y
// (setRotationSkewX/Y); the Vec3 form drives the 3D rotation only.
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"
#include "kite/math/Vec3.h"

namespace kite2d {

class RotateTo : public ActionInterval {
public:
    // Seconds, and the angles to reach in degrees; (angle, angle) for the
    // one-angle form.
    static RotateTo* create(float duration, float dstAngleX, float dstAngleY);
    static RotateTo* create(float duration, float dstAngle);
    static RotateTo* create(float duration, const Vec3& dstAngle3D);
    bool initWithDuration(float duration, float dstAngleX, float dstAngleY);
    bool initWithDuration(float duration, const Vec3& dstAngle3D);

    // startAngle := startAngle reduced modulo 360 (keeping its sign);
    // diffAngle := the shorter turn from there to dstAngle, in [−180, 180].
    void calculateAngles(float& startAngle, float& diffAngle, float dstAngle);

    RotateTo* clone() const override;
    // Null: "to an angle" has no way back.
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateTo() = default;

    bool _is3D = false;
    Vec3 _dstAngle;
    Vec3 _startAngle;
    Vec3 _diffAngle;
};

class RotateBy : public ActionInterval {
public:
    // Seconds, and the turn in degrees.
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);
    bool initWithDuration(float duration, float deltaAngle);
    bool initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
    bool initWithDuration(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    // The opposite turn.
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateBy() = default;

    bool _is3D = false;
    Vec3 _deltaAngle;
    Vec3 _startAngle;
};

} // namespace kite2d
