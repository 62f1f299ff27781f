#include "kite/ui/ListView.h"

#include "kite/base/Log.h"
#include "kite/base/ObjectFactory.h"
#include "kite/ui/HeldRef.h"
#include "kite/ui/LayoutParameter.h"

#include <algorithm>
#include <new>

namespace kite2d {
namespace ui {

namespace {

Ref* createListViewObject() { return ListView::create(); }

// Items are in order along the axis only when the inner container lays them
// out linearly along it.
bool isLinear(ScrollView::Direction direction) {
    return direction == ScrollView::Direction::VERTICAL || direction == ScrollView::Direction::HORIZONTAL;
}

} // namespace

ListView* ListView::create() {
    auto* list = new (std::nothrow) ListView();
    if (list && list->init()) {
        list->autorelease();
        return list;
    }
    delete list;
    return nullptr;
}

ListView::ListView() { setTouchEnabled(true); }

ListView::~ListView() {
    _items.clear();
    if (_model) {
        _model->release();
        _model = nullptr;
    }
}

bool ListView::init() {
    if (!ScrollView::init())
        return false;
    setDirection(Direction::VERTICAL);
    return true;
}

// ---- items

void ListView::setItemModel(Widget* model) {
    if (model == nullptr) {
        log("ListView::setItemModel: a null model is ignored");
        return;
    }
    model->retain();
    if (_model)
        _model->release();
    _model = model;
}

void ListView::pushBackDefaultItem() {
    if (_model == nullptr)
        return;
    Widget* item = _model->clone();
    if (item == nullptr)
        return;
    remedyLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

void ListView::insertDefaultItem(ptrdiff_t index) {
    if (_model == nullptr)
        return;
    if (Widget* item = _model->clone())
        insertCustomItem(item, index);
}

void ListView::pushBackCustomItem(Widget* item) {
    if (item == nullptr)
        return;
    remedyLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

void ListView::insertCustomItem(Widget* item, ptrdiff_t index) {
    if (item == nullptr || index < 0) {
        log("ListView::insertCustomItem: refused %s at index %td", item ? "an item" : "a null item", index);
        return;
    }
    if (item->getParent() != nullptr) {
        log("ListView::insertCustomItem: the item already has a parent");
        return;
    }
    // Past the end appends, so nothing ever indexes outside the items.
    index = std::min(index, _items.size());
    if (_curSelectedIndex != -1 && index <= _curSelectedIndex)
        ++_curSelectedIndex;
    _items.insert(index, item);
    onItemListChanged();
    ScrollView::addChild(item, item->getLocalZOrder(), item->getTag());
    remedyLayoutParameter(item);
    requestDoLayout();
}

void ListView::removeItem(ptrdiff_t index) {
    if (Widget* item = getItem(index))
        removeChild(item, true);
}

void ListView::removeLastItem() {
    if (!_items.empty())
        removeItem(_items.size() - 1);
}

void ListView::removeAllItems() { removeAllChildren(); }

Widget* ListView::getItem(ptrdiff_t index) const {
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.at(index);
}

ptrdiff_t ListView::getIndex(Widget* item) const {
    if (item == nullptr)
        return -1;
    return _items.getIndex(item);
}

// ---- children

void ListView::addChild(Node* child) {
    if (child)
        addChild(child, child->getLocalZOrder(), child->getName());
}

void ListView::addChild(Node* child, int localZOrder) {
    if (child)
        addChild(child, localZOrder, child->getName());
}

void ListView::addChild(Node* child, int localZOrder, int tag) {
    if (child == nullptr)
        return;
    const bool free = child->getParent() == nullptr;
    ScrollView::addChild(child, localZOrder, tag);
    if (auto* widget = dynamic_cast<Widget*>(child); widget && free && widget->getParent() == _innerContainer) {
        _items.pushBack(widget);
        onItemListChanged();
    }
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child == nullptr)
        return;
    const bool free = child->getParent() == nullptr;
    ScrollView::addChild(child, localZOrder, name);
    if (auto* widget = dynamic_cast<Widget*>(child); widget && free && widget->getParent() == _innerContainer) {
        _items.pushBack(widget);
        onItemListChanged();
    }
}

void ListView::removeChild(Node* child, bool cleanup) {
    if (child == nullptr)
        return;
    Held hold(child); // the item vector may hold the last reference
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        const ptrdiff_t index = getIndex(widget);
        if (index >= 0) {
            if (_curSelectedIndex != -1) {
                if (index < _curSelectedIndex)
                    --_curSelectedIndex;
                else if (index == _curSelectedIndex)
                    _curSelectedIndex = -1;
            }
            _items.erase(index);
            onItemListChanged();
        }
    }
    ScrollView::removeChild(child, cleanup);
    requestDoLayout();
}

void ListView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _curSelectedIndex = -1;
    _items.clear();
    onItemListChanged();
}

// ---- settings

void ListView::setGravity(Gravity gravity) {
    if (_gravity == gravity)
        return;
    _gravity = gravity;
    requestDoLayout();
}

void ListView::setMagneticType(MagneticType type) {
    _magneticType = type;
    _outOfBoundaryAmountDirty = true;
    startMagneticScroll();
}

void ListView::setItemsMargin(float margin) {
    if (_itemsMargin == margin)
        return;
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setScrollDuration(float time) {
    if (time >= 0.0f)
        _scrollTime = time;
}

void ListView::setDirection(Direction direction) {
    switch (direction) {
    case Direction::VERTICAL: setLayoutType(Type::VERTICAL); break;
    case Direction::HORIZONTAL: setLayoutType(Type::HORIZONTAL); break;
    case Direction::NONE:
    case Direction::BOTH: break;
    default: return; // not a direction
    }
    ScrollView::setDirection(direction);
}

// ---- layout

void ListView::onItemListChanged() { _outOfBoundaryAmountDirty = true; }

void ListView::remedyLayoutParameter(Widget* item) {
    if (item == nullptr)
        return;
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    const bool existed = parameter != nullptr;
    if (!existed) {
        parameter = LinearLayoutParameter::create();
        if (parameter == nullptr)
            return;
    }
    const ptrdiff_t index = getIndex(item);
    switch (_direction) {
    case Direction::VERTICAL:
        switch (_gravity) {
        case Gravity::LEFT: parameter->setGravity(LinearLayoutParameter::LinearGravity::LEFT); break;
        case Gravity::RIGHT: parameter->setGravity(LinearLayoutParameter::LinearGravity::RIGHT); break;
        case Gravity::CENTER_HORIZONTAL:
            parameter->setGravity(LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
            break;
        default: break;
        }
        parameter->setMargin(index == 0 ? Margin::ZERO : Margin(0.0f, _itemsMargin, 0.0f, 0.0f));
        break;
    case Direction::HORIZONTAL:
        switch (_gravity) {
        case Gravity::TOP: parameter->setGravity(LinearLayoutParameter::LinearGravity::TOP); break;
        case Gravity::BOTTOM: parameter->setGravity(LinearLayoutParameter::LinearGravity::BOTTOM); break;
        case Gravity::CENTER_VERTICAL:
            parameter->setGravity(LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
            break;
        default: break;
        }
        parameter->setMargin(index == 0 ? Margin::ZERO : Margin(_itemsMargin, 0.0f, 0.0f, 0.0f));
        break;
    default: break;
    }
    if (!existed)
        item->setLayoutParameter(parameter);
}

void ListView::updateInnerContainerSize() {
    const ptrdiff_t count = _items.size();
    const float margins = count > 0 ? _itemsMargin * static_cast<float>(count - 1) : 0.0f;
    switch (_direction) {
    case Direction::VERTICAL: {
        float height = 0.0f;
        for (Widget* item : _items)
            height += item->getContentSize().height;
        setInnerContainerSize(Size(_contentSize.width, count > 0 ? height + margins : 0.0f));
        break;
    }
    case Direction::HORIZONTAL: {
        float width = 0.0f;
        for (Widget* item : _items)
            width += item->getContentSize().width;
        setInnerContainerSize(Size(count > 0 ? width + margins : 0.0f, _contentSize.height));
        break;
    }
    default: break;
    }
}

void ListView::doLayout() {
    ScrollView::doLayout();
    if (!_innerContainerDoLayoutDirty)
        return;
    Held hold(this); // layout parameters and positions may run user code
    for (ptrdiff_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items.at(i);
        item->setLocalZOrder(static_cast<int>(i));
        remedyLayoutParameter(item);
    }
    updateInnerContainerSize();
    _innerContainer->forceDoLayout();
    _innerContainerDoLayoutDirty = false;
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    requestDoLayout();
}

void ListView::jumpToBottom() {
    doLayout();
    ScrollView::jumpToBottom();
}

void ListView::jumpToTop() {
    doLayout();
    ScrollView::jumpToTop();
}

void ListView::jumpToLeft() {
    doLayout();
    ScrollView::jumpToLeft();
}

void ListView::jumpToRight() {
    doLayout();
    ScrollView::jumpToRight();
}

void ListView::jumpToTopLeft() {
    doLayout();
    ScrollView::jumpToTopLeft();
}

void ListView::jumpToTopRight() {
    doLayout();
    ScrollView::jumpToTopRight();
}

void ListView::jumpToBottomLeft() {
    doLayout();
    ScrollView::jumpToBottomLeft();
}

void ListView::jumpToBottomRight() {
    doLayout();
    ScrollView::jumpToBottomRight();
}

void ListView::jumpToPercentVertical(float percent) {
    doLayout();
    ScrollView::jumpToPercentVertical(percent);
}

void ListView::jumpToPercentHorizontal(float percent) {
    doLayout();
    ScrollView::jumpToPercentHorizontal(percent);
}

void ListView::jumpToPercentBothDirection(const Vec2& percent) {
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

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

// ---- selection and events

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    Held hold(this); // the scroll view's handling and the events run user code
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (!_touchEnabled || event == TouchEventType::MOVED || sender == nullptr)
        return;
    for (Widget* widget = sender; widget != nullptr;) {
        Node* parent = widget->getParent();
        if (parent == _innerContainer) {
            _curSelectedIndex = getIndex(widget);
            break;
        }
        widget = dynamic_cast<Widget*>(parent);
    }
    if (sender->isHighlighted())
        selectedItemEvent(event);
}

void ListView::selectedItemEvent(TouchEventType event) {
    Held hold(this);
    const bool began = event == TouchEventType::BEGAN;
    const EventType type = began ? EventType::ON_SELECTED_ITEM_START : EventType::ON_SELECTED_ITEM_END;
    if (_listViewEventListener && _listViewEventSelector)
        (_listViewEventListener->*_listViewEventSelector)(this, began ? ListViewEventType::ON_SELECTED_ITEM_START
                                                                      : ListViewEventType::ON_SELECTED_ITEM_END);
    if (_listViewEventCallback)
        _listViewEventCallback(this, type);
    if (_ccEventCallback)
        _ccEventCallback(this, static_cast<int>(type));
}

void ListView::setCurSelectedIndex(ptrdiff_t itemIndex) {
    if (getItem(itemIndex) == nullptr)
        return;
    _curSelectedIndex = itemIndex;
    selectedItemEvent(TouchEventType::ENDED);
}

void ListView::addEventListenerListView(Ref* target, SEL_ListViewEvent selector) {
    _listViewEventListener = target;
    _listViewEventSelector = selector;
}

// ---- cloning

Widget* ListView::createCloneInstance() { return ListView::create(); }

void ListView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (model == nullptr)
        return;
    ScrollView::copySpecialProperties(widget);
    if (model->_model)
        setItemModel(model->_model);
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    _listViewEventListener = model->_listViewEventListener;
    _listViewEventSelector = model->_listViewEventSelector;
    _listViewEventCallback = model->_listViewEventCallback;
}

void ListView::copyClonedWidgetChildren(Widget* model) {
    auto* list = dynamic_cast<ListView*>(model);
    if (list == nullptr)
        return;
    for (Widget* item : list->_items)
        if (Widget* copy = item->clone())
            pushBackCustomItem(copy);
}

namespace {
const ObjectFactory::TInfo kListViewType("ListView", &createListViewObject);
} // namespace

} // namespace ui
} // namespace kite2d
