#pragma once
// What utils::captureNode needs of the renderer and the scene graph: an
// off-screen render texture to draw a node into, a flipped sprite showing
// such a texture, and the renderer's draw of what is queued. Built in:
// the engine's RenderTexture and Sprite (kite/renderer/RenderTextureCapture.h);
// tests install others with setNodeCaptureServices.
//
// Kite thread only, with the GL context current.

namespace kite2d {

class Image;
class Node;

// One render texture: RGBA8888 colour with a GL_DEPTH24_STENCIL8 depth
// buffer.
class CaptureRenderTexture {
public:
    virtual ~CaptureRenderTexture() = default;
    // Draws that follow (node visits) go into the texture, until end.
    virtual void begin() = 0;
    virtual void end() = 0;
    // A new node (autoreleased) showing the whole texture, anchor (0, 0),
    // flipped vertically; null when it cannot be made.
    virtual Node* newSprite() = 0;
    // The texture's pixels as a new image (reference count 1, owned by the
    // caller), its first row the top of the picture; null on failure.
    virtual Image* newImage() = 0;
};

class NodeCaptureServices {
public:
    virtual ~NodeCaptureServices() = default;
    // A render texture of width x height pixels, owned by the caller; null
    // when none can be made.
    virtual CaptureRenderTexture* newRenderTexture(int /*width*/, int /*height*/) { return nullptr; }
    // The Director's renderer draws everything queued so far.
    virtual void renderQueued() {}
};

// The installed services (not owned; null puts the built-in ones back).
void setNodeCaptureServices(NodeCaptureServices* services);
NodeCaptureServices& nodeCaptureServices();

} // namespace kite2d
