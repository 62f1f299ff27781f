#pragma once
// kite2d::experimental::FrameBuffer: a GL framebuffer object with its clear
// values and attached render targets (RenderTarget.h), or, for the default
// framebuffer, the window's own framebuffer. Every framebuffer is listed in
// a registry so that clearAllFBOs (the Director, once per drawn frame) clears
// each of them; in this program only the default one exists. Cameras bind
// one with applyFBO and go back with restoreFBO.
//
// Attachments are made at the first applyFBO after they change; the
// framebuffer's completeness is checked then and logged when it fails, and
// an incomplete framebuffer is not cleared.
//
// Kite thread only, with the GL context current. Nothing is re-created after
// a loss of the context.

#include "kite/base/Color.h"
#include "kite/base/Ref.h"
#include "kite/platform/GL.h"

#include <cstdint>
#include <set>

namespace kite2d {

class GLView;

namespace experimental {

class RenderTargetBase;
class RenderTargetDepthStencil;

class FrameBuffer : public Ref {
public:
    // A framebuffer object of width x height pixels with the given id,
    // autoreleased. It needs a colour target before it is first applied.
    static FrameBuffer* create(uint8_t fid, unsigned int width, unsigned int height);

    // The framebuffer bound when it is first asked for with a GL view (the
    // window's), autoreleased and kept as the default; null when there is no
    // default yet and no view. The Director retains it.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* glView);
    // applyFBO of the default framebuffer, when there is one.
    static void applyDefaultFBO();
    // clearFBO of every framebuffer, in the registry's order.
    static void clearAllFBOs();

    bool init(uint8_t fid, unsigned int width, unsigned int height);
    // Takes the currently bound framebuffer as this one's (a null view: false).
    bool initWithGLView(GLView* glView);

    // Binds this framebuffer, remembering the one bound before; makes the
    // attachments when they changed. The framebuffer's status
    // (GL_FRAMEBUFFER_COMPLETE when it can be drawn into).
    GLenum applyFBO();
    // Binds the framebuffer applyFBO found bound.
    void restoreFBO();
    // Clears colour, depth (with depth writes on for the clear) and stencil
    // to the clear values, then binds the framebuffer bound before.
    void clearFBO();

    // A target of this framebuffer's size (others are ignored, as is any on
    // the default framebuffer); retained.
    void attachRenderTarget(RenderTargetBase* renderTarget);
    // Null detaches; a target of another size is ignored.
    void attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget);

    RenderTargetBase* getRenderTarget() const { return _rt; }
    RenderTargetDepthStencil* getDepthStencilTarget() const { return _rtDepthStencil; }
    GLuint getFBO() const { return _fbo; }
    uint8_t getFID() const { return _fid; }
    unsigned int getWidth() const { return _width; }
    unsigned int getHeight() const { return _height; }
    bool isDefaultFBO() const { return _isDefault; }

    void setClearColor(const Color4F& color) { _clearColor = color; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    void setClearStencil(int8_t stencil) { _clearStencil = stencil; }
    const Color4F& getClearColor() const { return _clearColor; }
    float getClearDepth() const { return _clearDepth; }
    int8_t getClearStencil() const { return _clearStencil; }

    // The live framebuffers, ordered by address.
    static const std::set<FrameBuffer*>& getFrameBuffers() { return _frameBuffers; }

protected:
    FrameBuffer();
    ~FrameBuffer() override;

private:
    GLuint _fbo = 0;
    GLuint _previousFBO = 0;
    bool _fboBindingDirty = true;
    uint8_t _fid = 0;
    Color4F _clearColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    float _clearDepth = 1.0f;
    int8_t _clearStencil = 0;
    unsigned int _width = 0;
    unsigned int _height = 0;
    RenderTargetBase* _rt = nullptr;
    RenderTargetDepthStencil* _rtDepthStencil = nullptr;
    bool _isDefault = false;
    // The status applyFBO last found, so a broken framebuffer is logged once.
    GLenum _status = GL_FRAMEBUFFER_COMPLETE;

    static std::set<FrameBuffer*> _frameBuffers;
    static FrameBuffer* _defaultFBO;
};

} // namespace experimental
} // namespace kite2d
