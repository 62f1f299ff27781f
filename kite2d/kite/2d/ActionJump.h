#pragma once
// Hopping moves. kite2d::JumpBy moves the target by a delta in `jumps` hops
// of `height` points above the straight line (each hop a parabola);
// kite2d::JumpTo to a position. Zero jumps move in a straight line; a
// negative count is refused. Moves stack as MoveBy's do (ActionMove.h).
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"
#include "kite/math/Vec2.h"

namespace kite2d {

class JumpBy : public ActionInterval {
public:
    // Null, after a log line, when jumps < 0.
    static JumpBy* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

    JumpBy* clone() const override;
    // The opposite delta, same height and jumps.
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    JumpBy() = default;

    Vec2 _startPosition;
    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 0;
    Vec2 _previousPosition;
};

class JumpTo : public JumpBy {
public:
    // Null, after a log line, when jumps < 0.
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

    JumpTo* clone() const override;
    // Null.
    JumpTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    JumpTo() = default;

    Vec2 _endPosition;
};

} // namespace kite2d
