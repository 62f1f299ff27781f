/*
 * Builds, combines, inverts and takes apart 4x4 matrices stored column by column, so element (row,
 * column) sits at m[column * 4 + row] and the translation at m[12] to m[14]. Element-wise work
 * goes through thin kernel wrappers chosen at compile time. The rotate, scale and translate
 * members build a small matrix with the matching create function and multiply it on the right;
 * their in-place forms pass the matrix itself as the destination. Determinant and inverse share
 * one set of 2x2 minors, and the getters for scale, rotation and translation are partial calls to
 * decompose.
 */
#include "kite/math/Mat4.h"

#include <cmath>
#include <cstring>

#include "kite/math/MathUtil.h"
#include "kite/math/Quaternion.h"

namespace kite2d {

const Mat4 Mat4::ZERO(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
// Depends on the default constructor producing the identity, as createBillboardHelper does for its
// result.
const Mat4 Mat4::IDENTITY;

namespace {

// Kernel dispatch for the rest of Mat4 (the product and the transforms are
// inline in Mat4.h): the SSE family on whole columns where available, else
// the scalar family.
#if KITE2D_MATH_USE_SSE
inline const __m128* cols(const Mat4& m) { return reinterpret_cast<const __m128*>(m.m); }
// Views the sixteen floats as four __m128 columns, which needs the matrix storage aligned to 16
// bytes.
inline __m128* cols(Mat4* m) { return reinterpret_cast<__m128*>(m->m); }

// The in-place members pass one matrix as both source and destination, so every kernel behind
// these wrappers has to accept a full overlap of the two.
inline void kernelAdd(const Mat4& a, float s, Mat4* dst) { MathUtil::addMatrix(cols(a), s, cols(dst)); }
inline void kernelAdd(const Mat4& a, const Mat4& b, Mat4* dst) { MathUtil::addMatrix(cols(a), cols(b), cols(dst)); }
inline void kernelSubtract(const Mat4& a, const Mat4& b, Mat4* dst) {
    MathUtil::subtractMatrix(cols(a), cols(b), cols(dst));
}
inline void kernelMultiply(const Mat4& a, float s, Mat4* dst) { MathUtil::multiplyMatrix(cols(a), s, cols(dst)); }
inline void kernelNegate(const Mat4& a, Mat4* dst) { MathUtil::negateMatrix(cols(a), cols(dst)); }
inline void kernelTranspose(const Mat4& a, Mat4* dst) { MathUtil::transposeMatrix(cols(a), cols(dst)); }
#else
inline void kernelAdd(const Mat4& a, float s, Mat4* dst) { MathUtil::addMatrix(a.m, s, dst->m); }
inline void kernelAdd(const Mat4& a, const Mat4& b, Mat4* dst) { MathUtil::addMatrix(a.m, b.m, dst->m); }
inline void kernelSubtract(const Mat4& a, const Mat4& b, Mat4* dst) { MathUtil::subtractMatrix(a.m, b.m, dst->m); }
inline void kernelMultiply(const Mat4& a, float s, Mat4* dst) { MathUtil::multiplyMatrix(a.m, s, dst->m); }
inline void kernelNegate(const Mat4& a, Mat4* dst) { MathUtil::negateMatrix(a.m, dst->m); }
// transpose() passes the same storage twice, so the kernel must not overwrite an element before
// its mirror element has been read.
inline void kernelTranspose(const Mat4& a, Mat4* dst) { MathUtil::transposeMatrix(a.m, dst->m); }
#endif

// The twelve 2x2 minors behind determinant() and inverse(): a* from columns 0
// and 1, b* from columns 2 and 3, for the row pairs 01, 02, 03, 12, 13, 23.
struct Minors {
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;
};

// Within a column the index is the row, so a1, for rows 0 and 2, is m[0] * m[6] - m[2] * m[4].
Minors minorsOf(const float* m) {
    Minors n;
    n.a0 = m[0] * m[5] - m[1] * m[4];
    n.a1 = m[0] * m[6] - m[2] * m[4];
    n.a2 = m[0] * m[7] - m[3] * m[4];
    n.a3 = m[1] * m[6] - m[2] * m[5];
    n.a4 = m[1] * m[7] - m[3] * m[5];
    n.a5 = m[2] * m[7] - m[3] * m[6];
    n.b0 = m[8] * m[13] - m[9] * m[12];
    n.b1 = m[8] * m[14] - m[10] * m[12];
    n.b2 = m[8] * m[15] - m[11] * m[12];
    n.b3 = m[9] * m[14] - m[10] * m[13];
    n.b4 = m[9] * m[15] - m[11] * m[13];
    n.b5 = m[10] * m[15] - m[11] * m[14];
    return n;
}

// Laplace expansion along the first two columns: each minor is paired with the one for the two
// remaining rows, such as a0 (rows 0, 1) with b5 (rows 2, 3). A scale of (2, 3, 4) gives a0 = 6
// and b5 = 4, hence 24.
float determinantOf(const Minors& n) {
    return n.a0 * n.b5 - n.a1 * n.b4 + n.a2 * n.b3 + n.a3 * n.b2 - n.a4 * n.b1 + n.a5 * n.b0;
}

// Places the object at its position and turns it along the line to the camera. cameraForwardVector
// may be null. The matrix is assembled in a local and copied to dst last.
void createBillboardHelper(const Vec3& objectPosition, const Vec3& cameraPosition, const Vec3& cameraUpVector,
                           const Vec3* cameraForwardVector, Mat4* dst) {
    const Vec3 object = objectPosition;
    const Vec3 camera = cameraPosition;
    const Vec3 delta(object, camera);
    // Compares the squared distance, so the camera counts as being on the object when the distance
    // is below the square root of MATH_EPSILON.
    const bool isSufficientDelta = delta.lengthSquared() > MATH_EPSILON;

    Mat4 result;
    result.m[12] = object.x;
    result.m[13] = object.y;
    result.m[14] = object.z;

    // Without a forward vector and with the camera on the object there is no
    // direction to face: the rotation stays identity.
    if (cameraForwardVector || isSufficientDelta) {
        // When the positions coincide, a point one forward vector behind the object stands in for
        // the camera. The condition above guarantees that the pointer is not null on this branch.
        const Vec3 target = isSufficientDelta ? camera : object - *cameraForwardVector;
        Mat4 lookAt;
        Mat4::createLookAt(object, target, cameraUpVector, &lookAt);
        // createLookAt yields a world-to-local rotation, while a billboard needs local-to-world.
        // For a rotation the inverse is the transpose, hence the swapped indexes, m[1] from
        // lookAt.m[4]. The translation of lookAt is not used, as m[12] to m[14] already hold the
        // position.
        result.m[0] = lookAt.m[0];
        result.m[1] = lookAt.m[4];
        result.m[2] = lookAt.m[8];
        result.m[4] = lookAt.m[1];
        result.m[5] = lookAt.m[5];
        result.m[6] = lookAt.m[9];
        result.m[8] = lookAt.m[2];
        result.m[9] = lookAt.m[6];
        result.m[10] = lookAt.m[10];
    }
    *dst = result;
}

} // namespace

// Reads sixteen floats in storage order, column by column.
Mat4::Mat4(const float* mat) { std::memcpy(m, mat, sizeof(m)); }

void Mat4::createLookAt(const Vec3& eyePosition, const Vec3& targetPosition, const Vec3& up, Mat4* dst) {
    createLookAt(eyePosition.x, eyePosition.y, eyePosition.z, targetPosition.x, targetPosition.y, targetPosition.z,
                 up.x, up.y, up.z, dst);
}

// Builds a view matrix that puts the eye at the origin looking down -z. The up vector need not be
// perpendicular to the view direction but must not be parallel to it, or the cross product gives
// no x axis. With eye (0, 0, 10), target at the origin and up along y, the axes stay as they are
// and m[14] is -10.
void Mat4::createLookAt(float eyePositionX, float eyePositionY, float eyePositionZ, float targetPositionX,
                        float targetPositionY, float targetPositionZ, float upX, float upY, float upZ, Mat4* dst) {
    const Vec3 eye(eyePositionX, eyePositionY, eyePositionZ);
    const Vec3 target(targetPositionX, targetPositionY, targetPositionZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    Vec3 zaxis;
    // Points from the target back to the eye, which is why things in view have negative z.
    Vec3::subtract(eye, target, &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    Vec3::cross(up, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    // Replaces the caller's up vector with one exactly perpendicular to the other two axes.
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    // The axes fill the rows, not the columns, because the matrix inverts the camera's rotation.
    dst->m[0] = xaxis.x;
    dst->m[1] = yaxis.x;
    dst->m[2] = zaxis.x;
    dst->m[3] = 0.0f;

    dst->m[4] = xaxis.y;
    dst->m[5] = yaxis.y;
    dst->m[6] = zaxis.y;
    dst->m[7] = 0.0f;

    dst->m[8] = xaxis.z;
    dst->m[9] = yaxis.z;
    dst->m[10] = zaxis.z;
    dst->m[11] = 0.0f;

    // Projecting the eye on each axis and negating moves it to the origin after the rotation has
    // been applied.
    dst->m[12] = -Vec3::dot(xaxis, eye);
    dst->m[13] = -Vec3::dot(yaxis, eye);
    dst->m[14] = -Vec3::dot(zaxis, eye);
    dst->m[15] = 1.0f;
}

// fieldOfView is the full vertical angle in degrees; zNearPlane and zFarPlane are positive
// distances and must differ. At 90 degrees f is 1, and an aspect ratio of 2 then makes m[0] 0.5.
void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Mat4* dst) {
    const float theta = fieldOfView * MATH_DEG_TO_RAD_FACTOR * 0.5f;
    // At a multiple of 90 degrees the tangent is zero or undefined: leave dst
    // as it was.
    if (std::fabs(std::fmod(theta, MATH_PIOVER2)) < MATH_EPSILON) {
        // Nothing tells the caller about this exit, for example at a field of view of 0, so dst
        // should hold a usable matrix beforehand.
        return;
    }
    const float f = 1.0f / std::tan(theta);
    const float fn = 1.0f / (zFarPlane - zNearPlane);

    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = (1.0f / aspectRatio) * f;
    dst->m[5] = f;
    dst->m[10] = -(zFarPlane + zNearPlane) * fn;
    // Makes clip-space w equal to -z, the distance ahead of the camera, so that the later divide
    // by w shrinks distant things.
    dst->m[11] = -1.0f;
    // Together with m[10] this maps near to -1 and far to 1 after the divide. For near 1 and far
    // 3, m[10] is -2 and m[14] is -3: z = -3 gives 3 / 3 = 1.
    dst->m[14] = -2.0f * zFarPlane * zNearPlane * fn;
}

void Mat4::createOrthographic(float width, float height, float zNearPlane, float zFarPlane, Mat4* dst) {
    const float halfWidth = width / 2.0f;
    const float halfHeight = height / 2.0f;
    createOrthographicOffCenter(-halfWidth, halfWidth, -halfHeight, halfHeight, zNearPlane, zFarPlane, dst);
}

// Maps the box to -1..1 on each axis without perspective. Opposite edges must differ, since their
// difference is a divisor. For left 0 and right 800, m[0] is 0.0025 and m[12] is -1, so x = 800
// lands on 1.
void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                       float zFarPlane, Mat4* dst) {
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    // Negative when far exceeds near, because the view looks down -z: z = -zNearPlane maps to -1
    // and z = -zFarPlane to 1.
    dst->m[10] = 2.0f / (zNearPlane - zFarPlane);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNearPlane + zFarPlane) / (zNearPlane - zFarPlane);
    dst->m[15] = 1.0f;
}

void Mat4::createBillboard(const Vec3& objectPosition, const Vec3& cameraPosition, const Vec3& cameraUpVector,
                           Mat4* dst) {
    createBillboardHelper(objectPosition, cameraPosition, cameraUpVector, nullptr, dst);
}

// The forward vector matters only when camera and object practically coincide; otherwise the
// direction comes from the two positions.
void Mat4::createBillboard(const Vec3& objectPosition, const Vec3& cameraPosition, const Vec3& cameraUpVector,
                           const Vec3& cameraForwardVector, Mat4* dst) {
    createBillboardHelper(objectPosition, cameraPosition, cameraUpVector, &cameraForwardVector, dst);
}

void Mat4::createScale(const Vec3& scale, Mat4* dst) { createScale(scale.x, scale.y, scale.z, dst); }

void Mat4::createScale(float xScale, float yScale, float zScale, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[0] = xScale;
    dst->m[5] = yScale;
    dst->m[10] = zScale;
}

// q must have unit length for a pure rotation, as it is not normalised here. The half turn about
// z, (0, 0, 1, 0), gives zz2 = 2 and so -1 in m[0] and m[5].
void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;

    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;

    dst->m[0] = 1.0f - yy2 - zz2;
    dst->m[1] = xy2 + wz2;
    dst->m[2] = xz2 - wy2;
    dst->m[3] = 0.0f;

    dst->m[4] = xy2 - wz2;
    dst->m[5] = 1.0f - xx2 - zz2;
    dst->m[6] = yz2 + wx2;
    dst->m[7] = 0.0f;

    dst->m[8] = xz2 + wy2;
    dst->m[9] = yz2 - wx2;
    dst->m[10] = 1.0f - xx2 - yy2;
    dst->m[11] = 0.0f;

    dst->m[12] = 0.0f;
    dst->m[13] = 0.0f;
    dst->m[14] = 0.0f;
    dst->m[15] = 1.0f;
}

// Axis-angle rotation, angle in radians. A quarter turn about z has c = 0 and s = 1, so m[1] is 1
// and m[4] is -1: the x axis turns onto y. The axis must not be zero, since that would leave
// cos(angle) on the diagonal instead of a rotation.
void Mat4::createRotation(const Vec3& axis, float angle, Mat4* dst) {
    float x = axis.x;
    float y = axis.y;
    float z = axis.z;

    // Normalise unless already unit length; a very short axis is used as it is.
    float n = x * x + y * y + z * z;
    // The exact comparison only saves the square root and divisions; an axis that misses 1 by
    // rounding is normalised as usual.
    if (n != 1.0f) {
        n = std::sqrt(n);
        if (n > MATH_EPSILON) {
            x /= n;
            y /= n;
            z /= n;
        }
    }

    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float tx = t * x;
    const float ty = t * y;
    const float tz = t * z;
    const float txy = tx * y;
    const float txz = tx * z;
    const float tyz = ty * z;
    const float sx = s * x;
    const float sy = s * y;
    const float sz = s * z;

    dst->m[0] = c + tx * x;
    dst->m[1] = txy + sz;
    dst->m[2] = txz - sy;
    dst->m[3] = 0.0f;

    dst->m[4] = txy - sz;
    dst->m[5] = c + ty * y;
    dst->m[6] = tyz + sx;
    dst->m[7] = 0.0f;

    dst->m[8] = txz + sy;
    dst->m[9] = tyz - sx;
    dst->m[10] = c + tz * z;
    dst->m[11] = 0.0f;

    dst->m[12] = 0.0f;
    dst->m[13] = 0.0f;
    dst->m[14] = 0.0f;
    dst->m[15] = 1.0f;
}

void Mat4::createRotationX(float angle, Mat4* dst) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[5] = c;
    dst->m[6] = s;
    // A positive angle turns y towards z.
    dst->m[9] = -s;
    dst->m[10] = c;
}

