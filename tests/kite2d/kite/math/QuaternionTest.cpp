// Quaternion against GLM: products, axis-angle conversions, inverse and
// normalisation, and the three interpolations (the fast slerp within its
// approximation error of GLM's exact slerp; squad against glm::squad).
#include <glm/gtx/quaternion.hpp>

#include "MathTestUtil.h"

using kite2d::Mat4;
using kite2d::Quaternion;
using kite2d::Vec3;
using mathtest::bitsOf;
using mathtest::quatNear;
using mathtest::sameRotation;
using mathtest::toGlm;

namespace {

// As a float this rounds to about 3.1415927410, slightly above pi itself, so ranges that must stay
// below a half turn subtract a margin from it.
constexpr float kPi = 3.14159265f;

// Stricter than float equality: 0 and -0 count as different, and a NaN matches the same NaN. Used
// where two routes must give the very same result, not merely a close one.
bool bitsEqual(const Quaternion& a, const Quaternion& b) {
    return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z) &&
           bitsOf(a.w) == bitsOf(b.w);
}

TEST(QuaternionTest, NamedValuesAndConstruction) {
    EXPECT_EQ(Quaternion(), Quaternion(0, 0, 0, 1));
    EXPECT_EQ(Quaternion::identity(), Quaternion(0, 0, 0, 1));
    EXPECT_EQ(&Quaternion::identity(), &Quaternion::identity()) << "one function-local value";
    EXPECT_EQ(Quaternion::zero(), Quaternion(0, 0, 0, 0));
    EXPECT_EQ(Quaternion::ZERO, Quaternion(0, 0, 0, 0));
    EXPECT_TRUE(Quaternion().isIdentity());
    EXPECT_TRUE(Quaternion::ZERO.isZero());
    // isIdentity compares exactly; even 1e-30 in one component is enough to fail it.
    EXPECT_FALSE(Quaternion(0, 0, 1e-30f, 1).isIdentity());
    const float raw[4] = {1, 2, 3, 4};
    EXPECT_EQ(Quaternion(raw), Quaternion(1, 2, 3, 4));
    Quaternion q(1, 2, 3, 4);
    q.setIdentity();
    EXPECT_TRUE(q.isIdentity());
    // Four packed floats with no padding and no stricter alignment than a float has.
    static_assert(alignof(Quaternion) == 4 && sizeof(Quaternion) == 16, "");
}

TEST(QuaternionTest, AxisAngleMatchesGlm) {
    mathtest::Rng rng(31);
    for (int i = 0; i < 500; ++i) {
        const Vec3 axis = rng.vec3(-3, 3);
        // The margins keep the axis recoverable. At angle 0 the vector part vanishes; at 0.01 it
        // is still sin(0.005), about 0.005 long. An angle read back from w also loses digits
        // there, since the cosine is flat near 1, hence the looser 1e-4 below.
        const float angle = rng.uniform(0.01f, kPi - 0.01f);
        const glm::quat expected = glm::angleAxis(angle, glm::normalize(toGlm(axis)));
        Quaternion q;
        // The axis goes in with its random length. GLM needs a unit axis and gets a normalised
        // one, so agreement also shows that createFromAxisAngle normalises for itself.
        Quaternion::createFromAxisAngle(axis, angle, &q);
        ASSERT_TRUE(quatNear(q, expected, 1e-6f)) << axis << " " << angle;
        // The constructor and set must give the same bits as the static function, so callers can
        // swap one form for another.
        EXPECT_TRUE(bitsEqual(Quaternion(axis, angle), q));
        Quaternion s;
        s.set(axis, angle);
        EXPECT_TRUE(bitsEqual(s, q));

        Vec3 back;
        EXPECT_NEAR(q.toAxisAngle(&back), angle, 1e-4f);
        EXPECT_TRUE(mathtest::vecNear(back, glm::normalize(toGlm(axis)), 1e-4f));
        EXPECT_NEAR(q.toAxisAngle(&back), glm::angle(expected), 1e-4f);
    }
    // Not unit length: the normalised copy decides; the object is unchanged.
    const Quaternion twice(0, 0, 2 * std::sin(0.5f), 2 * std::cos(0.5f));
    Vec3 axis;
    // The length is 2 and w is 2 * cos(0.5), about 1.755, which lies outside the domain of acos.
    // Scaled back to unit length, the half angle is 0.5 and the full angle 1.
    EXPECT_NEAR(twice.toAxisAngle(&axis), 1.0f, 1e-6f);
    EXPECT_TRUE(mathtest::vecNear(axis, glm::vec3(0, 0, 1), 1e-7f));
    EXPECT_EQ(twice.w, 2 * std::cos(0.5f));
    // The identity: angle 0, never NaN.
    EXPECT_EQ(Quaternion().toAxisAngle(&axis), 0.0f);
}

