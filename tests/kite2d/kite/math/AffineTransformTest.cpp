// AffineTransform against cairo's matrix functions (libcairo): cairo keeps
// (xx, yx, xy, yy, x0, y0) = (a, b, c, d, tx, ty) and composes in the same
// order. Points and sizes are summed in double as cairo does, so they must
// match cairo's result bit for bit once rounded to float; the compositions,
// computed in float, within float tolerance. Also the Mat4 conversions and
// the documented edge cases.
#include <cairo.h>

#include "MathTestUtil.h"
#include "kite/math/AffineTransform.h"

namespace kite2d {
// Sits in namespace kite2d so that argument-dependent lookup finds it when gtest streams a
// transform into a message. The fields print in declaration-style order a, b, c, d, tx, ty, not as
// matrix rows.
inline std::ostream& operator<<(std::ostream& os, const AffineTransform& t) {
    return os << "(" << t.a << ", " << t.b << ", " << t.c << ", " << t.d << ", " << t.tx << ", " << t.ty << ")";
}
} // namespace kite2d

using namespace kite2d;
using mathtest::bitsOf;

namespace {

// The nearest float to pi is slightly above it, so sines and cosines of kPi fractions are not
// exact: cos(kPi / 2) is about -4e-8, not 0. Checks that use it need a tolerance.
constexpr float kPi = 3.14159265f;

// cairo_matrix_init takes its arguments in the same order as our fields, and widening float to
// double is exact. Any difference found later therefore comes from the arithmetic, not from this
// conversion.
cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

::testing::AssertionResult affineNear(const AffineTransform& actual, const cairo_matrix_t& expected, float tol) {
    const float a[6] = {actual.a, actual.b, actual.c, actual.d, actual.tx, actual.ty};
    // yx comes before xy here, to pair with b and c. Swapping them would compare against the
    // transposed linear part.
    const double e[6] = {expected.xx, expected.yx, expected.xy, expected.yy, expected.x0, expected.y0};
    for (int i = 0; i < 6; ++i) {
        // The tolerance is absolute for expected values up to 1 and relative above that. With tol
        // 1e-5, an expected 0.2 may be off by 1e-5 and an expected 250 by 2.5e-3. A tol of 0
        // demands equal values.
        if (std::fabs(a[i] - e[i]) > tol * std::fmax(1.0, std::fabs(e[i]))) {
            return ::testing::AssertionFailure()
                   << "field " << i << ": actual (" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ", "
                   << a[4] << ", " << a[5] << "), cairo (" << e[0] << ", " << e[1] << ", " << e[2] << ", " << e[3]
                   << ", " << e[4] << ", " << e[5] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The linear part is drawn freely, so shear and mirroring occur and the determinant can fall close
// to zero. Callers that invert the result have to check for that themselves.
AffineTransform randomTransform(mathtest::Rng& rng) {
    return AffineTransformMake(rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-3, 3),
                               rng.uniform(-100, 100), rng.uniform(-100, 100));
}

TEST(AffineTransformTest, MakeAndIdentity) {
    // Six different values, so that two swapped fields cannot cancel out. Both make functions have
    // to agree on the order.
    const AffineTransform t = __KTAffineTransformMake(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(AffineTransformEqualToTransform(t, AffineTransformMake(1, 2, 3, 4, 5, 6)));
    EXPECT_EQ(t.a, 1);
    EXPECT_EQ(t.b, 2);
    EXPECT_EQ(t.c, 3);
    EXPECT_EQ(t.d, 4);
    EXPECT_EQ(t.tx, 5);
    EXPECT_EQ(t.ty, 6);
    EXPECT_TRUE(AffineTransformEqualToTransform(AffineTransformMakeIdentity(), AffineTransform::IDENTITY));
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    EXPECT_TRUE(affineNear(AffineTransform::IDENTITY, identity, 0));
    // No tolerance at all.
    EXPECT_FALSE(AffineTransformEqualToTransform(AffineTransform::IDENTITY, AffineTransformMake(1, 0, 0, 1, 1e-9f, 0)));
}

TEST(AffineTransformTest, PointsAndSizesMatchCairoBitForBit) {
    mathtest::Rng rng(41);
    for (int i = 0; i < 2000; ++i) {
        const AffineTransform t = randomTransform(rng);
        const cairo_matrix_t m = toCairo(t);
        const Vec2 p(rng.uniform(-1000, 1000), rng.uniform(-1000, 1000));
        // cairo transforms in place, so x and y start as copies of the point and hold cairo's
        // answer after the call.
        double x = p.x;
        double y = p.y;
        cairo_matrix_transform_point(&m, &x, &y);
        const Vec2 ours = PointApplyAffineTransform(p, t);
        // cairo's double is rounded to float once, here. Summing in float inside
        // PointApplyAffineTransform would round after each step and could differ in the last bit.
        ASSERT_EQ(bitsOf(ours.x), bitsOf(static_cast<float>(x))) << p << " by " << t << ": " << ours.x << " vs " << x;
        ASSERT_EQ(bitsOf(ours.y), bitsOf(static_cast<float>(y))) << p << " by " << t << ": " << ours.y << " vs " << y;

        const Size s(rng.uniform(-500, 500), rng.uniform(-500, 500));
        double w = s.width;
        double h = s.height;
        // The distance form leaves out x0 and y0, as a size has no position. Sizes are drawn with
        // either sign and the sign must survive: width 1 and height 0 under a = -2 give width -2,
        // not 2.
        cairo_matrix_transform_distance(&m, &w, &h);
        const Size size = SizeApplyAffineTransform(s, t);
        ASSERT_EQ(bitsOf(size.width), bitsOf(static_cast<float>(w))) << s << " by " << t;
        ASSERT_EQ(bitsOf(size.height), bitsOf(static_cast<float>(h))) << s << " by " << t;
    }
}

TEST(AffineTransformTest, RectBoundingBoxMatchesCairoCorners) {
    mathtest::Rng rng(42);
    for (int i = 0; i < 500; ++i) {
        const AffineTransform t = randomTransform(rng);
        const cairo_matrix_t m = toCairo(t);
        const Rect r(rng.uniform(-100, 100), rng.uniform(-100, 100), rng.uniform(0, 50), rng.uniform(0, 50));
        // Starting from the infinities lets the first corner replace all four bounds, so no corner
        // needs special handling.
        float minX = INFINITY;
        float minY = INFINITY;
        float maxX = -INFINITY;
        float maxY = -INFINITY;
        const double corners[4][2] = {{r.getMinX(), r.getMinY()},
                                      {r.getMaxX(), r.getMinY()},
                                      {r.getMinX(), r.getMaxY()},
                                      {r.getMaxX(), r.getMaxY()}};
        for (const auto& c : corners) {
            // The corner is brought to float before cairo sees it. The exact comparison below only
            // works if both sides start from the same float coordinates.
            double x = static_cast<float>(c[0]);
            double y = static_cast<float>(c[1]);
            cairo_matrix_transform_point(&m, &x, &y);
            // Each transformed corner is rounded to float first and the extremes are taken
            // afterwards, in that order, because the bounds are compared bit for bit.
            minX = std::fmin(minX, static_cast<float>(x));
            maxX = std::fmax(maxX, static_cast<float>(x));
            minY = std::fmin(minY, static_cast<float>(y));
            maxY = std::fmax(maxY, static_cast<float>(y));
        }
        const Rect box = RectApplyAffineTransform(r, t);
        ASSERT_EQ(bitsOf(box.origin.x), bitsOf(minX)) << r << " by " << t;
        ASSERT_EQ(bitsOf(box.origin.y), bitsOf(minY)) << r << " by " << t;
        // The width is a float difference of two rounded bounds. Subtracting in double and
        // rounding once at the end could give a different last bit.
        ASSERT_EQ(bitsOf(box.size.width), bitsOf(maxX - minX)) << r << " by " << t;
        ASSERT_EQ(bitsOf(box.size.height), bitsOf(maxY - minY)) << r << " by " << t;
    }
    // A square turned by 45 degrees grows to its axis-aligned hull.
    const Rect turned =
        RectApplyAffineTransform(Rect(-1, -1, 2, 2), AffineTransformRotate(AffineTransform::IDENTITY, kPi / 4));
    // The corners (±1, ±1) lie sqrt(2) from the origin and land on the axes, so the box runs from
    // about -1.414 to 1.414 and is about 2.828 wide.
    EXPECT_NEAR(turned.size.width, 2 * std::sqrt(2.0f), 1e-5f) << turned;
    EXPECT_NEAR(turned.origin.x, -std::sqrt(2.0f), 1e-5f) << turned;
}

TEST(AffineTransformTest, CompositionsMatchCairo) {
    mathtest::Rng rng(43);
    for (int i = 0; i < 1000; ++i) {
        const AffineTransform t1 = randomTransform(rng);
        const AffineTransform t2 = randomTransform(rng);
        SCOPED_TRACE(::testing::Message() << "t1 " << t1 << " t2 " << t2);

        cairo_matrix_t m1 = toCairo(t1);
        const cairo_matrix_t m2 = toCairo(t2);
        cairo_matrix_t product;
        // cairo's product applies its first operand first, which is why the operands stand in the
        // same order as in AffineTransformConcat.
        cairo_matrix_multiply(&product, &m1, &m2);
        ASSERT_TRUE(affineNear(AffineTransformConcat(t1, t2), product, 1e-5f)) << "concat: t1 first";

        const float tx = rng.uniform(-50, 50);
        const float ty = rng.uniform(-50, 50);
        // cairo's translate, scale, rotate and invert change their matrix in place. Each step
        // works on a fresh copy of m1, so it starts from t1 and not from the previous result.
        cairo_matrix_t translated = m1;
        cairo_matrix_translate(&translated, tx, ty);
        ASSERT_TRUE(affineNear(AffineTransformTranslate(t1, tx, ty), translated, 1e-5f)) << "translate";

        const float sx = rng.uniform(-4, 4);
        const float sy = rng.uniform(-4, 4);
        cairo_matrix_t scaled = m1;
        cairo_matrix_scale(&scaled, sx, sy);
        // Scaling multiplies a and b by sx, c and d by sy, and keeps the shift. There are no sums
        // in which digits could cancel, hence the tighter tolerance.
        ASSERT_TRUE(affineNear(AffineTransformScale(t1, sx, sy), scaled, 1e-6f)) << "scale";

        const float angle = rng.uniform(-2 * kPi, 2 * kPi);
        cairo_matrix_t rotated = m1;
        cairo_matrix_rotate(&rotated, angle);
        ASSERT_TRUE(affineNear(AffineTransformRotate(t1, angle), rotated, 1e-5f)) << "rotate by " << angle;

        cairo_matrix_t inverse = m1;
        // The inversion runs first and fills inverse; cairo refuses only a determinant that is
        // zero or not finite. The second condition also skips small determinants, where
        // cancellation in float would swamp the tolerance: a = 3, d = 1, b = 1, c = 2.95 gives
        // 0.05 and is left out.
        if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS && std::fabs(t1.a * t1.d - t1.b * t1.c) > 0.1f) {
            ASSERT_TRUE(affineNear(AffineTransformInvert(t1), inverse, 1e-4f)) << "invert";
        }
    }
}

TEST(AffineTransformTest, DocumentedCases) {
    const AffineTransform translate = AffineTransformTranslate(AffineTransform::IDENTITY, 10, 0);
    const AffineTransform scale = AffineTransformScale(AffineTransform::IDENTITY, 2, 2);
    // The origin goes to 10 by the translation and then to 20 by the scale. In the other order the
    // scale leaves it at 0 and the shift brings it to 10.
    EXPECT_EQ(PointApplyAffineTransform(Vec2(0, 0), AffineTransformConcat(translate, scale)), Vec2(20, 0))
        << "translate, then scale";
    EXPECT_EQ(PointApplyAffineTransform(Vec2(0, 0), AffineTransformConcat(scale, translate)), Vec2(10, 0))
        << "scale, then translate";

    // x' = 2x + 10 inverts to x = 0.5x' - 5. All these values are exact in float, so the
    // comparison can be exact too.
    EXPECT_TRUE(AffineTransformEqualToTransform(AffineTransformInvert(AffineTransformMake(2, 0, 0, 2, 10, 0)),
                                                AffineTransformMake(0.5f, 0, 0, 0.5f, -5, 0)));

    // A singular transform is not guarded.
    const AffineTransform singular = AffineTransformInvert(AffineTransformMake(1, 2, 2, 4, 0, 0));
    // The determinant is 1 * 4 - 2 * 2 = 0. The check accepts infinity as well as NaN.
    EXPECT_FALSE(std::isfinite(singular.a));

    // The new step acts in t's local frame, before t.
    const AffineTransform moved = AffineTransformTranslate(scale, 1, 0);
    // The origin moves to 1 in local coordinates and is then doubled to 2. A shift applied after
    // the scale would give 1.
    EXPECT_EQ(PointApplyAffineTransform(Vec2(0, 0), moved), Vec2(2, 0));
    const AffineTransform turned = AffineTransformRotate(translate, kPi / 2);
    // (1, 0) turns to (0, 1) and is then shifted to (10, 1). Shifting first would give (11, 0) and
    // then (0, 11).
    const Vec2 p = PointApplyAffineTransform(Vec2(1, 0), turned);
    EXPECT_NEAR(p.x, 10, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
}

TEST(AffineTransformTest, Mat4Conversions) {
    mathtest::Rng rng(44);
    for (int i = 0; i < 500; ++i) {
        const AffineTransform t = randomTransform(rng);
        float m[16];
        // The 99s reveal any element that CGAffineToGL leaves unwritten, since all sixteen are
        // compared.
        std::fill(m, m + 16, 99.0f);
        CGAffineToGL(t, m);
        // Column-major layout: (a, b) and (c, d) are the first two columns, the shift goes to
        // elements 12 and 13, and z passes through unchanged.
        const float expected[16] = {t.a, t.b, 0, 0, t.c, t.d, 0, 0, 0, 0, 1, 0, t.tx, t.ty, 0, 1};
        for (int k = 0; k < 16; ++k) {
            ASSERT_EQ(bitsOf(m[k]), bitsOf(expected[k])) << "element " << k;
        }
        // A field that GLToCGAffine failed to write would keep its 7 and break the round trip.
        AffineTransform back = AffineTransformMake(7, 7, 7, 7, 7, 7);
        GLToCGAffine(m, &back);
        ASSERT_TRUE(AffineTransformEqualToTransform(back, t)) << "round trip of " << t << " gave " << back;

        // The other twelve elements are ignored.
        Mat4 noisy(m);
        // Noise goes to every slot except 0, 1, 4, 5, 12 and 13, the ones that carry a, b, c, d,
        // tx and ty.
        for (int k : {2, 3, 6, 7, 8, 9, 10, 11, 14, 15}) {
            noisy.m[k] = rng.uniform(-9, 9);
        }
        GLToCGAffine(noisy.m, &back);
        ASSERT_TRUE(AffineTransformEqualToTransform(back, t));

        // The same transform as a Mat4 moves points the same way.
        const Vec2 p(rng.uniform(-100, 100), rng.uniform(-100, 100));
        const Vec2 viaMat = PointApplyTransform(p, Mat4(m));
        const Vec2 viaAffine = PointApplyAffineTransform(p, t);
        EXPECT_NEAR(viaMat.x, viaAffine.x, 1e-3f);
        EXPECT_NEAR(viaMat.y, viaAffine.y, 1e-3f);

        // Opposite composition orders: Concat(t1, t2) is the matrix t2 * t1.
        const AffineTransform t2 = randomTransform(rng);
        float m2[16];
        CGAffineToGL(t2, m2);
        AffineTransform fromMat;
        // In a matrix product the right operand acts first on a point, so m (from t) stands on the
        // right to act before m2.
        const Mat4 product = TransformConcat(Mat4(m2), Mat4(m));
        GLToCGAffine(product.m, &fromMat);
        // toCairo serves only as an adapter here, so that affineNear can compare two of our own
        // transforms with a tolerance.
        EXPECT_TRUE(affineNear(fromMat, toCairo(AffineTransformConcat(t, t2)), 1e-4f));
        EXPECT_TRUE(mathtest::matBitsEqual(TransformConcat(Mat4(m2), Mat4(m)), Mat4(m2) * Mat4(m)));

        // Rectangles through the Mat4: the same bounding box within rounding.
        const Rect r(rng.uniform(-50, 50), rng.uniform(-50, 50), rng.uniform(0, 20), rng.uniform(0, 20));
        const Rect a = RectApplyTransform(r, Mat4(m));
        const Rect b = RectApplyAffineTransform(r, t);
        EXPECT_NEAR(a.origin.x, b.origin.x, 1e-3f);
        EXPECT_NEAR(a.origin.y, b.origin.y, 1e-3f);
        EXPECT_NEAR(a.size.width, b.size.width, 1e-3f);
        EXPECT_NEAR(a.size.height, b.size.height, 1e-3f);
    }
    // A perspective Mat4 is applied without the division by w.
    Mat4 m;
    // Element 3 feeds x into w, so the point (2, 3) gets w = 2 + 1 = 3. Dividing by it would give
    // (2/3, 1).
    m.m[3] = 1;
    EXPECT_EQ(PointApplyTransform(Vec2(2, 3), m), Vec2(2, 3));
}

} // namespace