void Mat4::createRotationY(float angle, Mat4* dst) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[0] = c;
    // The signs look swapped beside the X and Z versions because a positive angle turns z towards
    // x, keeping all three rotations right-handed.
    dst->m[2] = -s;
    dst->m[8] = s;
    dst->m[10] = c;
}

void Mat4::createRotationZ(float angle, Mat4* dst) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[0] = c;
    // The same four values as AffineTransformRotate applies, so 2-D and 3-D angles turn the same
    // way, x towards y.
    dst->m[1] = s;
    dst->m[4] = -s;
    dst->m[5] = c;
}

void Mat4::createTranslation(const Vec3& translation, Mat4* dst) {
    createTranslation(translation.x, translation.y, translation.z, dst);
}

void Mat4::createTranslation(float xTranslation, float yTranslation, float zTranslation, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[12] = xTranslation;
    dst->m[13] = yTranslation;
    dst->m[14] = zTranslation;
}

void Mat4::add(float scalar) { kernelAdd(*this, scalar, this); }

void Mat4::add(float scalar, Mat4* dst) const { kernelAdd(*this, scalar, dst); }

void Mat4::add(const Mat4& mat) { kernelAdd(*this, mat, this); }

void Mat4::add(const Mat4& m1, const Mat4& m2, Mat4* dst) { kernelAdd(m1, m2, dst); }

