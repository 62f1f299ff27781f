#pragma once
// Cubic Bézier paths. kite2d::BezierBy moves the target along a curve whose
// end and control points are relative to its start; kite2d::BezierTo along a
// curve of absolute points. Moves stack as MoveBy's do (ActionMove.h).
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"
#include "kite/math/Vec2.h"

namespace kite2d {

// A curve from the start to endPosition, pulled towards the two control
// points.
struct _ktBezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const _ktBezierConfig& config);
    bool initWithDuration(float duration, const _ktBezierConfig& config);

    BezierBy* clone() const override;
    // The same curve walked back to the start.
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    BezierBy() = default;

    _ktBezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const _ktBezierConfig& config);
    bool initWithDuration(float duration, const _ktBezierConfig& config);

    BezierTo* clone() const override;
    // Null.
    BezierTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    BezierTo() = default;

    _ktBezierConfig _toConfig;
};

} // namespace kite2d
