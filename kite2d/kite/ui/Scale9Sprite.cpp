/*
 * Turns cap insets into the centre rectangle by which the base sprite cuts and stretches its
 * image. The initialisers load the sprite part first and then set the insets, because setCapInsets
 * reads the _rect and _originalContentSize of the loaded image. It records the four insets against
 * the untrimmed image, then shifts and clips the centre to the trimmed one. The single-inset
 * setters and a return to SLICE rebuild the centre from those four recorded values through
 * updateCapInset.
 */
#include "kite/ui/Scale9Sprite.h"

#include "kite/2d/SpriteBatchNode.h"
#include "kite/2d/SpriteFrame.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kite2d {
namespace ui {

namespace {
// Shared by the create functions: init is a callable that runs one of the initialisers on the new
// sprite. A failed one is deleted here, so callers get either an autoreleased sprite or null.
template <class Init> Scale9Sprite* made(Init init) {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

// NaN would pass every range test below and come out as a NaN rectangle.
float orZero(float value) { return std::isnan(value) ? 0.0f : value; }
} // namespace

Scale9Sprite* Scale9Sprite::create() {
    return made([](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return made([&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) { return create(file, rect, Rect::ZERO); }

// Argument order decides the meaning of a rectangle: before the file name it is the cap insets,
// after it the part of the texture to show.
Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return made([&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) { return create(Rect::ZERO, file); }

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    return made([&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    return createWithSpriteFrame(spriteFrame, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets) {
    return made([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    Scale9Sprite* sprite = createWithSpriteFrameName(spriteFrameName, Rect::ZERO);
    if (sprite == nullptr)
        log("Could not allocate Scale9Sprite()");
    return sprite;
}

// ---- initialisers: the sprite part, then the insets

bool Scale9Sprite::init() {
    if (!Sprite::init())
        return false;
    setupSlice9(getTexture(), Rect::ZERO);
    return true;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    return initWithSpriteFrameName(spriteFrameName, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file) { return initWithFile(Rect::ZERO, file); }

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    // A zero rectangle stands for the whole image.
    const bool ok = rect.equals(Rect::ZERO) ? Sprite::initWithFile(file) : Sprite::initWithFile(file, rect);
    if (!ok)
        return false;
    setupSlice9(getTexture(), capInsets);
    return true;
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    if (!Sprite::initWithFile(file))
        return false;
    setupSlice9(getTexture(), capInsets);
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (!Sprite::initWithSpriteFrame(spriteFrame))
        return false;
    setupSlice9(getTexture(), capInsets);
    return true;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets) {
    if (!Sprite::initWithSpriteFrameName(spriteFrameName))
        return false;
    setupSlice9(getTexture(), capInsets);
    return true;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                        const Rect& capInsets) {
    // Without a sprite there is no texture to ask for nine-patch insets, so setupSlice9 is skipped
    // and the result is an empty sprite. A sprite that lacks a texture is a failure instead.
    if (sprite == nullptr) {
        if (!Sprite::initWithTexture(nullptr, rect, rotated))
            return false;
        if (!_isPatch9)
            setCapInsets(capInsets);
        return true;
    }
    Texture2D* texture = sprite->getTexture();
    if (texture == nullptr)
        return false;
    Rect frameRect = rect;
    if (frameRect.equals(Rect::ZERO)) {
        const Size size = texture->getContentSize();
        frameRect = Rect(0, 0, size.width, size.height);
    }
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, frameRect, rotated, offset, originalSize);
    if (frame == nullptr || !Sprite::initWithSpriteFrame(frame))
        return false;
    setupSlice9(texture, capInsets);
    return true;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    // The temporary sprite just carries the batch node's texture into init. A null batch node
    // therefore takes init's empty-sprite path, whereas updateWithBatchNode returns false and
    // changes nothing.
    Sprite* sprite = batchNode ? Sprite::createWithTexture(batchNode->getTexture()) : nullptr;
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets) {
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
    Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    if (texture == nullptr)
        return false;
    Director* director = Director::getInstance();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    // With a content scale factor of 2, a rectangle of (10, 10, 40, 20) in points becomes (20, 20,
    // 80, 40) in pixels.
    const Rect rectInPixels(textureRect.origin.x * scale, textureRect.origin.y * scale, textureRect.size.width * scale,
                            textureRect.size.height * scale);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rectInPixels, rotated, offset * scale,
                                                        Size(originalSize.width * scale, originalSize.height * scale));
    if (frame == nullptr)
        return false;
    // The frame goes in before the insets, which are measured against the sprite's current
    // rectangle. Nine-patch information is not consulted on this path; the caller's insets apply.
    Sprite::setSpriteFrame(frame);
    setCapInsets(capInsets);
    return true;
}

bool Scale9Sprite::updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                       const Rect& capInsets) {
    Sprite* sprite = batchNode ? Sprite::createWithTexture(batchNode->getTexture()) : nullptr;
    return updateWithSprite(sprite, rect, rotated, capInsets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    Sprite::setSpriteFrame(spriteFrame);
    setCapInsets(capInsets);
}

Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets) const {
    // init takes a non-const sprite but just reads its texture, so the cast changes nothing in
    // this object. A sprite without a texture makes init fail, and the answer is null.
    auto* self = const_cast<Scale9Sprite*>(this);
    const Rect rect = _rect;
    const bool rotated = _rectRotated;
    const Size original = _originalContentSize;
    return made([&](Scale9Sprite* s) { return s->init(self, rect, rotated, Vec2::ZERO, original, capInsets); });
}

// ---- insets

void Scale9Sprite::setupSlice9(Texture2D* texture, const Rect& capInsets) {
    // Insets found in the texture win over the caller's. A frame for which the texture answers a
    // zero rectangle falls through to the caller's insets below.
    if (texture && texture->isContain9PatchInfo()) {
        const Rect& patchInsets = texture->getSpriteFrameCapInset(getSpriteFrame());
        if (!patchInsets.equals(Rect::ZERO)) {
            // The one-pixel marker border is left out; the origin moves by
            // 1.3 rather than 1 so that linear filtering takes nothing of
            // the marker column.
            Rect inner = _rect;
            // A 34 x 34 rectangle at (0, 0) becomes 32 x 32 at (1.3, 1.3). This must precede
            // setCapInsets, which clips to _rect.
            inner.origin.x += 1.3f;
            inner.origin.y += 1.3f;
            inner.size.width -= 2.0f;
            inner.size.height -= 2.0f;
            setTextureRect(inner);
            _isPatch9 = true;
            setCapInsets(patchInsets);
        }
    }
    if (!_isPatch9)
        setCapInsets(capInsets);
}

void Scale9Sprite::setCapInsets(const Rect& insetsIn) {
    const float W = _originalContentSize.width;
    const float H = _originalContentSize.height;
    Rect insets(orZero(insetsIn.origin.x), orZero(insetsIn.origin.y), orZero(insetsIn.size.width),
                orZero(insetsIn.size.height));
    if (insets.equals(Rect::ZERO))
        insets = Rect(W / 3.0f, H / 3.0f, W / 3.0f, H / 3.0f);
    // Each value is checked alone: a start beyond the image becomes 0, a size beyond it 1. Start
    // and size may still overrun together: in an image 90 wide, x 60 with width 60 passes, gives a
    // right inset of -30, and is cut off at the edge further down.
    if (insets.origin.x > W)
        insets.origin.x = 0.0f;
    if (insets.origin.y > H)
        insets.origin.y = 0.0f;
    if (insets.size.width > W)
        insets.size.width = 1.0f;
    if (insets.size.height > H)
        insets.size.height = 1.0f;

    // Stored before the shift to trimmed coordinates, so that updateCapInset can feed them back
    // in. Thirds of a width of 90 give left 30 and right 90 - 30 - 30 = 30.
    _insetLeft = insets.origin.x;
    _insetTop = insets.origin.y;
    _insetRight = W - _insetLeft - insets.size.width;
    _insetBottom = H - _insetTop - insets.size.height;

    const float w = _rect.size.width;
    const float h = _rect.size.height;
    const Vec2& offset = _unflippedOffsetPositionFromCenter;
    // Subtracts the trimmed-away left and top margins. With W 100, w 80 and an offset of (5, 0),
    // the left margin is 10 + 5 = 15, so a left inset of 30 starts at 15 in the trimmed rectangle.
    // The y offset has the opposite sign because it points up while insets count down from the
    // top.
    insets.origin.x -= (W - w) / 2.0f + offset.x;
    insets.origin.y -= (H - h) / 2.0f - offset.y;

    const float x1 = std::max(insets.origin.x, 0.0f);
    const float y1 = std::max(insets.origin.y, 0.0f);
    const float x2 = std::min(insets.origin.x + insets.size.width, w);
    const float y2 = std::min(insets.origin.y + insets.size.height, h);
    // Negative insets or a centre outside the trimmed rectangle give an
    // empty centre, never a negative one.
    const Rect centre(x1, y1, std::max(x2 - x1, 0.0f), std::max(y2 - y1, 0.0f));

    // In SIMPLE mode the insets are recorded above without touching the centre; setRenderingType
    // applies them on the return to SLICE.
    if (_renderingType == RenderingType::SLICE && _renderMode != RenderMode::POLYGON)
        setCenterRect(centre);
}

void Scale9Sprite::updateCapInset() {
    if (_renderingType != RenderingType::SLICE)
        return;
    // Inverse of the insets' calculation in setCapInsets. Four zero insets give the whole image as
    // the centre, not thirds, since the rectangle then has the image's size.
    setCapInsets(Rect(_insetLeft, _insetTop, _originalContentSize.width - _insetRight - _insetLeft,
                      _originalContentSize.height - _insetBottom - _insetTop));
}

void Scale9Sprite::setInsetLeft(float value) {
    // Moves one edge and keeps the opposite one: at width 90 with left and right 30, a left of 40
    // shrinks the centre from 30 to 20. While SIMPLE, the value is just stored.
    _insetLeft = value;
    updateCapInset();
}

void Scale9Sprite::setInsetTop(float value) {
    _insetTop = value;
    updateCapInset();
}

void Scale9Sprite::setInsetRight(float value) {
    _insetRight = value;
    updateCapInset();
}

void Scale9Sprite::setInsetBottom(float value) {
    _insetBottom = value;
    updateCapInset();
}

// ---- rendering

void Scale9Sprite::setRenderingType(RenderingType type) {
    if (_renderMode == RenderMode::POLYGON || _renderingType == type)
        return;
    // Must be set first, because updateCapInset does nothing unless the type is SLICE. The other
    // branch makes the whole image the centre and leaves the recorded insets as they are.
    _renderingType = type;
    if (_renderingType == RenderingType::SLICE)
        updateCapInset();
    else
        setCenterRectNormalized(Rect(0, 0, 1, 1));
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (_renderMode == RenderMode::POLYGON)
        return;
    // setStretchEnabled runs even when the type already matches, since setRenderingType returns
    // early then and does not touch stretching itself.
    setRenderingType(enabled ? RenderingType::SLICE : RenderingType::SIMPLE);
    setStretchEnabled(enabled);
}

void Scale9Sprite::setState(State state) {
    if (state == _brightState)
        return;
    const char* program = state == State::GRAY ? GLProgram::SHADER_NAME_POSITION_GRAYSCALE
                                               : GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program, getTexture()));
    _brightState = state;
}

void Scale9Sprite::copyTo(Scale9Sprite* copy) const {
    if (copy == nullptr)
        return;
    // Comes first because it loads the frame and sets the insets anew; the size, transform and
    // colour set afterwards would otherwise be at risk of being replaced.
    copy->initWithSpriteFrame(getSpriteFrame(), getCenterRect());
    copy->setRenderingType(_renderingType);
    copy->setScale9Enabled(_renderingType == RenderingType::SLICE);
    copy->_isPatch9 = _isPatch9;
    copy->_brightState = _brightState;
    copy->setContentSize(getContentSize());
    copy->setPosition(getPosition());
    copy->setScaleX(getScaleX());
    copy->setScaleY(getScaleY());
    copy->setRotation(getRotation());
    copy->setRotationSkewX(getRotationSkewX());
    copy->setRotationSkewY(getRotationSkewY());
    copy->setColor(getColor());
    copy->setOpacity(getOpacity());
    copy->_originalContentSize = _originalContentSize;
}

} // namespace ui
} // namespace kite2d
