// Mat4 against GLM: storage order, factories (look-at, perspective,
// orthographic, rotations, billboards), products and in-place transforms,
// inverse, determinant and decomposition, with the documented edge cases.
#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "MathTestUtil.h"

using kite2d::Mat4;
using kite2d::Quaternion;
using kite2d::Vec3;
using kite2d::Vec4;
using mathtest::fromGlm;
using mathtest::matBitsEqual;
using mathtest::matNear;
using mathtest::toGlm;

namespace {

// Slightly above pi once rounded to float, so a quarter or half turn leaves residues of about 1e-7
// where exact maths gives 0.
constexpr float kPi = 3.14159265f;

TEST(Mat4Test, StorageIsColumnMajorAndConstructorTakesRows) {
    const Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // The same numbers in memory order, column by column. Argument k, counted from 0, sits in row
    // k / 4 and column k % 4 and lands in m[4 * (k % 4) + k / 4]: the value 7 has k = 6, so row 1,
    // column 2, element 9.
    const float expected[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    EXPECT_TRUE(matBitsEqual(m, Mat4(expected)));
    EXPECT_EQ(m.m[4], 2.0f) << "the second argument lands in m[4]";
    EXPECT_EQ(m.m[1], 5.0f) << "the fifth argument lands in m[1]";
    Mat4 s;
    s.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_TRUE(matBitsEqual(s, m));
    Mat4 p;
    // Unlike the sixteen-argument set, the pointer form does not transpose. Passing it an array
    // written out row by row would give the transposed matrix.
    p.set(expected);
    EXPECT_TRUE(matBitsEqual(p, m)) << "set(float*) copies in storage order";
    // GLM's layout is the same: element (row r, column c) is m[4c + r].
    EXPECT_EQ(toGlm(m)[3][0], 4.0f);
}

TEST(Mat4Test, NamedValuesAndIdentity) {
    const glm::mat4 identity(1.0f);
    // A default-constructed Mat4 is the identity, not zero or uninitialised. Tests below rely on
    // it when they declare a matrix and call translate on it straight away.
    EXPECT_TRUE(matNear(Mat4(), identity, 0));
    EXPECT_TRUE(matNear(Mat4::IDENTITY, identity, 0));
    EXPECT_TRUE(matNear(Mat4::ZERO, glm::mat4(0.0f), 0));
    EXPECT_TRUE(Mat4().isIdentity());
    EXPECT_FALSE(Mat4::ZERO.isIdentity());
    Mat4 m;
    m.setZero();
    EXPECT_TRUE(matBitsEqual(m, Mat4::ZERO));
    m.setIdentity();
    EXPECT_TRUE(m.isIdentity());

    // Byte comparison: -0.0 in a zero slot is not the identity.
    Mat4 negativeZero;
    negativeZero.m[7] = -0.0f;
    EXPECT_FALSE(negativeZero.isIdentity());
    // The two checks can disagree: a matrix may equal IDENTITY by value and still report false
    // from isIdentity. A false there does not prove that the matrix changes points.
    EXPECT_TRUE(negativeZero == Mat4::IDENTITY) << "operator== compares values";
}

TEST(Mat4Test, TranslationAndRotationOfPointsAndDirections) {
    Mat4 t;
    Mat4::createTranslation(1, 2, 3, &t);
    Vec3 p;
    // The shift sits in the last column and is multiplied by w, so w = 1 adds it in full and w = 0
    // drops it.
    t.transformVector(0, 0, 0, 1, &p);
    EXPECT_EQ(p, Vec3(1, 2, 3)) << "a point moves";
    t.transformVector(0, 0, 0, 0, &p);
    EXPECT_EQ(p, Vec3(0, 0, 0)) << "a direction does not";
    Vec3 d(5, 6, 7);
    t.transformVector(&d);
    EXPECT_EQ(d, Vec3(5, 6, 7)) << "transformVector(Vec3*) treats it as a direction";

    Mat4 r;
    Mat4::createRotationZ(kPi / 2, &r);
    Vec4 v(1, 0, 0, 0);
    // A positive angle takes +X to +Y. With w = 0 the vector is a direction, and w stays exactly 0
    // because the bottom row is 0, 0, 0, 1.
    r.transformVector(&v);
    EXPECT_NEAR(v.x, 0, 1e-6f);
    EXPECT_NEAR(v.y, 1, 1e-6f);
    EXPECT_NEAR(v.z, 0, 1e-6f);
    EXPECT_EQ(v.w, 0);
}

TEST(Mat4Test, InPlaceTransformsPostMultiply) {
    // translate then rotate: the rotation acts first on transformed points.
    Mat4 m;
    m.translate(10, 0, 0);
    m.rotateZ(kPi / 2);
    Vec3 p;
    // m is now T * R, so (1, 0, 0) first turns to (0, 1, 0) and then moves to (10, 1, 0). The
    // reverse order would give (0, 11, 0).
    m.transformVector(1, 0, 0, 1, &p);
    EXPECT_NEAR(p.x, 10, 1e-5f);
    EXPECT_NEAR(p.y, 1, 1e-5f);
    EXPECT_NEAR(p.z, 0, 1e-5f);

    mathtest::Rng rng(21);
    for (int i = 0; i < 200; ++i) {
        // The base is random in all sixteen elements, bottom row included, so a shortcut that
        // assumes an affine matrix would fail here.
        const Mat4 base = rng.mat4(-2, 2);
        const glm::mat4 g = toGlm(base);
        const Vec3 v = rng.vec3(-5, 5);
        // The axis is not unit length. glm::rotate normalises it, so Mat4::rotate has to do so as
        // well to match.
        const Vec3 axis = rng.vec3(-1, 1);
        const float angle = rng.uniform(-kPi, kPi);
        const Quaternion q = rng.unitQuat();
        // One row per operation: the in-place form, the form that writes to a destination, and
        // GLM's answer. The lambdas capture v, axis, angle and q by reference, which works because
        // the table does not outlive the loop iteration.
        struct Case {
            const char* name;
            std::function<void(Mat4*)> inPlace;
            std::function<void(const Mat4&, Mat4*)> toDst;
            glm::mat4 expected;
        } cases[] = {
            {"translate", [&](Mat4* m) { m->translate(v); }, [&](const Mat4& m, Mat4* d) { m.translate(v, d); },
             glm::translate(g, toGlm(v))},
            {"scale(x, y, z)", [&](Mat4* m) { m->scale(v.x, v.y, v.z); },
             [&](const Mat4& m, Mat4* d) { m.scale(v.x, v.y, v.z, d); }, glm::scale(g, toGlm(v))},
            {"scale(s)", [&](Mat4* m) { m->scale(v.x); }, [&](const Mat4& m, Mat4* d) { m.scale(v.x, d); },
             glm::scale(g, glm::vec3(v.x))},
            {"rotate(axis, angle)", [&](Mat4* m) { m->rotate(axis, angle); },
             [&](const Mat4& m, Mat4* d) { m.rotate(axis, angle, d); }, glm::rotate(g, angle, toGlm(axis))},
            {"rotateX", [&](Mat4* m) { m->rotateX(angle); }, [&](const Mat4& m, Mat4* d) { m.rotateX(angle, d); },
             glm::rotate(g, angle, glm::vec3(1, 0, 0))},
            {"rotateY", [&](Mat4* m) { m->rotateY(angle); }, [&](const Mat4& m, Mat4* d) { m.rotateY(angle, d); },
             glm::rotate(g, angle, glm::vec3(0, 1, 0))},
            {"rotateZ", [&](Mat4* m) { m->rotateZ(angle); }, [&](const Mat4& m, Mat4* d) { m.rotateZ(angle, d); },
             glm::rotate(g, angle, glm::vec3(0, 0, 1))},
            {"rotate(q)", [&](Mat4* m) { m->rotate(q); }, [&](const Mat4& m, Mat4* d) { m.rotate(q, d); },
             g * glm::mat4_cast(toGlm(q))},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Mat4 inPlace = base;
            c.inPlace(&inPlace);
            // Only the in-place result is compared with GLM, with a tolerance. The other two forms
            // must then equal it bit for bit, so all forms have to compute in the same way.
            ASSERT_TRUE(matNear(inPlace, c.expected, 1e-5f));
            Mat4 dst;
            c.toDst(base, &dst);
            EXPECT_TRUE(matBitsEqual(dst, inPlace)) << "dst form";
            // Source and destination are one object here. An implementation that stores elements
            // before it has read all the inputs would pass the check above and fail this one.
            Mat4 self = base;
            c.toDst(self, &self);
            EXPECT_TRUE(matBitsEqual(self, inPlace)) << "dst form into itself";
        }
    }
}

TEST(Mat4Test, ArithmeticFormsMatchGlmAndMayAlias) {
    mathtest::Rng rng(22);
    for (int i = 0; i < 200; ++i) {
        const Mat4 a = rng.mat4(-3, 3);
        const Mat4 b = rng.mat4(-3, 3);
        const glm::mat4 ga = toGlm(a);
        const glm::mat4 gb = toGlm(b);

        Mat4 product;
        Mat4::multiply(a, b, &product);
        // Each element is a sum of four products, and the order of summing may differ from GLM's,
        // so this needs a tolerance.
        ASSERT_TRUE(matNear(product, ga * gb, 1e-5f)) << "m1 * m2 applies m2 first";
        Mat4 m = a;
        m.multiply(b);
        EXPECT_TRUE(matBitsEqual(m, product)) << "this = this * m";
        // With the destination as second operand, each finished element would overwrite one of b's
        // that is still needed, unless the product is built elsewhere first.
        m = b;
        Mat4::multiply(a, m, &m);
        EXPECT_TRUE(matBitsEqual(m, product)) << "dst is the second operand";
        EXPECT_TRUE(matBitsEqual(a * b, product));
        m = a;
        m *= b;
        EXPECT_TRUE(matBitsEqual(m, product));

        Mat4 sum;
        Mat4::add(a, b, &sum);
        // One addition per element leaves a single correctly rounded result, so GLM must be
        // matched exactly. The same holds for the difference and the scalar forms below.
        EXPECT_TRUE(matNear(sum, ga + gb, 0));
        m = a;
        m.add(b);
        EXPECT_TRUE(matBitsEqual(m, sum));
        EXPECT_TRUE(matBitsEqual(a + b, sum));

        Mat4 diff;
        Mat4::subtract(a, b, &diff);
        EXPECT_TRUE(matNear(diff, ga - gb, 0));
        EXPECT_TRUE(matBitsEqual(a - b, diff));
        // Subtraction is not symmetric, so writing over the second operand gets its own check: the
        // result must be a - b, not b - a.
        m = b;
        Mat4::subtract(a, m, &m);
        EXPECT_TRUE(matBitsEqual(m, diff));

        m = a;
        m.add(2.5f);
        // GLM adds the scalar to all sixteen elements, not just to the diagonal, and add(float)
        // has to do the same.
        EXPECT_TRUE(matNear(m, ga + 2.5f, 0));
        Mat4 added;
        a.add(2.5f, &added);
        EXPECT_TRUE(matBitsEqual(added, m));

        m = a;
        m.multiply(-3.0f);
        // The factor also reaches m[15], so this is not a geometric scale by -3: it multiplies w
        // as well.
        EXPECT_TRUE(matNear(m, ga * -3.0f, 0));
        Mat4 scaled;
        Mat4::multiply(a, -3.0f, &scaled);
        EXPECT_TRUE(matBitsEqual(scaled, m));
        a.multiply(-3.0f, &scaled);
        EXPECT_TRUE(matBitsEqual(scaled, m));
        EXPECT_TRUE(matBitsEqual(a * -3.0f, m));

        EXPECT_TRUE(matNear(a.getNegated(), -ga, 0));
        m = a;
        m.negate();
        EXPECT_TRUE(matBitsEqual(m, -a));

        EXPECT_TRUE(matNear(a.getTransposed(), glm::transpose(ga), 0));
        m = a;
        // Elements swap in pairs such as m[1] and m[4], so each pair needs one value saved before
        // it is overwritten.
        m.transpose();
        EXPECT_TRUE(matBitsEqual(m, a.getTransposed()));

        const Vec4 v = rng.vec4(-5, 5);
        Vec4 tv;
        a.transformVector(v, &tv);
        EXPECT_TRUE(mathtest::vecNear(tv, ga * toGlm(v), 1e-5f));
        Vec4 same = v;
        // In place, the old x is still needed for y, z and w. Storing the new x too early would
        // spoil the other three.
        a.transformVector(&same);
        EXPECT_EQ(same, tv);
        EXPECT_EQ(a * v, tv);
        Vec3 t3;
        a.transformVector(v.x, v.y, v.z, v.w, &t3);
        // The fourth component is dropped without dividing by it, although it is rarely 1 here
        // because the bottom row is random.
        EXPECT_EQ(t3, Vec3(tv.x, tv.y, tv.z)) << "the Vec3 result is the first three components";
        Vec3 dir(v.x, v.y, v.z);
        a.transformVector(&dir);
        // A lone Vec3 is given w = 0, so the last column does not contribute. The product operator
        // below reads its Vec3 the same way; moving a point needs the overload that takes an
        // explicit w.
        EXPECT_TRUE(mathtest::vecNear(dir, glm::vec3(ga * glm::vec4(v.x, v.y, v.z, 0)), 1e-5f));
        EXPECT_EQ(a * Vec3(v.x, v.y, v.z), dir);
    }
}

TEST(Mat4Test, LookAtMatchesGlm) {
    mathtest::Rng rng(23);
    for (int i = 0; i < 300; ++i) {
        const Vec3 eye = rng.vec3(-20, 20);
        const Vec3 target = rng.vec3(-20, 20);
        // Neither unit length nor perpendicular to the view direction, so createLookAt has to
        // normalise it and square it up itself.
        Vec3 up = rng.vec3(-3, 3);
        Mat4 m;
        Mat4::createLookAt(eye, target, up, &m);
        // When up is nearly parallel to the line of sight, their cross product is small and loses
        // digits. That is why this tolerance is looser than elsewhere.
        ASSERT_TRUE(matNear(m, glm::lookAtRH(toGlm(eye), toGlm(target), toGlm(up)), 2e-4f))
            << "eye " << eye << " target " << target << " up " << up;
        Mat4 nine;
        Mat4::createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, &nine);
        EXPECT_TRUE(matBitsEqual(nine, m));
    }
    // The eye maps to the origin and the target onto -Z.
    Mat4 m;
    Mat4::createLookAt(Vec3(0, 0, 10), Vec3(0, 0, 0), Vec3(0, 1, 0), &m);
    Vec3 p;
    // The camera axes match the world axes here, so the view is just a shift by -10 along z. The
    // target, 10 units in front, lands at z = -10.
    m.transformVector(0, 0, 0, 1, &p);
    EXPECT_EQ(p, Vec3(0, 0, -10));
}

TEST(Mat4Test, PerspectiveMatchesGlmAndRefusesRightAngles) {
    mathtest::Rng rng(24);
    for (int i = 0; i < 300; ++i) {
        const float fov = rng.uniform(5, 170);
        const float aspect = rng.uniform(0.3f, 3);
        const float zNear = rng.uniform(0.01f, 5);
        // The far plane is at least 1 beyond the near plane, so the depth range that the factory
        // divides by cannot be zero.
        const float zFar = zNear + rng.uniform(1, 5000);
        Mat4 m;
        Mat4::createPerspective(fov, aspect, zNear, zFar, &m);
        // createPerspective takes its field of view in degrees, while the rotation methods take
        // radians. The RH_NO variant is right-handed with depth from -1 to 1.
        ASSERT_TRUE(matNear(m, glm::perspectiveRH_NO(glm::radians(fov), aspect, zNear, zFar), 1e-5f))
            << "fov " << fov << " aspect " << aspect << " near " << zNear << " far " << zFar;
        // This element makes the new w equal to -z, the distance in front of the camera, which the
        // later division by w relies on.
        EXPECT_EQ(m.m[11], -1.0f);
    }
    // Halved, these angles are 0, 90, 180 and -90 degrees, where the tangent is zero or has no
    // finite value, so no usable scale follows from them. The destination must then keep its old
    // contents, which callers have to expect.
    for (float fov : {0.0f, 180.0f, 360.0f, -180.0f}) {
        Mat4 untouched = Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        const Mat4 before = untouched;
        Mat4::createPerspective(fov, 1.5f, 1, 100, &untouched);
        EXPECT_TRUE(matBitsEqual(untouched, before)) << "fov " << fov;
    }
    // A point on the near plane maps to z = -1, on the far plane to +1.
    Mat4 m;
    Mat4::createPerspective(60, 1, 2, 50, &m);
    Vec4 nearPoint(0, 0, -2, 1);
    // The depth row holds -52/48 and -200/48, about -1.0833 and -4.1667. For z = -2 that gives
    // 2.1667 - 4.1667 = -2 with w = 2, so -1; for z = -50 it gives 50 with w = 50, so 1.
    m.transformVector(&nearPoint);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1, 1e-6f);
    Vec4 farPoint(0, 0, -50, 1);
    m.transformVector(&farPoint);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1, 1e-5f);
}

