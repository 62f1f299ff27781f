// Transform properties and the node-to-parent matrix.
#include "kite/2d/Node.h"

#include "osa/KiteThread.h"

#include <algorithm>
#include <cmath>

namespace kite2d {

namespace {
// Angles are stored in degrees and converted only where a sine, cosine or tangent is taken: 90 *
// 0.017453292 is about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
} // namespace

// ---- position

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

void Node::setPosition(float x, float y) {
    if (_position.x == x && _position.y == y)
        return;
    _position.x = x;
    _position.y = y;
    markTransformDirty();
    // An explicit position ends normalized mode; otherwise processParentFlags could overwrite it
    // with a fraction of the parent's size on a later visit.
    _usingNormalizedPosition = false;
}

void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) { setPosition(x, _position.y); }

void Node::setPositionY(float y) { setPosition(_position.x, y); }

void Node::setPositionZ(float positionZ) {
    if (_positionZ == positionZ)
        return;
    markTransformDirty();
    _positionZ = positionZ;
}

// Each setter does its own comparison, so an unchanged part costs nothing.
void Node::setPosition3D(const Vec3& position) {
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setPositionNormalized(const Vec2& position) {
    if (_normalizedPosition.equals(position))
        return;
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    // The real position is worked out in processParentFlags, where the parent's size is known:
    // (0.5, 0.25) in a 200 by 100 parent gives (100, 25). This flag forces that step even when the
    // parent's size has not changed.
    _normalizedPositionDirty = true;
    markTransformDirty();
}

// ---- rotation

void Node::setRotation(float rotation) {
    if (_rotationZ_X == rotation)
        return;
    // Equal Z angles mean no rotation skew, so updateRotationQuat puts the whole Z rotation into
    // the quaternion.
    _rotationZ_X = _rotationZ_Y = rotation;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewX(float rotationX) {
    if (_rotationZ_X == rotationX)
        return;
    _rotationZ_X = rotationX;
    markTransformDirty();
    // Needed even though only one axis changed: whether the two Z angles now match decides if the
    // quaternion or the matrix code carries the Z rotation.
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY) {
    if (_rotationZ_Y == rotationY)
        return;
    _rotationZ_Y = rotationY;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation) {
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z)
        return;
    markTransformDirty();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat) {
    _rotationQuat = quat;
    // The angles must follow the quaternion, because a later angle setter rebuilds the quaternion
    // from all of them and would otherwise bring back the old rotation.
    updateRotation3D();
    markTransformDirty();
}

void Node::updateRotationQuat() {
    // A rotation skew (different Z angles on the two axes) is applied to the
    // matrix directly; the quaternion then carries no Z rotation.
    const float halfX = _rotationX * kDegreesToRadians / 2;
    const float halfY = _rotationY * kDegreesToRadians / 2;
    // The stored Z angle runs opposite to the quaternion's sense, hence the minus. With X and Y at
    // 0 and both Z angles at 90, halfZ is -45 degrees and the result is about (0, 0, -0.707,
    // 0.707).
    const float halfZ = _rotationZ_X == _rotationZ_Y ? -_rotationZ_X * kDegreesToRadians / 2 : 0.0f;
    const float sx = std::sin(halfX), cx = std::cos(halfX);
    const float sy = std::sin(halfY), cy = std::cos(halfY);
    const float sz = std::sin(halfZ), cz = std::cos(halfZ);
    // The half-angle products of qz * qy * qx. updateRotation3D inverts exactly this order, so the
    // two must change together.
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

void Node::updateRotation3D() {
    const float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    _rotationX = std::atan2(2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y));
    // Rounding can push the value slightly past 1 or -1, where asin returns NaN, so it is clamped
    // first.
    const float sinY = std::min(1.0f, std::max(-1.0f, 2.0f * (y * w - x * z)));
    _rotationY = std::asin(sinY);
    _rotationZ_X = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (z * z + y * y));
    _rotationX *= kRadiansToDegrees;
    _rotationY *= kRadiansToDegrees;
    // Undoes the negation in updateRotationQuat: (0, 0, -0.707, 0.707) gives atan2(-1, 0), which
    // is -90 degrees, and is stored as 90. Both Z angles get the same value, so a rotation skew
    // does not survive setRotationQuat.
    _rotationZ_X = _rotationZ_Y = -_rotationZ_X * kRadiansToDegrees;
}

// ---- scale, skew, anchor, size