void Mat4::subtract(const Mat4& mat) { kernelSubtract(*this, mat, this); }

void Mat4::subtract(const Mat4& m1, const Mat4& m2, Mat4* dst) { kernelSubtract(m1, m2, dst); }

void Mat4::multiply(float scalar) { kernelMultiply(*this, scalar, this); }

void Mat4::multiply(float scalar, Mat4* dst) const { kernelMultiply(*this, scalar, dst); }

void Mat4::multiply(const Mat4& mat, float scalar, Mat4* dst) { kernelMultiply(mat, scalar, dst); }

void Mat4::negate() { kernelNegate(*this, this); }

Mat4 Mat4::getNegated() const {
    Mat4 r;
    kernelNegate(*this, &r);
    return r;
}

void Mat4::transpose() { kernelTranspose(*this, this); }

Mat4 Mat4::getTransposed() const {
    Mat4 r;
    kernelTranspose(*this, &r);
    return r;
}

float Mat4::determinant() const { return determinantOf(minorsOf(m)); }

// Inverts in place as adjugate divided by determinant. On false the matrix is unchanged.
bool Mat4::inverse() {
    const Minors n = minorsOf(m);
    const float det = determinantOf(n);
    // The limit is absolute, not relative to the element sizes, so a strongly shrinking matrix may
    // be refused: a uniform scale of 0.01 has a determinant of only 0.000001.
    if (std::fabs(det) <= MATH_TOLERANCE) {
        return false;
    }

    // The adjugate goes into a temporary first: it reads every element of m.
    Mat4 adj;
    // Each entry combines one column's elements with minors of the opposite column pair. For a
    // scale of (2, 3, 4), adj.m[0] is 3 * 4 = 12, and dividing by 24 gives 0.5.
    adj.m[0] = m[5] * n.b5 - m[6] * n.b4 + m[7] * n.b3;
    adj.m[1] = -m[1] * n.b5 + m[2] * n.b4 - m[3] * n.b3;
    adj.m[2] = m[13] * n.a5 - m[14] * n.a4 + m[15] * n.a3;
    adj.m[3] = -m[9] * n.a5 + m[10] * n.a4 - m[11] * n.a3;

    adj.m[4] = -m[4] * n.b5 + m[6] * n.b2 - m[7] * n.b1;
    adj.m[5] = m[0] * n.b5 - m[2] * n.b2 + m[3] * n.b1;
    adj.m[6] = -m[12] * n.a5 + m[14] * n.a2 - m[15] * n.a1;
    adj.m[7] = m[8] * n.a5 - m[10] * n.a2 + m[11] * n.a1;

    adj.m[8] = m[4] * n.b4 - m[5] * n.b2 + m[7] * n.b0;
    adj.m[9] = -m[0] * n.b4 + m[1] * n.b2 - m[3] * n.b0;
    adj.m[10] = m[12] * n.a4 - m[13] * n.a2 + m[15] * n.a0;
    adj.m[11] = -m[8] * n.a4 + m[9] * n.a2 - m[11] * n.a0;

    adj.m[12] = -m[4] * n.b3 + m[5] * n.b1 - m[6] * n.b0;
    adj.m[13] = m[0] * n.b3 - m[1] * n.b1 + m[2] * n.b0;
    adj.m[14] = -m[12] * n.a3 + m[13] * n.a1 - m[14] * n.a0;
    adj.m[15] = m[8] * n.a3 - m[9] * n.a1 + m[10] * n.a0;

    kernelMultiply(adj, 1.0f / det, this);
    return true;
}

