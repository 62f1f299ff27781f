/*
 * Adapts RenderTexture to the interface node capture works with. The services object makes one
 * adapter per capture; begin and end bracket the visit that queues drawing into the texture, and
 * renderQueued then executes it. Only after that does newImage find the drawn pixels, because it
 * reads the texture at once.
 */
#include "kite/renderer/RenderTextureCapture.h"

#include "kite/2d/Sprite.h"
#include "kite/base/Director.h"
#include "kite/platform/GL.h"
#include "kite/platform/Image.h"
#include "kite/renderer/RenderTexture.h"
#include "kite/renderer/Renderer.h"

#include <new>

namespace kite2d {

namespace {

class RenderTextureCapture : public CaptureRenderTexture {
public:
    // Takes a reference of its own.
    RenderTextureCapture(RenderTexture* texture, int width, int height)
        : _texture(texture), _width(width), _height(height) {
        // The texture arrives autoreleased and must not be null; this reference keeps it alive
        // until the adapter is deleted.
        _texture->retain();
    }
    ~RenderTextureCapture() override { _texture->release(); }
    // A copy would release the texture a second time for a single retain.
    RenderTextureCapture(const RenderTextureCapture&) = delete;
    RenderTextureCapture& operator=(const RenderTextureCapture&) = delete;

    // The depth and stencil renderbuffer starts undefined: cleared with the
    // colour.
    void begin() override { _texture->beginWithClear(0, 0, 0, 0, 1.0f, 0); }
    void end() override { _texture->end(); }
    Node* newSprite() override {
        // Only what was drawn: the texture may be larger (power-of-two sizes).
        Sprite* sprite = Sprite::createWithTexture(_texture->getTexture(),
                                                   Rect(0, 0, static_cast<float>(_width), static_cast<float>(_height)));
        if (sprite == nullptr)
            return nullptr;
        sprite->setAnchorPoint(Vec2::ZERO);
        // GL stores the bottom row first, so the sprite is flipped to stand upright.
        sprite->setFlippedY(true);
        return sprite;
    }
    Image* newImage() override { return _texture->newImage(true); }

private:
    RenderTexture* _texture;
    int _width;
    int _height;
};

class RenderTextureCaptureServices : public NodeCaptureServices {
public:
    CaptureRenderTexture* newRenderTexture(int width, int height) override {
        RenderTexture* texture =
            RenderTexture::create(width, height, Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8);
        if (texture == nullptr)
            return nullptr;
        // When this allocation fails no constructor runs and no reference is taken, so the
        // autorelease pool still frees the texture.
        return new (std::nothrow) RenderTextureCapture(texture, width, height);
    }
    void renderQueued() override {
        // Draws and then empties all the renderer's queues, including commands queued before the
        // capture began.
        Director* director = Director::getInstance();
        if (Renderer* renderer = director ? director->getRenderer() : nullptr)
            renderer->render();
    }
};

} // namespace

NodeCaptureServices& renderTextureCaptureServices() {
    static RenderTextureCaptureServices services;
    return services;
}

} // namespace kite2d
