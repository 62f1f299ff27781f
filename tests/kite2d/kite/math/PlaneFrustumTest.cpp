// Plane and Frustum: the documented plane cases, the six planes of GLM-built
// cameras checked against the frustum corners GLM unprojects, and the box
// tests against a brute-force clip-space test of every corner.
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "MathTestUtil.h"
#include "kite/math/Frustum.h"

using namespace kite2d;
using mathtest::fromGlm;
using mathtest::toGlm;

namespace {

// Stands in for the scene graph's camera: all the frustum asks of it.
class FakeCamera {
public:
    explicit FakeCamera(const glm::mat4& viewProjection) : _viewProjection(fromGlm(viewProjection)) {}
    const Mat4& getViewProjectionMatrix() const {
        ++calls;
        return _viewProjection;
    }
    mutable int calls = 0;

private:
    Mat4 _viewProjection;
};

TEST(PlaneTest, DocumentedCases) {
    const Plane dflt;
    EXPECT_EQ(dflt.getNormal(), Vec3(0, 0, 1));
    EXPECT_EQ(dflt.getDist(), 0);

    const Plane p(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0));
    EXPECT_EQ(p.getNormal(), Vec3(0, 0, 1)) << "counter-clockwise seen from the front";
    EXPECT_EQ(p.getDist(), 0);
    EXPECT_EQ(p.getSide(Vec3(0, 0, 5)), PlaneSide::FRONT);
    EXPECT_EQ(p.getSide(Vec3(0, 0, -5)), PlaneSide::BEHIND);
    EXPECT_EQ(p.getSide(Vec3(3, 3, 0)), PlaneSide::ON_PLANE);
    EXPECT_EQ(p.dist2Plane(Vec3(7, 8, -2.5f)), -2.5f);

    const Plane scaled(Vec3(0, 0, 2), 4.0f);
    EXPECT_EQ(scaled.getNormal(), Vec3(0, 0, 1)) << "the equation is scaled, not just the normal";
    EXPECT_EQ(scaled.getDist(), 2);

    const Plane throughPoint(Vec3(0, 3, 0), Vec3(5, 2, 9));
    EXPECT_EQ(throughPoint.getNormal(), Vec3(0, 1, 0));
    EXPECT_EQ(throughPoint.getDist(), 2);
    EXPECT_EQ(throughPoint.getSide(Vec3(-4, 2, 100)), PlaneSide::ON_PLANE);

    // A zero normal gives a plane every point lies on, not NaN fields.
    const Plane degenerate(Vec3(0, 0, 0), 3.0f);
    EXPECT_EQ(degenerate.getSide(Vec3(1, 2, 3)), PlaneSide::ON_PLANE);
    EXPECT_FALSE(std::isnan(degenerate.getDist()));

    static_assert(sizeof(PlaneSide) == 4, "a 32-bit enumeration");
    EXPECT_EQ(static_cast<int>(PlaneSide::ON_PLANE), 0);
    EXPECT_EQ(static_cast<int>(PlaneSide::FRONT), 1);
    EXPECT_EQ(static_cast<int>(PlaneSide::BEHIND), 2);
}

TEST(PlaneTest, ThreePointPlanesMatchGlm) {
    mathtest::Rng rng(51);
    for (int i = 0; i < 300; ++i) {
        const Vec3 a = rng.vec3(-10, 10);
        const Vec3 b = rng.vec3(-10, 10);
        const Vec3 c = rng.vec3(-10, 10);
        const Plane p(a, b, c);
        const glm::vec3 n = glm::normalize(glm::cross(toGlm(b - a), toGlm(c - b)));
        EXPECT_TRUE(mathtest::vecNear(p.getNormal(), n, 1e-4f));
        for (const Vec3& v : {a, b, c}) {
            EXPECT_NEAR(p.dist2Plane(v), 0, 1e-4f) << "the three points lie on it";
        }
        const Vec3 q = rng.vec3(-10, 10);
        EXPECT_NEAR(p.dist2Plane(q), glm::dot(n, toGlm(q - a)), 1e-3f);
    }
}