TEST(QuaternionTest, ProductMatchesGlmAndMayAlias) {
    mathtest::Rng rng(32);
    for (int i = 0; i < 500; ++i) {
        const Quaternion a = rng.unitQuat();
        const Quaternion b = rng.unitQuat();
        Quaternion p;
        Quaternion::multiply(a, b, &p);
        ASSERT_TRUE(quatNear(p, toGlm(a) * toGlm(b), 1e-6f));
        Quaternion first = a;
        // The destination is also an operand here. Storing x before y, z and w have been computed
        // would feed the new x into them, and the result would no longer match p bit for bit.
        Quaternion::multiply(first, b, &first);
        EXPECT_TRUE(bitsEqual(first, p)) << "dst is q1";
        Quaternion second = b;
        Quaternion::multiply(a, second, &second);
        EXPECT_TRUE(bitsEqual(second, p)) << "dst is q2";
        Quaternion member = a;
        // The object is the left operand: member becomes member * b. Quaternion products do not
        // commute, so a swapped order would miss p.
        member.multiply(b);
        EXPECT_TRUE(bitsEqual(member, p));
        EXPECT_TRUE(bitsEqual(a * b, p));

        // The product's matrix is the matrices' product.
        Mat4 ma;
        Mat4 mb;
        Mat4 mp;
        Mat4::createRotation(a, &ma);
        Mat4::createRotation(b, &mb);
        Mat4::createRotation(p, &mp);
        // Both sides keep the order a, then b from left to right, which means b acts on a vector
        // first. The tolerance is wider than for p because the errors of two conversions and a
        // matrix product add up.
        EXPECT_TRUE(mathtest::matNear(ma * mb, toGlm(mp), 1e-5f));

        const Vec3 v = rng.vec3(-5, 5);
        // v can be up to 5 * sqrt(3), about 8.7, long. Neighbouring floats are about 9.5e-7 apart
        // there, so 1e-5 allows some ten steps of rounding.
        EXPECT_TRUE(mathtest::vecNear(a * v, toGlm(a) * toGlm(v), 1e-5f));
    }
}

TEST(QuaternionTest, FromMatrixMatchesGlm) {
    mathtest::Rng rng(33);
    for (int i = 0; i < 300; ++i) {
        const Quaternion q = rng.unitQuat();
        const Mat4 m = mathtest::fromGlm(glm::mat4_cast(toGlm(q)));
        Quaternion fromMatrix;
        // q and -q produce the same matrix, so the sign cannot be recovered from it. That is why
        // the checks below use sameRotation rather than quatNear.
        Quaternion::createFromRotationMatrix(m, &fromMatrix);
        // GLM picks the best-conditioned branch; ours takes the trace branch
        // down to a trace of 1e-6, which loses digits near half turns.
        ASSERT_TRUE(sameRotation(fromMatrix, glm::quat_cast(toGlm(m)), 1e-3f));
        ASSERT_TRUE(sameRotation(fromMatrix, toGlm(q), 1e-3f));
        EXPECT_TRUE(bitsEqual(Quaternion(m), fromMatrix));
    }
    // A matrix without a rotation: the constructor leaves the identity.
    EXPECT_TRUE(Quaternion(Mat4::ZERO).isIdentity());
    // Starting from a value other than the identity tells "left alone" apart from "reset to the
    // identity".
    Quaternion kept(1, 2, 3, 4);
    kept.set(Mat4::ZERO);
    EXPECT_EQ(kept, Quaternion(1, 2, 3, 4));
}

