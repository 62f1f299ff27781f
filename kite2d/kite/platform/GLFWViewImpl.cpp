#include "kite/platform/GLFWViewImpl.h"

#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventKeyboard.h"
#include "kite/base/EventMouse.h"
#include "kite/base/IMEDispatcher.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/Application.h"
#include "kite/platform/DefaultViewport.h"
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/GLFWKeyTable.h"
#include "kite/platform/linux/NativeWindow.h"
#include "log/QVLog.h"

#define GLFW_INCLUDE_NONE // no GL here
#include <GLFW/glfw3.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace kite2d {

const char* const GLFWViewImpl::EVENT_WINDOW_RESIZED = "glview_window_resized";
const char* const GLFWViewImpl::EVENT_WINDOW_FOCUSED = "glview_window_focused";
const char* const GLFWViewImpl::EVENT_WINDOW_UNFOCUSED = "glview_window_unfocused";

GLFWViewImpl* GLFWViewImpl::s_currentView = nullptr;

namespace {

using KeyCode = EventKeyboard::KeyCode;

std::unordered_map<int, KeyCode>& keyMap() {
    static std::unordered_map<int, KeyCode> map;
    return map;
}

void fillKeyMap() {
    std::unordered_map<int, KeyCode>& map = keyMap();
    map.clear();
    map.max_load_factor(1.0f);
    const GLFWKeyRow* rows = glfwKeyTable();
    for (size_t i = 0; i < kGLFWKeyTableRows; i++)
        map[rows[i].glfwKey] = rows[i].keyCode;
}

// The private-use characters the original platform's text system sends for
// its function keys (arrows, forward delete, home, end, page up and down,
// clear); they never belong in typed text.
const std::unordered_set<std::string>& characterFilter() {
    static const std::unordered_set<std::string> filter = [] {
        std::unordered_set<std::string> set;
        for (char32_t c : {U'\uF700', U'\uF701', U'\uF702', U'\uF703', U'\uF728', U'\uF729', U'\uF72B', U'\uF72C',
                           U'\uF72D', U'\uF739'}) {
            std::string utf8;
            StringUtils::UTF32ToUTF8(std::u32string(1, c), utf8);
            set.insert(utf8);
        }
        return set;
    }();
    return filter;
}

void dispatchEvent(Event* event) {
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director != nullptr ? director->getEventDispatcher() : nullptr;
    if (dispatcher != nullptr)
        dispatcher->dispatchEvent(event);
}

// The static forwarders GLFW calls; each does nothing without a current view.
void forwardError(int errorID, const char* errorDesc) {
    if (GLFWViewImpl* view = GLFWViewImpl::getCurrentView())
        view->onGLFWError(errorID, errorDesc);
}
void forwardMouseButton(GLFWwindow* window, int button, int action, int modify) {
    if (GLFWViewImpl* view = GLFWViewImpl::getCurrentView())
        view->onGLFWMouseCallBack(window, button, action, modify);
}
void forwardCursorPos(GLFWwindow* window, double x, double y) {
    if (GLFWViewImpl* view = GLFWViewImpl::getCurrentView())
        view->onGLFWMouseMoveCallBack(window, x, y);
}
void forwardScroll(GLFWwindow* window, double x, double y) {
    if (GLFWViewImpl* view = GLFWViewImpl::getCurrentView())
        view->onGLFWMouseScrollCallback(window, x, y);
}
void forwardChar(GLFWwindow* window, unsigned int character) {
    if (GLFWViewImpl* view = GLFWViewImpl::getCurrentView())
        view->onGLFWCharCallback(window, character);
}
void forwardKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (GLFWViewImpl* view = GLFWViewImpl::getCurrentView())
        view->onGLFWKeyCallback(window, key, scancode, action, mods);
}
void forwardWindowPos(GLFWwindow* window, int x, int y) {
    if (GLFWViewImpl* view = GLFWViewImpl::getCurrentView())
        view->onGLFWWindowPosCallback(window, x, y);
}
void forwardFramebufferSize(GLFWwindow* window, int width, int height) {
    if (GLFWViewImpl* view = GLFWViewImpl::getCurrentView())
        view->onGLFWframebuffersize(window, width, height);
}
void forwardWindowSize(GLFWwindow* window, int width, int height) {
    if (GLFWViewImpl* view = GLFWViewImpl::getCurrentView())
        view->onGLFWWindowSizeFunCallback(window, width, height);
}
// The original platform also nudges the window size after a restore
// (mojaveBugFix); X11 windows come back at their size, so it is not done.
void forwardIconify(GLFWwindow* window, int iconified) {
    if (GLFWViewImpl* view = GLFWViewImpl::getCurrentView())
        view->onGLFWWindowIconifyCallback(window, iconified);
}
void forwardFocus(GLFWwindow* window, int focused) {
    if (GLFWViewImpl* view = GLFWViewImpl::getCurrentView())
        view->onGLFWWindowFocusCallback(window, focused);
}

} // namespace

