// Cameras against GLM: the default 2D and 3D cameras and the two factories,
// the view taken from the camera's place in the tree, projecting and
// unprojecting points, depth and frustum queries; and the camera's part in
// its scene's camera list.

#include "kite/2d/Camera.h"
#include "kite/2d/Scene.h"
#include "kite/math/AABB.h"

#include "GlmOracle.h"
#include "NodeTestSupport.h"

#include <gtest/gtest.h>

using namespace kite2d;
using namespace nodetest;

namespace {

// Checks a camera's matrices and point conversions against the same matrices built with GLM, and a
// scene's camera list against the order in which cameras enter, change depth and leave. Tests of
// the default cameras go through make(), which sets the Director's projection first, because
// Camera::create() takes its projection, place and depth from it. The other tests use the
// factories, whose parameters do not come from the window, and hold those cameras themselves.
// Expected window coordinates assume the 1280 x 720 view set in the constructor, which the GLM
// viewport repeats.
class CameraTest : public DirectorTest {
protected:
    CameraTest() { viewSize = Size(1280, 720); }

    // The returned pointer is borrowed: the fixture keeps the reference until TearDown, so a test
    // may call this repeatedly and still use the earlier cameras.
    Camera* make(Director::Projection projection) {
        director->setProjection(projection);
        cameras.emplace_back(retained(Camera::create()));
        return cameras.back().get();
    }
    void TearDown() override {
        // Cameras are released before the base class takes down its own part of the fixture.
        cameras.clear();
        DirectorTest::TearDown();
    }
    // Nodes are reference counted, so the unique_ptr gives back the one reference that retained()
    // left with it instead of deleting the node.
    struct Release {
        void operator()(Node* node) const { node->release(); }
    };
    std::vector<std::unique_ptr<Camera, Release>> cameras;
    // x, y, width and height as GLM's project and unProject want them; the size has to match
    // viewSize.
    const glm::vec4 viewport{0, 0, 1280, 720};
};

TEST_F(CameraTest, TheDefault2DCameraIsAnOrthographicWindow) {
    Camera* camera = make(Director::Projection::_2D);
    EXPECT_TRUE(matrixNear(camera->getProjectionMatrix(), glm::ortho(0.0f, 1280.0f, 0.0f, 720.0f, -1024.0f, 1024.0f)));
    EXPECT_TRUE(matrixNear(camera->getViewMatrix(), glm::mat4(1.0f)));
    EXPECT_EQ(camera->getDepth(), 0);
    // The order moves with the depth: 32512 here at depth 0, 32511 for the factories' cameras at
    // depth -1.
    EXPECT_EQ(camera->getRenderOrder(), 32512);
    EXPECT_FLOAT_EQ(camera->getZoomX(), 1280);
    EXPECT_FLOAT_EQ(camera->getZoomY(), 720);
    EXPECT_FLOAT_EQ(camera->getNearPlane(), -1024);
    EXPECT_EQ(camera->getCameraFlag(), 1);

    // Window points land on themselves in the world.
    for (const Vec3 point : {Vec3(0, 0, -1), Vec3(640, 360, -1), Vec3(1279, 3, -1)}) {
        // The window z of -1 lies outside the usual 0 to 1 depth range. That does no harm under an
        // orthographic projection, where x and y do not depend on depth, so only those two are
        // compared.
        const Vec3 world = camera->unprojectGL(point);
        EXPECT_NEAR(world.x, point.x, 1e-2f);
        EXPECT_NEAR(world.y, point.y, 1e-2f);
        const Vec2 back = camera->projectGL(world);
        EXPECT_NEAR(back.x, point.x, 1e-2f);
        EXPECT_NEAR(back.y, point.y, 1e-2f);
    }
}

TEST_F(CameraTest, TheDefault3DCameraLooksAtTheWindowCentreFromTheEyeDistance) {
    Camera* camera = make(Director::Projection::_3D);
    const float zEye = director->getZEye();
    const glm::vec3 eye(640, 360, zEye);
    const glm::vec3 centre(640, 360, 0);
    // The far plane lies half the window's height (360) beyond the z = 0 plane the camera looks
    // at.
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1280.0f / 720.0f, 10.0f, zEye + 360.0f);
    const glm::mat4 view = glm::lookAt(eye, centre, glm::vec3(0, 1, 0));
    EXPECT_TRUE(matrixNear(camera->getProjectionMatrix(), projection));
    // The tolerance is wider because the view's translation holds values in the hundreds, such as
    // -640 and -360.
    EXPECT_TRUE(matrixNear(camera->getViewMatrix(), view, 1e-3f));
    EXPECT_TRUE(matrixNear(camera->getViewProjectionMatrix(), projection * view, 1e-3f));
    EXPECT_TRUE(vecNear(camera->getPosition3D(), eye));
    EXPECT_EQ(camera->getRenderOrder(), 32512);
}

