#include "kite/2d/SpriteFrame.h"

#include "kite/base/Director.h"
#include "kite/platform/FileUtils.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include <cmath>
#include <limits>
#include <new>

namespace kite2d {

namespace {

float contentScaleFactor() {
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

Rect scaled(const Rect& rect, float factor) {
    return Rect(rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor, rect.size.height * factor);
}

Rect divided(const Rect& rect, float factor) {
    return Rect(rect.origin.x / factor, rect.origin.y / factor, rect.size.width / factor, rect.size.height / factor);
}

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

} // namespace

SpriteFrame::SpriteFrame() = default;

SpriteFrame::~SpriteFrame() {
    if (_texture)
        _texture->release();
    _texture = nullptr;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame == nullptr)
        return nullptr;
    frame->initWithTextureFilename(filename, rect);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame && frame->initWithTextureFilename(filename, rect, rotated, offset, originalSize)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame == nullptr)
        return nullptr;
    frame->initWithTexture(texture, rect);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame == nullptr)
        return nullptr;
    frame->initWithTexture(texture, rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
    const Rect inPixels = scaled(rect, contentScaleFactor());
    return initWithTexture(texture, inPixels, false, Vec2::ZERO, inPixels.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect) {
    const Rect inPixels = scaled(rect, contentScaleFactor());
    return initWithTextureFilename(filename, inPixels, false, Vec2::ZERO, inPixels.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
    const float factor = contentScaleFactor();
    _rectInPixels = rectInPixels;
    _rect = divided(rectInPixels, factor);
    _offsetInPixels = offsetInPixels;
    _offset = offsetInPixels / factor;
    _originalSizeInPixels = originalSizeInPixels;
    _originalSize = originalSizeInPixels / factor;
    _rotated = rotated;
    _anchorPoint = Vec2(kNone, kNone);
    _centerRect = Rect(kNone, kNone, kNone, kNone);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr || !files->isFileExist(filename))
        return false;
    initWithTexture(nullptr, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    _textureFilename = filename;
    return true;
}

SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new (std::nothrow) SpriteFrame();
    if (copy == nullptr)
        return nullptr;
    copy->initWithTexture(_texture, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    copy->setPolygonInfo(_polygonInfo);
    copy->autorelease();
    return copy;
}

void SpriteFrame::setRect(const Rect& rect) {
    _rect = rect;
    _rectInPixels = scaled(rect, contentScaleFactor());
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels) {
    _rectInPixels = rectInPixels;
    _rect = divided(rectInPixels, contentScaleFactor());
}

void SpriteFrame::setCenterRectInPixels(const Rect& centerRect) {
    _centerRect = divided(centerRect, contentScaleFactor());
}

bool SpriteFrame::hasCenterRect() const { return !std::isnan(_centerRect.origin.x); }

bool SpriteFrame::hasAnchorPoint() const { return !std::isnan(_anchorPoint.x); }

void SpriteFrame::setOffset(const Vec2& offset) {
    _offset = offset;
    _offsetInPixels = offset * contentScaleFactor();
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels) {
    _offsetInPixels = offsetInPixels;
    _offset = offsetInPixels / contentScaleFactor();
}

void SpriteFrame::setOriginalSize(const Size& size) {
    _originalSize = size;
    _originalSizeInPixels = size * contentScaleFactor();
}

void SpriteFrame::setOriginalSizeInPixels(const Size& sizeInPixels) {
    _originalSizeInPixels = sizeInPixels;
    _originalSize = sizeInPixels / contentScaleFactor();
}

Texture2D* SpriteFrame::getTexture() {
    if (_texture)
        return _texture;
    if (!_textureFilename.empty()) {
        Director* director = Director::getInstance();
        TextureCache* cache = director ? director->getTextureCache() : nullptr;
        return cache ? cache->addImage(_textureFilename) : nullptr;
    }
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == _texture)
        return;
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
}

} // namespace kite2d
