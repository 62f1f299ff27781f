/*
 * Turns a scroll view's inner position and overshoot into the length, place and opacity of a
 * three-sprite indicator. Each onScrolled call recomputes the geometry from the parent's current
 * sizes, passes the length to updateLength and refills the auto-hide countdown. That countdown is
 * the state shared by scrolling, touches and the frame update: scrolling refills it, a touch
 * pauses it, and update runs it down and derives the displayed opacity from it. _opacity keeps the
 * full value, so the fade writes through ProtectedNode::setOpacity instead. The sprites exist only
 * after init, and the width and length methods rely on them.
 */
#include "kite/ui/ScrollViewBar.h"

#include "kite/2d/Sprite.h"
#include "kite/base/SpriteFromBase64.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kite2d {
namespace ui {

namespace {

// 12 x 6 palette PNG: a white half disc, flat side at the bottom,
// anti-aliased by alpha.
const char* const kHalfCircleImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGBAMAAAAFwGKyAAAAGFBMVEX///////////////////////////////8pK8DIAAAACHRSTlMACBxy"
    "zdT5/5XVc8cAAAApSURBVHjaY2AQdksxZGBgCi8vL1VgEC0HgkAGcxBVzOAOokoY0kFUGQDkRAzjOPiLwgAAAABJRU5ErkJggg==";
const char* const kHalfCircleImageKey = "/__halfCircleImage";

// 12 x 1 palette PNG: opaque white.
const char* const kBodyImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABAQMAAADQJd16AAAAA1BMVEX///+nxBvIAAAAC0lEQVR42mNgYAAAAAMAASsJTYQAAAAASUVORK5CYII=";
const char* const kBodyImageKey = "/__bodyImage";

// The images are white, so tinting them with this colour shows exactly this colour.
const Color3B kDefaultColor(52, 65, 87);

// Extra length per point of overshoot: the bar shortens quickly while the
// content is pulled past its edge.
constexpr float kOvershootLengthFactor = 20.0f;

} // namespace

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction) {
    auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
    if (bar && bar->init()) {
        bar->autorelease();
        return bar;
    }
    // Reached both when allocation failed, where deleting null does nothing, and when init failed.
    // The bar was not autoreleased yet, so it must be deleted directly.
    delete bar;
    return nullptr;
}

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _parent(parent), _direction(direction) {
    // The bar's visible parts are its child sprites, so colour and fade must cascade to them;
    // otherwise changing the node's opacity would hide nothing.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ScrollViewBar::~ScrollViewBar() = default;

bool ScrollViewBar::init() {
    // A null parent is refused here because onScrolled uses _parent unchecked, already at the end
    // of this method.
    if (!ProtectedNode::init() || _parent == nullptr)
        return false;

    _upperHalfCircle = utils::createSpriteFromBase64Cached(kHalfCircleImage, kHalfCircleImageKey);
    if (_upperHalfCircle == nullptr)
        return false;
    // All three sprites are anchored at the middle of their bottom edge, so the caps' flat sides
    // meet the body's ends and the body stretches upwards only.
    _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_upperHalfCircle);

    _lowerHalfCircle = Sprite::createWithTexture(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
                                                 _upperHalfCircle->isTextureRectRotated());
    if (_lowerHalfCircle == nullptr)
        return false;
    // The negative scale mirrors the shared half disc about its anchor, so it hangs below the body
    // with its flat side up.
    _lowerHalfCircle->setScaleY(-1.0f);
    _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_lowerHalfCircle);

    _body = utils::createSpriteFromBase64Cached(kBodyImage, kBodyImageKey);
    if (_body == nullptr)
        return false;
    _body->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_body);

    setColor(kDefaultColor);
    // Sets the first length and position, but also shows the bar and starts the countdown. The
    // next two lines undo that, so their order matters: a new bar stays hidden until the first
    // scroll.
    onScrolled(Vec2::ZERO);
    ProtectedNode::setOpacity(0);
    _autoHideRemainingTime = 0.0f;

    // The sprites are always laid out upright; turning the whole node lets updateLength and
    // setWidth ignore the direction.
    if (_direction == ScrollView::Direction::HORIZONTAL)
        setRotation(90.0f);
    return true;
}

