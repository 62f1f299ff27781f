// kite2d::Mat4: 4x4 single-precision transform.
//
// Storage is column-major: element (row r, column c) is m[4c + r], the
// translation is m[12], m[13], m[14]. Vectors are columns multiplied on the
// right (v' = M v); A * B applies B first. The in-place transforms (translate,
// rotate, scale, multiply) post-multiply, this = this * T, so T acts in the
// matrix's local frame before the existing transform. Right-handed; cameras
// look along -Z; projections map the view volume to -1..1 on all three axes.
// Angles are radians except createPerspective's field of view (degrees).
//
// 16-byte aligned (four 128-bit columns) wherever it is stored; the arithmetic
// runs on MathUtil's SSE kernels. A plain value (trivially copyable): safe on
// any thread as long as the caller owns the object. Every "dst" may be this
// matrix or an operand. Nothing allocates; failures are results (false).
#pragma once

#include "kite/math/MathBase.h"
#include "kite/math/MathUtil.h"
#include "kite/math/Vec3.h"
#include "kite/math/Vec4.h"

namespace kite2d {

class Quaternion;

class alignas(16) Mat4 {
public:
    float m[16];

    // The identity.
    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Arguments in row order (m11 is row 1 column 1, m12 row 1 column 2...),
    // stored column-major: m12 lands in m[4], m21 in m[1].
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
                   float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44} {}
    // Copies 16 floats in storage (column-major) order.
    explicit Mat4(const float* mat);
    Mat4(const Mat4&) = default;
    Mat4& operator=(const Mat4&) = default;

    // View matrix at eye looking at target; up need not be unit length.
    static void createLookAt(const Vec3& eyePosition, const Vec3& targetPosition, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyePositionX, float eyePositionY, float eyePositionZ, float targetCenterX,
                             float targetCenterY, float targetCenterZ, float upX, float upY, float upZ, Mat4* dst);
    // Perspective projection: vertical field of view in degrees, aspect =
    // width / height. Writes nothing when half the field of view is a multiple
    // of 90 degrees (no finite tangent or a zero one).
    static void createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Mat4* dst);
    // Orthographic projection of a width x height box centred on the axis.
    static void createOrthographic(float width, float height, float zNearPlane, float zFarPlane, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                            float zFarPlane, Mat4* dst);
    // Object matrix at objectPosition turned to face the camera; when the
    // camera sits on the object the rotation stays identity.
    static void createBillboard(const Vec3& objectPosition, const Vec3& cameraPosition, const Vec3& cameraUpVector,
                                Mat4* dst);
    // As above; cameraForwardVector is used when the camera sits on the object.
    static void createBillboard(const Vec3& objectPosition, const Vec3& cameraPosition, const Vec3& cameraUpVector,
                                const Vec3& cameraForwardVector, Mat4* dst);
    static void createScale(const Vec3& scale, Mat4* dst);
    static void createScale(float xScale, float yScale, float zScale, Mat4* dst);
    // Rotation of the quaternion as it is (not normalised first).
    static void createRotation(const Quaternion& quat, Mat4* dst);
    // Counter-clockwise about axis (normalised first unless shorter than 1e-6).
    static void createRotation(const Vec3& axis, float angle, Mat4* dst);
    static void createRotationX(float angle, Mat4* dst);
    static void createRotationY(float angle, Mat4* dst);
    static void createRotationZ(float angle, Mat4* dst);
    static void createTranslation(const Vec3& translation, Mat4* dst);
    static void createTranslation(float xTranslation, float yTranslation, float zTranslation, Mat4* dst);

    // Every element plus scalar.
    void add(float scalar);
    void add(float scalar, Mat4* dst) const;
    // Element-wise sum.
    void add(const Mat4& mat);
    static void add(const Mat4& m1, const Mat4& m2, Mat4* dst);
    void subtract(const Mat4& mat);
    static void subtract(const Mat4& m1, const Mat4& m2, Mat4* dst);

    // Every element times scalar.
    void multiply(float scalar);
    void multiply(float scalar, Mat4* dst) const;
    static void multiply(const Mat4& mat, float scalar, Mat4* dst);
    // this = this * mat.
    void multiply(const Mat4& mat);
    // dst = m1 * m2.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);

    void negate();
    Mat4 getNegated() const;
    void transpose();
    Mat4 getTransposed() const;
    // False, and the matrix unchanged, when |determinant| <= 2e-37.
    bool inverse();
    // The inverse, or an unchanged copy when singular.
    Mat4 getInversed() const;

    float determinant() const;
    // Splits into scale, rotation and translation (each output optional).
    // The z scale is negative when the determinant is. False (rotation not
    // written; scale and translation still are) when an axis is shorter than
    // 2e-37.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    bool getScale(Vec3* scale) const;
    bool getRotation(Quaternion* rotation) const;
    // (m[12], m[13], m[14]); nothing for a null pointer.
    void getTranslation(Vec3* translation) const;
    // Columns 0, 1 and 2 read as directions, or their negations.
    void getUpVector(Vec3* dst) const;
    void getDownVector(Vec3* dst) const;
    void getLeftVector(Vec3* dst) const;
    void getRightVector(Vec3* dst) const;
    void getForwardVector(Vec3* dst) const;
    void getBackVector(Vec3* dst) const;

    // Byte-for-byte equal to IDENTITY: a -0.0 element makes it false.
    bool isIdentity() const;

    // this = this * R.
    void rotate(const Quaternion& q);
    void rotate(const Quaternion& q, Mat4* dst) const;
    void rotate(const Vec3& axis, float angle);
    void rotate(const Vec3& axis, float angle, Mat4* dst) const;
    void rotateX(float angle);
    void rotateX(float angle, Mat4* dst) const;
    void rotateY(float angle);
    void rotateY(float angle, Mat4* dst) const;
    void rotateZ(float angle);
    void rotateZ(float angle, Mat4* dst) const;
    // this = this * S.
    void scale(float value);
    void scale(float value, Mat4* dst) const;
    void scale(float xScale, float yScale, float zScale);
    void scale(float xScale, float yScale, float zScale, Mat4* dst) const;
    void scale(const Vec3& s);
    void scale(const Vec3& s, Mat4* dst) const;
    // this = this * T.
    void translate(float x, float y, float z);
    void translate(float x, float y, float z, Mat4* dst) const;
    void translate(const Vec3& t);
    void translate(const Vec3& t, Mat4* dst) const;

    // Arguments in row order, as the 16-float constructor.
    void set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
             float m32, float m33, float m34, float m41, float m42, float m43, float m44);
    // 16 floats in storage order.
    void set(const float* mat);
    void set(const Mat4& mat);
    void setIdentity();
    void setZero();

    // The first three components of M * (x, y, z, 0): a direction.
    void transformVector(Vec3* vector) const;
    void transformVector(const Vec3& vector, Vec3* dst) const;
    // The first three components of M * (x, y, z, w); w = 1 transforms a point.
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // M * v, all four components.
    void transformVector(Vec4* vector) const;
    void transformVector(const Vec4& vector, Vec4* dst) const;

    Mat4 operator+(const Mat4& mat) const;
    Mat4& operator+=(const Mat4& mat) {
        add(mat);
        return *this;
    }
    Mat4 operator-(const Mat4& mat) const;
    Mat4& operator-=(const Mat4& mat) {
        subtract(mat);
        return *this;
    }
    Mat4 operator-() const { return getNegated(); }
    Mat4 operator*(const Mat4& mat) const;
    Mat4& operator*=(const Mat4& mat) {
        multiply(mat);
        return *this;
    }
    Mat4 operator*(float scalar) const;
    // Exact element comparison (so 0.0 equals -0.0 here, unlike isIdentity).
    bool operator==(const Mat4& mat) const;
    bool operator!=(const Mat4& mat) const { return !(*this == mat); }

    static const Mat4 ZERO;
    static const Mat4 IDENTITY;
};

