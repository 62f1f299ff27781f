// Renderer::checkVisibility, the cull test sprites ask before they queue
// their command: a node is kept when the centre of its box, projected by the
// default camera, lies in the visible rectangle grown by the box's
// half-extent. Headless: the Director runs a scene with its own default
// camera on a fake 256 x 256 view (tests/support/kitefakes).

#include "kite/2d/Camera.h"
#include "kite/2d/Scene.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/math/Mat4.h"
#include "kite/math/Size.h"
#include "kite/renderer/Renderer.h"

#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kitetest {
namespace {

using kite2d::Camera;
using kite2d::Director;
using kite2d::Mat4;
using kite2d::Size;

// A scene whose default camera is one of its children, as scenes make it.
class SceneWithCamera : public kite2d::Scene {
public:
    SceneWithCamera() {
        Camera* camera = Camera::create();
        addChild(camera);
        _defaultCamera = camera;
    }
};

class RendererVisibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.install();
        Director* director = Director::getInstance();
        auto* view = new FakeView(services.journal, Size(256, 256));
        director->setOpenGLView(view);
        view->release();
        scene = new SceneWithCamera();
        director->runWithScene(scene);
        scene->release();
        director->mainLoop();
        ASSERT_EQ(director->getRunningScene(), scene);
        Camera::_visitingCamera = scene->getDefaultCamera();
    }
    void TearDown() override {
        Camera::_visitingCamera = nullptr;
        kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    static Mat4 at(float x, float y, float degrees = 0) {
        Mat4 m;
        Mat4::createTranslation(x, y, 0, &m);
        Mat4 r;
        Mat4::createRotationZ(degrees * static_cast<float>(M_PI) / 180.0f, &r);
        m.multiply(r);
        return m;
    }

    FakeDirectorServices services;
    SceneWithCamera* scene = nullptr;
    kite2d::Renderer renderer;
};

TEST_F(RendererVisibilityTest, BoxesAreKeptWhileTheyMayReachTheWindow) {
    struct Case {
        float x, y, degrees, size;
        bool visible;
    };
    const Case cases[] = {
        {100, 100, 0, 10, true}, // well inside
        {-9, -9, 0, 10, true}, // one corner pixel inside
        {-21, 100, 0, 10, false}, // centre -16, grown edge -5
        {250, 300, 0, 10, false}, // above the window
        {260, 100, 0, 10, false}, // right of the window
        {-22, 100, 0, 20, false}, // centre x -12, grown edge -10
        {-12, 100, 45, 20, true}, // turned, centre x -12: its half-extent is 14.1
        {-40, 100, 45, 20, false}, {1000, 1000, 0, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renderer.checkVisibility(at(c.x, c.y, c.degrees), Size(c.size, c.size)), c.visible)
            << "box " << c.size << " at (" << c.x << ", " << c.y << ") turned " << c.degrees;
}

TEST_F(RendererVisibilityTest, OtherCamerasKeepEverything) {
    Camera* other = Camera::create();
    Camera::_visitingCamera = other;
    EXPECT_TRUE(renderer.checkVisibility(at(1000, 1000), Size(10, 10)));
}

} // namespace
} // namespace kitetest