// For a singular matrix the result is an unchanged copy, because the answer of inverse() is
// dropped. Call inverse() on a copy where failure must be noticed.
Mat4 Mat4::getInversed() const {
    Mat4 r(*this);
    r.inverse();
    return r;
}

// Splits the matrix into translation, rotation and scale; each output may be null. It assumes
// scale was applied first, then rotation, then translation, so shear is not represented in the
// results. On false only the rotation is missing: translation and scale have already been written.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    if (translation) {
        translation->set(m[12], m[13], m[14]);
    }
    if (!scale && !rotation) {
        return true;
    }

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    // The columns are the images of the unit axes, so their lengths are the scale factors.
    const float scaleX = xaxis.length();
    const float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirrored matrix: the sign goes on the z scale.
    if (determinant() < 0.0f) {
        // Lengths lose the sign, so it is not known which axis was mirrored. A scale of (-2, 3, 4)
        // comes back as (2, 3, -4) with a half turn about y, which makes the same matrix.
        scaleZ = -scaleZ;
    }
    if (scale) {
        scale->set(scaleX, scaleY, scaleZ);
    }
    if (!rotation) {
        return true;
    }
    // Dividing by such a scale below would give no usable axis. Only scaleZ can be negative, hence
    // its fabs.
    if (scaleX < MATH_TOLERANCE || scaleY < MATH_TOLERANCE || std::fabs(scaleZ) < MATH_TOLERANCE) {
        return false;
    }

    xaxis /= scaleX;
    yaxis /= scaleY;
    // The signed scaleZ flips the z axis of a mirrored matrix, leaving a proper rotation for the
    // quaternion step.
    zaxis /= scaleZ;

    // With the added 1 this equals four times w squared. The identity gives 4, so s is 0.25 and w
    // is 1.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > MATH_EPSILON) {
        const float s = 0.5f / std::sqrt(trace);
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        // Here w is close to zero and no good divisor. This and the next two branches start from
        // the largest diagonal element instead, whose quaternion component is the largest of x, y
        // and z, which keeps the square root away from zero.
        const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