GLFWViewImpl::GLFWViewImpl(bool initglfw) {
    _viewName = "kite2d";
    fillKeyMap();
    if (initglfw) {
        glfwSetErrorCallback(forwardError);
        glfwInit();
        installXErrorHandlers();
    }
    s_currentView = this;
}

GLFWViewImpl::~GLFWViewImpl() {
    if (s_currentView == this)
        s_currentView = nullptr;
    glfwTerminate();
    // Only now: GLFW destroying a window that another client destroyed
    // first raises X errors, which the watch explains.
    delete _windowWatch;
}

GLFWViewImpl* GLFWViewImpl::getCurrentView() { return s_currentView; }

KeyCode GLFWViewImpl::keyCodeForGLFWKey(int glfwKey) { return keyMap()[glfwKey]; }

void GLFWViewImpl::installCallbacks(GLFWwindow* window) {
    // Keys and buttons pass the windowing-library additions' held-input
    // table, which the keyboard clear releases from.
    vlglfwSetMouseButtonCallback(window, forwardMouseButton);
    glfwSetCursorPosCallback(window, forwardCursorPos);
    glfwSetScrollCallback(window, forwardScroll);
    glfwSetCharCallback(window, forwardChar);
    vlglfwSetKeyCallback(window, forwardKey);
    glfwSetWindowPosCallback(window, forwardWindowPos);
    glfwSetFramebufferSizeCallback(window, forwardFramebufferSize);
    glfwSetWindowSizeCallback(window, forwardWindowSize);
    glfwSetWindowIconifyCallback(window, forwardIconify);
    glfwSetWindowFocusCallback(window, forwardFocus);
}

// ---- life and loop

bool GLFWViewImpl::isOpenGLReady() { return _mainWindow != nullptr; }

void GLFWViewImpl::end() {
    if (_mainWindow != nullptr) {
        glfwSetWindowShouldClose(_mainWindow, 1);
        _mainWindow = nullptr;
    }
}

bool GLFWViewImpl::windowShouldClose() { return _mainWindow == nullptr || glfwWindowShouldClose(_mainWindow) != 0; }

void GLFWViewImpl::pollEvents() {
    glfwPollEvents();
    if (_mainWindow != nullptr && _windowWatch != nullptr && _windowWatch->destroyed() &&
        glfwWindowShouldClose(_mainWindow) == 0) {
        QVLogLine(WARNING, "The window was destroyed by another program; ending as after its close button");
        glfwSetWindowShouldClose(_mainWindow, 1);
    }
}

// ---- zoom, retina, cursor

void GLFWViewImpl::setFrameZoomFactor(float zoomFactor) {
    if (std::fabs(_frameZoomFactor - zoomFactor) < FLT_EPSILON)
        return;
    _frameZoomFactor = zoomFactor;
    updateFrameSize();
}

void GLFWViewImpl::enableRetina(bool enabled) {
    _isRetinaEnabled = enabled;
    _retinaFactor = enabled ? 1 : 2;
    updateFrameSize();
}