TEST(Mat4Test, OrthographicMatchesGlm) {
    mathtest::Rng rng(25);
    for (int i = 0; i < 300; ++i) {
        const float l = rng.uniform(-500, 500);
        // Right, top and far are built as an offset of at least 1 from their partners, so no
        // extent is zero. Near may be negative, which an orthographic volume allows.
        const float r = l + rng.uniform(1, 1000);
        const float b = rng.uniform(-500, 500);
        const float t = b + rng.uniform(1, 1000);
        const float n = rng.uniform(-100, 100);
        const float f = n + rng.uniform(1, 1000);
        Mat4 m;
        Mat4::createOrthographicOffCenter(l, r, b, t, n, f, &m);
        ASSERT_TRUE(matNear(m, glm::orthoRH_NO(l, r, b, t, n, f), 1e-5f));
        const float w = rng.uniform(1, 2000);
        const float h = rng.uniform(1, 2000);
        Mat4::createOrthographic(w, h, n, f, &m);
        // The short form centres the volume on the origin: a width of 800 spans -400 to 400.
        ASSERT_TRUE(matNear(m, glm::orthoRH_NO(-w / 2, w / 2, -h / 2, h / 2, n, f), 1e-5f));
    }
}

TEST(Mat4Test, RotationFactoriesMatchGlm) {
    mathtest::Rng rng(26);
    for (int i = 0; i < 300; ++i) {
        const float angle = rng.uniform(-2 * kPi, 2 * kPi);
        // Components reach 5 in size, so this also checks that the axis is normalised, as GLM
        // does.
        const Vec3 axis = rng.vec3(-5, 5);
        Mat4 m;
        Mat4::createRotation(axis, angle, &m);
        ASSERT_TRUE(matNear(m, glm::rotate(glm::mat4(1), angle, toGlm(axis)), 1e-5f)) << axis << " " << angle;
        Mat4::createRotationX(angle, &m);
        ASSERT_TRUE(matNear(m, glm::rotate(glm::mat4(1), angle, glm::vec3(1, 0, 0)), 1e-6f));
        Mat4::createRotationY(angle, &m);
        ASSERT_TRUE(matNear(m, glm::rotate(glm::mat4(1), angle, glm::vec3(0, 1, 0)), 1e-6f));
        Mat4::createRotationZ(angle, &m);
        ASSERT_TRUE(matNear(m, glm::rotate(glm::mat4(1), angle, glm::vec3(0, 0, 1)), 1e-6f));

        const Quaternion q = rng.unitQuat();
        Mat4::createRotation(q, &m);
        ASSERT_TRUE(matNear(m, glm::mat4_cast(toGlm(q)), 1e-6f)) << q;
    }
    // A quaternion that is not unit length is used as it is.
    Mat4 m;
    const Quaternion q2(0, 0, 2, 0);
    Mat4::createRotation(q2, &m);
    // One component is 2 and the others are 0, so the first diagonal element becomes 1 - 2 * 2 * 2
    // = -7, where a unit quaternion would give -1. With such small integers the match is exact.
    EXPECT_TRUE(matNear(m, glm::mat4_cast(toGlm(q2)), 0));
    // An axis shorter than 1e-6 is not normalised.
    Mat4::createRotation(Vec3(0, 0, 5e-7f), kPi, &m);
    const float c = std::cos(kPi);
    // The raw z of 5e-7 enters squared, so m[10] is -1 plus about 5e-13. A normalised axis would
    // give -1 + 2 = 1 instead, which is how the test tells the two apart.
    EXPECT_NEAR(m.m[10], c + (1 - c) * 5e-7f * 5e-7f, 1e-7f);
    EXPECT_NEAR(m.m[0], c, 1e-7f);
}

