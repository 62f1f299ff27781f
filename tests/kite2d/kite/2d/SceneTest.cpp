// The scene on a headless Director with the engine's event dispatcher and a
// real renderer without GL (render() then only empties its queues): what it
// visits and renders on drawn and undrawn frames, camera by camera, with eye
// transforms and projections; its default camera through removeAllChildren
// and projection changes; and the four frame hooks in the Director's order.

#include "kite/2d/Camera.h"
#include "kite/2d/Scene.h"
#include "kite/base/EventDispatcher.h"
#include "kite/renderer/CustomCommand.h"
#include "kite/renderer/Renderer.h"

#include "SceneTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kite2d;
using namespace scenetest;

namespace {

::testing::AssertionResult MatNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-4f) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(actual.m[i] - expected.m[i]) > tolerance) {
            auto failure = ::testing::AssertionFailure()
                           << "element " << i << ": " << actual.m[i] << ", expected " << expected.m[i] << "; actual";
            // One wrong element says little about a product of matrices, so the message goes on
            // with all sixteen actual values.
            for (float v : actual.m)
                failure << " " << v;
            return failure;
        }
    }
    return ::testing::AssertionSuccess();
}

// What one visit of the scene saw.
struct Visit {
    // The transform and flags are the arguments visit received, not the results it computed from
    // them.
    Mat4 transform;
    uint32_t flags;
    Camera* camera;
    Mat4 projection; // top of projection stack 0
    ssize_t queued; // commands in the root queue when the visit began
};

// A scene that records its visits and, as the application's main scene
// does, overrides the hooks and addChild.
class ProbeScene : public Scene {
public:
    // The journal is chosen by the caller: the fixture's own, or the Director's when hooks have to
    // line up with view calls.
    explicit ProbeScene(std::vector<std::string>& journal) : _journal(journal) {}

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        Director* director = Director::getInstance();
        // Everything is captured before the base visit, since that visit queues commands and would
        // hide whether the queue was empty at the start. A null renderer gives -1, distinct from
        // an empty queue's 0.
        visits.push_back({parentTransform, parentFlags, Camera::getVisitingCamera(), director->getProjectionMatrix(0),
                          renderer ? renderer->getRenderQueue(0)->size() : -1});
        Scene::visit(renderer, parentTransform, parentFlags);
    }
    using Node::addChild;
    // Recorded and then forwarded, so the scene behaves as usual. Only calls that go through the
    // virtual one-argument version leave a line.
    void addChild(Node* child) override {
        _journal.push_back("addChild:" + child->getName());
        Scene::addChild(child);
    }
    // The four hooks only write their names, without a dot; the frame order test relies on that
    // when it filters the journal.
    void DoLoopPause() override { _journal.push_back("DoLoopPause"); }
    void directorDrawBegin() override { _journal.push_back("directorDrawBegin"); }
    void bufferSwapReady() override { _journal.push_back("bufferSwapReady"); }
    void bufferHasSwapped() override { _journal.push_back("bufferHasSwapped"); }

    std::vector<Visit> visits;

private:
    std::vector<std::string>& _journal;
};

// A node that queues one custom command per draw.
class CommandNode : public Node {
public:
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        // One command object is used again for each draw. That works because a drawn frame renders
        // after each camera's visit, before the next draw sets it up anew.
        command.init(0.0f, transform, flags);
        // The queue gets the address of a member, so the node has to live until the queue is
        // rendered or cleaned.
        renderer->addCommand(&command);
        // Gives one entry per draw, so the list shows how often the node was drawn, by which
        // cameras and in what order.
        drawnBy.push_back(Camera::getVisitingCamera());
    }
    CustomCommand command;
    std::vector<Camera*> drawnBy;
};

class SceneTest : public DirectorFixture<> {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // The renderer is a member of this fixture, so its address is lent out only between SetUp
        // and TearDown.
        services.renderer = &renderer;
    }
    void TearDown() override {
        services.renderer = nullptr;
        DirectorFixture::TearDown();
    }

    // A scene with a command node, placed away from the origin so the
    // scene's own transform is not the identity.
    ProbeScene* newScene() { return newScene(journal); }
    // The caller owns the returned reference and either wraps it in Owned or releases it.
    ProbeScene* newScene(std::vector<std::string>& lines) {
        auto* scene = new ProbeScene(lines);
        scene->init();
        scene->setPosition(30, 40);
        auto* node = new CommandNode();
        // The qualified call bypasses the override in ProbeScene, so setting up leaves no
        // "addChild:" line in the journal.
        scene->Node::addChild(node);
        node->release();
        // Points into the scene made last and is valid only while that scene keeps the node.
        probe = node;
        return scene;
    }

    Renderer renderer;
    std::vector<std::string> journal;
    CommandNode* probe = nullptr;
};

