/*
 * Lets nodes draw into a texture, shows that texture through a sprite, and reads it back for
 * images and files. Work happens in two phases: during the visit begin(), the clear calls and
 * end() only queue commands inside a render group, and the on... methods do the GL work when the
 * queue is drawn. begin() records the matrices that onBegin() loads later, and onEnd() puts back
 * the framebuffer, viewport and matrices. Each begin() needs its end(), and the object has to stay
 * alive until its commands have run, because they are members and capture `this`.
 */
#include "kite/renderer/RenderTexture.h"

#include "kite/2d/Camera.h"
#include "kite/2d/Sprite.h"
#include "kite/base/BlendFunc.h"
#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/base/NumericUtils.h"
#include "kite/platform/FileUtils.h"
#include "kite/renderer/Renderer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kite2d {

namespace {

constexpr MATRIX_STACK_TYPE kModelView = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;
constexpr MATRIX_STACK_TYPE kProjection = MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION;

// A texture of that size in the format, its pixels zero; null on failure.
Texture2D* newZeroedTexture(Texture2D::PixelFormat format, int pixelsWide, int pixelsHigh) {
    // The sides are widened before multiplying, at 4 bytes a pixel: 256 x 256 gives 262144 bytes.
    const size_t length = static_cast<size_t>(pixelsWide) * static_cast<size_t>(pixelsHigh) * 4;
    void* zeros = std::calloc(length, 1);
    if (zeros == nullptr)
        return nullptr;
    auto* texture = new (std::nothrow) Texture2D();
    // False as well when the allocation gave null, so the single test below covers both failures.
    const bool made = texture && texture->initWithData(zeros, static_cast<ssize_t>(length), format, pixelsWide,
                                                       pixelsHigh, Size(pixelsWide, pixelsHigh));
    // The zeros are needed only while the texture is being filled and are freed whether or not
    // that worked.
    std::free(zeros);
    if (!made && texture) {
        texture->release();
        texture = nullptr;
    }
    return texture;
}

// A plain file name: no folders, nothing that climbs out of the writable
// folder, no control characters, and short enough for any file system.
bool isPlainFileName(const std::string& name) {
    // The unsigned char in the loop lets UTF-8 names through: as signed values their bytes would
    // be negative and fail the test for control characters. "shot.png" passes, "a/shot.png" does
    // not.
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// Used to look for the extension without regard to case; the name that is saved keeps its own
// spelling.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Saves and restores a GL clear value around a clear.
struct SavedClearState {
    // The clear methods fill and put back only the members for the buffers they clear; the others
    // keep these values unused.
    GLfloat color[4] = {0, 0, 0, 0};
    GLfloat depth = 1.0f;
    GLint stencil = 0;
    GLboolean depthWrites = GL_FALSE;
};

} // namespace

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat) {
    auto* texture = new (std::nothrow) RenderTexture();
    if (texture == nullptr)
        return nullptr;
    // On failure the release drops the only reference, and the destructor frees whatever had been
    // made by then.
    if (!texture->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format) {
    // A depth format of 0 means a framebuffer with colour only.
    return create(width, height, format, 0);
}

RenderTexture* RenderTexture::create(int width, int height) {
    return create(width, height, Texture2D::PixelFormat::RGBA8888, 0);
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format) {
    return initWithWidthAndHeight(width, height, format, 0);
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                           GLuint depthStencilFormat) {
    // A texture is set up once: with a framebuffer in place, a second call is refused before it
    // can overwrite the GL names.
    if (_FBO != 0) {
        log("RenderTexture: already initialised");
        return false;
    }
    Director* director = Director::getInstance();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    // Sizes come in points and are cut to whole pixels: 101 points at a scale of 1.5 give 151
    // pixels. A small size with a scale below 1 can end at 0, which the check below refuses.
    const int pixelsWide = static_cast<int>(width * scale);
    const int pixelsHigh = static_cast<int>(height * scale);
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    if (pixelsWide <= 0 || pixelsHigh <= 0 || (maxSize > 0 && (pixelsWide > maxSize || pixelsHigh > maxSize))) {
        log("RenderTexture: a %d x %d pixel texture cannot be made", pixelsWide, pixelsHigh);
        return false;
    }

    // The two rectangles are in points and the viewport in pixels; onBegin() uses their ratio to
    // turn offsets into pixels.
    _rtTextureRect = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    _fullRect = _rtTextureRect;
    _fullviewPort = Rect(0, 0, static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));

    // Read so that the caller's framebuffer can be bound again below. onBegin() reads it afresh on
    // each run.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);

    int textureWide = pixelsWide;
    int textureHigh = pixelsHigh;
    // Without support for other sizes both sides are rounded up to a power of two: 300 x 200
    // becomes 512 x 256. The viewport stays at 300 x 200, so drawing covers only part of the
    // texture.
    if (!Configuration::getInstance()->supportsNPOT()) {
        textureWide = ktNextPowerOfTwo(pixelsWide);
        textureHigh = ktNextPowerOfTwo(pixelsHigh);
    }

    _pixelFormat = format;
    _texture = newZeroedTexture(format, textureWide, textureHigh);
    if (_texture == nullptr) {
        log("RenderTexture: the %d x %d texture could not be made", textureWide, textureHigh);
        return false;
    }

    GLint oldRBO = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);
    // A second texture of the same size and format, used only by clearThroughTextureCopy().
    if (Configuration::getInstance()->checkForGLExtension("GL_QCOM")) {
        _textureCopy = newZeroedTexture(format, textureWide, textureHigh);
        if (_textureCopy == nullptr) {
            log("RenderTexture: the copy texture could not be made");
            // The framebuffer has not been made yet, so the first texture is all there is to undo.
            _texture->release();
            _texture = nullptr;
            return false;
        }
    }

    glGenFramebuffers(1, &_FBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &_depthRenderBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBuffer);
        // Takes the texture's size, not the requested one, because OpenGL ES 2.0 wants all
        // attachments of a framebuffer to have equal dimensions.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, textureWide, textureHigh);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
        // The packed format carries stencil bits too. OpenGL ES 2.0 has no combined attachment
        // point, so the same buffer is attached a second time.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
    }
    // An incomplete framebuffer would take every draw and show nothing.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Both bindings are put back before the status is looked at, so the failure path leaves them
    // as they were too.
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("RenderTexture: the framebuffer is incomplete (status 0x%04x)", status);
        _texture->release();
        _texture = nullptr;
        return false;
    }

    _texture->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(_texture);
    // The creation reference goes to the sprite, which holds one of its own.
    _texture->release();
    // The texture's own reference is already gone here, so the pointer is cleared rather than
    // released.
    if (sprite == nullptr) {
        _texture = nullptr;
        log("RenderTexture: the sprite could not be made");
        return false;
    }
    setSprite(sprite);
    // GL's rows run bottom up.
    _sprite->setFlippedY(true);
    // Colours blended onto a transparent target end up already multiplied by their alpha, so the
    // sprite must not multiply them again. For the same reason its opacity has to scale the colour
    // as well as the alpha.
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    _sprite->setOpacityModifyRGB(true);

    _autoDraw = false;
    // The sprite is also a child, which is why draw() has to leave it out when it goes through the
    // children.
    addChild(_sprite);
    return true;
}

