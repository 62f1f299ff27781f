/*
 * Puts GL, the render state and the state cache at one agreed starting point before a renderer
 * test, and drains the autorelease pool after it. The Director and the caches are shared between
 * tests. A global environment, registered during static initialisation, takes them down once after
 * the last test.
 */
#include "RendererTestEnvironment.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/GL.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/RenderState.h"

#include "support/gl/GLTestContext.h"

namespace kitetest {
namespace {

// GoogleTest takes ownership of the registered instance and deletes it, so nothing here may.
class Teardown : public ::testing::Environment {
public:
    void TearDown() override {
        // The Director's reset destroys the program cache (GL still current)
        // and the Configuration.
        if (vltest::EnsureGLContext())
            kite2d::Director::ClearAndReset();
        kite2d::PoolManager::destroyInstance();
        kite2d::FileUtils::destroyInstance();
    }
};

::testing::Environment* const g_teardown = ::testing::AddGlobalTestEnvironment(new Teardown);

} // namespace

void ResetGLState() {
    using kite2d::RenderState;
    glUseProgram(0);
    glBindVertexArray(0);
    for (GLuint i = 0; i < 16; ++i)
        glDisableVertexAttribArray(i);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    RenderState::finalize();
    RenderState::initialize();
    // The raw GL calls above bypass the cache, so what it remembers may no longer match GL.
    kite2d::GL::invalidateStateCache();
    // The cache keeps its active unit across an invalidate: bring it to the
    // unit GL has.
    kite2d::GL::activeTexture(GL_TEXTURE1);
    kite2d::GL::activeTexture(GL_TEXTURE0);
    vltest::TakeGLErrors();
}

void RendererTest::SetUp() {
    std::string why;
    // A failed assertion returns from SetUp and GoogleTest skips the test body, but TearDown still
    // runs.
    ASSERT_TRUE(vltest::EnsureGLContext(&why)) << why;
    ASSERT_NE(kite2d::Director::getInstance(), nullptr);
    kite2d::Configuration::getInstance()->gatherGPUInfo();
    ResetGLState();
}

void RendererTest::TearDown() {
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    vltest::TakeGLErrors();
}

} // namespace kitetest