TEST_F(SceneTest, AScenesDefaultCameraIsAChildAndTheSceneHoldsTheDirector) {
    // Taken as a baseline, because the Director's own count depends on the fixture.
    const uint32_t directorRefs = director->getReferenceCount();
    {
        // create() leaves a reference with the autorelease pool, and retained() adds the one that
        // Owned gives back at the end of the block.
        Owned<Scene> scene(retained(Scene::create()));
        ASSERT_NE(scene.get(), nullptr);
        EXPECT_EQ(director->getReferenceCount(), directorRefs + 1);
        EXPECT_TRUE(SizeIs(scene->getContentSize(), 480, 320));
        EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
        EXPECT_TRUE(Vec2Is(scene->getAnchorPoint(), 0.5f, 0.5f));
        Camera* camera = scene->getDefaultCamera();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(scene->getChildren(), std::vector<Node*>{camera});
        EXPECT_EQ(camera->getName(), "defaultCamera");
        EXPECT_EQ(camera->getDepth(), 0);
        EXPECT_TRUE(scene->getCameras().empty()) << "cameras join when they enter";
        scene->setTag(5);
        EXPECT_EQ(scene->getDescription(), "<Scene | tag = 5>");

        Owned<Scene> sized(retained(Scene::createWithSize(Size(64, 32))));
        EXPECT_TRUE(SizeIs(sized->getContentSize(), 64, 32));
        // Both scenes are alive here, and each holds one reference.
        EXPECT_EQ(director->getReferenceCount(), directorRefs + 2);
        // The pool's references must go before the block ends. Otherwise the scenes would outlive
        // their Owned holders and the Director's count below would still be two higher.
        kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_EQ(director->getReferenceCount(), directorRefs) << "each scene gives its reference back";
}

TEST_F(SceneTest, AnUndrawnFrameVisitsOnceWithTheIdentityAndRendersNothing) {
    Owned<ProbeScene> scene(newScene());
    scene->onEnter();
    // The argument settles the frame after this one, so once the call returns the Director already
    // reports an undrawn frame.
    frame(false);
    ASSERT_FALSE(director->isDrawingFrame());
    const Mat4 projectionBefore = director->getProjectionMatrix(0);

    // A leftover value set on purpose: the null found after render shows that the scene resets it,
    // not that it was never set.
    Camera::_visitingCamera = scene->getDefaultCamera();
    scene->render(&renderer, Mat4::IDENTITY, nullptr);
    ASSERT_EQ(scene->visits.size(), 1u);
    // The scene sits at (30, 40), so its own transform would fail this comparison.
    EXPECT_TRUE(MatNear(scene->visits[0].transform, Mat4::IDENTITY)) << "not the scene's own transform";
    EXPECT_EQ(scene->visits[0].flags, 0u);
    EXPECT_EQ(probe->drawnBy.size(), 1u) << "every node still draws";
    EXPECT_EQ(renderer.getRenderQueue(0)->size(), 1) << "the command waits for the Director's own render";
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    EXPECT_TRUE(MatNear(director->getProjectionMatrix(0), projectionBefore));
    // The command still queued belongs to a node of this scene, so the queue is emptied before the
    // scene goes away.
    renderer.clean();
    scene->onExit();
}

TEST_F(SceneTest, ADrawnFrameVisitsAndRendersOncePerVisibleCameraInRenderOrder) {
    Owned<ProbeScene> scene(newScene());
    Camera* byDefault = scene->getDefaultCamera();
    Camera* late = Camera::createOrthographic(100, 100, -1, 1);
    // Added before twin, yet visited after it, because depth counts before the order of joining:
    // 0, 0, 5.
    late->setDepth(5);
    Camera* twin = Camera::create(); // depth 0, like the default one, joins after it
    Camera* hidden = Camera::createOrthographic(10, 10, -1, 1);
    hidden->setVisible(false);
    // These cameras come from factory functions and are not released here; adding them makes them
    // children of the scene.
    for (Camera* camera : {late, twin, hidden})
        scene->Node::addChild(camera);
    scene->onEnter();
    frame(true);
    ASSERT_TRUE(director->isDrawingFrame());
    // Depth and top are both saved, as a push without a pop shows in the depth and a wrong pop in
    // the top.
    const size_t stackDepth = director->getProjectionMatrixStackSize();
    const Mat4 projectionBefore = director->getProjectionMatrix(0);

    scene->render(&renderer, Mat4::IDENTITY, nullptr);
    ASSERT_EQ(scene->visits.size(), 3u);
    const std::vector<Camera*> expected{byDefault, twin, late};
    EXPECT_EQ(probe->drawnBy, expected) << "equal orders keep their join order, the invisible camera is skipped";
    for (size_t i = 0; i < scene->visits.size(); ++i) {
        const Visit& visit = scene->visits[i];
        EXPECT_EQ(visit.camera, expected[i]);
        EXPECT_TRUE(MatNear(visit.transform, scene->getNodeToParentTransform())) << "visit " << i;
        EXPECT_EQ(visit.flags, 0u);
        // The top of stack 0 was read at the start of each visit, so the camera's matrix must be
        // loaded before the scene is visited.
        EXPECT_TRUE(MatNear(visit.projection, expected[i]->getViewProjectionMatrix())) << "visit " << i;
        // The probe queues one command per visit. Without a render in between, the second visit
        // would begin with 1 and the third with 2.
        EXPECT_EQ(visit.queued, 0) << "the renderer rendered after the previous camera's visit";
    }
    EXPECT_EQ(renderer.getRenderQueue(0)->size(), 0);
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    EXPECT_EQ(director->getProjectionMatrixStackSize(), stackDepth);
    EXPECT_TRUE(MatNear(director->getProjectionMatrix(0), projectionBefore)) << "every push was popped";

    // The roles are swapped, which leaves exactly one camera to consider.
    hidden->setVisible(true);
    for (Camera* camera : {byDefault, twin, late})
        camera->setVisible(false);
    scene->visits.clear();
    probe->drawnBy.clear();
    // The mask filters nodes, not visits: the scene is still visited once for this camera, but the
    // probe is not drawn.
    hidden->setCameraFlag(2); // sees no node of mask 1
    scene->render(&renderer, Mat4::IDENTITY, nullptr);
    EXPECT_EQ(scene->visits.size(), 1u);
    EXPECT_TRUE(probe->drawnBy.empty()) << "a camera that sees no node draws nothing";
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    hidden->setVisible(false);
    scene->visits.clear();
    scene->render(&renderer, Mat4::IDENTITY, nullptr);
    EXPECT_TRUE(scene->visits.empty()) << "no visible camera: nothing is visited";
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    scene->onExit();
}

TEST_F(SceneTest, EyeTransformsAndProjectionsGoToEachCameraPerView) {
    Owned<ProbeScene> scene(newScene());
    Camera* camera = scene->getDefaultCamera();
    scene->onEnter();
    frame(true);
    // Saved before the first render, because rendering with eye transforms changes the camera
    // itself.
    const Mat4 projection = camera->getProjectionMatrix();
    const Mat4 own = camera->getNodeToParentTransform();

    Mat4 eye;
    // The inverse moves by (-5, 3), so the camera should end up with its own transform times that
    // translation.
    Mat4::createTranslation(5, -3, 0, &eye);
    scene->render(&renderer, eye, nullptr);
    EXPECT_TRUE(MatNear(camera->getNodeToParentTransform(), own * eye.getInversed()))
        << "the additional transform is the inverse eye transform";
    EXPECT_TRUE(MatNear(camera->getProjectionMatrix(), projection)) << "no eye projection: the projection stays";

    Mat4 eyeProjection;
    // Unlike the default camera's projection, so a projection left as it was would fail the check.
    // The expected result follows from E x P^-1 x P = E.
    Mat4::createOrthographicOffCenter(0, 200, 0, 100, -1, 1, &eyeProjection);
    scene->render(&renderer, &eye, &eyeProjection, 1);
    EXPECT_TRUE(MatNear(camera->getProjectionMatrix(), eyeProjection))
        << "eye projection x inverse projection, applied on the left of the projection";
    ASSERT_EQ(scene->visits.size(), 2u);
    // The camera was updated before the visit, so what the scene saw matches what the camera
    // reports now.
    EXPECT_TRUE(MatNear(scene->visits[1].projection, camera->getViewProjectionMatrix()));

    // No views: nothing pushed, nothing set, but still visited and rendered.
    Mat4 other;
    // Far from the eye used before, so if it were applied in spite of the zero count, the camera's
    // transform would visibly change.
    Mat4::createTranslation(100, 100, 0, &other);
    // This still contains the inverse eye transform of the previous render, which stays in place
    // when no view is given.
    const Mat4 cameraTransform = camera->getNodeToParentTransform();
    const Mat4 stackTop = director->getProjectionMatrix(0);
    scene->visits.clear();
    scene->render(&renderer, &other, &other, 0);
    ASSERT_EQ(scene->visits.size(), 1u);
    EXPECT_TRUE(MatNear(scene->visits[0].projection, stackTop)) << "no projection loaded";
    EXPECT_TRUE(MatNear(camera->getNodeToParentTransform(), cameraTransform));
    EXPECT_EQ(renderer.getRenderQueue(0)->size(), 0) << "rendered";

    vltest::LogCapture capture(NONE);
    // The number of views is derived from the Director's stacks, so the request exceeds them by
    // two whatever their number.
    const unsigned int stacks = static_cast<unsigned int>(director->getProjectionMatrixStackSize());
    std::vector<Mat4> many(stacks + 2);
    scene->render(&renderer, many.data(), nullptr, stacks + 2);
    // Two views too many still give a single message, and the number of stacks is not changed.
    EXPECT_EQ(capture.Count("projection stacks"), 1u) << capture.Dump();
    EXPECT_EQ(director->getProjectionMatrixStackSize(), stacks);
    scene->onExit();
}

TEST_F(SceneTest, RemoveAllChildrenKeepsTheDefaultCameraThroughTheVirtualAddChild) {
    Owned<ProbeScene> scene(newScene());
    Camera* camera = scene->getDefaultCamera();
    // Held by the test so that its parent can be read after the scene has dropped it.
    Owned<Node> extra(new CommandNode());
    scene->Node::addChild(extra.get());
    // Drops the pool's references, so the count of 1 checked below stands for the scene's hold on
    // the camera alone.
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    scene->onEnter();
    EXPECT_EQ(scene->getCameras(), std::vector<Camera*>{camera});

    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildren(), std::vector<Node*>{camera});
    // The setup used Node::addChild, so this single line comes from removeAllChildren putting the
    // camera back.
    EXPECT_EQ(joined(journal), "addChild:defaultCamera") << "the subclass's addChild saw the camera";
    EXPECT_EQ(scene->getCameras(), std::vector<Camera*>{camera}) << "it left on exit and joined again on entry";
    EXPECT_EQ(camera->getReferenceCount(), 1u) << "only the scene holds it";
    EXPECT_EQ(extra->getParent(), nullptr);
    scene->onExit();
}

