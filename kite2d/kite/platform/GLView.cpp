/*
 * Maps the design resolution onto the frame. The two sizes and the policy give a scale for each
 * axis and a centred viewport rectangle, which the viewport, scissor and visible-area methods then
 * read. setDesignResolutionSize starts that calculation; setFrameSize only stores, so after a
 * frame change the old scale and rectangle stay in use until a design size is set again. Each
 * completed calculation also hands the design size to the Director and makes it apply its
 * projection anew.
 */
#include "kite/platform/GLView.h"

#include "kite/2d/Scene.h"
#include "kite/base/Director.h"
#include "kite/math/Mat4.h"
#include "kite/platform/DefaultViewport.h"
#include "kite/platform/GL.h"

#include <algorithm>
#include <cmath>

namespace kite2d {

// Positional, in the field order of GLContextAttrs: red, green, blue, alpha, depth, stencil. The
// defaults therefore ask for no alpha and no stencil bits.
GLContextAttrs GLView::_glContextAttrs = {5, 6, 5, 0, 16, 0};

GLView::GLView() = default;

GLView::~GLView() = default;

// Must be called before the window is made: GLViewImpl::initWithRect reads the attributes once, as
// window hints, and an existing context keeps its bits.
void GLView::setGLContextAttrs(GLContextAttrs& glContextAttrs) { _glContextAttrs = glContextAttrs; }

GLContextAttrs GLView::getGLContextAttrs() { return _glContextAttrs; }

void GLView::setFrameSize(float width, float height) {
    _screenSize = Size(width, height);
    // Only a design size that is still zero is filled in. A first frame of 800 x 600 becomes the
    // design size too; a later 1024 x 768 leaves it at 800 x 600.
    if (_designResolutionSize.equals(Size::ZERO))
        _designResolutionSize = _screenSize;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) {
    if (width == 0.0f || height == 0.0f)
        return;
    _designResolutionSize.setSize(width, height);
    _resolutionPolicy = resolutionPolicy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
    // Leaves before any division, keeping the previous scale and viewport. Written as a negated
    // "all above zero" so that a NaN size is turned away as well.
    if (!(_screenSize.width > 0 && _screenSize.height > 0 && _designResolutionSize.width > 0 &&
          _designResolutionSize.height > 0))
        return;

    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
    // For a 1000 x 500 frame and a 480 x 320 design the axis scales are 2.083 and 1.5625.
    // NO_BORDER takes 2.083, so the viewport is 1000 x 666.7 and overhangs the frame; SHOW_ALL
    // takes 1.5625, giving 750 x 500 with side borders.
    case ResolutionPolicy::NO_BORDER: _scaleX = _scaleY = std::max(_scaleX, _scaleY); break;
    case ResolutionPolicy::SHOW_ALL: _scaleX = _scaleY = std::min(_scaleX, _scaleY); break;
    // The free side is worked out from the sizes in double precision: through
    // the rounded float scale, 500 / (1000 / 480.0f) is 240.00001 and would
    // round up to 241, leaving the viewport a pixel larger than the frame.
    case ResolutionPolicy::FIXED_HEIGHT:
        // Overwrites the stored design width, so the width passed in is lost. With a 1000 x 500
        // frame and a 480 x 320 design the scale is 1.5625 and the width becomes 1000 * 320 / 500
        // = 640.
        _scaleX = _scaleY;
        _designResolutionSize.width = static_cast<float>(
            std::ceil(static_cast<double>(_screenSize.width) * _designResolutionSize.height / _screenSize.height));
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        // The same with the axes swapped: the 480 x 320 design on a 1000 x 500 frame keeps its
        // width, and its height becomes 500 * 480 / 1000 = 240.
        _scaleY = _scaleX;
        _designResolutionSize.height = static_cast<float>(
            std::ceil(static_cast<double>(_screenSize.height) * _designResolutionSize.width / _screenSize.width));
        break;
    case ResolutionPolicy::EXACT_FIT:
    case ResolutionPolicy::UNKNOWN: break;
    }

    const float viewPortWidth = _designResolutionSize.width * _scaleX;
    const float viewPortHeight = _designResolutionSize.height * _scaleY;
    // Centres the viewport. The origin turns negative where the viewport is larger than the frame:
    // (500 - 666.7) / 2 = -83.3 in the NO_BORDER example.
    _viewPortRect.setRect((_screenSize.width - viewPortWidth) / 2, (_screenSize.height - viewPortHeight) / 2,
                          viewPortWidth, viewPortHeight);

    if (Director* director = Director::getInstance()) {
        director->setWinSizeInPoints(getDesignResolutionSize());
        director->setStatsLabelsNeedUpdate();
        director->setProjection(director->getProjection());
    }
    // Covers the whole frame, not just _viewPortRect, and needs a current GL context.
    glViewport(0, 0, static_cast<GLsizei>(_screenSize.width), static_cast<GLsizei>(_screenSize.height));
}

Size GLView::getVisibleSize() const {
    // Dividing the frame by the scale gives the uncropped part in design points: 1000 / 2.083 by
    // 500 / 2.083 is 480 x 240 of a 480 x 320 design.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    // Half of what is cropped on each axis: with 240 of 320 design points visible, the origin is
    // (0, 40).
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const {
    const Vec2 origin = getVisibleOrigin();
    const Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

void GLView::setViewPortInPoints(float x, float y, float width, float height) {
    setDefaultViewport({x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y, width * _scaleX,
                        height * _scaleY});
}

void GLView::setScissorInPoints(float x, float y, float width, float height) {
    glScissor(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
              static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y), static_cast<GLsizei>(width * _scaleX),
              static_cast<GLsizei>(height * _scaleY));
}

bool GLView::isScissorEnabled() { return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE; }

Rect GLView::getScissorRect() const {
    GLfloat box[4] = {0, 0, 0, 0};
    // Undoes setScissorInPoints, but GL holds whole pixels, so the answer can be slightly smaller
    // than what was set: a width of 101 at scale 1.5625 is stored as 157 and comes back as 100.48.
    glGetFloatv(GL_SCISSOR_BOX, box);
    return Rect((box[0] - _viewPortRect.origin.x) / _scaleX, (box[1] - _viewPortRect.origin.y) / _scaleY,
                box[2] / _scaleX, box[3] / _scaleY);
}

void GLView::renderScene(Scene* scene, Renderer* renderer) { scene->render(renderer, Mat4::IDENTITY, nullptr); }

} // namespace kite2d
