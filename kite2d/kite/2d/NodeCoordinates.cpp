// Point conversions between node, world and window space, the bounding box
// and the screen-point hit test.
#include "kite/2d/Node.h"

#include "kite/2d/Camera.h"
#include "kite/base/Director.h"
#include "kite/base/Touch.h"

namespace kite2d {

namespace {
// The w of 1 makes the matrix's translation count, as a position needs. The point enters at z = 0
// and the resulting z is dropped.
Vec2 applyAsPoint(const Mat4& matrix, const Vec2& point) {
    Vec3 result;
    matrix.transformVector(point.x, point.y, 0.0f, 1.0f, &result);
    return Vec2(result.x, result.y);
}
} // namespace

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return applyAsPoint(getWorldToNodeTransform(), worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return applyAsPoint(getNodeToWorldTransform(), nodePoint);
}

// The result is measured from the anchor point instead of the node's origin. With the anchor at
// (50, 50), a world point that lands on (70, 60) in node space comes back as (20, 10).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The anchor offset is in node units, so it is added before the transform; added afterwards it
    // would miss the node's scale and rotation.
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertToWindowSpace(const Vec2& nodePoint) const {
    const Vec2 worldPoint = convertToWorldSpace(nodePoint);
    // Without a director the world point is returned unconverted.
    return _director ? _director->convertToUI(worldPoint) : worldPoint;
}

// The touch is dereferenced unchecked, so it must not be null.
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertTouchToNodeSpace(touch) - _anchorPointInPoints;
}

// The content rectangle carried into the parent's space. The children's extents are not included.
Rect Node::getBoundingBox() const {
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

// Casts a ray through the screen point, finds where it crosses the node's z = 0 plane and tests
// that spot against the rectangle, which is in local coordinates. hitPoint may be null. It is
// written whenever the plane is crossed, even outside the rectangle, and left alone on the earlier
// returns.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                         Vec3* hitPoint) {
    if (camera == nullptr || rect.size.width <= 0.0f || rect.size.height <= 0.0f)
        return false;

    // The ray through the point from the near to the far plane, in the
    // node's space.
    Vec3 nearPoint(point.x, point.y, -1.0f);
    Vec3 farPoint(point.x, point.y, 1.0f);
    nearPoint = camera->unprojectGL(nearPoint);
    farPoint = camera->unprojectGL(farPoint);
    worldToLocal.transformVector(nearPoint.x, nearPoint.y, nearPoint.z, 1.0f, &nearPoint);
    worldToLocal.transformVector(farPoint.x, farPoint.y, farPoint.z, 1.0f, &farPoint);
    const Vec3 direction = farPoint - nearPoint;

    // Three corners of the rectangle span its plane; the cross product of the two edges is the
    // plane's normal.
    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 b(rect.origin.x + rect.size.width, rect.origin.y, 0.0f);
    const Vec3 c(rect.origin.x, rect.origin.y + rect.size.height, 0.0f);
    Vec3 normal;
    Vec3::cross(b - a, c - a, &normal);

    const float d = Vec3::dot(normal, direction);
    // Zero means the ray runs parallel to the plane, and the division below would have no finite
    // result.
    if (d == 0.0f)
        return false;
    // The fraction of the way from near to far at which the plane is met. With near at z = 10, far
    // at z = -10 and a 100 × 50 rectangle at the origin, the normal is (0, 0, 5000), d is -100000
    // and t is -50000 / -100000 = 0.5, which puts p at z = 0.
    const float t = (Vec3::dot(normal, a) - Vec3::dot(normal, nearPoint)) / d;
    const Vec3 p = nearPoint + direction * t;
    if (hitPoint)
        *hitPoint = p;
    return rect.containsPoint(Vec2(p.x, p.y));
}

} // namespace kite2d