// A camera's view-projection (projection * view) built by GLM.
glm::mat4 perspectiveCamera(float fovDegrees, float aspect, float zNear, float zFar, glm::vec3 eye, glm::vec3 target) {
    return glm::perspectiveRH_NO(glm::radians(fovDegrees), aspect, zNear, zFar) *
           glm::lookAtRH(eye, target, glm::vec3(0, 1, 0));
}

TEST(FrustumTest, PlanesPassThroughTheCornersGlmUnprojects) {
    const glm::mat4 cameras[] = {
        perspectiveCamera(60, 16.0f / 9, 0.5f, 200, {0, 0, 10}, {0, 0, 0}),
        perspectiveCamera(35, 1, 1, 50, {5, -3, 8}, {1, 2, -4}),
        glm::orthoRH_NO(-20.0f, 30.0f, -10.0f, 15.0f, 1.0f, 100.0f) *
            glm::lookAtRH(glm::vec3(3, 4, 20), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0)),
    };
    for (const glm::mat4& vp : cameras) {
        FakeCamera camera(vp);
        Frustum f;
        EXPECT_TRUE(f.initFrustum(&camera));
        EXPECT_EQ(camera.calls, 1);
        EXPECT_TRUE(f.isInitialized());
        const glm::mat4 inv = glm::inverse(vp);
        // Every NDC corner lies on exactly the three planes it touches and
        // behind the other three; every normal points out of the volume.
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 ndc(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
            const glm::vec4 h = inv * glm::vec4(ndc, 1);
            const Vec3 world(h.x / h.w, h.y / h.w, h.z / h.w);
            const bool on[6] = {ndc.x<0, ndc.x> 0, ndc.y<0, ndc.y> 0, ndc.z<0, ndc.z> 0};
            for (int i = 0; i < 6; ++i) {
                const float d = f.getPlane(static_cast<Frustum::PlaneIndex>(i)).dist2Plane(world);
                const float scale = std::fmax(1.0f, world.length());
                if (on[i]) {
                    EXPECT_NEAR(d, 0, 2e-4f * scale) << "corner " << corner << " plane " << i;
                } else {
                    EXPECT_LT(d, 0) << "corner " << corner << " plane " << i;
                }
            }
        }
        // The centre of the volume is behind every plane.
        const glm::vec4 c = inv * glm::vec4(0, 0, 0, 1);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(f.getPlane(static_cast<Frustum::PlaneIndex>(i)).getSide(Vec3(c.x / c.w, c.y / c.w, c.z / c.w)),
                      PlaneSide::BEHIND)
                << "plane " << i;
        }
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(f.getPlane(static_cast<Frustum::PlaneIndex>(i)).getNormal().length(), 1, 1e-6f);
        }
    }
}

// Brute force: the box is outside when all eight corners are beyond one and
// the same clip plane (x > w, x < -w, ...); margin tells how far from a tie.
bool outsideByCorners(const glm::mat4& vp, const std::vector<glm::vec3>& corners, int planes, float* margin) {
    *margin = INFINITY;
    bool outside = false;
    for (int i = 0; i < planes; ++i) {
        float worst = INFINITY; // the smallest excess over the plane
        for (const glm::vec3& c : corners) {
            const glm::vec4 h = vp * glm::vec4(c, 1);
            const float coord = h[i / 2];
            const float excess = (i % 2 == 0) ? (-h.w - coord) : (coord - h.w);
            worst = std::fmin(worst, excess / std::fmax(1.0f, std::fabs(h.w)));
        }
        *margin = std::fmin(*margin, std::fabs(worst));
        outside = outside || worst > 0;
    }
    return outside;
}

