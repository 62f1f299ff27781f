// Camera actions: the installed additional transform against GLM's lookAt
// pivoted on the anchor, the orbit's eye on its sphere, spherical
// coordinates of the eye, values taken from the eye when given as NaN, and
// clones and reverses.

#include "kite/2d/ActionCamera.h"
#include "kite/2d/ActionReverseTime.h"

#include "ActionPathSupport.h"
#include "ActionTestSupport.h"
#include "GlmOracle.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using namespace kite2d;
using kitetest::ActionUnitTest;
using kitetest::near;
using nodetest::matrixNear;
using nodetest::toGlm;

namespace {

// Passed to OrbitCamera::create in a starting-value slot, it asks the action to work that value
// out from the eye it has when it starts. Any ordinary number, zero included, is taken as given.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The eye in units of FLT_EPSILON, for readable comparisons.
Vec3 inEpsilons(const Vec3& eye) { return eye / FLT_EPSILON; }

// Changes only the vector type, so that glm::lookAt can act as the independent reference for the
// camera matrix.
glm::vec3 g(const Vec3& v) { return glm::vec3(v.x, v.y, v.z); }

// What the node's transform must be: its own, then translate(a) × lookAt ×
// translate(−a).
glm::mat4 expectedTransform(const Mat4& own, const Vec2& anchor, const Vec3& eye, const Vec3& center, const Vec3& up) {
    // With column vectors the rightmost factor acts first: `back` brings the anchor to the origin,
    // lookAt turns the node around it, `pivot` moves it out again, and the node's own transform
    // comes last. Swapping `pivot` and `back` would turn the node around a different point
    // whenever the anchor is not zero.
    glm::mat4 pivot = glm::translate(glm::mat4(1.0f), glm::vec3(anchor.x, anchor.y, 0.0f));
    glm::mat4 back = glm::translate(glm::mat4(1.0f), glm::vec3(-anchor.x, -anchor.y, 0.0f));
    return toGlm(own) * pivot * glm::lookAt(g(eye), g(center), g(up)) * back;
}

using CameraActionTest = ActionUnitTest;

TEST_F(CameraActionTest, AQuarterOrbitLooksAtTheNodeFromItsSide) {
    // Read before the action starts, because the expected product needs the transform without any
    // camera in it.
    const Mat4 own = target->getNodeToParentTransform();
    // After the duration the arguments come in pairs of start and change: radius 1 + 0, first
    // angle 0° + 90°, second angle 0° + 0°. Halfway the first angle is 45°, so the eye is at (sin
    // 45°, 0, cos 45°), about (0.707, 0, 0.707) epsilons.
    OrbitCamera* orbit = OrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0.0f);
    orbit->startWithTarget(target);
    orbit->update(0.0f);
    EXPECT_TRUE(near(inEpsilons(orbit->getEye()), Vec3(0, 0, 1)));
    orbit->update(0.5f);
    EXPECT_TRUE(near(inEpsilons(orbit->getEye()), Vec3(std::sqrt(0.5f), 0, std::sqrt(0.5f))));
    orbit->update(1.0f);
    EXPECT_TRUE(near(inEpsilons(orbit->getEye()), Vec3(1, 0, 0)));
    EXPECT_TRUE(matrixNear(target->getNodeToParentTransform(),
                           expectedTransform(own, Vec2::ZERO, orbit->getEye(), Vec3::ZERO, Vec3(0, 1, 0))));

    // Edge-on: the node's x axis now points along the view direction.
    Vec3 edge;
    // The fourth argument, w = 1, makes this a point, so translation counts too. Seen from +x,
    // (100, 0, 0) lands at about (0, 0, 100): its whole length has gone into depth, which leaves x
    // and y near zero.
    target->getNodeToParentTransform().transformVector(100, 0, 0, 1, &edge);
    EXPECT_NEAR(edge.x, 0.0f, 1e-3f);
    EXPECT_NEAR(edge.y, 0.0f, 1e-3f);
}

