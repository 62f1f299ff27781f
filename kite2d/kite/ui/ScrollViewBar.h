#pragma once
// The thin scroll bar of a scroll view: two rounded caps and a stretched
// body from built-in images, placed along one edge of the view at a length
// and place that follow the inner container. Shown at its opacity on every
// scroll, it fades out linearly over the auto-hide time afterwards and
// stays shown while the view is touched. Kite thread only; the view owns
// its bars (protected children) and they keep a plain pointer back.

#include "kite/2d/ProtectedNode.h"
#include "kite/ui/ScrollView.h"

namespace kite2d {

class Sprite;

namespace ui {

class ScrollViewBar : public ProtectedNode {
public:
    // Autoreleased; direction VERTICAL or HORIZONTAL. Null when the built-in
    // images cannot be made (no GL context) or allocation fails.
    static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);

    ~ScrollViewBar() override;

    // VERTICAL: x is the distance from the right edge, y the space kept at
    // the track's ends; HORIZONTAL: x the space at the ends, y the distance
    // from the bottom edge. In points.
    void setPositionFromCorner(const Vec2& positionFromCorner);
    Vec2 getPositionFromCorner() const;
    // Points across the bar; the images are 12 wide.
    void setWidth(float width);
    float getWidth() const;

    void setAutoHideEnabled(bool autoHideEnabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float autoHideTime) { _autoHideTime = autoHideTime; }
    float getAutoHideTime() const { return _autoHideTime; }

    // The opacity shown while visible; the node's displayed opacity is the
    // fade's.
    void setOpacity(uint8_t opacity) override { _opacity = opacity; }
    uint8_t getOpacity() const override { return _opacity; }

    // The view moved: outOfBoundary is its current overshoot (the
    // correction that would bring it back).
    virtual void onScrolled(const Vec2& outOfBoundary);

    void onTouchBegan();
    void onTouchEnded();

    void onEnter() override;
    void update(float deltaTime) override;

    static constexpr uint8_t DEFAULT_OPACITY = 102; // 0.4 of 255
    static constexpr float DEFAULT_MARGIN = 20.0f;
    static constexpr float DEFAULT_AUTO_HIDE_TIME = 0.2f;

    // The caps and the body (tests).
    Sprite* getUpperHalfCircle() const { return _upperHalfCircle; }
    Sprite* getLowerHalfCircle() const { return _lowerHalfCircle; }
    Sprite* getBody() const { return _body; }

protected:
    ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);

    bool init() override;

    void updateLength(float length);
    void processAutoHide(float deltaTime);

    ScrollView* _parent; // not owned: the view that owns this bar
    ScrollView::Direction _direction;

    Sprite* _upperHalfCircle = nullptr; // protected child
    Sprite* _lowerHalfCircle = nullptr; // protected child
    Sprite* _body = nullptr; // protected child

    uint8_t _opacity = DEFAULT_OPACITY;
    float _marginFromBoundary = DEFAULT_MARGIN;
    float _marginForLength = DEFAULT_MARGIN;

    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = DEFAULT_AUTO_HIDE_TIME;
    float _autoHideRemainingTime = 0.0f;
};

} // namespace ui
} // namespace kite2d