TEST_F(CameraTest, TheFactoriesKeepDepthMinusOne) {
    Owned<Camera> perspective(retained(Camera::createPerspective(60, 1.5f, 1, 1000)));
    EXPECT_TRUE(
        matrixNear(perspective->getProjectionMatrix(), glm::perspective(glm::radians(60.0f), 1.5f, 1.0f, 1000.0f)));
    EXPECT_EQ(perspective->getDepth(), -1);
    EXPECT_EQ(perspective->getRenderOrder(), 32511);
    EXPECT_FLOAT_EQ(perspective->getFieldOfView(), 60);
    EXPECT_FLOAT_EQ(perspective->getAspectRatio(), 1.5f);

    Owned<Camera> orthographic(retained(Camera::createOrthographic(300, 200, 1, 100)));
    EXPECT_TRUE(matrixNear(orthographic->getProjectionMatrix(), glm::ortho(0.0f, 300.0f, 0.0f, 200.0f, 1.0f, 100.0f)));
    EXPECT_EQ(orthographic->getRenderOrder(), 32511);
}

TEST_F(CameraTest, ACustomProjectionLeavesTheCameraUntouched) {
    // Even with no projection to set up, create() leaves the depth at 0, not at the factories' -1.
    Camera* camera = make(Director::Projection::CUSTOM);
    EXPECT_TRUE(matrixNear(camera->getProjectionMatrix(), glm::mat4(1.0f)));
    EXPECT_EQ(camera->getDepth(), 0);
}

TEST_F(CameraTest, ProjectingAgreesWithGlmAndProjectFlipsY) {
    Camera* camera = make(Director::Projection::_3D);
    const glm::mat4 view = toGlm(camera->getViewMatrix());
    const glm::mat4 projection = toGlm(camera->getProjectionMatrix());

    // The centre is its own mirror image (720 - 360 = 360), so both directions of y must give the
    // same answer here.
    const Vec2 centre = camera->projectGL(Vec3(640, 360, 0));
    EXPECT_NEAR(centre.x, 640, 1e-2f);
    EXPECT_NEAR(centre.y, 360, 1e-2f);
    const Vec2 centreDown = camera->project(Vec3(640, 360, 0));
    EXPECT_NEAR(centreDown.x, 640, 1e-2f);
    EXPECT_NEAR(centreDown.y, 360, 1e-2f);
    // A point above the centre tells the two apart: projectGL counts y up from the bottom and
    // gives more than 360, project counts down from the top and gives less.
    EXPECT_LT(camera->project(Vec3(640, 500, 0)).y, camera->projectGL(Vec3(640, 500, 0)).y);

    for (const Vec3 point : {Vec3(0, 0, 0), Vec3(100, 650, 40), Vec3(1200, 30, -200), Vec3(700, 300, 120)}) {
        SCOPED_TRACE(std::to_string(point.x) + ", " + std::to_string(point.y) + ", " + std::to_string(point.z));
        const glm::vec3 expected = glm::project(glm::vec3(point.x, point.y, point.z), view, projection, viewport);
        const Vec2 gl = camera->projectGL(point);
        EXPECT_NEAR(gl.x, expected.x, 1e-2f);
        EXPECT_NEAR(gl.y, expected.y, 1e-2f);
        const Vec2 down = camera->project(point);
        EXPECT_NEAR(down.x, expected.x, 1e-2f);
        EXPECT_NEAR(down.y, 720 - expected.y, 1e-2f);
    }
}