void GLFWViewImpl::setCursorVisible(MouseMode mode) {
    if (_mainWindow == nullptr)
        return;
    struct Row {
        MouseMode mode;
        int cursor;
        int rawMotion;
    };
    const Row rows[] = {
        {MouseMode::HIDDEN, GLFW_CURSOR_HIDDEN, GLFW_FALSE},
        {MouseMode::NORMAL, GLFW_CURSOR_NORMAL, GLFW_FALSE},
        {MouseMode::DISABLED, GLFW_CURSOR_DISABLED, GLFW_FALSE},
        {MouseMode::DISABLED_RAW, GLFW_CURSOR_DISABLED, GLFW_TRUE},
    };
    for (const Row& row : rows) {
        if (row.mode != mode)
            continue;
        glfwSetInputMode(_mainWindow, GLFW_CURSOR, row.cursor);
        // Without XInput2 (Xvfb) GLFW refuses the raw-motion mode with an
        // error whichever value is set.
        if (glfwRawMouseMotionSupported())
            glfwSetInputMode(_mainWindow, GLFW_RAW_MOUSE_MOTION, row.rawMotion);
        return;
    }
}

void GLFWViewImpl::setViewPortInPoints(float x, float y, float width, float height) {
    const float k = static_cast<float>(_retinaFactor) * getFrameZoomFactor();
    setDefaultViewport({x * _scaleX * k + _viewPortRect.origin.x * k, y * _scaleY * k + _viewPortRect.origin.y * k,
                        width * _scaleX * k, height * _scaleY * k});
}

// ---- window and monitor

void* GLFWViewImpl::getCocoaWindow() { return nativeWindowHandle(_mainWindow); }

int GLFWViewImpl::getMonitorCount() const {
    int count = 0;
    glfwGetMonitors(&count);
    return count;
}

Size GLFWViewImpl::getMonitorSize() const {
    GLFWmonitor* monitor = _monitor;
    if (monitor == nullptr && _mainWindow != nullptr)
        monitor = glfwGetWindowMonitor(_mainWindow);
    if (monitor == nullptr)
        return Size::ZERO;
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    return mode != nullptr ? Size(static_cast<float>(mode->width), static_cast<float>(mode->height)) : Size::ZERO;
}

void GLFWViewImpl::bringToFront() {
    if (_mainWindow != nullptr)
        glfwFocusWindow(_mainWindow);
}

void GLFWViewImpl::setClipboardString(const std::string& text) {
    if (_mainWindow != nullptr)
        glfwSetClipboardString(_mainWindow, text.c_str());
}

bool GLFWViewImpl::isFullscreen() const { return _monitor != nullptr; }

void GLFWViewImpl::toggleFullscreen(GLFWwindow* window) {
    GLFWViewImpl* view = getCurrentView();
    if (view == nullptr)
        return;
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    if (view->isFullscreen())
        view->setWindowed(width, height);
    else
        view->setFullscreen();
}

void GLFWViewImpl::mojaveBugFix() {
    _mojaveCounter++;
    if (_mainWindow == nullptr)
        return;
    int width = 0, height = 0;
    glfwGetWindowSize(_mainWindow, &width, &height);
    const double nudge = (_mojaveCounter % 2 != 0) ? 0.1 : -0.1;
    glfwSetWindowSize(_mainWindow, static_cast<int>(width + nudge), static_cast<int>(height + nudge));
}

// ---- handlers

void GLFWViewImpl::onGLFWError(int errorID, const char* errorDesc) {
    char text[1024];
    if (_mainWindow != nullptr) {
        snprintf(text, sizeof text, "GLFWError #%d Happen, %s", errorID, errorDesc != nullptr ? errorDesc : "");
        _glfwError = text;
    } else {
        // Errors before and during window creation accumulate for the
        // failure message.
        snprintf(text, sizeof text, "GLFWError #%d Happen, %s\n", errorID, errorDesc != nullptr ? errorDesc : "");
        _glfwError += text;
    }
}

