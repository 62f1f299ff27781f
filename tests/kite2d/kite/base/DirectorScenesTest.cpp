// The Director's scene stack, projections (compared with GLM), configuration
// defaults, coordinate conversion, matrix stacks and animation interval.

#include "kite/base/Director.h"

#include "DirectorTestSupport.h"
#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <string>

using namespace kite2d;
using kitetest::FakeDirectorServices;
using kitetest::FakeView;
using kitetest::joined;
using kitetest::Journal;
using kitetest::RecordingScene;
using kitetest::RecordingTransition;

namespace {

// Drives the Director one mainLoop() at a time without a display and checks what scenes, services
// and the view write into one shared journal. Scene tests queue a change with runWithScene(),
// pushScene(), replaceScene() or a pop, then call frame(), which performs it and returns the
// filtered journal, so an expected list pins both the calls and their order. Projection tests
// compare the Director's matrix stacks with GLM's results. Tests outside the fixture install their
// own FakeDirectorServices before the first Director::getInstance(), because the services and the
// configuration must be in place when the Director is created.
class DirectorScenesTest : public kitetest::HeadlessDirectorTest {
protected:
    // The pool owns the creation reference and drops it at the end of a frame. After that the
    // Director's references alone keep the scene alive, which is why a "destroyed" line can appear
    // in the middle of a later switch.
    RecordingScene* makeScene(int id) {
        auto* scene = new RecordingScene(services.journal, id);
        scene->autorelease();
        return scene;
    }
    // Journal of one frame, without the per-frame noise.
    Journal frame() {
        // Whatever was journaled between frames is lost here. A test that cares about it, such as
        // the cleanup of a dropped pending scene, must read services.journal before calling
        // frame().
        services.journal.clear();
        director->mainLoop();
        Journal kept;
        for (const std::string& line : services.journal) {
            // Comparing find() with 0 tests for a prefix: "scene[1].onEnter" matches, while
            // "event:director_before_set_next_scene" has its match elsewhere and falls through to
            // the second branch.
            if (line.find("scene[") == 0 || line.find("transition[") == 0) {
                if (line.find(".DoLoopPause") == std::string::npos &&
                    line.find(".directorDrawBegin") == std::string::npos && line.find(".visit") == std::string::npos)
                    kept.push_back(line);
            } else if (line.find("set_next_scene") != std::string::npos) {
                // The before and after events both contain this text, so they bracket the enter
                // and exit calls in the result and show that those happen inside the switch.
                kept.push_back(line);
            }
        }
        return kept;
    }
};

// The stack goes from [1] to [1, 2], back to [1], and then to [3]. Each change is only queued by
// the call; the enter, exit and cleanup calls come in the following frame.
TEST_F(DirectorScenesTest, RunReplacePushAndPop) {
    RecordingScene* a = makeScene(1);
    director->runWithScene(a);
    // The flag tells the coming switch whether to clean up the outgoing scene. It is false after a
    // run and true as soon as popScene() returns, before the frame that acts on it.
    EXPECT_FALSE(director->isSendCleanupToScene());
    EXPECT_EQ(frame(), (Journal{"event:director_before_set_next_scene", "scene[1].onEnter",
                                "scene[1].onEnterTransitionDidFinish", "event:director_after_set_next_scene"}));
    EXPECT_EQ(director->getRunningScene(), a);

    RecordingScene* b = makeScene(2);
    director->pushScene(b);
    EXPECT_EQ(frame(), (Journal{"event:director_before_set_next_scene", "scene[1].onExitTransitionDidStart",
                                "scene[1].onExit", "scene[2].onEnter", "scene[2].onEnterTransitionDidFinish",
                                "event:director_after_set_next_scene"}))
        << "a pushed-over scene is not cleaned up";
    EXPECT_EQ(director->getSceneStackSize(), 2u);

    // Scene 2 has lost its pool reference by now, so leaving the stack destroys it before scene 1
    // enters. Scene 1 was exited but not cleaned up when it was covered, and therefore can simply
    // enter again.
    director->popScene();
    EXPECT_TRUE(director->isSendCleanupToScene());
    EXPECT_EQ(frame(), (Journal{"event:director_before_set_next_scene", "scene[2].onExitTransitionDidStart",
                                "scene[2].onExit", "scene[2].cleanup", "scene[2].destroyed", "scene[1].onEnter",
                                "scene[1].onEnterTransitionDidFinish", "event:director_after_set_next_scene"}));

    RecordingScene* c = makeScene(3);
    // Replacing swaps the top entry, so the size stays 1. Scene 1 is cleaned up and destroyed
    // before scene 3 enters; the two are never active together.
    director->replaceScene(c);
    EXPECT_EQ(frame(), (Journal{"event:director_before_set_next_scene", "scene[1].onExitTransitionDidStart",
                                "scene[1].onExit", "scene[1].cleanup", "scene[1].destroyed", "scene[3].onEnter",
                                "scene[3].onEnterTransitionDidFinish", "event:director_after_set_next_scene"}));
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

TEST_F(DirectorScenesTest, ReplaceWhileAnotherSceneIsPendingDropsThePendingOne) {
    director->runWithScene(makeScene(1));
    frame();
    RecordingScene* pending = makeScene(2);
    // From here scene 1 is still running while scene 2 is on the stack as the next scene and has
    // not entered.
    director->replaceScene(pending);
    services.journal.clear();
    director->replaceScene(pending);
    EXPECT_EQ(services.journal, Journal{}) << "already the next scene";
    RecordingScene* third = makeScene(3);
    // Scene 3 takes scene 2's slot at once, so the size stays 1, but scene 1 keeps running until
    // the frame below. The journal shows no "scene[2].destroyed" yet because the pool still holds
    // a reference.
    director->replaceScene(third);
    EXPECT_EQ(services.journal, (Journal{"scene[2].cleanup"})) << "pending scene 2 never ran: cleanup, no onExit";
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    EXPECT_EQ(frame(), (Journal{"event:director_before_set_next_scene", "scene[1].onExitTransitionDidStart",
                                "scene[1].onExit", "scene[1].cleanup", "scene[1].destroyed", "scene[3].onEnter",
                                "scene[3].onEnterTransitionDidFinish", "event:director_after_set_next_scene",
                                "scene[2].destroyed"}))
        << "the pool's reference to scene 2 goes at the end of the frame";
}

TEST_F(DirectorScenesTest, PopWithOneSceneEndsTheDirectorAtTheNextFrame) {
    director->runWithScene(makeScene(1));
    frame();
    // No scene remains to switch to, but the Director ends only in the next mainLoop(). Code that
    // pops from inside a frame can therefore still use the Director until that frame is over.
    director->popScene();
    EXPECT_EQ(Director::getInstance(), director);
    director->mainLoop();
    EXPECT_EQ(Director::getInstance(), nullptr);
}

TEST_F(DirectorScenesTest, PopToLevelOneWithFourScenes) {
    director->runWithScene(makeScene(1));
    frame();
    for (int id : {2, 3, 4}) {
        director->pushScene(makeScene(id));
        // A frame after each push makes that scene the running one and lets the pool drop its
        // reference. Without it scenes 2 and 3 would outlive the pop below, and their "destroyed"
        // lines would be missing.
        frame();
    }
    ASSERT_EQ(director->getSceneStackSize(), 4u);
    services.journal.clear();
    director->popToSceneStackLevel(1);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    // The running scene (4) leaves the stack first and exits in the frame;
    // 3 and 2 are not running and are only cleaned up.
    EXPECT_EQ(services.journal,
              (Journal{"scene[3].cleanup", "scene[3].destroyed", "scene[2].cleanup", "scene[2].destroyed"}));
    // Scene 4 left the stack in the call above but was still running, so its exit, cleanup and
    // destruction wait for this switch. Scene 1 then enters again.
    EXPECT_EQ(frame(), (Journal{"event:director_before_set_next_scene", "scene[4].onExitTransitionDidStart",
                                "scene[4].onExit", "scene[4].cleanup", "scene[4].destroyed", "scene[1].onEnter",
                                "scene[1].onEnterTransitionDidFinish", "event:director_after_set_next_scene"}));

    director->popToSceneStackLevel(5);
    EXPECT_EQ(director->getSceneStackSize(), 1u) << "a level at or above the size does nothing";
    director->popToSceneStackLevel(0);
    director->mainLoop();
    EXPECT_EQ(Director::getInstance(), nullptr) << "level 0 ends the Director";
}

TEST_F(DirectorScenesTest, TransitionsTakeOverTheEnterAndExitCalls) {
    director->runWithScene(makeScene(1));
    frame();
    auto* transition = new RecordingTransition(services.journal, 9);
    transition->autorelease();
    // Scene 1 is released without onExit or cleanup. This transition keeps no reference to it, so
    // it is destroyed before the transition enters.
    director->replaceScene(transition);
    EXPECT_EQ(frame(), (Journal{"event:director_before_set_next_scene", "scene[1].destroyed", "transition[9].onEnter",
                                "transition[9].onEnterTransitionDidFinish", "event:director_after_set_next_scene"}))
        << "an incoming transition leaves the outgoing scene's exit to itself";
    director->replaceScene(makeScene(2));
    EXPECT_EQ(frame(),
              (Journal{"event:director_before_set_next_scene", "transition[9].onExitTransitionDidStart",
                       "transition[9].onExit", "transition[9].cleanup", "event:director_after_set_next_scene"}))
        << "the scene after a transition gets no onEnter from the Director";
}

// ---- projection

void expectMatrixNear(const Mat4& actual, const glm::mat4& expected, const char* what) {
    // Both matrix types store their 16 floats column by column, so equal indices mean equal
    // elements: the x translation is element 12 in each.
    const float* e = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i) {
        // The tolerance is relative above 1 and absolute below it. An expected 480 allows 0.0048,
        // while an expected 0 still allows 0.00001 instead of demanding exact equality.
        const float tolerance = 1e-5f * std::max(1.0f, std::fabs(e[i]));
        EXPECT_NEAR(actual.m[i], e[i], tolerance) << what << " element " << i;
    }
}

TEST_F(DirectorScenesTest, TwoDimensionalProjectionMatchesGlmOrtho) {
    // Attaching the view in SetUp() has already set a projection and a viewport. Clearing both
    // records makes the counts of 1 below belong to this call alone.
    services.journal.clear();
    view->viewports.clear();
    director->setProjection(Director::Projection::_2D);
    expectMatrixNear(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION),
                     glm::ortho(0.0f, 480.0f, 0.0f, 320.0f, -1024.0f, 1024.0f), "ortho");
    // Setting the projection also resets the model-view stack, so no transform from earlier
    // drawing is left in front of the new projection.
    expectMatrixNear(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), glm::mat4(1.0f), "model-view");
    ASSERT_EQ(view->viewports.size(), 1u);
    EXPECT_EQ(view->viewports[0], (std::vector<float>{0, 0, 480, 320}));
    EXPECT_EQ(services.count("event:director_projection_changed"), 1u);
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
}