RenderTexture::~RenderTexture() {
    // _texture is not released here, since the reference that keeps it alive is the sprite's.
    if (_sprite)
        _sprite->release();
    if (_textureCopy)
        _textureCopy->release();
    if (_FBO)
        glDeleteFramebuffers(1, &_FBO);
    if (_depthRenderBuffer)
        glDeleteRenderbuffers(1, &_depthRenderBuffer);
}

void RenderTexture::setSprite(Sprite* sprite) {
    // Retaining first keeps the sprite alive when the one already set is passed again. Null is
    // accepted and leaves no sprite.
    if (sprite)
        sprite->retain();
    if (_sprite)
        _sprite->release();
    _sprite = sprite;
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport) {
    // Nothing is sent to GL now: onBegin() works out the viewport from these values when the queue
    // is drawn.
    _rtTextureRect.origin = rtBegin;
    _fullRect = fullRect;
    _fullviewPort = fullViewport;
}

void RenderTexture::listenToBackground(EventCustom* /*event*/) {}
void RenderTexture::listenToForeground(EventCustom* /*event*/) {}

Renderer* RenderTexture::directorRenderer() const { return _director ? _director->getRenderer() : nullptr; }

// ---- the group

void RenderTexture::applyTextureProjection() {
    // Sets the Director's current projection again and puts the texture's scale on top. With a
    // window 1000 pixels wide and a texture of 500 the ratio is 2, the bounds are -0.5 and 0.5,
    // and the matrix doubles x, so the texture's share of the window fills the target.
    _director->setProjection(_director->getProjection());
    const Size window = _director->getWinSizeInPixels();
    const Size texture = _texture ? _texture->getContentSizeInPixels() : window;
    // A side of 0 gives a ratio of 1, so there is no division by zero and that axis is not scaled.
    const float widthRatio = texture.width > 0 ? window.width / texture.width : 1.0f;
    const float heightRatio = texture.height > 0 ? window.height / texture.height : 1.0f;
    Mat4 ortho;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio, 1.0f / heightRatio,
                                      -1, 1, &ortho);
    _director->multiplyMatrix(kProjection, ortho);
}

