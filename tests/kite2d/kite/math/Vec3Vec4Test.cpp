// Vec3 and Vec4: normalisation, cross product with aliasing, angles, colours,
// clamp and smooth, against GLM on random input and on the edge cases.
#include <vector>

#include <glm/gtx/vector_angle.hpp>

#include "MathTestUtil.h"
#include "kite/math/MathUtil.h"

using kite2d::Vec3;
using kite2d::Vec4;
using mathtest::bitsOf;
using mathtest::toGlm;

namespace {

// The float nearest to pi; the angle checks compare against it with EXPECT_FLOAT_EQ, which allows
// four units in the last place.
constexpr float kPi = 3.14159265f;

TEST(Vec3Test, NamedValues) {
    EXPECT_EQ(Vec3::ZERO, Vec3(0, 0, 0));
    EXPECT_EQ(Vec3::ONE, Vec3(1, 1, 1));
    EXPECT_EQ(Vec3::UNIT_X, Vec3(1, 0, 0));
    EXPECT_EQ(Vec3::UNIT_Y, Vec3(0, 1, 0));
    EXPECT_EQ(Vec3::UNIT_Z, Vec3(0, 0, 1));
    EXPECT_EQ(Vec4::ZERO, Vec4(0, 0, 0, 0));
    EXPECT_EQ(Vec4::ONE, Vec4(1, 1, 1, 1));
    EXPECT_EQ(Vec4::UNIT_X, Vec4(1, 0, 0, 0));
    EXPECT_EQ(Vec4::UNIT_Y, Vec4(0, 1, 0, 0));
    EXPECT_EQ(Vec4::UNIT_Z, Vec4(0, 0, 1, 0));
    EXPECT_EQ(Vec4::UNIT_W, Vec4(0, 0, 0, 1));
}

TEST(Vec3Test, Constructors) {
    const float raw[4] = {1, 2, 3, 4};
    EXPECT_EQ(Vec3(raw), Vec3(1, 2, 3));
    EXPECT_EQ(Vec4(raw), Vec4(1, 2, 3, 4));
    // The two-point form subtracts the first argument from the second: (4 - 1, 3 - 1, 2 - 1) = (3,
    // 2, 1). Swapped operands would give (-3, -2, -1).
    EXPECT_EQ(Vec3(Vec3(1, 1, 1), Vec3(4, 3, 2)), Vec3(3, 2, 1)) << "p2 - p1";
    EXPECT_EQ(Vec4(Vec4(1, 1, 1, 1), Vec4(4, 3, 2, 1)), Vec4(3, 2, 1, 0)) << "p2 - p1";
    Vec4 v;
    EXPECT_TRUE(v.isZero());
    v.set(Vec4(1, 1, 1, 1), Vec4(2, 2, 2, 2));
    EXPECT_TRUE(v.isOne());
    v.set(raw);
    EXPECT_EQ(v, Vec4(1, 2, 3, 4));
    // The literal rounds to the negative subnormal float closest to zero, so isZero has to compare
    // exactly: even the smallest tolerance would let this vector pass as zero.
    EXPECT_FALSE(Vec4(0, 0, 0, -1e-45f).isZero());
}

TEST(Vec3Test, NormalizeLeavesTinyAndUnitVectors) {
    // Inputs that normalize must hand back untouched. The zero vector has no direction, and the
    // square of 1e-38f underflows to 0, so dividing by that length would give infinity or NaN. The
    // last two already have length 1.
    const Vec3 cases3[] = {{0, 0, 0}, {1e-38f, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    for (const Vec3& c : cases3) {
        Vec3 v = c;
        v.normalize();
        // Bits are compared because == treats 0.0 and -0.0 as equal and would miss a changed sign
        // of zero.
        EXPECT_EQ(bitsOf(v.x), bitsOf(c.x)) << c;
        EXPECT_EQ(bitsOf(v.y), bitsOf(c.y)) << c;
        EXPECT_EQ(bitsOf(v.z), bitsOf(c.z)) << c;
    }
    const Vec4 cases4[] = {{0, 0, 0, 0}, {0, 1e-38f, 0, 0}, {0, 0, 0, 1}, {-1, 0, 0, 0}};
    for (const Vec4& c : cases4) {
        const Vec4 v = c.getNormalized();
        EXPECT_EQ(bitsOf(v.x), bitsOf(c.x)) << c;
        EXPECT_EQ(bitsOf(v.w), bitsOf(c.w)) << c;
    }
    // A 3-4-5 triangle: the length is 5, so the components become 3 / 5 and 4 / 5.
    Vec3 v(0, 3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(Vec3Test, MatchesGlmOnRandomVectors) {
    mathtest::Rng rng(11);
    for (int i = 0; i < 1000; ++i) {
        const Vec3 a = rng.vec3(-50, 50);
        const Vec3 b = rng.vec3(-50, 50);
        SCOPED_TRACE(::testing::Message() << a << " and " << b);
        EXPECT_TRUE(mathtest::vecNear(a.getNormalized(), glm::normalize(toGlm(a)), 1e-6f));
        Vec3 c;
        Vec3::cross(a, b, &c);
        EXPECT_TRUE(mathtest::vecNear(c, glm::cross(toGlm(a), toGlm(b)), 1e-6f));
        // The three products can add up to 7500 in size, where neighbouring floats lie about
        // 0.0005 apart; the tolerance is absolute and has to leave room for that rounding.
        EXPECT_NEAR(Vec3::dot(a, b), glm::dot(toGlm(a), toGlm(b)), 1e-3f);
        EXPECT_NEAR(a.length(), glm::length(toGlm(a)), 1e-4f);
        EXPECT_NEAR(a.distance(b), glm::distance(toGlm(a), toGlm(b)), 1e-4f);
        // Components of b - a reach 100, so the sum of squares can near 30000, where floats are
        // about 0.002 apart. That is why this tolerance is wider than the one for the plain
        // distance.
        EXPECT_NEAR(a.distanceSquared(b), glm::dot(toGlm(b - a), toGlm(b - a)), 1e-2f);
        // atan2 of |a x b| against GLM's acos of the unit dot: close except
        // where acos is ill-conditioned, which random vectors rarely hit.
        EXPECT_NEAR(Vec3::angle(a, b), glm::angle(glm::normalize(toGlm(a)), glm::normalize(toGlm(b))), 1e-3f);
    }
}

TEST(Vec3Test, CrossMayWriteIntoEitherInput) {
    const Vec3 a(1, 2, 3);
    const Vec3 b(-4, 5, 0.5f);
    Vec3 expected;
    // The reference result goes to a separate destination and is (-14, -12.5, 13). These values
    // are exact in float, so the check against GLM can use tolerance 0.
    Vec3::cross(a, b, &expected);
    EXPECT_TRUE(mathtest::vecNear(expected, glm::cross(toGlm(a), toGlm(b)), 0));

    Vec3 first = a;
    // All components have to be computed before the first is stored. Writing x = -14 into the
    // input early would make y come out as 3 * -4 - (-14 * 0.5) = -5 instead of -12.5.
    Vec3::cross(first, b, &first);
    EXPECT_EQ(first, expected) << "dst is the first input";
    Vec3 second = b;
    Vec3::cross(a, second, &second);
    EXPECT_EQ(second, expected) << "dst is the second input";
    Vec3 member = a;
    member.cross(b);
    EXPECT_EQ(member, expected) << "member form";
    Vec3 self = a;
    // Here both inputs and the destination are one object, the strictest case of aliasing.
    self.cross(self);
    EXPECT_EQ(self, Vec3(0, 0, 0)) << "v x v";
    Vec3 x = Vec3::UNIT_X;
    // The order of operands decides the sign: y x x would give -z.
    x.cross(Vec3::UNIT_Y);
    EXPECT_EQ(x, Vec3::UNIT_Z) << "right-handed";
}

TEST(Vec3Test, AnglesOfParallelAndOppositeVectors) {
    // The second vector is twice the first, so the true angle is 0. An acos of the normalised dot
    // product could see a value rounded to just above 1 and return NaN; the isnan check guards
    // against that.
    const float same = Vec3::angle(Vec3(1, 2, 3), Vec3(2, 4, 6));
    EXPECT_FALSE(std::isnan(same));
    EXPECT_GE(same, 0.0f);
    EXPECT_LT(same, 1e-6f);
    // The lengths differ on purpose: the angle must depend on direction alone. The cross product
    // is 0 and the dot product -3, which atan2 turns into pi.
    EXPECT_FLOAT_EQ(Vec3::angle(Vec3(1, 0, 0), Vec3(-3, 0, 0)), kPi);
    EXPECT_FLOAT_EQ(Vec3::angle(Vec3(0, 0, 2), Vec3(0, 5, 0)), kPi / 2);

    const float same4 = Vec4::angle(Vec4(1, 0, 0, 0), Vec4(1, 0, 0, 0));
    EXPECT_FALSE(std::isnan(same4));
    // For identical vectors the result must be above 0 yet below 1e-30. A plain atan2(0, 1)
    // returns exactly 0 and fails here, so the formula has to keep a tiny positive term beside the
    // zero vector part.
    EXPECT_GT(same4, 0.0f);
    EXPECT_LT(same4, 1e-30f);
    EXPECT_FLOAT_EQ(Vec4::angle(Vec4(1, 0, 0, 0), Vec4(-1, 0, 0, 0)), kPi);
    EXPECT_FLOAT_EQ(Vec4::angle(Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0)), kPi / 2);
    EXPECT_FLOAT_EQ(Vec4::angle(Vec4(0, 0, 0, 1), Vec4(1, 0, 0, 0)), kPi / 2);
}

TEST(Vec3Test, Vec4AngleIsTheQuaternionAngleOfUnitQuaternions) {
    // The 3-vector of the formula is the vector part of conj(a) * b and the
    // dot product its scalar part: the half angle of the relative rotation.
    mathtest::Rng rng(5);
    for (int i = 0; i < 200; ++i) {
        const kite2d::Quaternion qa = rng.unitQuat();
        const kite2d::Quaternion qb = rng.unitQuat();
        const Vec4 a(qa.x, qa.y, qa.z, qa.w);
        const Vec4 b(qb.x, qb.y, qb.z, qb.w);
        const glm::quat rel = glm::conjugate(toGlm(qa)) * toGlm(qb);
        // The length is never negative, so the expected angle lies between 0 and pi. A negative
        // scalar part gives an angle above pi / 2; it is not folded back to the shorter rotation.
        const float expected = std::atan2(glm::length(glm::vec3(rel.x, rel.y, rel.z)), rel.w);
        EXPECT_NEAR(Vec4::angle(a, b), expected, 1e-4f) << a << " and " << b;
    }
}

TEST(Vec3Test, FromColor) {
    // Vec3 reads the low 24 bits as red, green, blue: 0xFF is 255 / 255 = 1, 0x80 is 128 / 255 and
    // 0x00 is 0.
    EXPECT_EQ(Vec3::fromColor(0xFF8000), Vec3(1, 128 / 255.0f, 0));
    EXPECT_EQ(Vec3::fromColor(0xAB00FF00), Vec3(0, 1, 0)) << "the top byte is ignored";
    // Vec4 reads red from the top byte and alpha from the lowest, so a bare 0xFF is black with
    // full alpha, not blue.
    EXPECT_EQ(Vec4::fromColor(0xFF), Vec4(0, 0, 0, 1));
    EXPECT_EQ(Vec4::fromColor(0xFF804020), Vec4(1, 128 / 255.0f, 64 / 255.0f, 32 / 255.0f));
}

TEST(Vec3Test, ClampPerComponent) {
    Vec3 v(10, -10, 0.5f);
    v.clamp(Vec3(0, 0, 0), Vec3(1, 1, 1));
    EXPECT_EQ(v, Vec3(1, 0, 0.5f));
    Vec3 inverted(3, -3, 0);
    // The minimum is applied first and the maximum last: 3 is raised to 5, then cut to 1. The
    // reverse order would end at 5. The destination is also the input here.
    Vec3::clamp(inverted, Vec3(5, 5, 5), Vec3(1, 1, 1), &inverted);
    EXPECT_EQ(inverted, Vec3(1, 1, 1)) << "a minimum above the maximum yields the maximum";
    Vec4 w(10, -10, 0.5f, 2);
    w.clamp(Vec4(5, 5, 5, 5), Vec4(1, 1, 1, 1));
    EXPECT_EQ(w, Vec4(1, 1, 1, 1));
}

TEST(Vec3Test, Smooth) {
    const Vec3 start(0, 10, -4);
    const Vec3 target(10, 0, 4);
    // With no time passed, or a negative time, the vector must stay exactly as it was. Put into
    // elapsed / (elapsed + response), -1 and 0.5 would give a factor of 2 and overshoot the
    // target.
    for (float elapsed : {0.0f, -1.0f}) {
        Vec3 v = start;
        v.smooth(target, elapsed, 0.5f);
        EXPECT_EQ(v, start) << "elapsed " << elapsed;
    }
    Vec3 jump = start;
    jump.smooth(target, 0.016f, 0.0f);
    EXPECT_TRUE(mathtest::vecNear(jump, toGlm(target), 1e-6f)) << "response time 0";
    Vec3 quarter = start;
    // The step is elapsed / (elapsed + response) = 1 / (1 + 3) = 0.25 of the way, which leads to
    // (2.5, 7.5, -2).
    quarter.smooth(target, 1.0f, 3.0f);
    EXPECT_TRUE(mathtest::vecNear(quarter, glm::mix(toGlm(start), toGlm(target), 0.25f), 1e-6f));

    float x = 0;
    kite2d::MathUtil::smooth(&x, 8, 1, 1);
    EXPECT_FLOAT_EQ(x, 4);
    // Rising uses the rise time, falling the fall time.
    float up = 0;
    // The arguments after the target are elapsed, rise time and fall time. Rising from 0 to 8
    // covers 1 / (1 + 3) of the gap and gives 2; the fall time would have given 4.
    kite2d::MathUtil::smooth(&up, 8, 1, 3, 1);
    EXPECT_FLOAT_EQ(up, 2);
    float down = 8;
    // Falling covers 1 / (1 + 1) of the gap, from 8 to 4; with the rise time it would stop at 6.
    kite2d::MathUtil::smooth(&down, 0, 1, 3, 1);
    EXPECT_FLOAT_EQ(down, 4);
    float frozen = 5;
    kite2d::MathUtil::smooth(&frozen, 0, 0, 3, 1);
    EXPECT_EQ(frozen, 5);
    EXPECT_FLOAT_EQ(kite2d::MathUtil::lerp(2, 6, 0.25f), 3);
}

TEST(Vec4Test, MatchesGlmOnRandomVectors) {
    mathtest::Rng rng(12);
    for (int i = 0; i < 1000; ++i) {
        const Vec4 a = rng.vec4(-50, 50);
        const Vec4 b = rng.vec4(-50, 50);
        SCOPED_TRACE(::testing::Message() << a << " and " << b);
        EXPECT_TRUE(mathtest::vecNear(a.getNormalized(), glm::normalize(toGlm(a)), 1e-6f));
        EXPECT_NEAR(Vec4::dot(a, b), glm::dot(toGlm(a), toGlm(b)), 1e-3f);
        EXPECT_NEAR(a.length(), glm::length(toGlm(a)), 1e-4f);
        EXPECT_NEAR(a.distance(b), glm::distance(toGlm(a), toGlm(b)), 1e-4f);
        Vec4 s = a;
        s.scale(-2.5f);
        // Scaling, adding and subtracting each take one correctly rounded operation per component,
        // so both libraries must agree exactly and the tolerance is 0.
        EXPECT_TRUE(mathtest::vecNear(s, toGlm(a) * -2.5f, 0));
        Vec4 sum;
        Vec4::add(a, b, &sum);
        EXPECT_TRUE(mathtest::vecNear(sum, toGlm(a) + toGlm(b), 0));
        Vec4 diff = a;
        diff.subtract(b);
        EXPECT_TRUE(mathtest::vecNear(diff, toGlm(a) - toGlm(b), 0));
    }
}

TEST(Vec4Test, NegateFlipsEverySignBit) {
    Vec4 v(0.0f, -0.0f, 3.0f, -2.0f);
    v.negate();
    // Computing 0 - x would turn 0.0 into 0.0 again; only a real sign flip yields -0.0.
    EXPECT_EQ(bitsOf(v.x), bitsOf(-0.0f));
    EXPECT_EQ(bitsOf(v.y), bitsOf(0.0f));
    // The first component is -0.0 and still equals 0 here, which is why the zeros are checked by
    // their bits above.
    EXPECT_EQ(v, Vec4(0, 0, -3, 2));
    EXPECT_EQ(-Vec4(1, 2, 3, 4), Vec4(-1, -2, -3, -4));
}

TEST(Vec4Test, IsSixteenByteAligned) {
    static_assert(alignof(Vec4) == 16, "");
    // With several elements the check also covers the array's stride, not just where its first
    // element starts.
    Vec4 values[3];
    for (const Vec4& v : values) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&v) % 16, 0u);
    }
    // Heap storage gets its alignment from the vector's allocator, not from the compiler's stack
    // layout, so it needs its own check.
    std::vector<Vec4> heap(5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(heap.data()) % 16, 0u);
}

} // namespace