TEST_F(DirectorScenesTest, ThreeDimensionalProjectionMatchesGlmPerspectiveTimesLookAt) {
    view->designSize = Size(1024, 768);
    auto* other = new FakeView(services.journal, Size(1024, 768));
    director->setOpenGLView(other); // picks up the new design size
    other->release();
    director->setProjection(Director::Projection::_3D);
    // 768 / 1.1566 is about 664.0. Seen from there with a 60 degree field, the plane z = 0 is 2 *
    // 664.0 * tan(30) = about 767 high, so the design area nearly fills the view.
    const float zeye = 768.0f / 1.1566f;
    EXPECT_FLOAT_EQ(director->getZEye(), zeye);
    // The camera transform is folded into the projection stack. The eye sits over the centre (512,
    // 384) and looks straight down the z axis; the far plane is at 664 + 384 = about 1048, half
    // the height behind z = 0.
    const glm::mat4 expected =
        glm::perspective(glm::radians(60.0f), 1024.0f / 768.0f, 10.0f, zeye + 384.0f) *
        glm::lookAt(glm::vec3(512.0f, 384.0f, zeye), glm::vec3(512.0f, 384.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    expectMatrixNear(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), expected, "perspective");
}

TEST(DirectorProjectionTest, BeforeAnyViewSetProjectionDoesNothing) {
    FakeDirectorServices services;
    services.install();
    Director* director = Director::getInstance();
    // Asking for 2D is what makes the check meaningful: the default is 3D, so a stored request
    // would show up as a changed kind.
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D) << "not even the kind is stored";
    EXPECT_EQ(services.count("event:director_projection_changed"), 0u);
    expectMatrixNear(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), glm::mat4(1.0f), "identity");
}