// The product and the vector transforms run per node and per vertex: inline.
inline void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) {
#if KITE2D_MATH_USE_SSE
    MathUtil::multiplyMatrix(reinterpret_cast<const __m128*>(m1.m), reinterpret_cast<const __m128*>(m2.m),
                             reinterpret_cast<__m128*>(dst->m));
#else
    MathUtil::multiplyMatrix(m1.m, m2.m, dst->m);
#endif
}

inline void Mat4::multiply(const Mat4& mat) { multiply(*this, mat, this); }

inline void Mat4::transformVector(const Vec4& vector, Vec4* dst) const {
#if KITE2D_MATH_USE_SSE
    MathUtil::transformVec4(reinterpret_cast<const __m128*>(m), *reinterpret_cast<const __m128*>(&vector.x),
                            *reinterpret_cast<__m128*>(&dst->x));
#else
    MathUtil::transformVec4(m, &vector.x, &dst->x);
#endif
}

inline void Mat4::transformVector(Vec4* vector) const { transformVector(*vector, vector); }

inline void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
    MathUtil::transformVec4(m, x, y, z, w, &dst->x);
}

inline void Mat4::transformVector(const Vec3& vector, Vec3* dst) const {
    transformVector(vector.x, vector.y, vector.z, 0.0f, dst);
}

inline void Mat4::transformVector(Vec3* vector) const {
    transformVector(vector->x, vector->y, vector->z, 0.0f, vector);
}

// M * (x, y, z, 0): a direction.
inline Vec3 operator*(const Mat4& m, const Vec3& v) {
    Vec3 r;
    m.transformVector(v, &r);
    return r;
}
inline Vec4 operator*(const Mat4& m, const Vec4& v) {
    Vec4 r;
    m.transformVector(v, &r);
    return r;
}
// v = M * v.
inline Vec3& operator*=(Vec3& v, const Mat4& m) {
    m.transformVector(&v);
    return v;
}
inline Vec4& operator*=(Vec4& v, const Mat4& m) {
    m.transformVector(&v);
    return v;
}

static_assert(sizeof(Mat4) == 64 && alignof(Mat4) == 16, "Mat4 is four 128-bit columns");

} // namespace kite2d