TEST_F(CameraTest, UnprojectingAgreesWithGlm) {
    for (Director::Projection kind : {Director::Projection::_2D, Director::Projection::_3D}) {
        Camera* camera = make(kind);
        // The default 2D view is the identity, so the camera is moved to make the view matrix
        // matter in the result.
        camera->setPosition3D(camera->getPosition3D() + Vec3(30, -20, 0));
        const glm::mat4 view = toGlm(camera->getViewMatrix());
        const glm::mat4 projection = toGlm(camera->getProjectionMatrix());
        for (const Vec3 window : {Vec3(0, 0, 0), Vec3(640, 360, 0.5f), Vec3(17, 700, 1), Vec3(1000, 99, 0.25f)}) {
            SCOPED_TRACE(std::to_string(window.x) + ", " + std::to_string(window.y) + ", " + std::to_string(window.z));
            // Window z runs from 0 at the near plane to 1 at the far plane.
            const glm::vec3 up = glm::unProject(glm::vec3(window.x, window.y, window.z), view, projection, viewport);
            EXPECT_TRUE(vecNear(camera->unprojectGL(window), up, 2e-3f));
            // unproject takes y from the top, so window y 700 is GL's y 20.
            const glm::vec3 flipped =
                glm::unProject(glm::vec3(window.x, 720 - window.y, window.z), view, projection, viewport);
            EXPECT_TRUE(vecNear(camera->unproject(window), flipped, 2e-3f));
            // A viewport of its own size.
            Vec3 small;
            // The same window point means another place in a smaller viewport: (640, 360) is the
            // centre of the full view but the top right corner of this one.
            camera->unprojectGL(Size(640, 360), &window, &small);
            const glm::vec3 halfSize =
                glm::unProject(glm::vec3(window.x, window.y, window.z), view, projection, glm::vec4(0, 0, 640, 360));
            EXPECT_TRUE(vecNear(small, halfSize, 2e-3f));
        }
    }
}

TEST_F(CameraTest, TheViewFollowsTheCamerasPlaceInTheTree) {
    Owned<Camera> camera(retained(Camera::createPerspective(45, 1, 1, 500)));
    Owned<RecordingNode> rig(newNode("rig"));
    rig->addChild(camera.get());
    rig->setPosition(100, 50);
    rig->setRotation(10);
    camera->setPosition3D(Vec3(5, 5, 80));
    camera->lookAt(Vec3(0, 0, 0));
    const glm::mat4 world = toGlm(camera->getNodeToWorldTransform());
    EXPECT_TRUE(matrixNear(camera->getViewMatrix(), glm::inverse(world), 1e-3f));
    // lookAt turns the camera as GLM's look-at in the parent's space.
    EXPECT_TRUE(matrixNear(camera->getNodeToParentTransform(),
                           glm::inverse(glm::lookAt(glm::vec3(5, 5, 80), glm::vec3(0), glm::vec3(0, 1, 0))), 1e-3f));

    // Only the parent moves. The view-projection was not asked for before this, but the view was,
    // so a view kept from the earlier call would show here.
    rig->setPosition(-40, 0);
    const glm::mat4 moved = toGlm(camera->getNodeToWorldTransform());
    EXPECT_TRUE(matrixNear(camera->getViewProjectionMatrix(),
                           toGlm(camera->getProjectionMatrix()) * glm::inverse(moved), 1e-3f))
        << "the view-projection follows a moved parent";
}

TEST_F(CameraTest, AnAdditionalProjectionReachesTheViewProjection) {
    Owned<Camera> camera(retained(Camera::createOrthographic(100, 100, -1, 1)));
    // Taken before the extra matrix is set, so the last check also proves that the product is
    // worked out anew.
    const glm::mat4 before = toGlm(camera->getViewProjectionMatrix());
    const glm::mat4 extra = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 2, 1));
    camera->setAdditionalProjection(Mat4(glm::value_ptr(extra)));
    // The extra matrix multiplies from the left and so acts after the projection: x = 100 projects
    // to 1 and ends at 0.5.
    EXPECT_TRUE(matrixNear(camera->getProjectionMatrix(), extra * glm::ortho(0.0f, 100.0f, 0.0f, 100.0f, -1.0f, 1.0f)));
    EXPECT_TRUE(matrixNear(camera->getViewProjectionMatrix(), extra * before));
}

