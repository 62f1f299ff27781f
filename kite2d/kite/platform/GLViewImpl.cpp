/*
 * Creates the GLFW window with its GL context and keeps window size, framebuffer density and frame
 * size in step. The factories all go through initWithRect and finishCreate, which either
 * autoreleases the view or destroys it. Afterwards size changes arrive from two sides:
 * setFrameSize resizes the window through updateFrameSize, and framebuffer events reach
 * onGLFWframebuffersize. Both maintain _retinaFactor, which the scissor methods need to turn frame
 * points into pixels. _monitor records the full-screen choice and is cleared by setWindowed.
 */
#include "kite/platform/GLViewImpl.h"

#include "kite/base/NumericUtils.h"
#include "kite/platform/GL.h"
#include "kite/platform/GLViewAlert.h"
#include "kite/platform/linux/NativeWindow.h"

// GL comes from kite/platform/GL.h.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

namespace kite2d {

namespace {

// The first swap of the process shows, hides and shows the window.
bool g_firstSwapDone = false;

// The refresh rate Xvfb and some drivers report is 0: count it as 60.
float refreshRateOf(const GLFWvidmode* mode) {
    return (mode != nullptr && mode->refreshRate > 0) ? static_cast<float>(mode->refreshRate) : 60.0f;
}

} // namespace

GLViewImpl::GLViewImpl(bool initglfw) : GLFWViewImpl(initglfw) {}

GLViewImpl::~GLViewImpl() {
    // Another view may have become the current one in the meantime; its pointer must survive this
    // destructor.
    if (s_currentView == this)
        s_currentView = nullptr;
    // Process-wide: GLFW destroys every window it still has, and must be initialised again before
    // another one can be made.
    glfwTerminate();
}

GLViewImpl* GLViewImpl::finishCreate(GLViewImpl* view, bool initialised) {
    // A failed view was never given to the autorelease pool, so it is deleted here, and its
    // destructor shuts GLFW down too. A successful one belongs to the pool, and a caller that
    // wants to keep it has to retain it.
    if (!initialised) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) { return create(viewName, false); }

GLViewImpl* GLViewImpl::create(const std::string& viewName, bool resizable) {
    return createWithRect(viewName, Rect(0, 0, 960, 640), 1.0f, resizable);
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor,
                                       bool resizable) {
    GLViewImpl* view = new (std::nothrow) GLViewImpl(true);
    if (view == nullptr)
        return nullptr;
    return finishCreate(view, view->initWithRect(viewName, rect, frameZoomFactor, resizable));
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName) {
    GLViewImpl* view = new (std::nothrow) GLViewImpl(true);
    if (view == nullptr)
        return nullptr;
    return finishCreate(view, view->initWithFullScreen(viewName));
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName, const GLFWvidmode& videoMode,
                                             GLFWmonitor* monitor) {
    GLViewImpl* view = new (std::nothrow) GLViewImpl(true);
    if (view == nullptr)
        return nullptr;
    return finishCreate(view, view->initWithFullscreen(viewName, videoMode, monitor));
}

bool GLViewImpl::initWithRect(const std::string& viewName, const Rect& /*rect*/, float frameZoomFactor,
                              bool resizable) {
    setViewName(viewName);
    _frameZoomFactor = frameZoomFactor;

    // The monitor only sizes the window here: a window made by createWithRect
    // is not full screen (isFullscreen stays false unless a full-screen
    // creation chose the monitor).
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = primary != nullptr ? glfwGetVideoMode(primary) : nullptr;
    if (mode == nullptr)
        return false;
    _monitorFPS = refreshRateOf(mode);
    float width = static_cast<float>(mode->width);
    float height = static_cast<float>(mode->height);

    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    // GLFW keeps hints from one window to the next; the reset stops settings of an earlier window
    // from leaking into this one.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RESIZABLE, resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_MAXIMIZED, GLFW_TRUE);
    glfwWindowHint(GLFW_DECORATED, resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RED_BITS, attrs.redBits);
    glfwWindowHint(GLFW_GREEN_BITS, attrs.greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, attrs.blueBits);
    glfwWindowHint(GLFW_ALPHA_BITS, attrs.alphaBits);
    glfwWindowHint(GLFW_DEPTH_BITS, attrs.depthBits);
    glfwWindowHint(GLFW_STENCIL_BITS, attrs.stencilBits);
    // The engine draws with client-side arrays, the alpha test and luminance
    // textures: a 2.1 context, which Mesa gives in its compatibility profile.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);

    // The zoom applies to the window only, while width and height stay the unzoomed frame size: a
    // 1920 x 1080 mode at zoom 0.5 asks for a 960 x 540 window.
    const int neededWidth = static_cast<int>(width * _frameZoomFactor);
    const int neededHeight = static_cast<int>(height * _frameZoomFactor);
    _mainWindow = glfwCreateWindow(neededWidth, neededHeight, _viewName.c_str(), nullptr, nullptr);
    if (_mainWindow == nullptr) {
        std::string message = "Can't create window";
        if (!_glfwError.empty()) {
            message += "\nMore info: \n";
            message += _glfwError;
        }
        showGLViewAlert(message, "Error launch application");
        return false;
    }

    int realWidth = 0, realHeight = 0;
    // The window system may grant another size than requested. The frame size is then worked back
    // from the real one: 960 x 520 granted at zoom 0.5 makes the frame height 1040.
    glfwGetWindowSize(_mainWindow, &realWidth, &realHeight);
    if (realWidth != neededWidth)
        width = realWidth / _frameZoomFactor;
    if (realHeight != neededHeight)
        height = realHeight / _frameZoomFactor;

    // Has to come before the swap interval, the version query and the glViewport call at the end
    // of the set-up, which all act on the current context.
    glfwMakeContextCurrent(_mainWindow);
    installCallbacks(_mainWindow);
    _windowWatch = new NativeWindowWatch(_mainWindow);
    setSwapIntervalBody();
    setFrameSize(width, height);

    // The window already exists at this point; returning false lets finishCreate delete the view,
    // which takes the window down with it.
    if (!checkGLVersion(glGetString(GL_VERSION)))
        return false;

    enableProgramPointSize();
    // The original platform nudges the window size here (mojaveBugFix), which
    // runs its size callback: the design resolution then follows the window
    // from the start. X11 windows need no nudge, so that step is taken
    // directly; without it the viewport stays empty until the first resize
    // and cursor positions come out flipped.
    setDesignResolutionSize(static_cast<float>(realWidth), static_cast<float>(realHeight), ResolutionPolicy::EXACT_FIT);
    return true;
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName) {
    // Set before initWithRect, which leaves it alone, so the view counts as full screen although
    // its window is created without a monitor.
    _monitor = glfwGetPrimaryMonitor();
    if (_monitor == nullptr)
        return false;
    const GLFWvidmode* mode = glfwGetVideoMode(_monitor);
    if (mode == nullptr)
        return false;
    return initWithRect(viewName, Rect(0, 0, static_cast<float>(mode->width), static_cast<float>(mode->height)), 1.0f,
                        true);
}

bool GLViewImpl::initWithFullscreen(const std::string& viewName, const GLFWvidmode& videoMode, GLFWmonitor* monitor) {
    _monitor = monitor;
    if (_monitor == nullptr)
        return false;
    return initWithRect(viewName, Rect(0, 0, static_cast<float>(videoMode.width), static_cast<float>(videoMode.height)),
                        1.0f, true);
}

bool GLViewImpl::checkGLVersion(const unsigned char* version) {
    // glGetString answers null without a current context or on a broken
    // driver: that is no usable OpenGL either.
    const char* versionText = version != nullptr ? reinterpret_cast<const char*>(version) : nullptr;
    // Relies on the version text starting with its number: one beginning with 2.1 passes, one
    // beginning with 1.4 leads to the alert.
    if (versionText != nullptr && utils::atof(versionText) >= 1.5)
        return true;
    char message[256];
    // snprintf cuts an overlong version text so that the message always fits the buffer,
    // terminator included.
    snprintf(message, sizeof message,
             "OpenGL 1.5 or higher is required (your version is %s). Please upgrade the driver of your video card.",
             versionText != nullptr ? versionText : "unknown");
    showGLViewAlert(message, "OpenGL version too old");
    return false;
}

void GLViewImpl::swapBuffers() {
    if (_mainWindow == nullptr)
        return;
    // The flag belongs to the process, not to the view, so a second view goes straight to the
    // swap.
    if (!g_firstSwapDone) {
        glfwShowWindow(_mainWindow);
        glfwHideWindow(_mainWindow);
        glfwShowWindow(_mainWindow);
        g_firstSwapDone = true;
    }
    glfwSwapBuffers(_mainWindow);
}

bool GLViewImpl::setSwapIntervalBody() {
    // setSwapInterval only stores the flag; a change reaches GLFW when this runs, and it applies
    // to the context that is current then. An interval of 1 waits for one screen refresh per swap,
    // 0 does not wait.
    if (_mainWindow != nullptr)
        glfwSwapInterval(_swapInterval ? 1 : 0);
    return _swapInterval;
}

void GLViewImpl::setFrameSize(float width, float height) {
    // The base call comes first because updateFrameSize reads the _screenSize it stores.
    GLView::setFrameSize(width, height);
    updateFrameSize();
}

namespace {
// Only a real change goes to the window system: every resize comes back as a
// size event, which lands here again.
void resizeWindow(GLFWwindow* window, int width, int height, int currentWidth, int currentHeight) {
    if (width != currentWidth || height != currentHeight)
        glfwSetWindowSize(window, width, height);
}
} // namespace

void GLViewImpl::updateFrameSize() {
    if (!(_screenSize.width > 0 && _screenSize.height > 0) || _mainWindow == nullptr)
        return;
    int width = 0, height = 0;
    glfwGetWindowSize(_mainWindow, &width, &height);
    int frameWidth = 0, frameHeight = 0;
    glfwGetFramebufferSize(_mainWindow, &frameWidth, &frameHeight);
    // A framebuffer twice the window on both axes means a high-density monitor. For a 960 x 640
    // frame at zoom 1, with retina enabled the factor is 1 and the window shrinks to 480 x 320,
    // backed by 960 x 640 pixels. With it disabled the factor is 2 and the window stays 960 x 640,
    // backed by 1920 x 1280.
    if (frameWidth == width * 2 && frameHeight == height * 2) {
        _retinaFactor = _isRetinaEnabled ? 1 : 2;
        resizeWindow(_mainWindow, static_cast<int>(_screenSize.width * 0.5f * _retinaFactor * _frameZoomFactor),
                     static_cast<int>(_screenSize.height * 0.5f * _retinaFactor * _frameZoomFactor), width, height);
        _isInRetinaMonitor = true;
    } else {
        // The factor is reset only on leaving a high-density monitor; otherwise the present one is
        // kept and goes into the window size below.
        if (_isInRetinaMonitor)
            _retinaFactor = 1;
        resizeWindow(_mainWindow, static_cast<int>(_screenSize.width * _retinaFactor * _frameZoomFactor),
                     static_cast<int>(_screenSize.height * _retinaFactor * _frameZoomFactor), width, height);
        _isInRetinaMonitor = false;
    }
}

void GLViewImpl::setScissorInPoints(float x, float y, float width, float height) {
    // Frame points to framebuffer pixels. The viewport origin is in frame points too, so it is
    // multiplied as well: with retina factor 2, zoom 1, scale 1.5 and origin 10, x = 20 becomes 20
    // * 1.5 * 2 + 10 * 2 = 80.
    const float k = static_cast<float>(_retinaFactor) * getFrameZoomFactor();
    glScissor(static_cast<GLint>(x * _scaleX * k + _viewPortRect.origin.x * k),
              static_cast<GLint>(y * _scaleY * k + _viewPortRect.origin.y * k),
              static_cast<GLsizei>(width * _scaleX * k), static_cast<GLsizei>(height * _scaleY * k));
}

Rect GLViewImpl::getScissorRect() const {
    GLfloat box[4] = {0, 0, 0, 0};
    glGetFloatv(GL_SCISSOR_BOX, box);
    // Must be the same factor as in setScissorInPoints for the two to be inverses: (80 - 10 * 2) /
    // (1.5 * 2) gives 20 again.
    const float k = static_cast<float>(_retinaFactor) * getFrameZoomFactor();
    return Rect((box[0] - _viewPortRect.origin.x * k) / (_scaleX * k),
                (box[1] - _viewPortRect.origin.y * k) / (_scaleY * k), box[2] / (_scaleX * k), box[3] / (_scaleY * k));
}

void GLViewImpl::setFullscreen() {
    // Also ends the call for a view made by createWithFullScreen, which counts as full screen from
    // the start.
    if (isFullscreen())
        return;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    if (mode == nullptr)
        return;
    setFullscreen(*mode, monitor);
}

void GLViewImpl::setFullscreen(int monitorIndex) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    // Valid indices run from 0 to count - 1; others are ignored. Unlike the overload without
    // arguments, this one does not stop when already full screen, so it can move the window to
    // another monitor. The array belongs to GLFW and is not freed here.
    if (monitors == nullptr || monitorIndex < 0 || monitorIndex >= count || monitors[monitorIndex] == nullptr)
        return;
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[monitorIndex]);
    if (mode == nullptr)
        return;
    setFullscreen(*mode, monitors[monitorIndex]);
}