TEST(FrustumTest, BoxesAgreeWithACornerByCornerClipTest) {
    mathtest::Rng rng(53);
    const glm::mat4 vp = perspectiveCamera(50, 4.0f / 3, 1, 60, {2, 1, 25}, {0, 0, 0});
    FakeCamera camera(vp);
    Frustum f;
    f.initFrustum(&camera);
    int outsideCount = 0;
    int insideCount = 0;
    for (int i = 0; i < 5000; ++i) {
        const Vec3 center = rng.vec3(-40, 40);
        const Vec3 half(rng.uniform(0.1f, 6), rng.uniform(0.1f, 6), rng.uniform(0.1f, 6));
        const AABB box(center - half, center + half);
        std::vector<glm::vec3> corners;
        for (int k = 0; k < 8; ++k) {
            corners.emplace_back(k & 1 ? box._max.x : box._min.x, k & 2 ? box._max.y : box._min.y,
                                 k & 4 ? box._max.z : box._min.z);
        }
        for (bool clipZ : {true, false}) {
            f.setClipZ(clipZ);
            float margin = 0;
            const bool expected = outsideByCorners(vp, corners, clipZ ? 6 : 4, &margin);
            if (margin < 1e-4f) {
                continue;
            }
            ASSERT_EQ(f.isOutOfFrustum(box), expected) << "box " << box._min << ".." << box._max << " clip-z " << clipZ;
            (expected ? outsideCount : insideCount)++;

            // The same box as an OBB with the world axes.
            const OBB obb(center, Vec3::UNIT_X, Vec3::UNIT_Y, Vec3::UNIT_Z, half);
            ASSERT_EQ(f.isOutOfFrustum(obb), expected) << "as an OBB";
        }
    }
    EXPECT_GT(outsideCount, 1000);
    EXPECT_GT(insideCount, 500);
}

TEST(FrustumTest, OrientedBoxesAgreeWithACornerByCornerClipTest) {
    mathtest::Rng rng(54);
    const glm::mat4 vp = perspectiveCamera(70, 1.5f, 0.5f, 80, {-4, 6, 30}, {1, -1, 0});
    FakeCamera camera(vp);
    Frustum f;
    f.initFrustum(&camera);
    int compared = 0;
    for (int i = 0; i < 5000; ++i) {
        const glm::mat3 r = glm::mat3_cast(toGlm(rng.unitQuat()));
        const Vec3 axes[3] = {Vec3(r[0].x, r[0].y, r[0].z), Vec3(r[1].x, r[1].y, r[1].z), Vec3(r[2].x, r[2].y, r[2].z)};
        const Vec3 center = rng.vec3(-50, 50);
        const Vec3 extents(rng.uniform(0.1f, 8), rng.uniform(0.1f, 8), rng.uniform(0.1f, 8));
        const OBB obb(center, axes[0], axes[1], axes[2], extents);
        std::vector<glm::vec3> corners;
        for (int k = 0; k < 8; ++k) {
            glm::vec3 c = toGlm(center);
            c += toGlm(axes[0] * extents.x) * (k & 1 ? 1.0f : -1.0f);
            c += toGlm(axes[1] * extents.y) * (k & 2 ? 1.0f : -1.0f);
            c += toGlm(axes[2] * extents.z) * (k & 4 ? 1.0f : -1.0f);
            corners.push_back(c);
        }
        float margin = 0;
        const bool expected = outsideByCorners(vp, corners, 6, &margin);
        if (margin < 1e-4f) {
            continue;
        }
        ++compared;
        ASSERT_EQ(f.isOutOfFrustum(obb), expected) << "centre " << center << " extents " << extents;
    }
    EXPECT_GT(compared, 4500);
}