void GLFWViewImpl::storeMousePosition(double x, double y) {
    _mousePositionStale = false;
    _mouseX = static_cast<float>(x) / getFrameZoomFactor();
    _mouseY = static_cast<float>(y) / getFrameZoomFactor();
    if (_isInRetinaMonitor && _retinaFactor == 1) {
        _mouseX *= 2;
        _mouseY *= 2;
    }
}

Vec2 GLFWViewImpl::cursorInView() const {
    return Vec2((_mouseX - _viewPortRect.origin.x) / _scaleX,
                (_viewPortRect.origin.y + _viewPortRect.size.height - _mouseY) / _scaleY);
}

void GLFWViewImpl::onGLFWMouseCallBack(GLFWwindow* window, int button, int action, int /*modify*/) {
    // The click lands where the pointer is in the window. The last move
    // event says so unless the window has moved since (or none came yet):
    // X reports no motion when a window moves under a still pointer, so the
    // position is asked for then. Otherwise the stored one is exact, also
    // for a press whose motion events are still queued behind it.
    if (window != nullptr && _mousePositionStale) {
        double x = 0, y = 0;
        glfwGetCursorPos(window, &x, &y);
        storeMousePosition(x, y);
    }
    if (button == GLFW_MOUSE_BUTTON_LEFT) {
        intptr_t id = 0;
        if (action == GLFW_PRESS) {
            _captured = true;
            if (_viewPortRect.equals(Rect::ZERO) || _viewPortRect.containsPoint(Vec2(_mouseX, _mouseY)))
                handleTouchesBegin(1, &id, &_mouseX, &_mouseY);
        } else if (action == GLFW_RELEASE && _captured) {
            _captured = false;
            handleTouchesEnd(1, &id, &_mouseX, &_mouseY);
        }
    }
    if (action != GLFW_PRESS && action != GLFW_RELEASE)
        return;
    const Vec2 cursor = cursorInView();
    EventMouse event(action == GLFW_PRESS ? EventMouse::MouseEventType::MOUSE_DOWN
                                          : EventMouse::MouseEventType::MOUSE_UP);
    event.setCursorPosition(cursor.x, cursor.y);
    event.setMouseButton(button);
    dispatchEvent(&event);
}

void GLFWViewImpl::onGLFWMouseMoveCallBack(GLFWwindow* window, double x, double y) {
    storeMousePosition(x, y);
    if (_captured) {
        intptr_t id = 0;
        handleTouchesMove(1, &id, &_mouseX, &_mouseY);
    }
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    if (window != nullptr) {
        // The held-input table, not GLFW's state: a button the keyboard
        // clear released no longer drags.
        if (vlglfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS)
            event.setMouseButton(GLFW_MOUSE_BUTTON_LEFT);
        else if (vlglfwGetMouseButton(window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS)
            event.setMouseButton(GLFW_MOUSE_BUTTON_RIGHT);
        else if (vlglfwGetMouseButton(window, GLFW_MOUSE_BUTTON_MIDDLE) == GLFW_PRESS)
            event.setMouseButton(GLFW_MOUSE_BUTTON_MIDDLE);
    }
    const Vec2 cursor = cursorInView();
    event.setCursorPosition(cursor.x, cursor.y);
    dispatchEvent(&event);
}

void GLFWViewImpl::onGLFWMouseScrollCallback(GLFWwindow* /*window*/, double x, double y) {
    EventMouse event(EventMouse::MouseEventType::MOUSE_SCROLL);
    event.setScrollData(static_cast<float>(x), -static_cast<float>(y));
    const Vec2 cursor = cursorInView();
    event.setCursorPosition(cursor.x, cursor.y);
    dispatchEvent(&event);
}

void GLFWViewImpl::onGLFWKeyCallback(GLFWwindow* /*window*/, int key, int /*scancode*/, int action, int /*mods*/) {
    onEventKeyCallback(nullptr, keyCodeForGLFWKey(key), 0, action, 0);
}

void GLFWViewImpl::onEventKeyCallback(GLFWwindow* /*window*/, KeyCode keyCode, int /*scancode*/, int action,
                                      int /*mods*/) {
    if (action != GLFW_REPEAT) {
        EventKeyboard event(keyCode, action == GLFW_PRESS);
        dispatchEvent(&event);
    }
    if (action == GLFW_RELEASE)
        return;
    switch (keyCode) {
    case KeyCode::KEY_ESCAPE:
    case KeyCode::KEY_HOME:
    case KeyCode::KEY_DELETE:
    case KeyCode::KEY_END:
    case KeyCode::KEY_LEFT_ARROW:
    case KeyCode::KEY_RIGHT_ARROW:
    case KeyCode::KEY_KP_HOME:
    case KeyCode::KEY_KP_DELETE: IMEDispatcher::sharedDispatcher()->dispatchControlKey(keyCode); break;
    case KeyCode::KEY_BACKSPACE: IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); break;
    default: break;
    }
}

