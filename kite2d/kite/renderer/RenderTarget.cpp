/*
 * Creates and owns the GL storage that a framebuffer can be given to draw into, as a texture or as
 * a renderbuffer. The create functions pair a new object with init() and hand it out autoreleased.
 * Renderbuffer creation puts the caller's renderbuffer binding back, and init() can be repeated
 * because each class drops its earlier storage.
 */
#include "kite/renderer/RenderTarget.h"

#include "kite/base/Configuration.h"

#include <cstdlib>
#include <vector>

namespace kite2d {
namespace experimental {

namespace {

// Asks GL rather than a cache, so the binding is right even after code that called
// glBindRenderbuffer directly.
GLuint currentRenderbuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

// A renderbuffer with storage of `format`; the binding found is restored.
GLuint makeRenderbuffer(GLenum format, unsigned int width, unsigned int height) {
    // Storage can only be given to the bound renderbuffer, so the caller's binding is read first
    // and put back last.
    const GLuint previous = currentRenderbuffer();
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, previous);
    return buffer;
}

// Takes the name by reference and zeroes it, so a second call does nothing. glIsRenderbuffer() is
// true only for names that have been bound once, which makeRenderbuffer() does.
void deleteRenderbuffer(GLuint& buffer) {
    if (buffer != 0 && glIsRenderbuffer(buffer))
        glDeleteRenderbuffers(1, &buffer);
    buffer = 0;
}

} // namespace

bool RenderTargetBase::init(unsigned int width, unsigned int height) {
    _width = width;
    _height = height;
    return true;
}

// ---- colour texture

RenderTarget::RenderTarget() { _type = Type::Texture; }

RenderTarget::~RenderTarget() {
    if (_texture != nullptr)
        _texture->release();
}

RenderTarget* RenderTarget::create(unsigned int width, unsigned int height, Texture2D::PixelFormat format) {
    auto* target = new RenderTarget();
    if (target->init(width, height, format)) {
        target->autorelease();
        return target;
    }
    // Gives up the reference from `new`, which destroys the half-made target.
    target->release();
    return nullptr;
}

bool RenderTarget::init(unsigned int width, unsigned int height, Texture2D::PixelFormat format) {
    if (!RenderTargetBase::init(width, height))
        return false;
    // No zeroed buffer for a texture the GPU could not hold anyway.
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    // A maximum of 0 or less skips the size limit, but zero sides are refused either way.
    if (width == 0 || height == 0 || (maxSize > 0 && (width > unsigned(maxSize) || height > unsigned(maxSize))))
        return false;
    auto* texture = new Texture2D();
    // Counts 4 bytes a pixel, widened to size_t before multiplying: 256 x 128 gives 131072 bytes.
    const size_t bytes = size_t(width) * height * 4;
    std::vector<unsigned char> zeros(bytes, 0);
    if (!texture->initWithData(zeros.data(), static_cast<ssize_t>(bytes), format, static_cast<int>(width),
                               static_cast<int>(height), Size(float(width), float(height)))) {
        texture->release();
        return false;
    }
    // The old texture is released only once its replacement is complete, so a failed upload leaves
    // it in place.
    if (_texture != nullptr)
        _texture->release();
    _texture = texture;
    return true;
}

// ---- colour renderbuffer

RenderTargetRenderBuffer::~RenderTargetRenderBuffer() { deleteRenderbuffer(_colorBuffer); }

RenderTargetRenderBuffer* RenderTargetRenderBuffer::create(unsigned int width, unsigned int height) {
    auto* target = new RenderTargetRenderBuffer();
    target->init(width, height);
    target->autorelease();
    return target;
}

bool RenderTargetRenderBuffer::init(unsigned int width, unsigned int height) {
    RenderTargetBase::init(width, height);
    // On the first call the name is 0 and nothing is deleted; on a later one the old storage goes
    // before the new is made.
    deleteRenderbuffer(_colorBuffer);
    _colorBuffer = makeRenderbuffer(_format, width, height);
    return true;
}

// ---- depth-stencil renderbuffer

RenderTargetDepthStencil::~RenderTargetDepthStencil() { deleteRenderbuffer(_depthStencilBuffer); }

RenderTargetDepthStencil* RenderTargetDepthStencil::create(unsigned int width, unsigned int height) {
    auto* target = new RenderTargetDepthStencil();
    target->init(width, height);
    target->autorelease();
    return target;
}

bool RenderTargetDepthStencil::init(unsigned int width, unsigned int height) {
    RenderTargetBase::init(width, height);
    deleteRenderbuffer(_depthStencilBuffer);
    // One buffer holds 24 bits of depth and 8 of stencil, so the same name can serve both
    // attachment points.
    _depthStencilBuffer = makeRenderbuffer(GL_DEPTH24_STENCIL8, width, height);
    return true;
}

} // namespace experimental
} // namespace kite2d