TEST_F(CameraActionTest, TheLookAtPivotsOnTheAnchorPoint) {
    // Size and anchor give the pivot used below: (0.5 × 100, 0.5 × 50) = (50, 25) in the node's
    // own space. The position is where that point lies in the parent.
    target->setContentSize(Size(100, 50));
    target->setAnchorPoint(Vec2(0.5f, 0.5f));
    target->setPosition(Vec2(200, 100));
    const Mat4 own = target->getNodeToParentTransform();
    OrbitCamera* orbit = OrbitCamera::create(2.0f, 1.0f, 0.0f, 30.0f, 45.0f, 20.0f, 90.0f);
    orbit->startWithTarget(target);
    // `own` is read once and serves all three times, so each update must replace the earlier
    // camera transform. If updates piled up, the second pass would already differ.
    for (float t : {0.0f, 0.4f, 1.0f}) {
        SCOPED_TRACE("t = " + std::to_string(t));
        orbit->update(t);
        EXPECT_TRUE(matrixNear(target->getNodeToParentTransform(),
                               expectedTransform(own, Vec2(50, 25), orbit->getEye(), Vec3::ZERO, Vec3(0, 1, 0))));
    }
    // The anchor itself stays put in the parent.
    Vec3 anchor;
    // (50, 25) is the anchor in node space and must still land on the node's position, (200, 100).
    // The tolerance also takes in the eye's tiny distance along z.
    target->getNodeToParentTransform().transformVector(50, 25, 0, 1, &anchor);
    EXPECT_TRUE(near(anchor, Vec3(200, 100, 0), 1e-3f));

    // A set vector is installed at once, and the transform outlives the action.
    orbit->setUp(Vec3(1, 0, 0));
    // No update runs between setUp and this check, so the setter itself must have rebuilt the
    // node's transform.
    EXPECT_TRUE(matrixNear(target->getNodeToParentTransform(),
                           expectedTransform(own, Vec2(50, 25), orbit->getEye(), Vec3::ZERO, Vec3(1, 0, 0))));
    orbit->stop();
    // Taken after stop and before restore, so the exact comparison below (tolerance 0) isolates
    // restore: it resets the action's vectors but must not touch the matrix on the node.
    const Mat4 installed = target->getNodeToParentTransform();
    orbit->restore();
    EXPECT_EQ(orbit->getUp(), Vec3(0, 1, 0));
    EXPECT_EQ(orbit->getEye(), Vec3(0, 0, FLT_EPSILON));
    EXPECT_TRUE(matrixNear(target->getNodeToParentTransform(), toGlm(installed), 0.0f)) << "restore leaves the node";
}

TEST_F(CameraActionTest, SphericalCoordinatesOfTheEye) {
    // Expected angles are in radians, while OrbitCamera::create takes degrees.
    struct Case {
        Vec3 eyeInEpsilons;
        float radius, zenith, azimuth;
    };
    const float pi = 3.1415927f;
    // For (3, 4, 0) the radius is √(9 + 16) = 5, the zenith is acos(0 / 5) = π/2 and the azimuth
    // is asin(4 / 5). asin alone cannot tell x = 3 from x = −3, so a negative x needs π minus that
    // angle. On the z axis the x-y length s is 0 and y / s would have no value.
    const Case cases[] = {
        {{0, 0, 1}, 1.0f, 0.0f, 0.0f}, // the default eye; s = 0 is replaced
        {{3, 4, 0}, 5.0f, pi / 2, std::asin(0.8f)},
        {{-3, 4, 0}, 5.0f, pi / 2, pi - std::asin(0.8f)}, // behind: the other side of the circle
        {{0, 0, -2}, 2.0f, pi, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("eye " + kitetest::text(c.eyeInEpsilons));
        OrbitCamera* orbit = OrbitCamera::create(1.0f, 0, 0, 0, 0, 0, 0);
        // The eye is stored in real units but the radius is reported in epsilons: an eye 5 ×
        // FLT_EPSILON away must give 5.
        orbit->setEye(c.eyeInEpsilons * FLT_EPSILON);
        float radius = 0, zenith = 0, azimuth = 0;
        orbit->sphericalRadius(&radius, &zenith, &azimuth);
        EXPECT_NEAR(radius, c.radius, 1e-4f);
        EXPECT_NEAR(zenith, c.zenith, 1e-5f);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-5f);
    }
}

