#pragma once
// kite2d::PointArray: an ordered, reference-counted list of 2D control
// points for the spline actions and the spline drawing helpers. The array
// owns its vector and every point in it.
//
// Indexes are signed counts. Lookups clamp the index to the array (so the
// ends of a spline repeat their end points); getControlPointAtIndex of an
// empty array and replaceControlPoint outside the array throw
// std::out_of_range; insertions and removals outside the array are refused
// with a log line.
//
// Kite thread only.

#include "kite/base/Clonable.h"
#include "kite/base/Ref.h"
#include "kite/math/Vec2.h"

#include <sys/types.h>

#include <vector>

namespace kite2d {

class PointArray : public Ref, public Clonable {
public:
    // An empty, autoreleased array with room for `capacity` points.
    static PointArray* create(ssize_t capacity);

    PointArray() = default;
    ~PointArray() override;

    // Empties the array and reserves room; true.
    bool initWithCapacity(ssize_t capacity);

    // Appends a copy.
    void addControlPoint(const Vec2& controlPoint);
    // A copy before position `index`, 0 to count().
    void insertControlPoint(const Vec2& controlPoint, ssize_t index);
    // Overwrites the point at `index`; std::out_of_range outside 0 to
    // count() − 1.
    void replaceControlPoint(const Vec2& controlPoint, ssize_t index);
    // Removes the point at `index`, 0 to count() − 1.
    void removeControlPointAtIndex(ssize_t index);
    // The point at `index` clamped to the array; std::out_of_range when empty.
    Vec2 getControlPointAtIndex(ssize_t index) const;

    ssize_t count() const;
    // The owned vector itself.
    const std::vector<Vec2*>* getControlPoints() const { return _controlPoints; }
    // Deletes the current points and takes ownership of `controlPoints`
    // (null means empty).
    void setControlPoints(std::vector<Vec2*>* controlPoints);

    // Autoreleased copies of the points, in the same order.
    PointArray* clone() const override;
    // Autoreleased copies, last point first.
    PointArray* reverse() const;
    // Reverses the order in place.
    void reverseInline();

private:
    void deletePoints();

    std::vector<Vec2*>* _controlPoints = nullptr; // owned, with its points
};

} // namespace kite2d