TEST(Mat4Test, ScaleAndTranslationFactories) {
    Mat4 m;
    Mat4::createScale(Vec3(2, 3, 4), &m);
    EXPECT_TRUE(matNear(m, glm::scale(glm::mat4(1), glm::vec3(2, 3, 4)), 0));
    Mat4::createScale(-1, 0.5f, 8, &m);
    EXPECT_TRUE(matNear(m, glm::scale(glm::mat4(1), glm::vec3(-1, 0.5f, 8)), 0));
    Mat4::createTranslation(Vec3(7, -8, 9), &m);
    EXPECT_TRUE(matNear(m, glm::translate(glm::mat4(1), glm::vec3(7, -8, 9)), 0));
    Vec3 t;
    m.getTranslation(&t);
    EXPECT_EQ(t, Vec3(7, -8, 9));
    // Passing null must simply return. There is nothing to assert; the test passes by getting past
    // this line.
    m.getTranslation(nullptr);
}

TEST(Mat4Test, BillboardFacesTheCamera) {
    mathtest::Rng rng(27);
    const Vec3 up(0, 1, 0);
    for (int i = 0; i < 100; ++i) {
        const Vec3 object = rng.vec3(-10, 10);
        const Vec3 camera = rng.vec3(-10, 10);
        // The billboard is the world transform of a "camera" at the object
        // looking at the camera: the inverse of that look-at view matrix.
        Mat4 m;
        Mat4::createBillboard(object, camera, up, &m);
        ASSERT_TRUE(matNear(m, glm::inverse(glm::lookAtRH(toGlm(object), toGlm(camera), toGlm(up))), 1e-4f));
        const Vec3 forward = rng.vec3(-1, 1);
        Mat4::createBillboard(object, camera, up, forward, &m);
        ASSERT_TRUE(matNear(m, glm::inverse(glm::lookAtRH(toGlm(object), toGlm(camera), toGlm(up))), 1e-4f))
            << "the forward vector is not used while the camera is away";
        // Camera on the object: the forward vector decides.
        Mat4::createBillboard(object, object, up, forward, &m);
        ASSERT_TRUE(matNear(m, glm::inverse(glm::lookAtRH(toGlm(object), toGlm(object - forward), toGlm(up))), 1e-4f));
    }
    // Camera on the object and no forward vector: only the translation.
    Mat4 m;
    // The camera is 0.0005 away, not exactly on the object, so this also checks that a very small
    // distance counts as none. With no direction to use, the rotation stays the identity.
    Mat4::createBillboard(Vec3(1, 2, 3), Vec3(1, 2, 3.0005f), up, &m);
    EXPECT_TRUE(matNear(m, glm::translate(glm::mat4(1), glm::vec3(1, 2, 3)), 0));
}

