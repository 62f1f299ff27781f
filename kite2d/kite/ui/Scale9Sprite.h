#pragma once
// A sprite whose image resizes without distorting its borders: four cap
// insets against the untrimmed image cut it into nine regions; corners keep
// their size, edges stretch along one axis and the centre along both. The
// sprite itself draws the nine quads around the centre rectangle this class
// computes; it adds plain (SIMPLE) versus sliced (SLICE) drawing, cap insets
// from a texture's nine-patch information, and the gray look of a disabled
// widget.
//
// Cap insets are a rectangle in the untrimmed image's pixels with the
// origin at the top left: x and y are the left and top insets, width and
// height the centre region's size. A zero rectangle means thirds.
//
// Kite thread only. Every create function answers an autoreleased sprite or
// null.

#include "kite/2d/Sprite.h"

#include <string>

namespace kite2d {

class SpriteBatchNode;
class SpriteFrame;

namespace ui {

class Scale9Sprite : public Sprite {
public:
    enum class State { NORMAL = 0, GRAY = 1 };
    enum class RenderingType { SIMPLE = 0, SLICE = 1 };

    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    // Logs "Could not allocate Scale9Sprite()" when it fails.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    Scale9Sprite() = default;
    ~Scale9Sprite() override = default;

    bool init() override;
    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;

    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    using Sprite::initWithSpriteFrame; // the frame alone: the sprite's own, insets unchanged
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    // With no sprite: an empty sprite of that rectangle, insets applied.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    // Rectangle, offset and size in points (scaled to pixels here).
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    bool updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    using Sprite::setSpriteFrame;
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);

    // A new sliced sprite of this one's frame with other insets.
    Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;

    void setCapInsets(const Rect& capInsets);
    // The sprite's centre rectangle (in the trimmed texture rectangle).
    Rect getCapInsets() const { return getCenterRect(); }
    void setInsetLeft(float value);
    void setInsetTop(float value);
    void setInsetRight(float value);
    void setInsetBottom(float value);
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }

    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    Size getOriginalSize() const { return _originalContentSize; }

    // No change on a polygon sprite.
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _renderingType == RenderingType::SLICE; }

    // GRAY draws with the gray program, NORMAL with the normal one.
    void setState(State state);
    State getState() const { return _brightState; }
    // Keeps whatever the sprite shows.
    void resetRender() {}
    Sprite* getSprite() { return this; }
    void copyTo(Scale9Sprite* copy) const;

    bool isPatch9() const { return _isPatch9; }

protected:
    void setupSlice9(Texture2D* texture, const Rect& capInsets);
    void updateCapInset();

    bool _isPatch9 = false;
    float _insetLeft = 0.0f;
    float _insetRight = 0.0f;
    float _insetTop = 0.0f;
    float _insetBottom = 0.0f;
    State _brightState = State::NORMAL;
    RenderingType _renderingType = RenderingType::SLICE;
};

} // namespace ui
} // namespace kite2d