// One row of the table: the configuration keys given to the services, and the values the Director
// and the texture services must show once the Director exists.
struct ConfigCase {
    const char* name;
    std::map<std::string, Value> config;
    float interval;
    bool displayStats;
    Director::Projection projection;
    int pixelFormat; // -1: left unchanged
    int pvrPremultiplied;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// messages, instead of dumping the bytes of the struct.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

class DirectorConfigTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(DirectorConfigTest, DefaultValuesFromTheConfiguration) {
    const ConfigCase& c = GetParam();
    FakeDirectorServices services;
    // The configuration must be filled before getInstance(), since no setter is called afterwards:
    // the values checked below come from the Director's creation.
    services.config = c.config;
    services.install();
    Director* director = Director::getInstance();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), c.interval);
    EXPECT_EQ(director->isDisplayStats(), c.displayStats);
    EXPECT_EQ(director->getProjection(), c.projection);
    EXPECT_EQ(services.defaultAlphaPixelFormat, c.pixelFormat);
    EXPECT_EQ(services.pvrPremultiplied, c.pvrPremultiplied);
}

// A missing key and an unknown value differ: without the pixel format key the default 2 is set,
// while "bgra" leaves the format untouched at -1. An fps of 30 becomes an interval of 1/30. The
// last argument turns the case name into the test's suffix, so names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, DirectorConfigTest,
    ::testing::Values(ConfigCase{"Defaults", {}, 1.0f / 60.0f, false, Director::Projection::_3D, 2, 0},
                      ConfigCase{"Set",
                                 {{"kite2d.fps", Value(30)},
                                  {"kite2d.display_fps", Value(true)},
                                  {"kite2d.gl.projection", Value("2d")},
                                  {"kite2d.texture.pixel_format_for_png", Value("rgba4444")},
                                  {"kite2d.texture.pvrv2_has_alpha_premultiplied", Value(true)}},
                                 1.0f / 30.0f,
                                 true,
                                 Director::Projection::_2D,
                                 8,
                                 1},
                      ConfigCase{"Custom5551",
                                 {{"kite2d.gl.projection", Value("custom")},
                                  {"kite2d.texture.pixel_format_for_png", Value("rgba5551")}},
                                 1.0f / 60.0f,
                                 false,
                                 Director::Projection::CUSTOM,
                                 9,
                                 0},
                      // An unknown projection keeps a defined one (3D); an unknown format
                      // leaves the texture default alone.
                      ConfigCase{"Unrecognised",
                                 {{"kite2d.gl.projection", Value("isometric")},
                                  {"kite2d.texture.pixel_format_for_png", Value("bgra")}},
                                 1.0f / 60.0f,
                                 false,
                                 Director::Projection::_3D,
                                 -1,
                                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectorScenesTest, ConvertToUIUndoesConvertToGL) {
    director->setProjection(Director::Projection::_2D);
    for (const Vec2& p : {Vec2(0, 0), Vec2(12.5f, 300), Vec2(479, 1), Vec2(240, 160)}) {
        // In 2D the view and GL points differ only in the direction of y: (12.5, 300) becomes
        // (12.5, 20), and converting back gives 300 again.
        const Vec2 gl = director->convertToGL(p);
        EXPECT_NEAR(gl.y, 320.0f - p.y, 1e-3) << "view y grows downwards";
        const Vec2 back = director->convertToUI(gl);
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    // Under the perspective projection only the round trip is checked, with ten times the
    // tolerance used for 2D.
    director->setProjection(Director::Projection::_3D);
    const Vec2 gl = director->convertToGL(Vec2(100, 50));
    const Vec2 back = director->convertToUI(gl);
    EXPECT_NEAR(back.x, 100.0f, 1e-2);
    EXPECT_NEAR(back.y, 50.0f, 1e-2);
}

TEST_F(DirectorScenesTest, MatrixStacks) {
    Mat4 translate;
    Mat4::createTranslation(1, 2, 3, &translate);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, translate);
    // Multiplying two translations adds them, so x becomes 1 + 1 = 2 in element 12. The work
    // happens on the pushed entry, and popping brings back the untouched identity below it.
    director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, translate);
    EXPECT_FLOAT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW).m[12], 2.0f);
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY);

    // The three projection stacks are independent and indexed from 0, so 2 is the last valid
    // index. Loading into stack 2 must leave stack 1 at the identity.
    director->initProjectionMatrixStack(3);
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 3u);
    director->pushProjectionMatrix(2);
    director->loadProjectionMatrix(translate, 2);
    EXPECT_FLOAT_EQ(director->getProjectionMatrix(2).m[13], 2.0f);
    EXPECT_EQ(director->getProjectionMatrix(1), Mat4::IDENTITY);
    director->popProjectionMatrix(2);
    EXPECT_EQ(director->getProjectionMatrix(2), Mat4::IDENTITY);

    // Nothing is pushed here, so the bottom entry itself is overwritten. Only the reset can bring
    // the identity back, and it also shrinks the three projection stacks to one.
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE, translate);
    director->resetMatrixStack();
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE), Mat4::IDENTITY);
}