TEST_F(CameraTest, DepthInViewAndTheFrustumFollowTheCamera) {
    Owned<Camera> camera(retained(Camera::createPerspective(60, 1, 1, 100)));
    camera->setPosition3D(Vec3(0, 0, 10));
    camera->lookAt(Vec3(0, 0, 0));
    glm::mat4 at(1.0f);
    at = glm::translate(at, glm::vec3(1, 2, -5));
    const glm::vec4 inView = toGlm(camera->getViewMatrix()) * glm::vec4(1, 2, -5, 1);
    // The camera looks down its own negative z, so the view-space z is negated to make depth
    // positive ahead: from z = 10 to z = -5 is 15.
    EXPECT_NEAR(camera->getDepthInView(Mat4(glm::value_ptr(at))), -inView.z, 1e-4f);
    EXPECT_NEAR(camera->getDepthInView(Mat4(glm::value_ptr(at))), 15, 1e-4f);

    // With the camera at z = 10 facing the origin, this box is 9 to 11 away, between the planes at
    // 1 and 100; the other lies at z 40 to 42, behind it.
    const AABB ahead(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    const AABB behind(Vec3(-1, -1, 40), Vec3(1, 1, 42));
    EXPECT_TRUE(camera->isVisibleInFrustum(&ahead));
    EXPECT_FALSE(camera->isVisibleInFrustum(&behind));
    // Moved back past the box, the frustum is built again.
    camera->setPosition3D(Vec3(0, 0, 80));
    // Setting the position keeps the direction, so from z = 80 the boxes are 38 to 40 and 79 to 81
    // ahead.
    EXPECT_TRUE(camera->isVisibleInFrustum(&behind));
    EXPECT_TRUE(camera->isVisibleInFrustum(&ahead));
    camera->setPosition3D(Vec3(0, 0, -5));
    EXPECT_FALSE(camera->isVisibleInFrustum(&ahead)) << "now behind the camera";
}

// ---- the scene's camera list

class SceneWithFlag : public Scene {
public:
    // Opens the scene's protected flag to the tests. It is set when the camera order may have
    // changed, and getCameras() sorts and clears it.
    bool orderDirty() const { return _cameraOrderDirty; }
};

TEST_F(CameraTest, CamerasJoinTheirSceneWhenTheyEnterAndLeaveWhenTheyExit) {
    Owned<SceneWithFlag> scene(new SceneWithFlag());
    Owned<Camera> first(retained(Camera::createOrthographic(10, 10, -1, 1)));
    Owned<Camera> second(retained(Camera::createOrthographic(10, 10, -1, 1)));
    Owned<RecordingNode> holder(newNode("holder"));
    scene->addChild(holder.get());
    holder->addChild(first.get());
    scene->addChild(second.get());
    EXPECT_TRUE(scene->getCameras().empty()) << "not before they enter";

    scene->onEnter();
    Camera* const byDefault = scene->getDefaultCamera(); // depth 0
    // Both factory cameras have depth -1 and come before the default camera at 0. This call also
    // clears the flag for the checks below.
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{first.get(), second.get(), byDefault}))
        << "equal orders: join order";
    EXPECT_EQ(first->getCameraScene(), scene.get());
    EXPECT_FALSE(scene->orderDirty());
    first->setDepth(-1);
    EXPECT_FALSE(scene->orderDirty()) << "the same depth";
    first->setDepth(3);
    EXPECT_TRUE(scene->orderDirty());
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{second.get(), byDefault, first.get()}));

    // The camera leaves with its parent's subtree; the test's own reference keeps it alive for the
    // getCameraScene() check.
    holder->removeFromParent();
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{second.get(), byDefault}));
    EXPECT_EQ(first->getCameraScene(), nullptr);
    scene->onExit();
    EXPECT_TRUE(scene->getCameras().empty());
}

TEST_F(CameraTest, SetSceneMovesTheCameraBetweenLists) {
    Owned<Scene> a(new Scene());
    Owned<Scene> b(new Scene());
    {
        Owned<Camera> camera(retained(Camera::createOrthographic(10, 10, -1, 1)));
        camera->setScene(a.get());
        // Setting the same scene twice must not list the camera twice.
        camera->setScene(a.get());
        EXPECT_EQ(a->getCameras().size(), 1u);
        camera->setScene(b.get());
        EXPECT_TRUE(a->getCameras().empty());
        EXPECT_EQ(b->getCameras(), std::vector<Camera*>{camera.get()});
        // Left pointing at the camera on purpose, to see that its destruction resets the pointer.
        Camera::_visitingCamera = camera.get();
    }
    // The factory's camera is also held by the autorelease pool, so leaving the block does not
    // destroy it; clearing the pool drops the last reference.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(b->getCameras().empty()) << "a destroyed camera leaves";
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

} // namespace
