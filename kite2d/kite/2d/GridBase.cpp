/*
 * Sets a grid up and runs its capture around the drawing of a node. The initWithSize overloads all
 * end in the one taking a texture and a rect, which checks its input, stores the shared state and
 * has the subclass build its mesh. In a frame, beforeDraw redirects drawing into the texture and
 * raises _capturing; afterDraw acts only on that flag, undoes the redirection and then draws the
 * mesh through the virtual blit calls.
 */
#include "kite/2d/Grid.h"

#include "kite/2d/Camera.h"
#include "kite/2d/Grabber.h"
#include "kite/base/Log.h"
#include "kite/base/NumericUtils.h"
#include "kite/math/Mat4.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Texture2D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace kite2d {

namespace {

// Infinity equals its own floor and would pass the other two tests, so isfinite is needed; 0.5 and
// 2.5 fail on the later ones.
bool isWholeAndAtLeastOne(float v) { return std::isfinite(v) && v >= 1.0f && std::floor(v) == v; }

} // namespace

GridBase* GridBase::create(const Size& gridSize) {
    auto* grid = new (std::nothrow) GridBase();
    if (grid == nullptr)
        return nullptr;
    if (!grid->initWithSize(gridSize)) {
        grid->release();
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

GridBase* GridBase::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    auto* grid = new (std::nothrow) GridBase();
    if (grid == nullptr)
        return nullptr;
    if (!grid->initWithSize(gridSize, texture, flipped)) {
        grid->release();
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

GridBase::~GridBase() {
    if (_texture)
        _texture->release();
    if (_grabber)
        _grabber->release();
}

bool GridBase::initWithSize(const Size& gridSize) { return initWithSize(gridSize, Rect::ZERO); }

bool GridBase::initWithSize(const Size& gridSize, const Rect& rect) {
    Director* director = Director::getInstance();
    const Size pixels = director->getWinSizeInPixels();
    const int w = ktNextPowerOfTwo(static_cast<int>(pixels.width));
    // A window of 1920 x 1080 pixels gets a 2048 x 2048 texture, 16,777,216 bytes at four bytes a
    // pixel; the unraised window size is passed to the texture separately.
    const int h = ktNextPowerOfTwo(static_cast<int>(pixels.height));
    if (w <= 0 || h <= 0) {
        log("GridBase: the window has no size (%g x %g pixels); no grid is made", pixels.width, pixels.height);
        return false;
    }
    // Widened before multiplying, so that the product is not computed in int.
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    // Zeroed memory makes the texture start out transparent black.
    void* data = std::calloc(bytes, 1);
    if (data == nullptr) {
        log("GridBase: cannot allocate %zu bytes for the %d x %d capture texture", bytes, w, h);
        return false;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        std::free(data);
        return false;
    }
    const bool made =
        texture->initWithData(data, static_cast<ssize_t>(bytes), Texture2D::PixelFormat::RGBA8888, w, h, pixels);
    std::free(data);
    if (!made) {
        log("GridBase: the %d x %d capture texture cannot be made", w, h);
        texture->release();
        return false;
    }
    // The grid takes its own reference when it accepts the texture. Releasing the local one then
    // leaves the grid as holder, or destroys the texture if the size was refused.
    const bool ok = initWithSize(gridSize, texture, false, rect);
    texture->release();
    return ok;
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped) {
    return initWithSize(gridSize, texture, flipped, Rect::ZERO);
}

bool GridBase::fitsIndices(const Size& gridSize) const {
    // Grid3D's bound: every vertex must be reachable by a 16-bit index.
    return (gridSize.width + 1.0f) * (gridSize.height + 1.0f) <= 65536.0f;
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
    // The mesh code divides by the size and loops to it: a size that is not
    // whole and positive would make a degenerate or unbounded mesh.
    if (!isWholeAndAtLeastOne(gridSize.width) || !isWholeAndAtLeastOne(gridSize.height)) {
        log("GridBase: a grid of %g x %g cells is refused (whole sizes of at least 1 x 1 only)", gridSize.width,
            gridSize.height);
        return false;
    }
    if (!fitsIndices(gridSize)) {
        log("GridBase: a grid of %g x %g cells is refused (past the 16-bit index range)", gridSize.width,
            gridSize.height);
        return false;
    }
    if (texture == nullptr) {
        log("GridBase: a grid without a texture is refused");
        return false;
    }

    // Members change only from here on: a refusal above leaves an already initialised grid as it
    // was.
    _active = false;
    _reuseGrid = 0;
    _gridSize = gridSize;

    // Retained before the old one is released, so that initialising again with the same texture
    // cannot destroy it in between.
    texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
    _isTextureFlipped = flipped;

    // A zero rect stands for the whole content of the texture, not for an empty area.
    if (rect.equals(Rect::ZERO)) {
        const Size content = texture->getContentSizeInPixels();
        _gridRect = Rect(0.0f, 0.0f, content.width, content.height);
    } else {
        _gridRect = rect;
    }
    // A rect of 800 x 600 pixels over 16 x 10 cells gives a step of 50 x 60.
    _step = Vec2(_gridRect.size.width / _gridSize.width, _gridRect.size.height / _gridSize.height);

    if (_grabber)
        _grabber->release();
    _grabber = new (std::nothrow) Grabber();
    // Only a missing framebuffer makes the result false. An incomplete one is logged here, and
    // beforeDraw then falls back to plain drawing.
    bool ok = _grabber != nullptr && _grabber->getFramebuffer() != 0;
    if (ok && !_grabber->attachTexture(_texture))
        log("GridBase: the capture framebuffer is incomplete; the grid will draw its node without the effect");

    _shaderProgram = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    // Comes last because the mesh is computed from the texture, flip flag, rect and step stored
    // above; it runs even when ok is false.
    calculateVertexPoints();
    return ok;
}

void GridBase::setActive(bool active) {
    _active = active;
    if (!active) {
        Director* director = Director::getInstance();
        // Setting the projection to its current value makes the Director apply it again, replacing
        // the matrices that set2DProjection loaded.
        director->setProjection(director->getProjection());
    }
}

void GridBase::setTextureFlipped(bool flipped) {
    if (_isTextureFlipped != flipped) {
        _isTextureFlipped = flipped;
        // The rebuild also drops any movement an effect has given the vertices.
        calculateVertexPoints();
    }
}

// One unit becomes one window pixel with the origin at the bottom left, which matches mesh
// positions given in pixels.
void GridBase::set2DProjection() {
    Director* director = Director::getInstance();
    const Size size = director->getWinSizeInPixels();
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    Mat4 orthoMatrix;
    Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1, 1, &orthoMatrix);
    director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    GL::setProjectionMatrixDirty();
}

void GridBase::beforeDraw() {
    Director* director = Director::getInstance();
    // Kept for afterDraw, which hands it back to the Director.
    _directorProjection = director->getProjection();
    _capturing = false;
    if (_grabber == nullptr || !_grabber->beginCapture(_texture)) {
        if (!_captureFailureLogged) {
            log("GridBase: the capture framebuffer cannot be drawn into; the node draws without its grid");
            _captureFailureLogged = true;
        }
        return;
    }
    _capturing = true;
    set2DProjection();
    const Size size = director->getWinSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
}

void GridBase::afterDraw(Node* /*target*/) {
    if (!_capturing)
        return;
    _capturing = false;
    // The capture must end before the mesh is drawn: otherwise the texture would be read while it
    // is still the target being drawn into.
    _grabber->endCapture(_texture);

    Director* director = Director::getInstance();
    director->setProjection(_directorProjection);
    director->setViewport();
    // The default camera viewport is applied after the Director's, so it is the one in force for
    // the mesh.
    const auto& vp = Camera::getDefaultViewport();
    glViewport(static_cast<GLint>(vp._left), static_cast<GLint>(vp._bottom), static_cast<GLsizei>(vp._width),
               static_cast<GLsizei>(vp._height));

    // Bound here for the subclasses: Grid3D::blit sets up a program and arrays but binds no
    // texture.
    GL::bindTexture2D(_texture->getName());
    beforeBlit();
    blit();
    afterBlit();
}

} // namespace kite2d