TEST_F(DirectorScenesTest, PauseResumeAndIntervalsHandedToTheApplication) {
    director->runWithScene(makeScene(1));
    services.animationIntervals.clear();
    director->setAnimationInterval(1.0f / 30.0f);
    // This must be an ASSERT, because calling back() on an empty container is undefined.
    ASSERT_FALSE(services.animationIntervals.empty());
    EXPECT_FLOAT_EQ(services.animationIntervals.back().first, 1.0f / 30.0f);
    EXPECT_EQ(services.animationIntervals.back().second, 0) << "BY_GAME";

    director->pause();
    // The second pause must not remember the slowed interval of 0.25 as the one to restore, or
    // resume() would leave the Director at four frames a second.
    director->pause();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    EXPECT_EQ(services.animationIntervals.back().second, 4) << "BY_DIRECTOR_PAUSE";
    services.advance(std::chrono::seconds(3));
    director->resume();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 30.0f) << "the interval before the first pause";
    EXPECT_EQ(services.animationIntervals.back().second, 1) << "BY_ENGINE";
    // Five seconds pass on the fake clock in total, three while paused and two after. None of that
    // may reach the scenes as one huge time step, so the first frame reports 0.
    services.advance(std::chrono::seconds(2));
    director->mainLoop();
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "the first frame after resume";
}

TEST_F(DirectorScenesTest, SetOpenGLViewSetsTheGLDefaultsAndEnablesEvents) {
    // SetUp attached the first view.
    EXPECT_TRUE(services.eventsEnabled);
    EXPECT_EQ(director->getWinSize().width, 480.0f);
    // Pixels are points times the scale factor: 320 * 2 = 640.
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(director->getWinSizeInPixels().height, 640.0f);
    services.journal.clear();
    auto* other = new FakeView(services.journal, Size(800, 600));
    director->setOpenGLView(other);
    other->release();
    // The whole list is compared, so the order counts too: the defaults and the projection are set
    // before the renderer initialises its view and attaches the frame buffer.
    const Journal expected{
        "config.gatherGPUInfo",     "renderer.setBlendFunc:1,771",       "renderer.setDepthTest:0",
        "view.setViewPortInPoints", "renderer.setProjectionMatrixDirty", "event:director_projection_changed",
        "renderer.initGLView",      "renderer.attachDefaultFrameBuffer"};
    EXPECT_EQ(services.journal, expected) << joined(services.journal);
    EXPECT_EQ(director->getVisibleSize().width, 800.0f);
}

} // namespace
