// The GL state cache on Mesa: which GL calls reach the driver (counted by
// the fixture's call log), what GL then holds (read back with glGet and
// glIsEnabled, and with pixels where blending decides the colour), and what
// the default render-state block mirrors.

#include "RendererTestEnvironment.h"

#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/platform/GL.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/RenderState.h"

#include "support/common/LogCapture.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLPixels.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kite2d::RenderState;
using vltest::GLCall;
using Calls = std::vector<std::string>;
namespace GL = kite2d::GL;

class GLStateCacheTest : public kitetest::RendererTest {
protected:
    static RenderState::StateBlock* mirror() { return RenderState::StateBlock::_defaultState; }

    static GLint integer(GLenum name) {
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    }
};

// Clears to opaque blue, then draws a quad over the window's lower-left
// 16 x 16 pixels in (255, 0, 0, 128) with the fixed-function pipeline (no
// program, so only the blend state decides the pixel), and reads it.
vltest::Rgba drawHalfRedOverBlue() {
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, vltest::GLTestWidth(), vltest::GLTestHeight());
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float right = -1.0f + 32.0f / static_cast<float>(vltest::GLTestWidth());
    const float top = -1.0f + 32.0f / static_cast<float>(vltest::GLTestHeight());
    glColor4ub(255, 0, 0, 128);
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(right, -1.0f);
    glVertex2f(right, top);
    glVertex2f(-1.0f, top);
    glEnd();
    glEnable(GL_DEPTH_TEST);
    return vltest::ReadPixel(8, 8);
}

TEST_F(GLStateCacheTest, UseProgramSkipsTheCurrentProgramAndForgetsADeletedOne) {
    const GLuint a = glCreateProgram();
    const GLuint b = glCreateProgram();
    vltest::GLCallLog log;
    GL::useProgram(0);
    GL::useProgram(0);
    GL::useProgram(a);
    GL::useProgram(a);
    GL::useProgram(b);
    EXPECT_EQ(log.CallsOf({"glUseProgram"}),
              (Calls{GLCall("glUseProgram", 0), GLCall("glUseProgram", a), GLCall("glUseProgram", b)}))
        << log.Dump();

    log.Clear();
    GL::deleteProgram(a); // not current: the cache keeps b
    GL::useProgram(b);
    GL::deleteProgram(b); // current: forgotten
    GL::useProgram(b);
    EXPECT_EQ(log.Calls(),
              (Calls{GLCall("glDeleteProgram", a), GLCall("glDeleteProgram", b), GLCall("glUseProgram", b)}))
        << log.Dump();
    GL::useProgram(0);
    vltest::TakeGLErrors(); // using a deleted name is GL's error, not the cache's
}

TEST_F(GLStateCacheTest, TextureBindsGoThroughThePerUnitCacheAndLeaveTheLastUnitActive) {
    GLuint textures[2];
    glGenTextures(2, textures);
    const GLuint t = textures[0], u = textures[1];
    vltest::GLCallLog log;
    GL::bindTexture2DN(0, t);
    GL::bindTexture2DN(0, t); // same unit, same name: nothing
    GL::bindTexture2DN(3, t); // another unit: switch, bind
    GL::bindTexture2DN(3, u);
    GL::bindTexture2D(u); // unit 0 again: the active unit is still 3
    EXPECT_EQ(log.Calls(), (Calls{
                               GLCall("glBindTexture", GL_TEXTURE_2D, t),
                               GLCall("glActiveTexture", GL_TEXTURE3),
                               GLCall("glBindTexture", GL_TEXTURE_2D, t),
                               GLCall("glBindTexture", GL_TEXTURE_2D, u),
                               GLCall("glActiveTexture", GL_TEXTURE0),
                               GLCall("glBindTexture", GL_TEXTURE_2D, u),
                           }))
        << log.Dump();
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(u));

    log.Clear();
    GL::activeTexture(GL_TEXTURE0);
    GL::bindTextureN(5, t, GL_TEXTURE_CUBE_MAP);
    GL::bindTextureN(5, t, GL_TEXTURE_2D); // the slot holds the name only
    EXPECT_EQ(log.Calls(),
              (Calls{GLCall("glActiveTexture", GL_TEXTURE5), GLCall("glBindTexture", GL_TEXTURE_CUBE_MAP, t)}))
        << log.Dump();
    glDeleteTextures(2, textures);
    vltest::TakeGLErrors(); // t was made 2D: binding it as a cube map is refused by GL
}

