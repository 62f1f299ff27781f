// Sprite creation, init, textures, frames, colour and draw.
#include "kite/2d/Sprite.h"

#include "kite/2d/SpriteFrame.h"
#include "kite/2d/SpriteFrameLookup.h"
#include "kite/base/Director.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/Image.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureAtlas.h"
#include "kite/renderer/TextureCache.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kite2d {

// The generated white texture is stored and looked up under this one key, so all sprites without a
// texture of their own share it.
const char* const Sprite::WHITE_TEXTURE_KEY = "/kt_2x2_white_image";

namespace {

// Null when there is no Director, so callers test the cache before loading anything.
TextureCache* textureCache() {
    Director* director = Director::getInstance();
    return director ? director->getTextureCache() : nullptr;
}

// Pixels per point. Without a Director it falls back to 1, which leaves sizes unchanged.
float contentScaleFactor() {
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

// Scales the origin as well as the size: at factor 2, origin (10, 5) with size 20 x 30 becomes
// (20, 10) with 40 x 60.
Rect toPixels(const Rect& rect) {
    const float factor = contentScaleFactor();
    return Rect(rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor, rect.size.height * factor);
}

// The usual create: construct, init, autorelease; delete on failure.
template <class Init> Sprite* made(Init init) {
    // The init callable runs only on a sprite that was really allocated. After a failed allocation
    // the delete below gets null, which is harmless.
    auto* sprite = new (std::nothrow) Sprite();
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

} // namespace

Sprite::Sprite() = default;

// The sprite owns one reference on its frame and one on its texture, taken in setSpriteFrame and
// setTexture, and gives both back here.
Sprite::~Sprite() {
    freeSlice9Arrays();
    if (_spriteFrame)
        _spriteFrame->release();
    _spriteFrame = nullptr;
    if (_texture)
        _texture->release();
    _texture = nullptr;
}

// ---- create

Sprite* Sprite::create() {
    return made([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return made([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return made([&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::create(const PolygonInfo& info) {
    return made([&](Sprite* s) { return s->initWithPolygon(info); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return made([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return made([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    // Also covers a name that createWithSpriteFrameName could not resolve to a frame; no sprite is
    // allocated then.
    if (spriteFrame == nullptr)
        return nullptr;
    return made([&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    return createWithSpriteFrame(spriteFrameLookup().spriteFrameByName(spriteFrameName));
}

// ---- init

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO); }

bool Sprite::initWithTexture(Texture2D* texture) {
    // Covers the whole texture, or nothing when it is null.
    const Rect rect(Vec2::ZERO, texture ? texture->getContentSize() : Size::ZERO);
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = false;
    if (Node::init()) {
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        // Only a starting value: when setTexture below takes on a new texture, updateBlendFunc
        // chooses again by the texture's alpha.
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = _flippedY = false;
        setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        _offsetPosition = Vec2::ZERO;

        _quad = V3F_C4B_T2F_Quad();
        _quad.bl.colors = Color4B::WHITE;
        _quad.br.colors = Color4B::WHITE;
        _quad.tl.colors = Color4B::WHITE;
        _quad.tr.colors = Color4B::WHITE;

        // A null texture is replaced by the shared white one, so a plain init still ends up with a
        // texture if the cache can supply it, but with an empty rect.
        setTexture(texture);
        // Passing rect.size as the untrimmed size treats the rect as the full image;
        // initWithSpriteFrame corrects this for trimmed frames.
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
        result = true;
    }
    // Raised after the setters have run, since both flags were cleared at the start.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty())
        return false;
    _fileName = filename;
    // Type 0 marks _fileName as an image file; initWithSpriteFrameName stores 1 for a frame name.
    _fileType = 0;
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (texture == nullptr)
        return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty())
        return false;
    _fileName = filename;
    _fileType = 0;
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (texture == nullptr)
        return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    if (spriteFrameName.empty())
        return false;
    _fileName = spriteFrameName;
    _fileType = 1;
    return initWithSpriteFrame(spriteFrameLookup().spriteFrameByName(spriteFrameName));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr)
        return false;
    // This first pass takes the rect as the untrimmed size and a zero offset. The setSpriteFrame
    // call after it applies the frame's real original size and offset, and retains the frame.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated());
    setSpriteFrame(spriteFrame);
    return result;
}

// The ordinary init runs first and the polygon then replaces the mesh and the mode. The info's
// rect is in pixels, so its size is divided by the scale factor: 200 pixels at factor 2 make a
// content width of 100.
bool Sprite::initWithPolygon(const PolygonInfo& info) {
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(info.filename) : nullptr;
    if (texture == nullptr || !initWithTexture(texture))
        return false;
    freeSlice9Arrays();
    _polyInfo = info;
    _renderMode = RenderMode::POLYGON;
    // The node's own setter: the polygon keeps its vertices.
    Node::setContentSize(info.rect.size / contentScaleFactor());
    return true;
}

// ---- texture

Texture2D* Sprite::whiteTexture() {
    TextureCache* cache = textureCache();
    if (cache == nullptr)
        return nullptr;
    if (Texture2D* texture = cache->getTextureForKey(WHITE_TEXTURE_KEY))
        return texture;
    // Two by two pixels of four bytes each make 16 bytes; 0xFF in every one gives opaque white.
    unsigned char pixels[16];
    std::memset(pixels, 0xFF, sizeof pixels);
    auto* image = new (std::nothrow) Image();
    if (image == nullptr)
        return nullptr;
    Texture2D* texture = nullptr;
    if (image->initWithRawData(pixels, sizeof pixels, 2, 2, 8, false))
        texture = cache->addImage(image, WHITE_TEXTURE_KEY);
    // Drops the reference from new; the image was needed only to make the texture. The caller gets
    // no reference to the texture from here, and setTexture takes its own.
    image->release();
    return texture;
}

void Sprite::setTexture(Texture2D* texture) {
    // Runs before the early return below, so the program state is set even when the texture itself
    // stays the same.
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture));
    if (texture == nullptr)
        texture = whiteTexture();
    // A batched sprite draws the atlas texture.
    if (_renderMode == RenderMode::QUAD_BATCHNODE || texture == _texture)
        return;
    // The sprite's reference moves from the old texture to the new one. Setting the same texture
    // has already returned, so its count does not change.
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
    // A blend function chosen earlier by a caller is overwritten whenever the texture changes.
    updateBlendFunc();
}

void Sprite::setTexture(const std::string& filename) {
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    setTexture(texture);
    // An earlier sprite frame may have left a trim offset, which does not belong to a whole image.
    // It is cleared before the rect is set, just as setSpriteFrame stores its offset first.
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    setTextureRect(Rect(Vec2::ZERO, texture ? texture->getContentSize() : Size::ZERO));
}

void Sprite::updateBlendFunc() {
    // Premultiplied texels already contain their alpha, so the vertex colour must be scaled by the
    // opacity too; with plain alpha the blending does that. The blend function and the colour flag
    // therefore change together. A sprite without a texture takes the second branch.
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

// ---- sprite frames

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    if (spriteFrameName.empty())
        return;
    // An unknown name leaves the current frame in place.
    if (SpriteFrame* frame = spriteFrameLookup().spriteFrameByName(spriteFrameName))
        setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame) {
    if (newFrame == nullptr)
        return;
    // Setting the same frame again leaves the reference count alone, but everything below is still
    // applied, so the sprite returns to the frame's rect, offset and size.
    if (newFrame != _spriteFrame) {
        newFrame->retain();
        if (_spriteFrame)
            _spriteFrame->release();
        _spriteFrame = newFrame;
    }
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();

    Texture2D* texture = newFrame->getTexture();
    if (texture != _texture)
        setTexture(texture);

    _rectRotated = newFrame->isRotated();
    // For a trimmed frame the original size is larger than the rect: a 100 x 100 image cut to 60 x
    // 80 keeps 100 x 100 as its untrimmed size.
    setTextureRect(newFrame->getRect(), newFrame->isRotated(), newFrame->getOriginalSize());

    // The frame's polygon comes after setTextureRect, so it is the mesh and mode that remain.
    if (newFrame->hasPolygonInfo()) {
        freeSlice9Arrays();
        _polyInfo = newFrame->getPolygonInfo();
        _renderMode = RenderMode::POLYGON;
    }
    if (newFrame->hasAnchorPoint())
        setAnchorPoint(newFrame->getAnchorPoint());
    if (newFrame->hasCenterRect())
        setCenterRect(newFrame->getCenterRect());
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (_spriteFrame)
        return _spriteFrame;
    // Without a frame, one is built from the sprite's current state, converted from points to
    // pixels. It is not stored in _spriteFrame, so the next call builds another.
    const float factor = contentScaleFactor();
    return SpriteFrame::createWithTexture(_texture, toPixels(_rect), _rectRotated,
                                          _unflippedOffsetPositionFromCenter * factor, _originalContentSize * factor);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (frame == nullptr)
        return false;
    const Texture2D* frameTexture = frame->getTexture();
    // Textures are compared by GL name, not by pointer, with 0 standing for none; a frame and a
    // sprite that both lack a texture match on this point.
    const GLuint frameName = frameTexture ? frameTexture->getName() : 0;
    const GLuint ownName = _texture ? _texture->getName() : 0;
    return frame->getRect().equals(_rect) && frameName == ownName &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ptrdiff_t frameIndex) {
    if (animationName.empty())
        return;
    // The index is not checked here; when the lookup returns null the sprite keeps its current
    // frame.
    if (SpriteFrame* frame = spriteFrameLookup().animationSpriteFrame(animationName, frameIndex))
        setSpriteFrame(frame);
}

// ---- colour and draw

void Sprite::setOpacityModifyRGB(bool modify) {
    if (modify == _opacityModifyRGB)
        return;
    _opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateColor() {
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Each channel is scaled by opacity / 255 and cut to a whole number: 200 at opacity 128 gives
    // 100.39, stored as 100. At 255 nothing changes.
    if (_opacityModifyRGB) {
        const float opacity = _displayedOpacity;
        color.r = static_cast<uint8_t>(color.r * opacity / 255.0f);
        color.g = static_cast<uint8_t>(color.g * opacity / 255.0f);
        color.b = static_cast<uint8_t>(color.b * opacity / 255.0f);
    }
    // The colour goes into both the triangle mesh and the quad, so it is right whichever of them
    // is used. A null vertex array ends the loop at once.
    V3F_C4B_T2F* verts = _polyInfo.triangles.verts;
    for (int i = 0; verts && i < _polyInfo.triangles.vertCount; ++i)
        verts[i].colors = color;
    _quad.bl.colors = color;
    _quad.br.colors = color;
    _quad.tl.colors = color;
    _quad.tr.colors = color;

    // A batched sprite is drawn from the atlas, so the changed quad has to be copied into its
    // slot. Without a slot or an atlas it is marked dirty instead.
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        if (_atlasIndex != INDEX_NOT_INITIALIZED && _textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        else
            setDirty(true);
    }
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_texture == nullptr || renderer == nullptr)
        return;
    // The command is a member, filled anew at each draw, and the renderer is given its address.
    // The sprite must therefore stay alive until the queued commands have been rendered.
    _trianglesCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, _polyInfo.triangles, transform,
                           flags);
    renderer->addCommand(&_trianglesCommand);
}

std::string Sprite::getDescription() const {
    // A batched sprite reports the atlas texture, the one it is drawn with; the ID is 0 when there
    // is no texture.
    const Texture2D* texture =
        _renderMode == RenderMode::QUAD_BATCHNODE && _textureAtlas ? _textureAtlas->getTexture() : _texture;
    return StringUtils::format("<Sprite | Tag = %d, TextureID = %d>", _tag,
                               texture ? static_cast<int>(texture->getName()) : 0);
}

} // namespace kite2d