void RenderTexture::begin() {
    if (_director == nullptr)
        return;
    // The projection is recorded before the texture's scale is applied, because onBegin() applies
    // the scale itself after loading it. The pushes are undone in end(), so the caller's matrices
    // survive.
    _director->pushMatrix(kProjection);
    _projectionMatrix = _director->getMatrix(kProjection);
    _director->pushMatrix(kModelView);
    _transformMatrix = _director->getMatrix(kModelView);

    if (!_keepMatrix)
        applyTextureProjection();

    if (Renderer* renderer = directorRenderer()) {
        // The order matters: the group goes into the queue in use now, then pushGroup() sends what
        // follows to the group's own queue, where the begin command comes first. The begin, clear
        // and end commands share this node's global order, and the queue's sort is stable, so they
        // run in the order they were added.
        _groupCommand.init(_globalZOrder);
        renderer->addCommand(&_groupCommand);
        renderer->pushGroup(_groupCommand.getRenderQueueID());
        _beginCommand.init(_globalZOrder);
        _beginCommand.func = [this] { onBegin(); };
        renderer->addCommand(&_beginCommand);
    }
}

void RenderTexture::end() {
    if (_director == nullptr)
        return;
    if (Renderer* renderer = directorRenderer()) {
        // Added before popGroup(), so that it lands in the group's queue and runs after the
        // drawing; after the pop it would go to the outer queue.
        _endCommand.init(_globalZOrder);
        _endCommand.func = [this] { onEnd(); };
        renderer->addCommand(&_endCommand);
        renderer->popGroup();
    }
    // Matches the two pushes in begin(), so calling end() without it would take matrices that
    // belong to someone else.
    _director->popMatrix(kProjection);
    _director->popMatrix(kModelView);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The depth and stencil values are placeholders here, since the flags ask for colour alone.
    beginWithClear(r, g, b, a, 0.0f, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   GLbitfield flags) {
    // These are stored, not passed along: onClear() reads them when the queue is drawn, so the
    // last values set before then are the ones used.
    setClearColor(Color4F(r, g, b, a));
    setClearDepth(depthValue);
    setClearStencil(stencilValue);
    setClearFlags(flags);
    // begin() comes first so that the clear is queued in the group behind the begin command, when
    // this framebuffer is bound.
    begin();
    if (Renderer* renderer = directorRenderer()) {
        _beginWithClearCommand.init(_globalZOrder);
        _beginWithClearCommand.func = [this] { onClear(); };
        renderer->addCommand(&_beginWithClearCommand);
    }
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // An empty begin and end pair: the group holds just the framebuffer switch, the clear and the
    // switch back.
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::clearDepth(float depthValue) {
    // The colour stays as it is, because onClearDepth() clears the depth buffer alone whatever the
    // stored clear flags say.
    setClearDepth(depthValue);
    begin();
    if (Renderer* renderer = directorRenderer()) {
        _clearDepthCommand.init(_globalZOrder);
        _clearDepthCommand.func = [this] { onClearDepth(); };
        renderer->addCommand(&_clearDepthCommand);
    }
    end();
}

void RenderTexture::clearStencil(int stencilValue) {
    // Queued like the depth clear, so it reaches this texture's stencil and
    // not whatever framebuffer happens to be bound during the visit.
    setClearStencil(stencilValue);
    // The pair makes a group of its own around the clear, so this is meant to be called outside
    // another begin() and end().
    begin();
    if (Renderer* renderer = directorRenderer()) {
        _clearStencilCommand.init(_globalZOrder);
        _clearStencilCommand.func = [this] { onClearStencil(); };
        renderer->addCommand(&_clearStencilCommand);
    }
    end();
}

// ---- render time

void RenderTexture::onBegin() {
    // The visit is over by now and the Director's matrices may have changed, so the current ones
    // are saved for onEnd() and those recorded in begin() are loaded.
    _oldProjMatrix = _director->getMatrix(kProjection);
    _director->loadMatrix(kProjection, _projectionMatrix);
    _oldTransMatrix = _director->getMatrix(kModelView);
    _director->loadMatrix(kModelView, _transformMatrix);
    // The loaded projection lacks the texture's scale, so it is added again here, under the same
    // condition as in begin().
    if (!_keepMatrix)
        applyTextureProjection();

    const float viewWidth = _fullviewPort.size.width;
    const float viewHeight = _fullviewPort.size.height;
    // Moves the viewport so that the wanted part of a larger area lands on the texture. With a
    // full area of 400 x 300 points at the origin, a viewport of 800 x 600 pixels and a texture
    // starting at (100, 50), x is -100 * 800 / 400 = -200 and y is -50 * 600 / 300 = -100. An
    // empty side gives 0 instead of a division by zero.
    const float x = _fullRect.size.width > 0
                        ? (_fullRect.origin.x - _rtTextureRect.origin.x) * viewWidth / _fullRect.size.width
                        : 0.0f;
    const float y = _fullRect.size.height > 0
                        ? (_fullRect.origin.y - _rtTextureRect.origin.y) * viewHeight / _fullRect.size.height
                        : 0.0f;
    glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(viewWidth),
               static_cast<GLsizei>(viewHeight));

    // Read at render time, so a group drawn inside another target returns to that target and not
    // to the screen.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    clearThroughTextureCopy();
}

void RenderTexture::clearThroughTextureCopy() {
    // Some Qualcomm drivers keep stale tiles unless the target is cleared
    // through another attachment first.
    if (_textureCopy == nullptr || !Configuration::getInstance()->checkForGLExtension("GL_QCOM"))
        return;
    // The clear reaches the copy's colour and the shared depth buffer; the real texture's colour
    // is kept. It has to be attached again afterwards, or the drawing would go into the copy.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
}

void RenderTexture::onEnd() {
    // Undoes onBegin() in turn: framebuffer, viewport, then the two matrices.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    _director->setViewport();
    const experimental::Viewport& viewport = Camera::getDefaultViewport();
    // Comes after setViewport(), so the default camera viewport is the one left in GL.
    glViewport(static_cast<GLint>(viewport._left), static_cast<GLint>(viewport._bottom),
               static_cast<GLsizei>(viewport._width), static_cast<GLsizei>(viewport._height));
    _director->loadMatrix(kProjection, _oldProjMatrix);
    _director->loadMatrix(kModelView, _oldTransMatrix);
}

void RenderTexture::onClear() {
    // Clear values are global GL state, so each one is saved before it is changed and put back
    // after the clear. Buffers outside _clearFlags have neither their value nor the depth mask
    // touched.
    SavedClearState saved;
    if (_clearFlags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, saved.color);
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    }
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &saved.depth);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &saved.depthWrites);
        // Depth writes off would leave the depth buffer as it is.
        glDepthMask(GL_TRUE);
        glClearDepth(_clearDepth);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &saved.stencil);
        glClearStencil(_clearStencil);
    }
    // One call for all the chosen buffers; it needs the values and the depth mask set above and
    // comes before they are put back.
    glClear(_clearFlags);
    if (_clearFlags & GL_COLOR_BUFFER_BIT)
        glClearColor(saved.color[0], saved.color[1], saved.color[2], saved.color[3]);
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
        glClearDepth(saved.depth);
        // GL ends with the write mask it had, so the mirror in the render-state block needs no
        // update.
        glDepthMask(saved.depthWrites);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT)
        glClearStencil(saved.stencil);
}

