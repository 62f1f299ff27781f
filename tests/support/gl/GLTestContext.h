#pragma once
// A GL context for tests: a hidden GLFW window on the process's private Xvfb
// (vltest::EnsureXServer), asking for a 2.1 compatibility context, which Mesa
// (llvmpipe) answers with its compatibility profile, with a 24-bit depth and
// an 8-bit stencil buffer. GL_PROGRAM_POINT_SIZE is switched on once, as the
// engine's GL view does.
//
// One window per process, made on the first call and kept until the process
// exits: making and dropping contexts per test is slow, and glfwTerminate
// would unload Mesa, which LeakSanitizer then blames for a block the driver
// keeps. The context is current on the calling thread after a successful
// call. Tests that need a clean GL state set what they rely on themselves.
//
// Call from the test's main thread (GLFW's rule).

#include <string>

struct GLFWwindow;

namespace vltest {

struct GLContextOptions {
    // Size of the window's framebuffer in pixels (asked for only by the first
    // call of the process).
    int width = 256;
    int height = 256;
};

// Makes the window and its context current on this thread. False, with the
// reason in `why`, when the X server, GLFW or the context cannot be had.
bool EnsureGLContext(std::string* why = nullptr, const GLContextOptions& options = {});

// The window made by EnsureGLContext, or null before it succeeded.
GLFWwindow* GLTestWindow();

// The framebuffer size of that window, in pixels.
int GLTestWidth();
int GLTestHeight();

// Every error GL has queued, as "0x0502 GL_INVALID_OPERATION, ..." text; empty
// when there is none. Clears the queue.
std::string TakeGLErrors();

} // namespace vltest