void GLFWViewImpl::onGLFWCharCallback(GLFWwindow* /*window*/, unsigned int character) {
    // The whole code point: characters beyond U+FFFF (emoji, rare CJK) become
    // their four UTF-8 bytes, not a lone UTF-16 unit of their low 16 bits.
    if (character == 0)
        return;
    std::string utf8;
    if (!StringUtils::UTF32ToUTF8(std::u32string(1, static_cast<char32_t>(character)), utf8) || utf8.empty())
        return; // a surrogate or beyond U+10FFFF: no character
    if (characterFilter().count(utf8) != 0)
        return;
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(utf8.c_str(), utf8.size());
}

void GLFWViewImpl::onGLFWWindowPosCallback(GLFWwindow* /*window*/, int /*x*/, int /*y*/) {
    _mousePositionStale = true; // the pointer did not move with the window
    if (Director* director = Director::getInstance())
        director->setViewport();
}

void GLFWViewImpl::onGLFWWindowSizeFunCallback(GLFWwindow* /*window*/, int width, int height) {
    // After end the window is forgotten but still exists until GLFW goes,
    // so its last events may come in the loop's final poll.
    if (width == 0 || height == 0 || _mainWindow == nullptr)
        return;
    // A size the window no longer has: a later event brings the current one.
    // Acting on it would set the window back to it, and with the event that
    // set makes, two queued sizes would bounce the window between them
    // forever inside one event poll.
    int currentWidth = 0, currentHeight = 0;
    glfwGetWindowSize(_mainWindow, &currentWidth, &currentHeight);
    if (currentWidth != width || currentHeight != height)
        return;
    const float zoom = getFrameZoomFactor();
    setFrameSize(static_cast<float>(static_cast<int>(width / zoom)),
                 static_cast<float>(static_cast<int>(height / zoom)));
    // The design resolution always follows the window.
    setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height), ResolutionPolicy::EXACT_FIT);
    if (Director* director = Director::getInstance())
        director->setViewport();
    dispatchCustomEvent(EVENT_WINDOW_RESIZED);
}

void GLFWViewImpl::onGLFWWindowIconifyCallback(GLFWwindow* /*window*/, int iconified) {
    Application* application = Application::getInstance();
    if (application == nullptr)
        return;
    if (iconified == GLFW_TRUE)
        application->applicationDidEnterBackground();
    else
        application->applicationWillEnterForeground();
}

void GLFWViewImpl::onGLFWWindowFocusCallback(GLFWwindow* /*window*/, int focused) {
    dispatchCustomEvent(focused == GLFW_TRUE ? EVENT_WINDOW_FOCUSED : EVENT_WINDOW_UNFOCUSED);
}

void GLFWViewImpl::dispatchCustomEvent(const char* eventName) {
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director != nullptr ? director->getEventDispatcher() : nullptr;
    if (dispatcher != nullptr)
        dispatcher->dispatchCustomEvent(eventName, nullptr);
}

} // namespace kite2d
