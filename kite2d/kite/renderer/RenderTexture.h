#pragma once
// kite2d::RenderTexture: a node owning an offscreen framebuffer with a
// colour texture (and optionally a depth or depth-stencil renderbuffer), and
// a sprite showing that texture, flipped so it stands the right way up.
//
// Between begin() and end(), everything visited is drawn into the texture
// instead of the window: begin pushes a render group of the node's own and
// the Director's matrix stacks, end pops them, so every begin must be
// matched by an end in the same visit. The clear, begin, end and save steps
// are custom commands in that group and run, in order, when the renderer
// draws the frame. newImage reads the texture back at once (render first).
//
// saveToFile writes a PNG or a JPEG into the writable folder when its
// command runs (after what the frame drew before it), and tells the
// callback the path it wrote (empty when the write failed, with a log
// line); a name that is not a plain file name, or no writable folder, is
// refused at once. Several saves in one frame are all written, in order.
//
// Sizes in points (pixels = points x the Director's content scale factor at
// creation). Kite thread only, with the GL context current; nothing is
// re-created after a loss of the context.

#include "kite/2d/Node.h"
#include "kite/base/Color.h"
#include "kite/math/Mat4.h"
#include "kite/math/Rect.h"
#include "kite/platform/GL.h"
#include "kite/platform/Image.h"
#include "kite/renderer/CustomCommand.h"
#include "kite/renderer/GroupCommand.h"
#include "kite/renderer/Texture2D.h"

#include <functional>
#include <string>
#include <vector>

namespace kite2d {

class EventCustom;
class Sprite;

class RenderTexture : public Node {
public:
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    // Autoreleased; null when the texture, the framebuffer or the sprite
    // cannot be made. depthStencilFormat 0 means no depth buffer; otherwise
    // a renderbuffer format (GL_DEPTH24_STENCIL8 also gives a stencil).
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat);
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format);
    static RenderTexture* create(int width, int height);

    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format);
    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat);

    // Releases the sprite (and with it the texture) and deletes the
    // framebuffer and the renderbuffer.
    ~RenderTexture() override;

    // ---- drawing into the texture (during a visit)

    // Starts a group in which what is visited draws into the texture. Unless
    // the matrix is kept, the projection is the Director's own, scaled so
    // the window's pixels map onto the texture's.
    virtual void begin();
    // The same, clearing the colour first (then also depth, then stencil).
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    // Ends the group; at render time the previous framebuffer, viewport and
    // matrices come back.
    virtual void end();
    // begin, a depth clear, end.
    virtual void clearDepth(float depthValue);
    // begin, a stencil clear, end.
    virtual void clearStencil(int stencilValue);
    // The clear of the given buffers (GL_COLOR_BUFFER_BIT and so on).
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                GLbitfield flags);
    // beginWithClear(r, g, b, a), then end.
    void clear(float r, float g, float b, float a);

    // ---- reading and saving

    // The texture's pixels as a new RGBA8888 image owned by the caller: top
    // row first when flipped, else GL's order (bottom row first). Null
    // without a texture; an empty image when memory runs out.
    Image* newImage(bool flipImage = true);
    // A PNG when the name ends in ".png" (any case), else a JPEG (then
    // without alpha). False for a refused name.
    bool saveToFile(const std::string& fileName, bool isRGBA = true, const SaveCallback& callback = nullptr);
    // PNG or JPG only; alpha only in a PNG, with isRGBA.
    bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                    const SaveCallback& callback = nullptr);

    // Nothing on this platform.
    void listenToBackground(EventCustom* event);
    void listenToForeground(EventCustom* event);

    // ---- settings

    // Retained; replaces the one showing the texture (it is not a child).
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite; }
    // Draw with the caller's projection and model-view as they stand.
    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    // The part of a larger picture this texture holds: rtBegin is where the
    // texture's rectangle starts in fullRect (points), fullViewport is the
    // whole picture in pixels.
    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);

    // Auto draw: each visit draws the other children into the texture after
    // a clear with the stored values and flags.
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
    bool isAutoDraw() const { return _autoDraw; }
    void setClearFlags(GLbitfield clearFlags) { _clearFlags = clearFlags; }
    GLbitfield getClearFlags() const { return _clearFlags; }
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearDepth(float clearDepth) { _clearDepth = clearDepth; }
    float getClearDepth() const { return _clearDepth; }
    void setClearStencil(int clearStencil) { _clearStencil = clearStencil; }
    int getClearStencil() const { return _clearStencil; }

    Texture2D* getTexture() const { return _texture; }
    GLuint getFrameBuffer() const { return _FBO; }
    const Rect& getFullViewport() const { return _fullviewPort; }

    using Node::draw;
    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    RenderTexture() = default;

    // The steps the commands run at render time.
    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();
    void onClearStencil();
    // Writes every file asked for since the last run, in order.
    void onSaveToFile();

    // The projection begin and the render-time begin give the texture.
    void applyTextureProjection();
    // The GL_QCOM workaround: the copy attached and cleared, then the
    // texture again.
    void clearThroughTextureCopy();
    // The Director's renderer; null without one.
    Renderer* directorRenderer() const;

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;

    GLuint _FBO = 0;
    GLuint _depthRenderBuffer = 0;
    GLint _oldFBO = 0;
    Texture2D* _texture = nullptr;
    Texture2D* _textureCopy = nullptr;

    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    GLbitfield _clearFlags = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 0.0f};
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;

    Sprite* _sprite = nullptr;

    GroupCommand _groupCommand;
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearStencilCommand;
    CustomCommand _clearCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;
    CustomCommand _saveToFileCommand;

    // Asked for by saveToFile, written by the save command. Each request
    // re-queues the one command; the first run writes them all, so a
    // command queued twice in a frame, or left behind by a frame that was
    // never rendered, writes nothing twice.
    struct PendingSave {
        std::string fullPath;
        Image::Format format;
        bool withAlpha;
        SaveCallback callback;
    };
    std::vector<PendingSave> _pendingSaves;

    Mat4 _oldTransMatrix;
    Mat4 _oldProjMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;

private:
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;
};

} // namespace kite2d