// The margins are stored by role rather than by axis, so onScrolled can use one formula for both
// directions. They take effect at its next call.
void ScrollViewBar::setPositionFromCorner(const Vec2& positionFromCorner) {
    if (_direction == ScrollView::Direction::VERTICAL) {
        _marginFromBoundary = positionFromCorner.x;
        _marginForLength = positionFromCorner.y;
    } else {
        _marginForLength = positionFromCorner.x;
        _marginFromBoundary = positionFromCorner.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const {
    if (_direction == ScrollView::Direction::VERTICAL)
        return Vec2(_marginFromBoundary, _marginForLength);
    return Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width) {
    const float imageWidth = _body->getContentSize().width;
    // An image without width cannot be scaled to any width.
    if (!(imageWidth > 0.0f))
        return;
    const float scale = width / imageWidth;
    // Width 6 with a 12 wide image gives a scale of 0.5. The caps scale on both axes to stay
    // round, while the body's vertical scale is left alone because it belongs to updateLength.
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    // The minus sign keeps the lower cap upside down; its effect on x doesn't show, as the half
    // disc is symmetric.
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const { return _body->getBoundingBox().size.width; }

void ScrollViewBar::setAutoHideEnabled(bool autoHideEnabled) {
    _autoHideEnabled = autoHideEnabled;
    if (!_autoHideEnabled && !_touching && _autoHideRemainingTime <= 0.0f)
        ProtectedNode::setOpacity(_opacity);
    else
        ProtectedNode::setOpacity(0);
}

void ScrollViewBar::onEnter() {
    ProtectedNode::onEnter();
    scheduleUpdate();
}

void ScrollViewBar::update(float deltaTime) { processAutoHide(deltaTime); }

void ScrollViewBar::processAutoHide(float deltaTime) {
    // A touch freezes the countdown without clearing it, so a shown bar stays shown while a finger
    // rests.
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching)
        return;
    _autoHideRemainingTime -= deltaTime;
    if (_autoHideRemainingTime <= _autoHideTime) {
        // Clamped first, because converting a negative float to uint8_t is undefined. With 0.15 s
        // left of 0.2 s and opacity 102, the next line shows 76.
        _autoHideRemainingTime = std::max(0.0f, _autoHideRemainingTime);
        ProtectedNode::setOpacity(static_cast<uint8_t>(_autoHideRemainingTime / _autoHideTime * _opacity));
    }
}

void ScrollViewBar::onTouchBegan() {
    if (_autoHideEnabled)
        _touching = true;
}

void ScrollViewBar::onTouchEnded() {
    if (!_autoHideEnabled)
        return;
    _touching = false;
    // The bar has already faded or was never shown, so a tap without a scroll doesn't restart the
    // countdown.
    if (_autoHideRemainingTime <= 0.0f)
        return;
    _autoHideRemainingTime = _autoHideTime;
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary) {
    if (_autoHideEnabled) {
        _autoHideRemainingTime = _autoHideTime;
        ProtectedNode::setOpacity(_opacity);
    }

    Layout* inner = _parent->getInnerContainer();
    if (inner == nullptr)
        return;
    float contentSize, viewSize, over, innerPosition;
    if (_direction == ScrollView::Direction::VERTICAL) {
        contentSize = inner->getContentSize().height;
        viewSize = _parent->getContentSize().height;
        over = outOfBoundary.y;
        // The inner position goes from 0 down to the negative scroll range, so negating it gives
        // the distance scrolled: content 1000 in a view of 200 runs from 0 to 800.
        innerPosition = -inner->getPositionY();
    } else {
        contentSize = inner->getContentSize().width;
        viewSize = _parent->getContentSize().width;
        over = outOfBoundary.x;
        innerPosition = -inner->getPositionX();
    }

    // Empty content in a view of no size would divide 0 by 0.
    const float lengthBase = contentSize + (over != 0.0f ? kOvershootLengthFactor * std::abs(over) : 0.0f);
    // The track is shortened by the visible share. For view 200, content 1000 and margin 20 this
    // gives 160 * 200 / 1000 = 32; an overshoot of 10 raises the base to 1200 and the length drops
    // to about 26.7.
    const float length =
        lengthBase != 0.0f ? std::abs(viewSize - 2.0f * _marginForLength) * viewSize / lengthBase : 0.0f;

    // This is the scroll range, widened by the overshoot. It is 0 when the content just fits, and
    // the ratio then stays 0; the clamp keeps the bar on its track while the content is pulled
    // past an edge.
    const float denominator = contentSize - viewSize + std::abs(over);
    float ratio = 0.0f;
    if (denominator != 0.0f)
        ratio = std::min(1.0f, std::max(0.0f, innerPosition / denominator));
    // With length 32 the bar can travel 200 - 32 - 40 = 128. Ratio 0.5 puts its start at 84, and
    // ratio 1 at 148, so it ends at 180, one margin from the end.
    const float along = (viewSize - length - 2.0f * _marginForLength) * ratio + _marginForLength;

    updateLength(length);
    if (_direction == ScrollView::Direction::VERTICAL)
        setPosition(Vec2(_parent->getContentSize().width - _marginFromBoundary, along));
    else
        setPosition(Vec2(along, _marginFromBoundary));
}

void ScrollViewBar::updateLength(float length) {
    const float imageHeight = _body->getTextureRect().size.height;
    if (imageHeight > 0.0f)
        _body->setScaleY(length / imageHeight);
    // The upper cap rides on the stretched body's end while the lower one stays at the origin.
    // Both lie outside the given length, so the drawn bar is longer by the two caps.
    _upperHalfCircle->setPositionY(_body->getPositionY() + length);
}

} // namespace ui
} // namespace kite2d
