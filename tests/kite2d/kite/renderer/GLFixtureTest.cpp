// The GL test fixture itself (tests/support/gl): the context is the one the
// engine expects (2.1 compatibility on Mesa, depth 24, stencil 8, program
// point size on), read-back sees what GL drew, and the call log sees the
// engine's own GL calls as well as the test's.

#include "kite/platform/GL.h"

#include "support/common/TempDir.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLPixels.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Checks the GL test support itself, so that other tests can rely on it. SetUp makes sure a
// context exists and drains pending GL errors, so the TakeGLErrors check that ends each test
// reports only errors raised by that test. No other GL state is reset between tests, so each test
// first sets the state its checks depend on, such as scissoring off before the full clear.
class GLFixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vltest::EnsureGLContext(&why)) << why;
        vltest::TakeGLErrors();
    }
};

TEST_F(GLFixtureTest, ContextIsMesaCompatibilityWithDepthAndStencil) {
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_NE(version.find("Compatibility Profile"), std::string::npos) << version;
    EXPECT_NE(renderer.find("llvmpipe"), std::string::npos) << renderer;
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
    EXPECT_TRUE(glIsEnabled(GL_PROGRAM_POINT_SIZE));
    EXPECT_EQ(vltest::GLTestWidth(), 256);
    EXPECT_EQ(vltest::GLTestHeight(), 256);
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(GLFixtureTest, ReadBackSeesClearsAndScissoredClears) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The rectangle covers x 10 to 39 and y 20 to 59, both ends included. The reads below take its
    // first and last pixel, then the neighbours at x 40 and x 9, which must still be blue.
    glScissor(10, 20, 30, 40);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const vltest::Rgba red{255, 0, 0, 255};
    const vltest::Rgba blue{0, 0, 255, 255};
    EXPECT_EQ(vltest::ReadPixel(10, 20), red);
    EXPECT_EQ(vltest::ReadPixel(39, 59), red);
    EXPECT_EQ(vltest::ReadPixel(40, 59), blue);
    EXPECT_EQ(vltest::ReadPixel(9, 20), blue);
    const vltest::PixelBlock block = vltest::ReadPixels(0, 0, 64, 64);
    // The whole rectangle fits inside the 64 by 64 block, so exactly 1200 pixels differ from the
    // blue clear.
    EXPECT_EQ(vltest::CountDifferent(block, blue, 0), 30u * 40u);
    // Rows come bottom-up: row 20 of the block is window row 20.
    EXPECT_EQ(block.at(10, 20), red);

    vltest::TempDir dir("vl-glfixture");
    const std::string path = dir.File("clear.png");
    std::string why;
    ASSERT_TRUE(vltest::SavePNG(block, path, &why)) << why;
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    // A PNG file starts with one non-text byte followed by these three letters, hence the offset
    // of 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(GLFixtureTest, CallLogSeesEngineAndTestCallsWhileAlive) {
    // Switched off first so that the last check of the test proves the engine's call reached GL
    // and was not merely logged.
    glDisable(GL_PROGRAM_POINT_SIZE);
    {
        vltest::GLCallLog log;
        // The engine's own code, compiled into kite2d, calls GL directly.
        kite2d::enableProgramPointSize();
        glBindTexture(GL_TEXTURE_2D, 0);
        glClearColor(1.0f, 0.5f, -2.0f, 0.0f);
        // The comparison is exact and ordered. Floats are logged without trailing zeros, and -2
        // appears as it was passed, not clamped to the colour range.
        EXPECT_EQ(log.Calls(), (std::vector<std::string>{vltest::GLCall("glEnable", GL_PROGRAM_POINT_SIZE),
                                                         vltest::GLCall("glBindTexture", GL_TEXTURE_2D, 0),
                                                         "glClearColor(1, 0.5, -2, 0)"}))
            << log.Dump();
        EXPECT_EQ(log.Count("glEnable"), 1u);
        {
            // Logs nest: the inner one counts only the glDisable made during its own life, and the
            // outer one must go on recording after the inner one ends.
            vltest::GLCallLog inner;
            glDisable(GL_BLEND);
            EXPECT_EQ(inner.Total(), 1u);
        }
        glEnable(GL_BLEND);
        EXPECT_EQ(log.CallsOf({"glEnable"}),
                  (std::vector<std::string>{vltest::GLCall("glEnable", GL_PROGRAM_POINT_SIZE),
                                            vltest::GLCall("glEnable", GL_BLEND)}))
            << log.Dump();

        const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
        const char* parts[] = {"void ", "main() {}"};
        // The null length array means both strings are null-terminated. The log must join the
        // pieces into one text, as GL does.
        glShaderSource(shader, 2, parts, nullptr);
        glDeleteShader(shader);
        EXPECT_EQ(log.ShaderSources(), std::vector<std::string>{"void main() {}"});
        const GLuint program = glCreateProgram();
        // The program is never linked, so the binding has no effect on GL. It only shows how a
        // mixed number and string argument list is logged.
        glBindAttribLocation(program, 3, "a_thing");
        glDeleteProgram(program);
        EXPECT_EQ(log.CallsOf({"glBindAttribLocation"}),
                  std::vector<std::string>{vltest::GLCall("glBindAttribLocation", program, 3, "a_thing")});
    }
    EXPECT_TRUE(glIsEnabled(GL_PROGRAM_POINT_SIZE));
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

} // namespace
