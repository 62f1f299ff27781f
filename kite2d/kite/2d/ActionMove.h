#pragma once
// Position actions. kite2d::MoveBy moves the target by a delta, kite2d::MoveTo
// to a position (a Vec2 position also moves Z towards 0; a Vec2 delta leaves
// Z alone).
//
// Moves stack: each update first takes over whatever moved the target since
// the last one (another action, user code) and adds its own offset on top, so
// a MoveBy (100, 0) beside a MoveBy (0, 50) ends (100, 50) away. The jump and
// Bézier actions follow the same rule.
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"
#include "kite/math/Vec2.h"
#include "kite/math/Vec3.h"

namespace kite2d {

class MoveBy : public ActionInterval {
public:
    // Seconds, and the delta in points.
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    static MoveBy* create(float duration, const Vec3& deltaPosition);
    bool initWithDuration(float duration, const Vec2& deltaPosition);
    bool initWithDuration(float duration, const Vec3& deltaPosition);

    MoveBy* clone() const override;
    // The opposite delta.
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    MoveBy() = default;

    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

class MoveTo : public MoveBy {
public:
    // Seconds, and the position to reach in points.
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);
    bool initWithDuration(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec3& position);

    MoveTo* clone() const override;
    // Null.
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;

    Vec3 _endPosition;
};

} // namespace kite2d