TEST_F(GLStateCacheTest, DeletingATextureClearsEverySlotThatHeldIt) {
    GLuint t = 0;
    glGenTextures(1, &t);
    GL::bindTexture2DN(0, t);
    GL::bindTexture2DN(3, t);
    vltest::GLCallLog log;
    GL::deleteTextureN(3, t);
    // A texture GL later gives the same name must be bound again on both
    // units (the compatibility profile makes a texture for a bound name).
    GL::bindTexture2DN(3, t);
    GL::bindTexture2DN(0, t);
    EXPECT_EQ(log.CallsOf({"glDeleteTextures", "glActiveTexture", "glBindTexture"}),
              (Calls{"glDeleteTextures(1, ptr)", GLCall("glBindTexture", GL_TEXTURE_2D, t),
                     GLCall("glActiveTexture", GL_TEXTURE0), GLCall("glBindTexture", GL_TEXTURE_2D, t)}))
        << log.Dump();
    GL::deleteTexture(t);
}

TEST_F(GLStateCacheTest, UnitsBeyondTheCacheAreRefusedWithALogLine) {
    vltest::LogCapture capture(NONE);
    vltest::GLCallLog log;
    GL::bindTexture2DN(GL::kMaxTextureUnits, 1);
    GL::bindTextureN(40, 1, GL_TEXTURE_2D);
    EXPECT_EQ(log.Total(), 0u) << log.Dump();
    EXPECT_EQ(capture.Count("beyond the 16 units"), 2u) << capture.Dump();
}

// A texture object as the template overload reads it (Texture2D's two
// getters).
struct FakeTexture {
    GLuint name;
    GLuint alpha;
    GLuint getName() const { return name; }
    GLuint getAlphaTextureName() const { return alpha; }
};

TEST_F(GLStateCacheTest, TextureObjectsBindTheirAlphaTextureOnUnitOne) {
    GLuint names[3];
    glGenTextures(3, names);
    const FakeTexture plain{names[0], 0};
    const FakeTexture etc1{names[1], names[2]};
    vltest::GLCallLog log;
    GL::bindTexture2D(&plain);
    GL::bindTexture2D(&etc1);
    EXPECT_EQ(log.Calls(),
              (Calls{GLCall("glBindTexture", GL_TEXTURE_2D, names[0]), GLCall("glBindTexture", GL_TEXTURE_2D, names[1]),
                     GLCall("glActiveTexture", GL_TEXTURE1), GLCall("glBindTexture", GL_TEXTURE_2D, names[2])}))
        << log.Dump();
    glDeleteTextures(3, names);
}

TEST_F(GLStateCacheTest, BlendPairsSwitchBlendingAndMirrorIt) {
    vltest::GLCallLog log;
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(log.Calls(), Calls{GLCall("glDisable", GL_BLEND)}) << log.Dump();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(mirror()->getBlend());
    EXPECT_EQ(mirror()->getBits() & RenderState::StateBlock::RS_BLEND, RenderState::StateBlock::RS_BLEND);

    log.Clear();
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(log.Calls(),
              (Calls{GLCall("glEnable", GL_BLEND), GLCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}))
        << log.Dump();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(mirror()->getBlend());
    EXPECT_EQ(mirror()->getBlendSrc(), RenderState::BLEND_SRC_ALPHA);
    EXPECT_EQ(mirror()->getBlendDst(), RenderState::BLEND_ONE_MINUS_SRC_ALPHA);

    // Reset-to-cache makes its calls every time.
    log.Clear();
    GL::blendResetToCache();
    GL::blendResetToCache();
    const Calls reset{GLCall("glBlendEquation", GL_FUNC_ADD), GLCall("glEnable", GL_BLEND),
                      GLCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)};
    Calls twice = reset;
    twice.insert(twice.end(), reset.begin(), reset.end());
    EXPECT_EQ(log.Calls(), twice) << log.Dump();
}