// Always true, even for a zero scale, since decompose can fail only when a rotation is asked for.
bool Mat4::getScale(Vec3* scale) const { return decompose(scale, nullptr, nullptr); }

// On false the caller's quaternion has not been written.
bool Mat4::getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

void Mat4::getTranslation(Vec3* translation) const { decompose(nullptr, nullptr, translation); }

// The direction vectors are raw columns: they carry the matrix's scale and are not normalised.
void Mat4::getUpVector(Vec3* dst) const { dst->set(m[4], m[5], m[6]); }

void Mat4::getDownVector(Vec3* dst) const { dst->set(-m[4], -m[5], -m[6]); }

void Mat4::getLeftVector(Vec3* dst) const { dst->set(-m[0], -m[1], -m[2]); }

void Mat4::getRightVector(Vec3* dst) const { dst->set(m[0], m[1], m[2]); }

// Forward is the negated z column, matching createLookAt, where the view runs along -z.
void Mat4::getForwardVector(Vec3* dst) const { dst->set(-m[8], -m[9], -m[10]); }

void Mat4::getBackVector(Vec3* dst) const { dst->set(m[8], m[9], m[10]); }

// Compares bytes, so -0.0 does not count as 0.0: createRotationX(0) stores -0.0 in m[9] and is not
// reported as identity, although operator== finds it equal to IDENTITY.
bool Mat4::isIdentity() const { return std::memcmp(m, IDENTITY.m, sizeof(m)) == 0; }