TEST(QuaternionTest, ConjugateInverseNormalize) {
    // Mixed signs and a length other than 1: conjugation must flip x, y and z whatever their sign,
    // and must not rescale.
    const Quaternion q(1, -2, 3, 4);
    EXPECT_EQ(q.getConjugated(), Quaternion(-1, 2, -3, 4));
    Quaternion c = q;
    c.conjugate();
    EXPECT_EQ(c, Quaternion(-1, 2, -3, 4));

    mathtest::Rng rng(34);
    for (int i = 0; i < 300; ++i) {
        // These are rarely of unit length, so the conjugate alone is not the inverse; it must also
        // be divided by the squared length. For example (0, 0, 0, 2) inverts to (0, 0, 0, 0.5).
        const Quaternion r(rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-3, 3));
        Quaternion inv = r;
        ASSERT_TRUE(inv.inverse());
        EXPECT_TRUE(quatNear(inv, glm::inverse(toGlm(r)), 1e-5f)) << r;
        EXPECT_TRUE(bitsEqual(r.getInversed(), inv));
        EXPECT_TRUE(quatNear(r.getNormalized(), glm::normalize(toGlm(r)), 1e-6f)) << r;
    }
    // A unit quaternion's inverse is exactly its conjugate.
    const Quaternion unit(0, 0.6f, 0, 0.8f);
    // Guards the next check: only if 0.36 + 0.64 comes to exactly 1.0f in float arithmetic can the
    // inverse be expected to equal the conjugate bit for bit.
    ASSERT_EQ(unit.x * unit.x + unit.y * unit.y + unit.z * unit.z + unit.w * unit.w, 1.0f);
    EXPECT_TRUE(bitsEqual(unit.getInversed(), unit.getConjugated()));

    // Too short: refused and kept.
    for (const Quaternion& tiny : {Quaternion(0, 0, 0, 0), Quaternion(1e-4f, 0, 0, 1e-4f)}) {
        Quaternion t = tiny;
        // The second value is about 1.4e-4 long, with a squared length of 2e-8. inverse already
        // refuses it, while the limit for normalize below is a length of 1e-6.
        EXPECT_FALSE(t.inverse()) << tiny;
        EXPECT_TRUE(bitsEqual(t, tiny));
        EXPECT_TRUE(bitsEqual(tiny.getInversed(), tiny));
    }
    Quaternion zero(0, 0, 0, 0);
    zero.normalize();
    EXPECT_TRUE(zero.isZero()) << "normalize of zero leaves it";
    Quaternion small(1e-7f, 0, 0, 0);
    small.normalize();
    EXPECT_EQ(small, Quaternion(1e-7f, 0, 0, 0)) << "shorter than 1e-6: unchanged";
    Quaternion already(0, 0, 0, -1);
    // The rotation is the identity, but w stays -1: normalize does not choose a sign.
    already.normalize();
    EXPECT_EQ(already, Quaternion(0, 0, 0, -1));
}

TEST(QuaternionTest, LerpIsLinearAndExactAtTheEnds) {
    Quaternion d;
    Quaternion::lerp(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 1, 0), 0.5f, &d);
    EXPECT_EQ(d, Quaternion(0, 0, 0.5f, 0.5f)) << "not normalised";
    mathtest::Rng rng(35);
    for (int i = 0; i < 100; ++i) {
        const Quaternion a = rng.unitQuat();
        const Quaternion b = rng.unitQuat();
        // The ends must come back bit for bit. A form such as a + (b - a) * t could miss b by a
        // rounding step at t = 1.
        Quaternion::lerp(a, b, 0, &d);
        EXPECT_TRUE(bitsEqual(d, a));
        Quaternion::lerp(a, b, 1, &d);
        EXPECT_TRUE(bitsEqual(d, b));
        const float t = rng.uniform(0, 1);
        Quaternion::lerp(a, b, t, &d);
        // The expected value is the plain weighted sum, with no sign flip when the two lie more
        // than 90 degrees apart.
        EXPECT_TRUE(quatNear(d, glm::quat(toGlm(a) * (1 - t) + toGlm(b) * t), 1e-6f));
    }
}