void Node::setScale(float scale) {
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale)
        return;
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

// Leaves the Z scale alone, unlike the one-argument form, which sets all three axes.
void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY)
        return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    if (_scaleX == scaleX)
        return;
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    if (_scaleY == scaleY)
        return;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleZ(float scaleZ) {
    if (_scaleZ == scaleZ)
        return;
    _scaleZ = scaleZ;
    markTransformDirty();
}

// A shear, kept apart from the rotation skew of setRotationSkewX; the matrix applies it after the
// scale columns.
void Node::setSkewX(float skewX) {
    if (_skewX == skewX)
        return;
    _skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY) {
    if (_skewY == skewY)
        return;
    _skewY = skewY;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    assertOnKiteThread();
    if (anchorPoint.equals(_anchorPoint))
        return;
    _anchorPoint = anchorPoint;
    // The anchor is a fraction of the size, and this is its cached value in points: (0.5, 0.5) of
    // 200 by 100 is (100, 50). It depends on both inputs, so setContentSize recomputes it too.
    _anchorPointInPoints.set(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize) {
    assertOnKiteThread();
    if (contentSize.equals(_contentSize))
        return;
    _contentSize = contentSize;
    _anchorPointInPoints.set(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
    // The next visit turns this into FLAGS_CONTENT_SIZE_DIRTY, which makes children with a
    // normalized position recompute it.
    _contentSizeDirty = true;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    assertOnKiteThread();
    if (ignore == _ignoreAnchorPointForPosition)
        return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// ---- the matrix

const Mat4& Node::getNodeToParentTransform() const {
    // Rebuilds the cached matrix only when a property has changed, as translation * rotation *
    // scale * skew * anchor offset. The result is a reference to the cache, so its contents change
    // with a later rebuild; copy it to keep it.
    const bool rebuilt = _transformDirty;
    if (_transformDirty) {
        float x = _position.x;
        float y = _position.y;
        const float z = _positionZ;
        // Adding the anchor here balances its subtraction at the end, so the position refers to
        // the node's origin while rotation and scale still pivot on the anchor. Position 10 with
        // anchor 100 gives 110, then 110 - 100 = 10 when unrotated and unscaled.
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }

        Mat4 rotation;
        Mat4::createRotation(_rotationQuat, &rotation);
        if (_rotationZ_X != _rotationZ_Y) {
            // Rows 0 and 1 of the rotation mixed by the two Z angles.
            const float a = -_rotationZ_X * kDegreesToRadians;
            const float b = -_rotationZ_Y * kDegreesToRadians;
            // With equal angles this mix would be an ordinary Z rotation, cosines on the diagonal
            // and sines off it. The quaternion has no Z part in this branch, so the rotation is
            // not applied twice.
            const float cosA = std::cos(a), sinA = std::sin(a);
            const float cosB = std::cos(b), sinB = std::sin(b);
            // Both new rows need both old rows, so the old values are copied before the loop
            // overwrites them.
            const float row0[3] = {rotation.m[0], rotation.m[4], rotation.m[8]};
            const float row1[3] = {rotation.m[1], rotation.m[5], rotation.m[9]};
            for (int column = 0; column < 3; ++column) {
                rotation.m[column * 4 + 0] = cosB * row0[column] - sinA * row1[column];
                rotation.m[column * 4 + 1] = sinB * row0[column] + cosA * row1[column];
            }
        }

        Mat4 translation;
        Mat4::createTranslation(x, y, z, &translation);
        Mat4::multiply(translation, rotation, &_transform);

        // Scaling the columns equals multiplying by a scale matrix on the right, so the scale acts
        // before the rotation. The translation in m[12] to m[14] is untouched.
        if (_scaleX != 1.0f) {
            _transform.m[0] *= _scaleX;
            _transform.m[1] *= _scaleX;
            _transform.m[2] *= _scaleX;
        }
        if (_scaleY != 1.0f) {
            _transform.m[4] *= _scaleY;
            _transform.m[5] *= _scaleY;
            _transform.m[6] *= _scaleY;
        }
        if (_scaleZ != 1.0f) {
            _transform.m[8] *= _scaleZ;
            _transform.m[9] *= _scaleZ;
            _transform.m[10] *= _scaleZ;
        }

        if (_skewX != 0.0f || _skewY != 0.0f) {
            Mat4 skew;
            // Storage is column-major, so m[4] adds a share of y to x. A skewX of 45 degrees moves
            // (0, 10) to (10, 10).
            skew.m[1] = std::tan(_skewY * kDegreesToRadians);
            skew.m[4] = std::tan(_skewX * kDegreesToRadians);
            _transform.multiply(skew);
        }

        // Has to come last, because it uses the scaled and skewed columns. With scale 2, position
        // (10, 10) and anchor (100, 50), the translation becomes (-190, -90), and the anchor lands
        // on 200 - 190 = 10 and 100 - 90 = 10.
        if (!_anchorPointInPoints.isZero()) {
            const float ax = _anchorPointInPoints.x;
            const float ay = _anchorPointInPoints.y;
            _transform.m[12] += -_transform.m[0] * ax - _transform.m[4] * ay;
            _transform.m[13] += -_transform.m[1] * ax - _transform.m[5] * ay;
            _transform.m[14] += -_transform.m[2] * ax - _transform.m[6] * ay;
        }
    }

    // Slot 1 holds the node's own matrix and slot 0 the extra one. The product always starts from
    // slot 1, so repeated calls do not apply the extra matrix twice.
    if (_additionalTransform) {
        if (rebuilt)
            _additionalTransform[1] = _transform;
        if (_transformUpdated)
            Mat4::multiply(_additionalTransform[1], _additionalTransform[0], &_transform);
    }

    // _transformUpdated stays set on purpose of the visit: processParentFlags reads it to refresh
    // the model-view matrix and then clears it.
    _transformDirty = false;
    _additionalTransformDirty = false;
    return _transform;
}

void Node::setNodeToParentTransform(const Mat4& transform) {
    assertOnKiteThread();
    _transform = transform;
    // Keeps the next read from rebuilding over the given matrix. It holds until a property change
    // marks the node dirty again.
    _transformDirty = false;
    _transformUpdated = true;
    // The cached inverse belongs to the matrix just replaced.
    _inverseDirty = true;
    if (_additionalTransform)
        _additionalTransform[1] = transform;
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    if (additionalTransform == nullptr) {
        if (_additionalTransform) {
            // Back to the node's own transform: otherwise the removed matrix
            // would stay applied until some property marked the node dirty.
            _transform = _additionalTransform[1];
            delete[] _additionalTransform;
            _additionalTransform = nullptr;
        }
    } else {
        if (_additionalTransform == nullptr) {
            _additionalTransform = new Mat4[2];
            // If the node is dirty this copy is out of date, but the next getNodeToParentTransform
            // rebuilds and replaces it.
            _additionalTransform[1] = _transform;
        }
        // Stored by value, so the caller's matrix need not outlive the call; the affine overload
        // relies on this by passing a local.
        _additionalTransform[0] = *additionalTransform;
    }
    _inverseDirty = true;
    _additionalTransformDirty = true;
    // Makes the next getNodeToParentTransform multiply again even though no property changed.
    _transformUpdated = true;
}

void Node::setAdditionalTransform(const AffineTransform& additionalTransform) {
    assertOnKiteThread();
    Mat4 matrix;
    CGAffineToGL(additionalTransform, matrix.m);
    setAdditionalTransform(&matrix);
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    AffineTransform affine;
    GLToCGAffine(getNodeToParentTransform().m, &affine);
    return affine;
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const {
    Mat4 t(getNodeToParentTransform());
    // The ancestor's own matrix is left out. Null, or a node that is not in the parent chain,
    // takes the walk up to the root. Each parent multiplies on the left, so the node's own
    // transform acts first.
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent())
        t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const {
    AffineTransform t(getNodeToParentAffineTransform());
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent())
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    return t;
}

const Mat4& Node::getParentToNodeTransform() const {
    // Inverting is put off until someone asks, and the result is reused until the flag is set
    // again.
    if (_inverseDirty) {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    AffineTransform affine;
    GLToCGAffine(getParentToNodeTransform().m, &affine);
    return affine;
}

Mat4 Node::getNodeToWorldTransform() const { return getNodeToParentTransform(nullptr); }

AffineTransform Node::getNodeToWorldAffineTransform() const { return getNodeToParentAffineTransform(nullptr); }

// Not cached: each call walks up to the root and inverts the product.
Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

void Node::updateTransform() {
    for (size_t i = 0; i < _children.size(); ++i)
        if (Node* child = _children[i])
            child->updateTransform();
}

} // namespace kite2d