void RenderTexture::onClearDepth() {
    // The same save, clear and put back as in onClear(), for depth alone. The write mask is opened
    // because glClear obeys it.
    SavedClearState saved;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &saved.depth);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &saved.depthWrites);
    glDepthMask(GL_TRUE);
    glClearDepth(_clearDepth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(saved.depth);
    glDepthMask(saved.depthWrites);
}

void RenderTexture::onClearStencil() {
    // Only the clear value is saved, as nothing else is changed for a stencil clear.
    SavedClearState saved;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &saved.stencil);
    glClearStencil(_clearStencil);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(saved.stencil);
}

// ---- the visit

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible node skips its sprite and its automatic drawing alike.
    if (!_visible)
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_director) {
        // Puts this node's transform on the stack for the sprite and for begin(), which records
        // the top of the stack when draw() calls it. The pop at the end matches it.
        _director->pushMatrix(kModelView);
        _director->loadMatrix(kModelView, _modelViewTransform);
    }
    // The sprite is visited here directly. The other children are reached only through draw(), and
    // so only with _autoDraw on.
    if (_sprite)
        _sprite->visit(renderer, _modelViewTransform, flags);
    if (isVisitableByVisitingCamera())
        draw(renderer, _modelViewTransform, flags);
    if (_director)
        _director->popMatrix(kModelView);
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_autoDraw)
        return;
    // Everything queued from here to end() goes into the group, so the children are drawn into the
    // texture and not onto the screen.
    begin();
    if (renderer) {
        // Which buffers are cleared, and to what, comes from the stored clear flags and values.
        // With flags of 0, glClear has nothing to clear.
        _clearCommand.init(_globalZOrder);
        _clearCommand.func = [this] { onClear(); };
        renderer->addCommand(&_clearCommand);
    }
    sortAllChildren();
    // By index: a child's visit may change the list.
    for (size_t i = 0; i < _children.size(); ++i) {
        Node* child = _children[i];
        // The sprite samples this texture, and drawing it while the texture is the target would
        // read and write the same image, which GL leaves undefined.
        if (child && child != _sprite)
            child->visit(renderer, transform, flags);
    }
    end();
}

