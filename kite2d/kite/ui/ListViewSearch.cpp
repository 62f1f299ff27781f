// Placement of items along the scroll direction and the view's position
// relative to them: the nearest item to a point, and jumps or auto scrolls
// that bring an item to a chosen point of the view.

#include "kite/ui/ListView.h"

namespace kite2d {
namespace ui {

namespace {

// Items are in order along the axis only when the inner container lays them
// out linearly along it.
bool isLinear(ScrollView::Direction direction) {
    return direction == ScrollView::Direction::VERTICAL || direction == ScrollView::Direction::HORIZONTAL;
}

} // namespace

// ---- queries

Vec2 ListView::calculateItemPositionWithAnchor(Widget* item, const Vec2& itemAnchorPoint) const {
    const Size& size = item->getContentSize();
    return Vec2(item->getLeftBoundary() + size.width * itemAnchorPoint.x,
                item->getBottomBoundary() + size.height * itemAnchorPoint.y);
}

Widget* ListView::findClosestItemByScan(const Vec2& targetPosition, const Vec2& itemAnchorPoint) const {
    Widget* best = nullptr;
    float bestDistance = 0.0f;
    for (Widget* item : _items) {
        const float distance = targetPosition.distance(calculateItemPositionWithAnchor(item, itemAnchorPoint));
        if (best == nullptr || distance < bestDistance) {
            best = item;
            bestDistance = distance;
        }
    }
    return best;
}

// Items laid out along the axis have their anchor points in order on it
// (x growing for a horizontal list, y falling for a vertical one). The
// search starts where the target falls in that order and widens both ways
// while the distance along the axis alone, a lower bound of the whole
// distance, could still beat the best found. Halving on the distances of
// the ends instead answers a farther item when item sizes differ.
Widget* ListView::getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) {
    const ptrdiff_t count = _items.size();
    if (count == 0)
        return nullptr;
    if (!isLinear(_direction))
        return findClosestItemByScan(targetPosition, itemAnchorPoint);

    const bool horizontal = _direction == Direction::HORIZONTAL;
    // Position along the axis, growing with the index.
    auto along = [&](ptrdiff_t i) {
        const Vec2 p = calculateItemPositionWithAnchor(_items.at(i), itemAnchorPoint);
        return horizontal ? p.x : -p.y;
    };
    const float target = horizontal ? targetPosition.x : -targetPosition.y;

    // First index whose position is at or past the target.
    ptrdiff_t low = 0, high = count;
    while (low < high) {
        const ptrdiff_t mid = low + (high - low) / 2;
        if (along(mid) < target)
            low = mid + 1;
        else
            high = mid;
    }

    ptrdiff_t bestIndex = -1;
    float bestDistance = 0.0f;
    auto consider = [&](ptrdiff_t i) {
        const Vec2 p = calculateItemPositionWithAnchor(_items.at(i), itemAnchorPoint);
        const float distance = targetPosition.distance(p);
        if (bestIndex < 0 || distance < bestDistance || (distance == bestDistance && i < bestIndex)) {
            bestIndex = i;
            bestDistance = distance;
        }
        // The same arithmetic as the distance with the cross axis left out,
        // so it never rounds above it.
        const Vec2 axisOnly = horizontal ? Vec2(p.x, targetPosition.y) : Vec2(targetPosition.x, p.y);
        return targetPosition.distance(axisOnly);
    };
    for (ptrdiff_t i = low; i < count; ++i)
        if (consider(i) > bestDistance)
            break;
    for (ptrdiff_t i = low - 1; i >= 0; --i)
        if (consider(i) > bestDistance)
            break;
    return _items.at(bestIndex);
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    const Vec2& inner = _innerContainer->getPosition();
    const Vec2 target(_contentSize.width * positionRatioInView.x - inner.x,
                      _contentSize.height * positionRatioInView.y - inner.y);
    return getClosestItemToPosition(target, itemAnchorPoint);
}

Widget* ListView::getCenterItemInCurrentView() {
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getLeftmostItemInCurrentView() {
    if (_direction != Direction::HORIZONTAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(0.0f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getRightmostItemInCurrentView() {
    if (_direction != Direction::HORIZONTAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(1.0f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getTopmostItemInCurrentView() {
    if (_direction != Direction::VERTICAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 1.0f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getBottommostItemInCurrentView() {
    if (_direction != Direction::VERTICAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.5f));
}

// ---- moving to an item

Vec2 ListView::calculateItemDestination(const Vec2& positionRatioInView, Widget* item,
                                        const Vec2& itemAnchorPoint) const {
    const Vec2 viewPoint(_contentSize.width * positionRatioInView.x, _contentSize.height * positionRatioInView.y);
    return viewPoint - calculateItemPositionWithAnchor(item, itemAnchorPoint);
}

void ListView::jumpToItem(ptrdiff_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    Widget* item = getItem(itemIndex);
    if (item == nullptr)
        return;
    doLayout();
    Vec2 destination = calculateItemDestination(positionRatioInView, item, itemAnchorPoint);
    if (!_bounceEnabled)
        destination += getHowMuchOutOfBoundary(destination - getInnerContainerPosition());
    jumpToDestination(destination);
}

void ListView::scrollToItem(ptrdiff_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    scrollToItem(itemIndex, positionRatioInView, itemAnchorPoint, _scrollTime);
}

void ListView::scrollToItem(ptrdiff_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                            float timeInSec) {
    Widget* item = getItem(itemIndex);
    if (item == nullptr)
        return;
    startAutoScrollToDestination(calculateItemDestination(positionRatioInView, item, itemAnchorPoint), timeInSec, true);
}

} // namespace ui
} // namespace kite2d