TEST_F(CameraActionTest, NaNValuesAreTakenFromTheEyeAtStart) {
    // Only the three starting values are NaN; the changes are plain numbers, and of these only the
    // radius change is not zero.
    OrbitCamera* orbit = OrbitCamera::create(1.0f, kNaN, 1.0f, kNaN, 0.0f, kNaN, 0.0f);
    // The eye has to be set before startWithTarget, since that is when the NaN values are filled
    // in.
    orbit->setEye(Vec3(0, 1, 1) * FLT_EPSILON); // radius √2, zenith 45°, azimuth 90°
    orbit->startWithTarget(target);
    orbit->update(0.0f);
    EXPECT_TRUE(near(inEpsilons(orbit->getEye()), Vec3(0, 1, 1)));
    orbit->update(1.0f); // the radius grew by 1
    // The angles stay put, so y and z share the new radius equally: 2.414 × 0.707 is about 1.707
    // epsilons each.
    const float r = std::sqrt(2.0f) + 1.0f;
    EXPECT_TRUE(near(inEpsilons(orbit->getEye()), Vec3(0, r * std::sqrt(0.5f), r * std::sqrt(0.5f))));

    // Numbers given stay what they are.
    OrbitCamera* fixed = OrbitCamera::create(1.0f, 2.0f, 0.0f, 90.0f, 0.0f, kNaN, 0.0f);
    fixed->setEye(Vec3(0, -1, 0) * FLT_EPSILON); // azimuth −90°
    fixed->startWithTarget(target);
    fixed->update(0.0f);
    EXPECT_TRUE(near(inEpsilons(fixed->getEye()), Vec3(0, -2, 0)));
}

TEST_F(CameraActionTest, ClonesAndReverses) {
    // Needed by the last matrix check. By then `twin` has put its own camera on the same target,
    // so a reading taken there would no longer be the plain transform.
    const Mat4 own = target->getNodeToParentTransform();
    ActionCamera* bare = OrbitCamera::create(3.0f, 1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0.0f);
    // An eye unlike the default lets the checks below tell a fresh camera from one that copied its
    // source.
    bare->setEye(Vec3(5, 5, 5));
    // The qualified name bypasses virtual dispatch and runs the base class's clone on an orbit.
    // The result is a plain camera with default vectors and no duration.
    ActionCamera* copy = bare->ActionCamera::clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.0f);
    EXPECT_EQ(copy->getEye(), Vec3(0, 0, FLT_EPSILON));
    EXPECT_EQ(copy->getCenter(), Vec3::ZERO);
    EXPECT_EQ(copy->getUp(), Vec3(0, 1, 0));
    EXPECT_EQ(dynamic_cast<OrbitCamera*>(copy), nullptr);

    OrbitCamera* orbit = OrbitCamera::create(3.0f, 1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0.0f);
    OrbitCamera* twin = orbit->clone();
    EXPECT_FLOAT_EQ(twin->getDuration(), 3.0f);
    twin->startWithTarget(target);
    twin->update(1.0f);
    EXPECT_TRUE(near(inEpsilons(twin->getEye()), Vec3(1, 0, 0)));

    // Time runs backwards in the wrapper, so its progress 0 is the orbit's progress 1, with the
    // eye at (1, 0, 0) epsilons. The orbit keeps its default eye afterwards, so what gets driven
    // must be a copy.
    ActionInterval* back = orbit->reverse();
    ASSERT_NE(dynamic_cast<ReverseTime*>(back), nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), 3.0f);
    back->startWithTarget(target);
    back->update(0.0f); // the orbit's end
    EXPECT_TRUE(matrixNear(target->getNodeToParentTransform(),
                           expectedTransform(own, Vec2::ZERO, Vec3(FLT_EPSILON, 0, 0), Vec3::ZERO, Vec3(0, 1, 0))));
    EXPECT_EQ(orbit->getEye(), Vec3(0, 0, FLT_EPSILON)) << "the reversed action itself is untouched";
}

} // namespace
