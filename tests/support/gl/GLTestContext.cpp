/*
 * Creates one hidden GLFW window with its GL context and hands the same one to every caller in the
 * process. EnsureGLContext runs Make at most once and remembers the outcome in the globals, so a
 * first failure is final and later calls get the same reason. The globals are read and written
 * under g_lock; TakeGLErrors takes no lock, which lets Make call it while the lock is held.
 */
#include "support/gl/GLTestContext.h"

#include "support/xserver/PrivateXServer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <mutex>

namespace vltest {
namespace {

std::mutex g_lock;
bool g_tried = false;
GLFWwindow* g_window = nullptr;
std::string g_why;
int g_width = 0;
int g_height = 0;
std::string g_glfwError;

// GLFW calls this before the failing function returns, so Make can append the text to its own
// reason. Code 65543 gives "GLFW error 0x10007: " and then the description.
void OnGlfwError(int code, const char* text) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "GLFW error 0x%X: ", code);
    g_glfwError = buffer + std::string(text ? text : "");
}

// Runs with g_lock held. Each failure path leaves g_window null and the reason in g_why, and
// EnsureGLContext tells success from failure by that pointer alone.
bool Make(const GLContextOptions& options) {
    std::string why;
    if (!EnsureXServer(&why)) {
        g_why = "no X server: " + why;
        return false;
    }
    glfwSetErrorCallback(OnGlfwError);
    if (glfwInit() != GLFW_TRUE) {
        g_why = "glfwInit failed: " + g_glfwError;
        return false;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    g_window = glfwCreateWindow(options.width, options.height, "vltest GL", nullptr, nullptr);
    if (!g_window) {
        g_why = "glfwCreateWindow failed: " + g_glfwError;
        return false;
    }
    glfwMakeContextCurrent(g_window);
    // The viewport and the reported size come from the real framebuffer, which may differ from the
    // size asked for.
    glfwGetFramebufferSize(g_window, &g_width, &g_height);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glViewport(0, 0, g_width, g_height);
    // Drops errors queued during setup, so that a test does not find them in its first check.
    TakeGLErrors();
    return true;
}

} // namespace

bool EnsureGLContext(std::string* why, const GLContextOptions& options) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_tried) {
        g_tried = true;
        Make(options);
    }
    if (!g_window) {
        if (why)
            *why = g_why;
        return false;
    }
    // Another thread or a test may have changed what is current since the last call, so this is
    // checked each time.
    if (glfwGetCurrentContext() != g_window)
        glfwMakeContextCurrent(g_window);
    return true;
}

GLFWwindow* GLTestWindow() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_window;
}

int GLTestWidth() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_width;
}

int GLTestHeight() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_height;
}

std::string TakeGLErrors() {
    std::string text;
    // Bounded: a lost context can answer errors forever.
    for (int i = 0; i < 32; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR)
            break;
        const char* name = "?";
        switch (e) {
        case GL_INVALID_ENUM: name = "GL_INVALID_ENUM"; break;
        case GL_INVALID_VALUE: name = "GL_INVALID_VALUE"; break;
        case GL_INVALID_OPERATION: name = "GL_INVALID_OPERATION"; break;
        case GL_STACK_OVERFLOW: name = "GL_STACK_OVERFLOW"; break;
        case GL_STACK_UNDERFLOW: name = "GL_STACK_UNDERFLOW"; break;
        case GL_OUT_OF_MEMORY: name = "GL_OUT_OF_MEMORY"; break;
        case GL_INVALID_FRAMEBUFFER_OPERATION: name = "GL_INVALID_FRAMEBUFFER_OPERATION"; break;
        default: break;
        }
        char buffer[64];
        // The longest entry, ", 0x0506 GL_INVALID_FRAMEBUFFER_OPERATION", has 41 characters and
        // fits the buffer.
        std::snprintf(buffer, sizeof buffer, "%s0x%04X %s", text.empty() ? "" : ", ", e, name);
        text += buffer;
    }
    return text;
}

} // namespace vltest