TEST(Mat4Test, InverseAndDeterminantMatchGlm) {
    mathtest::Rng rng(28);
    for (int i = 0; i < 500; ++i) {
        // A well-conditioned matrix: a random rotation, scale and shift
        // plus a small random part.
        glm::mat4 g =
            glm::translate(glm::mat4(1), toGlm(rng.vec3(-10, 10))) * glm::mat4_cast(toGlm(rng.unitQuat())) *
            glm::scale(glm::mat4(1), glm::vec3(rng.uniform(0.5f, 3), rng.uniform(0.5f, 3), rng.uniform(0.5f, 3)));
        // The random part also reaches the bottom row, so the inverse cannot take a shortcut for
        // affine matrices.
        g += toGlm(rng.mat4(-0.1f, 0.1f));
        const Mat4 m = fromGlm(g);
        // Determinants here reach about 3 * 3 * 3 = 27, so the tolerance grows with the value and
        // is absolute only below 1.
        EXPECT_NEAR(m.determinant(), glm::determinant(g), 1e-4f * std::fmax(1.0f, std::fabs(glm::determinant(g))));
        Mat4 inv = m;
        ASSERT_TRUE(inv.inverse());
        ASSERT_TRUE(matNear(inv, glm::inverse(g), 1e-4f)) << "source " << m;
        // getInversed leaves m alone and must agree bit for bit with the in-place form.
        EXPECT_TRUE(matBitsEqual(m.getInversed(), inv));
        Mat4 product;
        Mat4::multiply(m, inv, &product);
        EXPECT_TRUE(matNear(product, glm::mat4(1), 1e-4f));
    }

    Mat4 scale;
    Mat4::createScale(2, 4, 8, &scale);
    ASSERT_TRUE(scale.inverse());
    // The scales are powers of two, whose reciprocals are exact in float, so no tolerance is
    // needed.
    EXPECT_TRUE(matNear(scale, glm::scale(glm::mat4(1), glm::vec3(0.5f, 0.25f, 0.125f)), 0));
}

