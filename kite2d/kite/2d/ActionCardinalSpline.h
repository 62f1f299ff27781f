#pragma once
// Spline moves: kite2d::CardinalSplineTo moves the target along a cardinal
// spline through absolute points, kite2d::CardinalSplineBy through points
// relative to its start position; kite2d::CatmullRomTo and
// kite2d::CatmullRomBy are the same with the tension fixed at 0.5. Each of
// the count − 1 segments takes an equal share of the duration, and the first
// and last segments repeat their end point as the outer neighbour.
//
// Moves stack: whatever moves the target during the spline (another action,
// user code) stays added to every later position, also after that other move
// has ended.
//
// An action needs an array of at least two points: create refuses fewer with
// a log line, and an array emptied below two points while it runs leaves the
// target where it is.
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"
#include "kite/2d/PointArray.h"
#include "kite/math/Vec2.h"

namespace kite2d {

class CardinalSplineTo : public ActionInterval {
public:
    // Seconds, the points (retained) and the tension; null for fewer than two
    // points.
    static CardinalSplineTo* create(float duration, PointArray* points, float tension);
    bool initWithDuration(float duration, PointArray* points, float tension);

    ~CardinalSplineTo() override;

    // Retains the new array and releases the old.
    void setPoints(PointArray* points);
    PointArray* getPoints() { return _points; }

    // A deep copy of the points.
    CardinalSplineTo* clone() const override;
    // The same spline through the points in reverse order.
    CardinalSplineTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;
    // Puts the target at `newPos` (points) and remembers it.
    virtual void updatePosition(Vec2& newPos);

protected:
    CardinalSplineTo() = default;

    PointArray* _points = nullptr; // retained
    float _deltaT = 0.0f; // share of the progress per segment
    float _tension = 0.0f;
    Vec2 _previousPosition; // where this action last put the target
    Vec2 _accumulatedDiff; // moves made by others since the start
};

class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, PointArray* points, float tension);

    CardinalSplineBy* clone() const override;
    // The same path walked back, relative to where the reverse starts.
    CardinalSplineBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void updatePosition(Vec2& newPos) override;

protected:
    CardinalSplineBy() = default;

    // The reversed relative points of `points`.
    static PointArray* reversedSteps(const PointArray* points);

    Vec2 _startPosition;
};

class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomTo* clone() const override;
    CatmullRomTo* reverse() const override;

protected:
    CatmullRomTo() = default;
};

class CatmullRomBy : public CardinalSplineBy {
public:
    static CatmullRomBy* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomBy* clone() const override;
    CatmullRomBy* reverse() const override;

protected:
    CatmullRomBy() = default;
};

} // namespace kite2d
