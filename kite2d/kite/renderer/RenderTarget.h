#pragma once
// What a framebuffer draws into: a colour texture (RenderTarget), a colour
// renderbuffer (RenderTargetRenderBuffer) or a depth-stencil renderbuffer
// (RenderTargetDepthStencil). Each makes its GL storage in init and deletes
// it when destroyed; sizes are in pixels.
//
// Kite thread only, with the GL context current. Nothing is re-created after
// a loss of the context.

#include "kite/base/Ref.h"
#include "kite/platform/GL.h"
#include "kite/renderer/Texture2D.h"

namespace kite2d {
namespace experimental {

class RenderTargetBase : public Ref {
public:
    enum class Type { RenderBuffer = 0, Texture = 1 };

    // The colour texture (none by default).
    virtual Texture2D* getTexture() const { return nullptr; }
    // A renderbuffer name (0 by default).
    virtual GLuint getBuffer() const { return 0; }

    Type getType() const { return _type; }
    unsigned int getWidth() const { return _width; }
    unsigned int getHeight() const { return _height; }

protected:
    RenderTargetBase() = default;
    ~RenderTargetBase() override = default;
    // Stores the size; true.
    bool init(unsigned int width, unsigned int height);

    Type _type = Type::RenderBuffer;
    unsigned int _width = 0;
    unsigned int _height = 0;
};

class RenderTarget : public RenderTargetBase {
public:
    // A zeroed texture of width x height pixels in `format` (a format with a
    // GL row), autoreleased; null when the texture cannot be made.
    static RenderTarget* create(unsigned int width, unsigned int height,
                                Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888);

    bool init(unsigned int width, unsigned int height, Texture2D::PixelFormat format);
    Texture2D* getTexture() const override { return _texture; }

protected:
    RenderTarget();
    ~RenderTarget() override;

private:
    Texture2D* _texture = nullptr;
};

class RenderTargetRenderBuffer : public RenderTargetBase {
public:
    // A colour renderbuffer of width x height pixels (GL_RGBA4), autoreleased.
    static RenderTargetRenderBuffer* create(unsigned int width, unsigned int height);

    bool init(unsigned int width, unsigned int height);
    GLuint getBuffer() const override { return _colorBuffer; }

protected:
    RenderTargetRenderBuffer() = default;
    ~RenderTargetRenderBuffer() override;

private:
    GLenum _format = GL_RGBA4;
    GLuint _colorBuffer = 0;
};

class RenderTargetDepthStencil : public RenderTargetBase {
public:
    // A GL_DEPTH24_STENCIL8 renderbuffer of width x height pixels, autoreleased.
    static RenderTargetDepthStencil* create(unsigned int width, unsigned int height);

    bool init(unsigned int width, unsigned int height);
    GLuint getBuffer() const override { return _depthStencilBuffer; }

protected:
    RenderTargetDepthStencil() = default;
    ~RenderTargetDepthStencil() override;

private:
    GLuint _depthStencilBuffer = 0;
};

} // namespace experimental
} // namespace kite2d
