#pragma once
// kite2d::GLView: the engine's OpenGL view, the drawable part of the window.
// It holds the frame size (the window in frame points), the design
// resolution scenes are laid out in and the policy mapping one onto the
// other, with the resulting scale and viewport rectangle; sets viewport and
// scissor in design points; turns the platform's touches into touch events;
// and keeps the process-wide GL context attributes the window is made with.
//
// The one concrete view is the desktop window (GLViewImpl). The Director
// holds the view (Director::setOpenGLView), asks it for the design and
// visible sizes, lets it render the running scene and swap buffers; the
// application's loop polls it and asks windowShouldClose.
//
// Sizes are in points: frame points for the frame and the viewport
// rectangle, design points for the design and visible sizes.
//
// Kite (main) thread only; the touch slots are shared by all views and not
// locked.

#include "kite/base/DirectorServices.h"
#include "kite/math/Rect.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kite2d {

class Touch;

// Bits per channel and buffer of the window's GL context.
struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

enum class ResolutionPolicy : int {
    // Both axes stretched independently to fill the frame.
    EXACT_FIT = 0,
    // One scale, the larger: fills the frame and crops the design area.
    NO_BORDER = 1,
    // One scale, the smaller: the whole design area with borders.
    SHOW_ALL = 2,
    // The height fits; the design width grows or shrinks to the frame.
    FIXED_HEIGHT = 3,
    // The width fits; the design height follows the frame.
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

// How the cursor behaves over the window (setCursorVisible).
enum class MouseMode : int {
    HIDDEN = 0,
    NORMAL = 1,
    // Captured by the window (relative motion).
    DISABLED = 2,
    // Captured, with raw (unaccelerated) motion.
    DISABLED_RAW = 3,
};

class GLView : public DirectorView {
public:
    GLView();
    ~GLView() override;

    GLView* getGLView() override { return this; }

    // ---- life and loop (the window view fills these)

    virtual bool isOpenGLReady() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    // True once the window is to close (always true without one).
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents() { pollEvents(); }
    void pollEvents() override {}

    // ---- frame, zoom and retina

    // Frame points.
    virtual Size getFrameSize() const { return _screenSize; }
    // Also the design resolution while none was set; scale and viewport stay.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float /*zoomFactor*/) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursorVisible(MouseMode /*mode*/) {}
    virtual int getRetinaFactor() const { return 1; }
    // Refused (false): the content scale is always 1.
    virtual bool setContentScaleFactor(float /*scaleFactor*/) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }

    // ---- design resolution

    // With NO_BORDER the part of the design area the frame shows; otherwise
    // the design resolution (and origin 0, 0).
    Size getVisibleSize() const override;
    Vec2 getVisibleOrigin() const override;
    virtual Rect getVisibleRect() const;
    // Nothing when width or height is 0 (not even the policy changes).
    // Otherwise stores both and recomputes scale and viewport; the Director
    // takes the new size as its window size and re-applies its projection.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    Size getDesignResolutionSize() const override { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }
    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    // ---- viewport and scissor in design points

    // The default viewport of the cameras (frame pixels: the rectangle scaled
    // and placed inside the viewport rectangle).
    void setViewPortInPoints(float x, float y, float width, float height) override;
    // glScissor of the same rectangle, each value truncated.
    virtual void setScissorInPoints(float x, float y, float width, float height);
    virtual bool isScissorEnabled();
    // The GL scissor box back in design points.
    virtual Rect getScissorRect() const;

    // ---- naming, monitor, clipboard, swap interval

    // The window title.
    virtual void setViewName(const std::string& viewname) { _viewName = viewname; }
    const std::string& getViewName() const { return _viewName; }
    // The native window (on Linux the X11 window id, as a pointer-sized
    // value); null without a window.
    virtual void* getCocoaWindow() = 0;
    // Frames per second of the monitor the window is on.
    virtual float getMonitorFPS() const { return 60.0f; }
    virtual void bringToFront() {}
    virtual void setClipboardString(const std::string& /*text*/) {}
    // The main scene's vertical-sync choice, applied by setSwapIntervalBody.
    void setSwapInterval(bool swapInterval) { _swapInterval = swapInterval; }
    bool getSwapInterval() const { return _swapInterval; }
    // Applies the swap-interval flag (nothing here) and returns it.
    virtual bool setSwapIntervalBody() { return _swapInterval; }

    // scene->render(renderer, Mat4::IDENTITY, no eye projection).
    void renderScene(Scene* scene, Renderer* renderer) override;

    // ---- touches

    // Parallel arrays of `num` platform touch ids and frame-point positions
    // (origin top left, y down). A touch takes the lowest free of 15 slots,
    // whose index is its id in the engine; a platform id already down, or
    // one more than 15, is ignored. Each call dispatches one touch event
    // through the Director's event dispatcher when it holds any touch. An
    // ended or cancelled touch leaves its slot and is released after the
    // dispatch (a listener that keeps it retains it).
    virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    // With each touch's force and maximum force (null arrays give 0).
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[], const float fs[],
                                   const float ms[]);
    virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);
    // The touches down now, in slot order (not retained).
    std::vector<Touch*> getAllTouches() const;

    // ---- GL context attributes (process-wide; start 5, 6, 5, 0, 16, 0)

    static void setGLContextAttrs(GLContextAttrs& glContextAttrs);
    static GLContextAttrs getGLContextAttrs();

protected:
    void updateDesignResolutionSize();
    // Ended (true) or cancelled (false).
    void handleTouchesOfEndOrCancel(bool ended, int num, const intptr_t ids[], const float xs[], const float ys[]);
    // A frame point in design points inside the viewport (still y down).
    Vec2 touchLocation(float x, float y) const;

    Size _screenSize; // frame points
    Size _designResolutionSize;
    Rect _viewPortRect; // frame points
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
    bool _swapInterval = true;

    static GLContextAttrs _glContextAttrs;
};

} // namespace kite2d
