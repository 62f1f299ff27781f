#pragma once
// The shared ground of the renderer tests: the test GL context (a hidden
// GLFW window on Mesa under the private Xvfb), the Director (made through
// its built-in services, so the default render-state block exists as in the
// engine), the GL capability probe, and GL put into the state the default
// block describes, with the state cache invalidated. The Director and the
// caches live until the end of the binary, when a global environment takes
// them down for the leak checker.

#include <gtest/gtest.h>

namespace kitetest {

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// GL back to the engine's defaults (blending on with (GL_ONE, GL_ZERO),
// depth test on, depth writes off, GL_LESS, no culling, back faces,
// counter-clockwise fronts, program 0, unit 0 active, no VAO, no attribute
// array), the default block matching it, and the state cache invalidated.
void ResetGLState();

} // namespace kitetest
