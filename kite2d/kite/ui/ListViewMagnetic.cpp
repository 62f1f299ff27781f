// Magnetic scrolling: drags and flings end with an item at its magnetic
// place, and the boundaries widen so the end items can reach theirs.

#include "kite/ui/ListView.h"

namespace kite2d {
namespace ui {

// ---- magnetic scrolling

Vec2 ListView::getAnchorPointByMagneticType(MagneticType magneticType) {
    switch (magneticType) {
    case MagneticType::CENTER: return Vec2(0.5f, 0.5f);
    case MagneticType::BOTH_END: return Vec2(0.0f, 1.0f);
    case MagneticType::LEFT: return Vec2(0.0f, 0.5f);
    case MagneticType::RIGHT: return Vec2(1.0f, 0.5f);
    case MagneticType::TOP: return Vec2(0.5f, 1.0f);
    case MagneticType::BOTTOM: return Vec2(0.5f, 0.0f);
    case MagneticType::NONE: break;
    }
    return Vec2::ZERO;
}

void ListView::startMagneticScroll() {
    if (_items.empty() || _magneticType == MagneticType::NONE)
        return;
    const Vec2 anchor = getAnchorPointByMagneticType(_magneticType);
    const Vec2& inner = _innerContainer->getPosition();
    const Vec2 target(-inner.x + _contentSize.width * anchor.x, -inner.y + _contentSize.height * anchor.y);
    Widget* item = getClosestItemToPosition(target, anchor);
    scrollToItem(getIndex(item), anchor, anchor, _scrollTime);
}

void ListView::handleReleaseLogic(Touch* touch) {
    ScrollView::handleReleaseLogic(touch);
    // No bounce back and no inertia started: snap from where the drag left.
    if (!_autoScrolling)
        startMagneticScroll();
}

void ListView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    Vec2 adjusted = deltaMove;
    if (!_items.empty() && _magneticType != MagneticType::NONE) {
        adjusted = flattenVectorByDirection(adjusted);
        // An end that would overshoot is left to the bounce back.
        const Vec2 overshoot = getHowMuchOutOfBoundary(adjusted);
        if (overshoot.x == 0.0f && overshoot.y == 0.0f) {
            MagneticType type = _magneticType;
            if (type == MagneticType::BOTH_END) {
                if (_direction == Direction::HORIZONTAL)
                    type = adjusted.x > 0.0f ? MagneticType::LEFT : MagneticType::RIGHT;
                else if (_direction == Direction::VERTICAL)
                    type = adjusted.y > 0.0f ? MagneticType::BOTTOM : MagneticType::TOP;
            }
            const Vec2 anchor = getAnchorPointByMagneticType(type);
            const Vec2& inner = _innerContainer->getPosition();
            const Vec2 magneticPosition(-inner.x + _contentSize.width * anchor.x,
                                        -inner.y + _contentSize.height * anchor.y);
            if (Widget* item = getClosestItemToPosition(magneticPosition - adjusted, anchor))
                adjusted = magneticPosition - calculateItemPositionWithAnchor(item, anchor);
        }
    }
    ScrollView::startAttenuatingAutoScroll(adjusted, initialVelocity);
}

Vec2 ListView::getHowMuchOutOfBoundary(const Vec2& addition) {
    if (!_magneticAllowedOutOfBoundary || _items.empty() || _magneticType == MagneticType::NONE ||
        _magneticType == MagneticType::BOTH_END)
        return ScrollView::getHowMuchOutOfBoundary(addition);

    const bool zero = addition.x == 0.0f && addition.y == 0.0f;
    if (zero && !_outOfBoundaryAmountDirty)
        return _outOfBoundaryAmount;

    // Widen the boundaries so the first and last items can reach their
    // magnetic place.
    const Size& view = _contentSize;
    const Size& firstSize = _items.front()->getContentSize();
    const Size& lastSize = _items.back()->getContentSize();
    Vec2 first, last;
    switch (_magneticType) {
    case MagneticType::CENTER:
        first = Vec2((view.width - firstSize.width) / 2.0f, (view.height - firstSize.height) / 2.0f);
        last = Vec2((view.width - lastSize.width) / 2.0f, (view.height - lastSize.height) / 2.0f);
        break;
    case MagneticType::LEFT:
    case MagneticType::TOP: last = Vec2(view.width - lastSize.width, view.height - lastSize.height); break;
    case MagneticType::RIGHT:
    case MagneticType::BOTTOM: first = Vec2(view.width - firstSize.width, view.height - firstSize.height); break;
    default: break;
    }
    const Vec2 result = howMuchOutOfBoundaries(addition, _leftBoundary + first.x, _rightBoundary - last.x,
                                               _topBoundary - first.y, _bottomBoundary + last.y);
    if (zero) {
        _outOfBoundaryAmount = result;
        _outOfBoundaryAmountDirty = false;
    }
    return result;
}

} // namespace ui
} // namespace kite2d