void Mat4::rotate(const Quaternion& q) { rotate(q, this); }

// The new rotation is the right-hand factor, so it acts on a point before the existing matrix
// does, in local space. The in-place form passes this as dst, so multiply must allow dst to be its
// first operand.
void Mat4::rotate(const Quaternion& q, Mat4* dst) const {
    Mat4 r;
    createRotation(q, &r);
    multiply(*this, r, dst);
}

void Mat4::rotate(const Vec3& axis, float angle) { rotate(axis, angle, this); }

void Mat4::rotate(const Vec3& axis, float angle, Mat4* dst) const {
    Mat4 r;
    createRotation(axis, angle, &r);
    multiply(*this, r, dst);
}

void Mat4::rotateX(float angle) { rotateX(angle, this); }

void Mat4::rotateX(float angle, Mat4* dst) const {
    Mat4 r;
    createRotationX(angle, &r);
    multiply(*this, r, dst);
}

void Mat4::rotateY(float angle) { rotateY(angle, this); }

void Mat4::rotateY(float angle, Mat4* dst) const {
    Mat4 r;
    createRotationY(angle, &r);
    multiply(*this, r, dst);
}

void Mat4::rotateZ(float angle) { rotateZ(angle, this); }

void Mat4::rotateZ(float angle, Mat4* dst) const {
    Mat4 r;
    createRotationZ(angle, &r);
    multiply(*this, r, dst);
}