TEST(Mat4Test, SingularMatricesAreRefusedAndKept) {
    // The second row is twice the first, so the determinant is 0 although no row or column is
    // empty.
    const Mat4 rankThree(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 0, 1);
    // Invertible on paper, with 1e10 on the diagonal, but its determinant is about 1e-40, below
    // the smallest normal float. Such a matrix is treated as singular too.
    const Mat4 tiny(1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f);
    const Mat4 cases[] = {Mat4::ZERO, rankThree, tiny};
    for (const Mat4& c : cases) {
        Mat4 m = c;
        EXPECT_FALSE(m.inverse()) << c << " determinant " << c.determinant();
        EXPECT_TRUE(matBitsEqual(m, c)) << "changed by a failed inverse";
        // getInversed has no way to report failure: the caller gets the original matrix back.
        // Where a singular input is possible, call inverse() and check its result.
        EXPECT_TRUE(matBitsEqual(c.getInversed(), c)) << "getInversed of a singular matrix is a copy";
    }
    EXPECT_EQ(Mat4::ZERO.determinant(), 0.0f);
}

TEST(Mat4Test, DecomposeRecoversScaleRotationTranslation) {
    mathtest::Rng rng(29);
    for (int i = 0; i < 300; ++i) {
        const Vec3 t = rng.vec3(-50, 50);
        const Quaternion q = rng.unitQuat();
        // All factors are positive, so the answer is unique. Two negative factors could not be
        // told from a rotation: a scale of (-1, -1, 1) is a half turn about Z.
        const Vec3 s(rng.uniform(0.1f, 5), rng.uniform(0.1f, 5), rng.uniform(0.1f, 5));
        const glm::mat4 g =
            glm::translate(glm::mat4(1), toGlm(t)) * glm::mat4_cast(toGlm(q)) * glm::scale(glm::mat4(1), toGlm(s));
        const Mat4 m = fromGlm(g);
        Vec3 scale;
        // The 9s make an unwritten rotation visible; the default value could pass for a real
        // result.
        Quaternion rotation(9, 9, 9, 9);
        Vec3 translation;
        ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
        EXPECT_TRUE(mathtest::vecNear(scale, toGlm(s), 1e-5f));
        // The trace formula loses digits when the trace is small (turns near
        // 180 degrees), hence the looser tolerance.
        EXPECT_TRUE(mathtest::sameRotation(rotation, toGlm(q), 1e-3f));
        // Rotation and scale do not touch the last column, so the translation comes back exactly.
        EXPECT_TRUE(mathtest::vecNear(translation, toGlm(t), 0));

        Vec3 onlyScale;
        EXPECT_TRUE(m.getScale(&onlyScale));
        // The single getters must return exactly what decompose returns, so their arithmetic has
        // to stay identical to it.
        EXPECT_EQ(onlyScale, scale);
        Quaternion onlyRotation;
        EXPECT_TRUE(m.getRotation(&onlyRotation));
        EXPECT_EQ(onlyRotation, rotation);
        // Each output is optional. With none requested the call still reports success.
        EXPECT_TRUE(m.decompose(nullptr, nullptr, nullptr));
    }
}