TEST(FrustumTest, UninitialisedClipZAndTouchingBoxes) {
    // Power-of-two extents keep the planes exact: x = -8 and x = 8, y = -4
    // and y = 4, z = -1 (near) and z = -33 (far), looking down -Z.
    const glm::mat4 vp = glm::orthoRH_NO(-8.0f, 8.0f, -4.0f, 4.0f, 1.0f, 33.0f);
    FakeCamera camera(vp);

    Frustum fresh;
    EXPECT_FALSE(fresh.isInitialized());
    EXPECT_TRUE(fresh.isClipZ());
    const AABB far(Vec3(1000, 1000, 1000), Vec3(1001, 1001, 1001));
    EXPECT_FALSE(fresh.isOutOfFrustum(far)) << "never initialised: nothing is outside";
    EXPECT_FALSE(fresh.isOutOfFrustum(OBB(Vec3(1000, 0, 0), Vec3::UNIT_X, Vec3::UNIT_Y, Vec3::UNIT_Z, Vec3::ONE)));

    Frustum f;
    f.initFrustum(&camera);
    EXPECT_TRUE(f.isOutOfFrustum(far));

    const AABB beyondFar(Vec3(-1, -1, -50), Vec3(1, 1, -40));
    EXPECT_TRUE(f.isOutOfFrustum(beyondFar)) << "clip-z on";
    f.setClipZ(false);
    EXPECT_FALSE(f.isOutOfFrustum(beyondFar)) << "clip-z off: only the side planes";
    const AABB behindCamera(Vec3(-1, -1, 5), Vec3(1, 1, 6));
    EXPECT_FALSE(f.isOutOfFrustum(behindCamera));
    f.setClipZ(true);
    EXPECT_TRUE(f.isOutOfFrustum(behindCamera));

    // Touching a side plane from outside: its nearest corner exactly on it.
    const AABB touchingLeft(Vec3(-12, -1, -10), Vec3(-8, 1, -5));
    EXPECT_EQ(f.getPlane(Frustum::LEFT).dist2Plane(Vec3(-8, 0, -7)), 0.0f);
    EXPECT_FALSE(f.isOutOfFrustum(touchingLeft));
    const AABB justOutsideLeft(Vec3(-12, -1, -10), Vec3(std::nextafter(-8.0f, -9.0f), 1, -5));
    EXPECT_TRUE(f.isOutOfFrustum(justOutsideLeft));
    const AABB touchingTop(Vec3(-1, 4, -10), Vec3(1, 9, -5));
    EXPECT_FALSE(f.isOutOfFrustum(touchingTop));
    const OBB touchingRight(Vec3(10, 0, -7), Vec3::UNIT_X, Vec3::UNIT_Y, Vec3::UNIT_Z, Vec3(2, 1, 1));
    EXPECT_FALSE(f.isOutOfFrustum(touchingRight));

    // Outside two planes at once beyond a corner, yet not wholly outside
    // either alone: the view turned by 45 degrees about Z makes the volume a
    // diamond |x| + |y| <= sqrt(2), and a box just above its top vertex
    // crosses both edge lines. The test is conservative and keeps it.
    FakeCamera turned(glm::orthoRH_NO(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 33.0f) *
                      glm::rotate(glm::mat4(1), 0.78539816f, glm::vec3(0, 0, 1)));
    Frustum diamond;
    diamond.initFrustum(&turned);
    const AABB aboveTheVertex(Vec3(-0.3f, 1.5f, -10), Vec3(0.3f, 1.9f, -5));
    EXPECT_FALSE(diamond.isOutOfFrustum(aboveTheVertex));
    const AABB farAbove(Vec3(-0.3f, 3.0f, -10), Vec3(0.3f, 3.4f, -5));
    EXPECT_TRUE(diamond.isOutOfFrustum(farAbove));

    // Rebuilding replaces the planes.
    FakeCamera moved(glm::orthoRH_NO(992.0f, 1008.0f, 996.0f, 1004.0f, -1001.0f, -999.0f));
    f.initFrustum(&moved);
    EXPECT_FALSE(f.isOutOfFrustum(far));
}

} // namespace