void GLViewImpl::setFullscreen(const GLFWvidmode& videoMode, GLFWmonitor* monitor) {
    // Recorded even when there is no window, so isFullscreen and setWindowed follow the request.
    _monitor = monitor;
    if (_mainWindow != nullptr)
        glfwSetWindowMonitor(_mainWindow, monitor, 0, 0, videoMode.width, videoMode.height, videoMode.refreshRate);
}

void GLViewImpl::setWindowed(int width, int height) {
    if (!isFullscreen()) {
        setFrameSize(static_cast<float>(width), static_cast<float>(height));
        return;
    }
    // Mode and position are read while _monitor is still set, as it is cleared further down.
    const GLFWvidmode* mode = glfwGetVideoMode(_monitor);
    int monitorX = 0, monitorY = 0;
    glfwGetMonitorPos(_monitor, &monitorX, &monitorY);
    // Without a mode the window's own size stands in, which makes the offset zero and puts the
    // window at the monitor's corner.
    const int modeWidth = mode != nullptr ? mode->width : width;
    const int modeHeight = mode != nullptr ? mode->height : height;
    // Centres the window on the monitor it leaves. For a 1920 x 1080 mode at position (1920, 0), a
    // 1280 x 720 window goes to x = 1920 + 320 = 2240 and y = 180.
    const int x = static_cast<int>(monitorX + (modeWidth - width) * 0.5);
    const int y = static_cast<int>(monitorY + (modeHeight - height) * 0.5);
    _monitor = nullptr;
    if (_mainWindow == nullptr)
        return;
    glfwSetWindowMonitor(_mainWindow, nullptr, x, y, width, height, GLFW_DONT_CARE);
    glfwSetWindowTitle(_mainWindow, _viewName.c_str());
}