TEST(Mat4Test, DecomposeOfAMirrorAndOfADegenerateAxis) {
    Mat4 mirror;
    Mat4::createScale(2, 3, -4, &mirror);
    Vec3 scale;
    Quaternion rotation(9, 9, 9, 9);
    // Column lengths are 2, 3 and 4 and cannot show a sign; only the negative determinant, -24,
    // reveals the mirror. Under this rule a scale of (-2, 3, 4) comes back as (2, 3, -4) with a
    // half turn about Y.
    ASSERT_TRUE(mirror.decompose(&scale, &rotation, nullptr));
    EXPECT_EQ(scale, Vec3(2, 3, -4)) << "negative determinant: the sign goes on z";
    EXPECT_TRUE(rotation.isIdentity()) << rotation;

    // A mirrored rotation about Y.
    glm::mat4 g = glm::rotate(glm::mat4(1), 0.7f, glm::vec3(0, 1, 0)) * glm::scale(glm::mat4(1), glm::vec3(1, 1, -2));
    ASSERT_TRUE(fromGlm(g).decompose(&scale, &rotation, nullptr));
    EXPECT_TRUE(mathtest::vecNear(scale, glm::vec3(1, 1, -2), 1e-6f));
    EXPECT_TRUE(mathtest::sameRotation(rotation, glm::angleAxis(0.7f, glm::vec3(0, 1, 0)), 1e-6f));

    // A flattened axis: no rotation, but scale and translation are written.
    Mat4 flat;
    Mat4::createScale(1, 0, 1, &flat);
    flat.m[12] = 5;
    Vec3 translation;
    // Earlier checks in this test wrote to rotation, so it is set back to a value that no
    // extraction would give.
    rotation.set(9, 9, 9, 9);
    // The Y column has length 0 and cannot be normalised into an axis. A false result concerns the
    // rotation only: it does not mean that the other outputs were left alone.
    EXPECT_FALSE(flat.decompose(&scale, &rotation, &translation));
    EXPECT_EQ(rotation, Quaternion(9, 9, 9, 9)) << "rotation written although it cannot be extracted";
    EXPECT_EQ(scale, Vec3(1, 0, 1));
    EXPECT_EQ(translation, Vec3(5, 0, 0));
    EXPECT_TRUE(flat.getScale(&scale)) << "scale alone always succeeds";
    EXPECT_FALSE(flat.getRotation(&rotation));
}

