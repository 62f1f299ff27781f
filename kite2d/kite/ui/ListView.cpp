/*
 * Keeps an ordered list of widgets inside a scroll view and lays them out in a row or column with
 * even spacing. The list in _items runs beside the inner container's children, and the selected
 * index is shifted to follow its item. Most edits only request a layout; doLayout later renumbers
 * z orders, refreshes the linear parameters, sizes the inner container and arranges it. Touches
 * are traced from the touched widget up to its item, which becomes the selection and is reported
 * to the listeners.
 */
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

} // namespace

ListView* ListView::create() {
    // The object is not autoreleased until init succeeds, so failure is answered by a plain
    // delete, which also accepts null.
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
    // Retain comes before release so that setting the same model again cannot drop its last
    // reference in between.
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
    // The item is not in _items yet, so getIndex gives -1 and even a first item gets the leading
    // margin here; the layout pass runs this again with real indexes and resets item 0 to zero.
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
    // Keeps the selection on the same item: with item 2 selected, an insert at 2 or before moves
    // it to 3, while an insert at 3 leaves it alone.
    if (_curSelectedIndex != -1 && index <= _curSelectedIndex)
        ++_curSelectedIndex;
    // Recorded at the chosen position first, then attached through the scroll view's addChild by
    // qualified name; the list's own addChild would append the item to _items a second time.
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
    // Read before the base call, which may set the parent. Together with the check below it
    // records a widget once: only if it arrived without a parent and really ended up in the inner
    // container. Plain nodes are passed on but never become items.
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
    // Same bookkeeping as the tag overload; neither calls the other, so a change to the rule
    // belongs in both.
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
            // Follows the selected item: with 3 selected, removing 1 gives 2, removing 3 clears it
            // to -1, and removing 4 changes nothing.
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
    // Zero is accepted; a negative time or NaN fails the comparison and the old duration stays.
    if (time >= 0.0f)
        _scrollTime = time;
}

void ListView::setDirection(Direction direction) {
    switch (direction) {
    case Direction::VERTICAL: setLayoutType(Type::VERTICAL); break;
    case Direction::HORIZONTAL: setLayoutType(Type::HORIZONTAL); break;
    // These pass to the scroll view but leave the layout type as it was; remedyLayoutParameter and
    // updateInnerContainerSize have no case for them.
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
        // A gravity for the other axis, such as TOP in a vertical list, leaves the item's own
        // gravity untouched.
        default: break;
        }
        // Overwrites any margin the item had: spacing is a top margin on all but index 0, matching
        // the count - 1 gaps summed in updateInnerContainerSize.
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
    // Three items of height 40 with a margin of 10 give 120 + 2 * 10 = 140. The empty case is
    // split off because count - 1 would be -1 there and turn the margin negative.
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
        // An inserted item was attached after its siblings; numbering z orders by index gives the
        // children the list's order, and overwrites any z order set on an item.
        item->setLocalZOrder(static_cast<int>(i));
        remedyLayoutParameter(item);
    }
    updateInnerContainerSize();
    // Forced only after margins, gravities and container size are in place, because the
    // arrangement depends on them.
    _innerContainer->forceDoLayout();
    _innerContainerDoLayoutDirty = false;
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    requestDoLayout();
}

// A jump target depends on the inner container's size, which pending edits may have left out of
// date; doLayout settles it first. The other jumps do the same.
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

// ---- selection and events

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    Held hold(this); // the scroll view's handling and the events run user code
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (!_touchEnabled || event == TouchEventType::MOVED || sender == nullptr)
        return;
    // Climbs to the ancestor sitting directly in the inner container: from a label inside a button
    // inside an item, two steps up reach the item. If the chain ends without meeting the
    // container, the selection stays.
    for (Widget* widget = sender; widget != nullptr;) {
        Node* parent = widget->getParent();
        if (parent == _innerContainer) {
            _curSelectedIndex = getIndex(widget);
            break;
        }
        widget = dynamic_cast<Widget*>(parent);
    }
    // The selection above is updated even when no event follows.
    if (sender->isHighlighted())
        selectedItemEvent(event);
}

void ListView::selectedItemEvent(TouchEventType event) {
    Held hold(this);
    const bool began = event == TouchEventType::BEGAN;
    const EventType type = began ? EventType::ON_SELECTED_ITEM_START : EventType::ON_SELECTED_ITEM_END;
    // The three routes are independent: each one that is set gets the event, in this order.
    if (_listViewEventListener && _listViewEventSelector)
        (_listViewEventListener->*_listViewEventSelector)(this, began ? ListViewEventType::ON_SELECTED_ITEM_START
                                                                      : ListViewEventType::ON_SELECTED_ITEM_END);
    if (_listViewEventCallback)
        _listViewEventCallback(this, type);
    if (_numberedEventCallback)
        _numberedEventCallback(this, static_cast<int>(type));
}

void ListView::setCurSelectedIndex(ptrdiff_t itemIndex) {
    // An index without an item is ignored, so -1 cannot clear the selection here; a valid one
    // raises the end event even when it was already selected.
    if (getItem(itemIndex) == nullptr)
        return;
    _curSelectedIndex = itemIndex;
    selectedItemEvent(TouchEventType::ENDED);
}

void ListView::addEventListenerListView(Ref* target, ListViewEventSelector selector) {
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
    // The clone shares the same item model and retains it, rather than cloning it.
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
    // Going through pushBackCustomItem enters the copies in _items in the same order; an item
    // whose clone is null is left out.
    for (Widget* item : list->_items)
        if (Widget* copy = item->clone())
            pushBackCustomItem(copy);
}

namespace {
const ObjectFactory::TInfo kListViewType("ListView", &createListViewObject);
} // namespace

} // namespace ui
} // namespace kite2d