// Notices a move between monitors of different density by comparing the expected size with the
// framebuffer, and resizes the window so that the frame keeps its size in points.
void GLViewImpl::onGLFWframebuffersize(GLFWwindow* /*window*/, int frameWidth, int frameHeight) {
    // Minimised: nothing to compare. Ended: no window to resize (its last
    // events may still come in the loop's final poll).
    if (frameWidth <= 0 || frameHeight <= 0 || _mainWindow == nullptr)
        return;
    // The ratio is 1 while all is in step. A 960-wide frame with factor 1 and zoom 1 gives 0.5
    // once the framebuffer is 1920 wide, and 2 once it is 480. An ordinary resize, say to 1200,
    // gives 0.8 and matches neither branch.
    const float factorX = _screenSize.width / frameWidth * _retinaFactor * _frameZoomFactor;
    const float factorY = _screenSize.height / frameHeight * _retinaFactor * _frameZoomFactor;
    if (std::fabs(factorX - 0.5f) < FLT_EPSILON && std::fabs(factorY - 0.5f) < FLT_EPSILON) {
        _isInRetinaMonitor = true;
        _retinaFactor = _isRetinaEnabled ? 1 : 2;
        // Same size rule as updateFrameSize. The new factor and window size bring the ratio back
        // to 1, so the event this resize causes does not trigger another.
        glfwSetWindowSize(_mainWindow, static_cast<int>(_screenSize.width * 0.5f * _retinaFactor * _frameZoomFactor),
                          static_cast<int>(_screenSize.height * 0.5f * _retinaFactor * _frameZoomFactor));
    } else if (std::fabs(factorX - 2.0f) < FLT_EPSILON && std::fabs(factorY - 2.0f) < FLT_EPSILON) {
        _isInRetinaMonitor = false;
        _retinaFactor = 1;
        // The factor is 1 from here on and drops out of the size; the ratio returns to 1 here too.
        glfwSetWindowSize(_mainWindow, static_cast<int>(_screenSize.width * _frameZoomFactor),
                          static_cast<int>(_screenSize.height * _frameZoomFactor));
    }
}

void GLViewImpl::onGLFWWindowFocusCallback(GLFWwindow* window, int focused) {
    GLFWViewImpl::onGLFWWindowFocusCallback(window, focused);
}

} // namespace kite2d