TEST(Mat4Test, DecomposeTakesEachTraceBranch) {
    // Half turns about X, Y and Z have trace <= 0 and take the three
    // non-trace branches in turn; the quarter turn takes the trace branch.
    const struct {
        // The trace of a 3x3 rotation is 1 + 2 cos(angle): -1 for a half turn, 1 for a quarter
        // turn and about -0.98 for 3 radians. That last axis is tilted, so all three vector
        // components have to come out right.
        float angle;
        glm::vec3 axis;
    } cases[] = {{kPi, {1, 0, 0}}, {kPi, {0, 1, 0}}, {kPi, {0, 0, 1}}, {kPi / 2, {1, 1, 0}}, {3.0f, {0.2f, 0.3f, 1}}};
    for (const auto& c : cases) {
        const glm::mat4 g = glm::rotate(glm::mat4(1), c.angle, c.axis);
        Quaternion q;
        ASSERT_TRUE(fromGlm(g).getRotation(&q));
        // glm::rotate normalises its axis but glm::angleAxis does not, hence the explicit call.
        // The comparison is by rotation because q and -q describe the same turn.
        EXPECT_TRUE(mathtest::sameRotation(q, glm::angleAxis(c.angle, glm::normalize(c.axis)), 1e-5f))
            << "angle " << c.angle;
    }
}