// ---- reading and saving

Image* RenderTexture::newImage(bool flipImage) {
    // Null means there is no texture or no memory for the image. Other failures return an image
    // without pixels, so callers have to check getData() too, as onSaveToFile() does. The caller
    // releases the result.
    if (_texture == nullptr)
        return nullptr;
    const Size size = _texture->getContentSizeInPixels();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    auto* image = new (std::nothrow) Image();
    if (image == nullptr || width <= 0 || height <= 0)
        return image;

    // Rows are always read as 4-byte RGBA: 100 x 50 pixels give 400 bytes a row and 20000 in all.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t length = rowBytes * static_cast<size_t>(height);
    auto* read = static_cast<unsigned char*>(std::malloc(length));
    auto* flipped = flipImage ? static_cast<unsigned char*>(std::malloc(length)) : nullptr;
    if (read == nullptr || (flipImage && flipped == nullptr)) {
        // Either pointer may be null here, which free() accepts.
        std::free(read);
        std::free(flipped);
        return image;
    }

    // Reads GL at once, without queueing, so commands still waiting in the renderer are not in the
    // picture.
    GLint oldFBO = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    clearThroughTextureCopy();
    // Rows have to follow each other without padding, because the length and the row offsets below
    // count on it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));

    const unsigned char* pixels = read;
    if (flipImage) {
        // GL delivers the bottom row first, so the rows are copied in reverse: with a height of 3,
        // row 0 goes to 2, row 1 stays and row 2 goes to 0.
        for (int row = 0; row < height; ++row)
            std::memcpy(flipped + static_cast<size_t>(height - 1 - row) * rowBytes,
                        read + static_cast<size_t>(row) * rowBytes, rowBytes);
        pixels = flipped;
    }
    image->initWithRawData(pixels, static_cast<ssize_t>(length), width, height, 8, false);
    std::free(read);
    std::free(flipped);
    return image;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, const SaveCallback& callback) {
    // Looks for ".png" anywhere in the name, in any case: "Shot.PNG" is saved as PNG, and a name
    // without it as JPEG, which is written without alpha.
    if (lowerCase(fileName).find(".png") != std::string::npos)
        return saveToFile(fileName, Image::Format::PNG, isRGBA, callback);
    return saveToFile(fileName, Image::Format::JPG, false, callback);
}

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format format, bool isRGBA,
                               const SaveCallback& callback) {
    if (format != Image::Format::PNG && format != Image::Format::JPG) {
        log("RenderTexture: only PNG and JPEG files can be saved");
        return false;
    }
    if (!isPlainFileName(fileName)) {
        log("RenderTexture: \"%s\" is not a plain file name; nothing is saved", fileName.c_str());
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    // Without a FileUtils the folder is empty and ends in the same refusal as a missing writable
    // path.
    const std::string folder = files ? files->getWritablePath() : std::string();
    if (folder.empty()) {
        log("RenderTexture: there is no writable folder; \"%s\" is not saved", fileName.c_str());
        return false;
    }
    Renderer* renderer = directorRenderer();
    if (renderer == nullptr) {
        log("RenderTexture: no renderer; \"%s\" is not saved", fileName.c_str());
        return false;
    }

    // The folder and the name are joined as they are, with no separator added. Alpha is kept only
    // for PNG, whatever the caller asks for.
    _pendingSaves.push_back(PendingSave{folder + fileName, format, format == Image::Format::PNG && isRGBA, callback});
    // One command object serves every waiting save: its first run takes the whole list, and a
    // second run in the same frame finds it empty.
    _saveToFileCommand.init(_globalZOrder);
    _saveToFileCommand.func = [this] { onSaveToFile(); };
    renderer->addCommand(&_saveToFileCommand);
    // True means the save is queued, not written; the callback tells how it ended.
    return true;
}

void RenderTexture::onSaveToFile() {
    // Taken first: a callback may ask for another save (for the next frame).
    std::vector<PendingSave> saves;
    // Leaves the member list empty, so a save added by a callback goes into a fresh list and does
    // not disturb the loop.
    saves.swap(_pendingSaves);
    for (const PendingSave& save : saves) {
        // Each save reads the texture again, with the rows turned so that the top one comes first
        // in the file.
        Image* image = newImage(true);
        bool saved = false;
        if (image && image->getData()) {
            // The PNG writer's flag has the opposite sense to withAlpha, hence the negation.
            saved = save.format == Image::Format::PNG ? image->saveImageToPNG(save.fullPath, !save.withAlpha)
                                                      : image->saveImageToJPG(save.fullPath);
        }
        // Released before the callback runs, so one image at most is held at a time, even with
        // several saves waiting.
        if (image)
            image->release();
        if (!saved)
            log("RenderTexture: \"%s\" could not be written", save.fullPath.c_str());
        // An empty path tells the callback that the save failed; a save without a callback only
        // leaves the log line.
        if (save.callback)
            save.callback(this, saved ? save.fullPath : std::string());
    }
}

} // namespace kite2d