TEST(QuaternionTest, SlerpEdgeCases) {
    Quaternion quarter;
    Quaternion::createFromAxisAngle(Vec3(0, 0, 1), kPi / 2, &quarter);
    Quaternion d;
    Quaternion::slerp(Quaternion(), quarter, 0.5f, &d);
    Vec3 axis;
    // Halfway from no turn to a quarter turn is an eighth, pi / 4. The tolerance is 1e-3 because
    // this slerp is an approximation.
    EXPECT_NEAR(d.toAxisAngle(&axis), kPi / 4, 1e-3f) << d;
    EXPECT_TRUE(mathtest::vecNear(axis, glm::vec3(0, 0, 1), 1e-5f));

    const Quaternion a(0.1f, 0.2f, 0.3f, 0.927362f);
    // In the textbook formula equal inputs divide by the sine of a zero angle, so this case must
    // not reach such a division.
    Quaternion::slerp(a, a, 0.3f, &d);
    EXPECT_TRUE(bitsEqual(d, a)) << "q1 == q2 gives q1 exactly";
    Quaternion::slerp(a, quarter, 0, &d);
    EXPECT_TRUE(bitsEqual(d, a)) << "t = 0";
    Quaternion::slerp(a, quarter, 1, &d);
    EXPECT_TRUE(bitsEqual(d, quarter)) << "t = 1";
    // dst may be an input.
    Quaternion inPlace = a;
    Quaternion::slerp(inPlace, quarter, 0.25f, &inPlace);
    Quaternion expected;
    Quaternion::slerp(a, quarter, 0.25f, &expected);
    EXPECT_TRUE(bitsEqual(inPlace, expected));
}

TEST(QuaternionTest, FastSlerpTracksGlmSlerp) {
    // Both take the shorter arc; GLM flips q2 where ours flips q1's weight,
    // so the two results may be each other's negation (the same rotation).
    mathtest::Rng rng(36);
    float worst = 0;
    for (int i = 0; i < 2000; ++i) {
        const Quaternion a = rng.unitQuat();
        const Quaternion b = rng.unitQuat();
        const float t = rng.uniform(0, 1);
        Quaternion d;
        Quaternion::slerp(a, b, t, &d);
        glm::quat g = glm::slerp(toGlm(a), toGlm(b), t);
        // A negative dot product means g has the opposite sign to d; negating it keeps the
        // rotation and makes the components comparable.
        if (d.x * g.x + d.y * g.y + d.z * g.z + d.w * g.w < 0) {
            g = -g;
        }
        // The largest component difference. fmax skips a NaN operand, so a single NaN component
        // shows up only in the length check below.
        const float err = std::fmax(std::fmax(std::fabs(d.x - g.x), std::fabs(d.y - g.y)),
                                    std::fmax(std::fabs(d.z - g.z), std::fabs(d.w - g.w)));
        worst = std::fmax(worst, err);
        ASSERT_LT(err, 2e-3f) << a << " to " << b << " at " << t << ": " << d << " vs " << mathtest::fromGlm(g);
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w);
        ASSERT_NEAR(len, 1.0f, 2e-3f) << "the result stays close to unit length";
    }
    // Kept in the test report for information; the limit itself is enforced by the assertion in
    // the loop.
    RecordProperty("worst_component_error", std::to_string(worst));
}

TEST(QuaternionTest, SquadMatchesGlm) {
    mathtest::Rng rng(37);
    for (int i = 0; i < 500; ++i) {
        Quaternion q1 = rng.unitQuat();
        Quaternion q2 = rng.unitQuat();
        Quaternion s1 = rng.unitQuat();
        Quaternion s2 = rng.unitQuat();
        // GLM's mix does not fold signs either; keep the pairs within 90
        // degrees of each other so neither side falls back to its near-
        // parallel shortcut in a different way.
        auto align = [](const Quaternion& ref, Quaternion* q) {
            // Negating all four components keeps the rotation and turns a dot product of, say,
            // -0.3 into 0.3.
            if (ref.x * q->x + ref.y * q->y + ref.z * q->z + ref.w * q->w < 0) {
                *q = Quaternion(-q->x, -q->y, -q->z, -q->w);
            }
        };
        align(q1, &q2);
        align(q1, &s1);
        align(q1, &s2);
        const float t = rng.uniform(0, 1);
        Quaternion d;
        Quaternion::squad(q1, q2, s1, s2, t, &d);
        // GLM blends q1 to q2 and s1 to s2 at t, then mixes the two results with weight 2t(1 - t):
        // 0 at both ends and 0.5 in the middle.
        const glm::quat g = glm::squad(toGlm(q1), toGlm(q2), toGlm(s1), toGlm(s2), t);
        ASSERT_TRUE(quatNear(d, g, 2e-4f)) << "t " << t;
    }
    // Identical end points: every stage returns its first argument.
    const Quaternion q(0, 0.6f, 0, 0.8f);
    Quaternion d;
    Quaternion::squad(q, q, q, q, 0.4f, &d);
    EXPECT_TRUE(bitsEqual(d, q));
}

} // namespace