TEST(Mat4Test, DirectionAccessors) {
    const Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Vec3 v;
    m.getRightVector(&v);
    // The first column, not the first row, which would be (1, 2, 3). The columns are right, up and
    // back; left, down and forward are their negatives. Nothing is normalised, and the bottom
    // row's 13 is left out.
    EXPECT_EQ(v, Vec3(1, 5, 9));
    m.getLeftVector(&v);
    EXPECT_EQ(v, Vec3(-1, -5, -9));
    m.getUpVector(&v);
    EXPECT_EQ(v, Vec3(2, 6, 10));
    m.getDownVector(&v);
    EXPECT_EQ(v, Vec3(-2, -6, -10));
    m.getBackVector(&v);
    EXPECT_EQ(v, Vec3(3, 7, 11));
    m.getForwardVector(&v);
    EXPECT_EQ(v, Vec3(-3, -7, -11));
}

TEST(Mat4Test, AlignedWhereverStored) {
    Mat4 local[3];
    // An aligned type has a size that is a multiple of its alignment, so later array elements stay
    // aligned if the first one is. All three are checked.
    for (const Mat4& m : local) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m.m) % 16, 0u);
    }
    // Here the alignment depends on the allocator rather than on the compiler's stack layout.
    // Checking the first element is enough, as the rest follow at whole multiples of the size.
    std::vector<Mat4> stack(7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack.data()) % 16, 0u);
    // A single heap object goes through operator new, a third way to obtain storage that must
    // respect the 16-byte alignment.
    auto heap = std::make_unique<Mat4>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(heap.get()) % 16, 0u);
}

} // namespace