void Mat4::scale(float value) { scale(value, value, value, this); }

void Mat4::scale(float value, Mat4* dst) const { scale(value, value, value, dst); }

void Mat4::scale(float xScale, float yScale, float zScale) { scale(xScale, yScale, zScale, this); }

// Scales the first three columns and leaves the translation column alone.
void Mat4::scale(float xScale, float yScale, float zScale, Mat4* dst) const {
    Mat4 s;
    createScale(xScale, yScale, zScale, &s);
    multiply(*this, s, dst);
}

void Mat4::scale(const Vec3& s) { scale(s.x, s.y, s.z, this); }

void Mat4::scale(const Vec3& s, Mat4* dst) const { scale(s.x, s.y, s.z, dst); }

void Mat4::translate(float x, float y, float z) { translate(x, y, z, this); }

// The offset is in local units: on a matrix that scales by 2, moving x by 5 raises m[12] by 10.
void Mat4::translate(float x, float y, float z, Mat4* dst) const {
    Mat4 t;
    createTranslation(x, y, z, &t);
    multiply(*this, t, dst);
}

void Mat4::translate(const Vec3& t) { translate(t.x, t.y, t.z, this); }

void Mat4::translate(const Vec3& t, Mat4* dst) const { translate(t.x, t.y, t.z, dst); }

// Takes its arguments in the order of the sixteen-float constructor, which alone decides where
// each one is stored.
void Mat4::set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
               float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
    *this = Mat4(m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44);
}

void Mat4::set(const float* mat) { std::memcpy(m, mat, sizeof(m)); }

void Mat4::set(const Mat4& mat) { *this = mat; }

void Mat4::setIdentity() { *this = IDENTITY; }

void Mat4::setZero() { std::memset(m, 0, sizeof(m)); }

Mat4 Mat4::operator+(const Mat4& mat) const {
    Mat4 r;
    add(*this, mat, &r);
    return r;
}

Mat4 Mat4::operator-(const Mat4& mat) const {
    Mat4 r;
    subtract(*this, mat, &r);
    return r;
}

// The right operand applies first: in a * b a point goes through b, then a.
Mat4 Mat4::operator*(const Mat4& mat) const {
    Mat4 r;
    multiply(*this, mat, &r);
    return r;
}

Mat4 Mat4::operator*(float scalar) const {
    Mat4 r;
    multiply(*this, scalar, &r);
    return r;
}

// Exact comparison without tolerance. 0.0 equals -0.0, and a matrix holding a NaN is not equal
// even to itself.
bool Mat4::operator==(const Mat4& mat) const {
    for (int i = 0; i < 16; ++i) {
        if (m[i] != mat.m[i]) {
            return false;
        }
    }
    return true;
}

} // namespace kite2d