TEST_F(GLStateCacheTest, ResetToCacheBeforeAnyPairOnlyResetsTheEquation) {
    vltest::GLCallLog log;
    GL::blendResetToCache();
    EXPECT_EQ(log.Calls(), Calls{GLCall("glBlendEquation", GL_FUNC_ADD)}) << log.Dump();
    EXPECT_EQ(mirror()->getBits(), 0) << "the mirror took the unknown pair";
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

// Blending switched on or off outside the cache (the renderer's queue
// states write GL and the mirror directly) must not make the cache skip a
// pair that needs the other state: a disabled-blend draw after the renderer
// enabled blending has to disable it again.
TEST_F(GLStateCacheTest, BlendCacheFollowsBlendingSwitchedOutsideIt) {
    const vltest::Rgba opaqueHalfRed{255, 0, 0, 128};
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(drawHalfRedOverBlue(), opaqueHalfRed);

    // The renderer's 2D lists: GL_BLEND on, mirrored; the factors stay.
    glEnable(GL_BLEND);
    mirror()->setBlend(true);
    vltest::GLCallLog log;
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(log.Calls(), Calls{GLCall("glDisable", GL_BLEND)}) << log.Dump();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(drawHalfRedOverBlue(), opaqueHalfRed) << "blending stayed on with the old factors";

    // The other way: the opaque 3D list switches blending off directly.
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    mirror()->setBlend(false);
    log.Clear();
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(log.Calls(),
              (Calls{GLCall("glEnable", GL_BLEND), GLCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}))
        << log.Dump();
    EXPECT_TRUE(vltest::Near(drawHalfRedOverBlue(), vltest::Rgba{128, 0, 127, 191}, 1)) << vltest::ReadPixel(8, 8);

    // With the mirror in step the repeat is still skipped.
    log.Clear();
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(log.Total(), 0u) << log.Dump();
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(GLStateCacheTest, VertexAttribArraysSwitchOnlyTheChangedBits) {
    vltest::GLCallLog log;
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    GL::enableVertexAttribs(5);
    // Bits above 15 are not looked at.
    GL::enableVertexAttribs(5 | (1u << 16));
    EXPECT_EQ(log.CallsOf({"glEnableVertexAttribArray", "glDisableVertexAttribArray"}),
              (Calls{GLCall("glEnableVertexAttribArray", 0), GLCall("glEnableVertexAttribArray", 1),
                     GLCall("glEnableVertexAttribArray", 2), GLCall("glDisableVertexAttribArray", 1)}))
        << log.Dump();
    GLint enabled = -1;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    GL::enableVertexAttribs(0);
}

TEST_F(GLStateCacheTest, VertexArrayObjectsAreBoundOnlyWithDriverSupportAndUnboundForAttribs) {
    ASSERT_TRUE(kite2d::Configuration::getInstance()->supportsShareableVAO())
        << "Mesa's compatibility context offers GL_ARB_vertex_array_object";
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    vltest::GLCallLog log;
    GL::bindVAO(vao);
    GL::bindVAO(vao);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    EXPECT_EQ(log.Calls(), (Calls{GLCall("glBindVertexArray", vao), GLCall("glBindVertexArray", 0),
                                  GLCall("glEnableVertexAttribArray", 0)}))
        << log.Dump();
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    GL::enableVertexAttribs(0);
    glDeleteVertexArrays(1, &vao);

    // Before the capability probe (a new Configuration) there is no VAO
    // support: nothing reaches GL and the cache stays at 0.
    kite2d::Configuration::destroyInstance();
    ASSERT_FALSE(kite2d::Configuration::getInstance()->supportsShareableVAO());
    log.Clear();
    GL::bindVAO(7);
    EXPECT_EQ(log.Total(), 0u) << log.Dump();
    kite2d::Configuration::getInstance()->gatherGPUInfo();
    GL::bindVAO(0); // the cache still holds 0
    EXPECT_EQ(log.Total(), 0u) << log.Dump();
}

TEST_F(GLStateCacheTest, InvalidateMakesTheNextRequestsReachGLButKeepsTheActiveUnit) {
    const GLuint program = glCreateProgram();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GL::useProgram(program);
    GL::bindTexture2DN(2, texture);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    GL::enableVertexAttribs(3);
    kite2d::Director* director = kite2d::Director::getInstance();
    kite2d::Mat4 moved;
    kite2d::Mat4::createTranslation(1.0f, 2.0f, 3.0f, &moved);
    director->pushMatrix(kite2d::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(kite2d::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, moved);

    GL::invalidateStateCache();
    EXPECT_EQ(director->getMatrix(kite2d::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), kite2d::Mat4::IDENTITY)
        << "the Director's matrix stacks are reset with the cache";

    vltest::GLCallLog log;
    GL::useProgram(program);
    GL::bindTexture2DN(2, texture);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    // The attribute mask went back to 0 although GL still has arrays 0 and
    // 1 on: asking for them again enables them again.
    GL::enableVertexAttribs(3);
    EXPECT_EQ(log.Calls(), (Calls{GLCall("glUseProgram", program), GLCall("glBindTexture", GL_TEXTURE_2D, texture),
                                  GLCall("glEnable", GL_BLEND), GLCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE),
                                  GLCall("glEnableVertexAttribArray", 0), GLCall("glEnableVertexAttribArray", 1)}))
        << log.Dump();
    GL::enableVertexAttribs(0);
    GL::useProgram(0);
    GL::deleteProgram(program);
    GL::deleteTexture(texture);
}

TEST_F(GLStateCacheTest, ProjectionDirtyDoesNothing) {
    vltest::GLCallLog log;
    GL::setProjectionMatrixDirty();
    EXPECT_EQ(log.Total(), 0u);
}

} // namespace