TEST_F(SceneTest, TheDefaultCameraFollowsTheDirectorsProjection) {
    // Set before the scene is created, since the camera takes its first projection from the
    // Director at that time.
    director->setProjection(Director::Projection::_2D);
    Owned<Scene> scene(retained(Scene::create()));
    Camera* camera = scene->getDefaultCamera();
    Mat4 ortho;
    // The bounds match the 480 by 320 content size that a new scene takes.
    Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1024, 1024, &ortho);
    EXPECT_TRUE(MatNear(camera->getProjectionMatrix(), ortho));

    director->setProjection(Director::Projection::_3D);
    EXPECT_FLOAT_EQ(camera->getFieldOfView(), 60.0f) << "re-initialised for the perspective projection";
    EXPECT_FLOAT_EQ(camera->getPosition3D().z, director->getZEye());

    {
        Owned<Scene> gone(retained(Scene::create()));
        // Without this the pool would keep the scene alive past the block, and the next projection
        // change would not test a destroyed one.
        kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // This change reaches the listeners left after the second scene is gone. The first scene's
    // camera must return to the same matrix it had at the start.
    director->setProjection(Director::Projection::_2D);
    EXPECT_TRUE(MatNear(camera->getProjectionMatrix(), ortho)) << "a destroyed scene's listener went with it";
    // Leaves Owned with the last reference, so the scene is destroyed at the end of the test,
    // before TearDown.
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(SceneTest, TheDirectorCallsTheFourHooksInFrameOrder) {
    // The hooks write into the Director's journal, beside the view's calls.
    auto* scene = newScene(services.journal);
    director->runWithScene(scene);
    // The Director holds the scene from here on, so the raw pointer stays usable while it runs.
    scene->release();
    frame(true); // the scene starts running
    auto frameCalls = [&] {
        std::vector<std::string> lines;
        // Hook names have no dot, so they pass, as do lines that begin with "view."; other dotted
        // lines, from the remaining services, are dropped.
        for (const std::string& line : services.journal)
            if (line.find('.') == std::string::npos || line.compare(0, 5, "view.") == 0)
                lines.push_back(line);
        // Emptied on each call, so every result covers only the frames since the one before.
        services.journal.clear();
        return joined(lines);
    };
    // Called for its clearing alone: the lines from starting the scene are thrown away.
    frameCalls();
    scene->visits.clear();

    frame(false); // drawn (the previous frame asked for it); the next is not
    EXPECT_EQ(frameCalls(), "DoLoopPause, directorDrawBegin, view.pollEvents, view.renderScene, bufferSwapReady, "
                            "view.swapBuffers, bufferHasSwapped");
    EXPECT_EQ(scene->visits.size(), 1u) << "one camera";

    // Undrawn because the call before passed false; the true given here would only affect a frame
    // after this one.
    frame(true); // not drawn
    EXPECT_EQ(frameCalls(), "DoLoopPause, directorDrawBegin, view.pollEvents, view.renderScene")
        << "no swap and no swap hooks, but rendered all the same";
    // The visits were not cleared in between, so the undrawn frame added exactly one.
    EXPECT_EQ(scene->visits.size(), 2u);
}

} // namespace
