#include "kite/ui/PageView.h"

#include "kite/base/ObjectFactory.h"
#include "kite/ui/HeldRef.h"
#include "kite/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kite2d {
namespace ui {

namespace {

Ref* createPageViewObject() { return PageView::create(); }

// Releases slower than this (points per second) settle on the nearest page
// instead of turning one.
constexpr float kTurningSpeed = 500.0f;

constexpr int kIndicatorZOrder = 10000;

const Vec2 kCentre(0.5f, 0.5f);

} // namespace

const Color3B PageView::kSelectedIndexColor(100, 100, 255);

PageView* PageView::create() {
    auto* page = new (std::nothrow) PageView();
    if (page && page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

PageView::PageView() = default;

PageView::~PageView() = default;

bool PageView::init() {
    if (!ListView::init())
        return false;
    setDirection(Direction::HORIZONTAL);
    setMagneticType(MagneticType::CENTER);
    setScrollBarEnabled(false);
    return true;
}

// ---- pages

ptrdiff_t PageView::centrePageIndex() { return getIndex(getCenterItemInCurrentView()); }

void PageView::setCurrentPageIndex(ptrdiff_t index) {
    jumpToItem(index, kCentre, kCentre);
    // A jump is no scroll: what a later scroll began on is the page shown
    // now, whatever an earlier press recorded.
    _previousPageIndex = _currentPageIndex;
    _isTouchBegin = false;
}

void PageView::scrollToPage(ptrdiff_t index) { scrollToPage(index, _scrollTime); }

void PageView::scrollToPage(ptrdiff_t index, float time) {
    if (getItem(index) == nullptr)
        return;
    if (_innerContainerDoLayoutDirty)
        forceDoLayout();
    // TURNING compares the end with the page the scroll began on.
    _previousPageIndex = centrePageIndex();
    ListView::scrollToItem(index, kCentre, kCentre, time >= 0.0f ? time : _scrollTime);
}

void PageView::scrollToItem(ptrdiff_t index) { scrollToPage(index); }

void PageView::scrollToItem(ptrdiff_t index, float time) { scrollToPage(index, time); }

void PageView::scrollToPageFromRelease(ptrdiff_t index) {
    if (_innerContainerDoLayoutDirty)
        forceDoLayout();
    ListView::scrollToItem(index, kCentre, kCentre, _scrollTime);
}

ptrdiff_t PageView::getCurrentPageIndex() {
    if (_innerContainerDoLayoutDirty)
        _currentPageIndex = centrePageIndex();
    return _currentPageIndex;
}

ptrdiff_t PageView::getCurPageIndex() { return centrePageIndex(); }

Vector<Layout*>& PageView::getPages() {
    _pages.clear();
    for (Widget* item : _items)
        if (auto* layout = dynamic_cast<Layout*>(item))
            _pages.pushBack(layout);
    return _pages;
}

Layout* PageView::getPage(ptrdiff_t index) { return dynamic_cast<Layout*>(getItem(index)); }

// ---- layout

void PageView::remedyLayoutParameter(Widget* item) {
    if (item == nullptr)
        return;
    item->setContentSize(_contentSize);
    ListView::remedyLayoutParameter(item);
}

void PageView::onItemListChanged() {
    ListView::onItemListChanged();
    if (_indicator)
        _indicator->reset(_items.size());
}

void PageView::onSizeChanged() {
    ListView::onSizeChanged();
    refreshIndicatorPosition();
}

void PageView::doLayout() {
    if (!_innerContainerDoLayoutDirty) {
        ListView::doLayout();
        return;
    }
    Held hold(this);
    ListView::doLayout();
    // The pass may have moved the content (a new inner size puts it back at
    // the start): the current page is the centre one again, with or without
    // dots.
    _currentPageIndex = centrePageIndex();
    if (_indicator)
        _indicator->indicate(_currentPageIndex);
    _innerContainerDoLayoutDirty = false;
}

void PageView::setDirection(Direction direction) {
    ListView::setDirection(direction);
    if (direction == Direction::HORIZONTAL)
        _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    else if (direction == Direction::VERTICAL)
        _indicatorPositionAsAnchorPoint = Vec2(0.1f, 0.5f);
    if (_indicator) {
        _indicator->setDirection(direction);
        refreshIndicatorPosition();
    }
}

void PageView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) {
    ScrollView::moveInnerContainer(deltaMove, canStartBounceBack);
    _currentPageIndex = centrePageIndex();
    if (_indicator)
        _indicator->indicate(_currentPageIndex);
    if (_turningCheckPending) {
        _turningCheckPending = false;
        if (_previousPageIndex != _currentPageIndex)
            pageTurningEvent();
    }
}

// ---- touch

void PageView::handlePressLogic(Touch* touch) {
    ScrollView::handlePressLogic(touch);
    if (!_isTouchBegin) {
        _currentPageIndex = centrePageIndex();
        _previousPageIndex = _currentPageIndex;
        _isTouchBegin = true;
    }
}

void PageView::handleReleaseLogic(Touch* touch) {
    // The scroll view's release may start a bounce back or inertia; the
    // turning rule below replaces either (and the list's magnetic release).
    ScrollView::handleReleaseLogic(touch);
    if (_items.empty())
        return;
    const Vec2 velocity = flattenVectorByDirection(calculateTouchMoveVelocity());
    if (velocity.length() < kTurningSpeed) {
        startMagneticScroll();
        return;
    }
    Widget* current = getItem(_currentPageIndex);
    if (current == nullptr)
        current = getItem(centrePageIndex());
    const Vec2 back =
        flattenVectorByDirection(calculateItemDestination(kCentre, current, kCentre) - getInnerContainerPosition());
    // A fling towards the current page's resting place settles there.
    if (velocity.x * back.x > 0.0f || velocity.y * back.y > 0.0f) {
        startMagneticScroll();
        return;
    }
    const ptrdiff_t from = getIndex(current);
    // Leftward on a horizontal view, upward on a vertical one: forward.
    const ptrdiff_t to = (velocity.x < 0.0f || velocity.y > 0.0f) ? from + 1 : from - 1;
    _currentPageIndex = std::clamp<ptrdiff_t>(to, 0, _items.size() - 1);
    scrollToPageFromRelease(_currentPageIndex);
}

// ---- events

// The end of an auto scroll is told before its last step moves the content:
// the page it ended on is known only after that move, so the comparison
// waits for it (a scroll of one step would otherwise report the page it
// left).
void PageView::installTurningHook() {
    ScrollView::addEventListener([this](Ref*, ScrollView::EventType type) {
        if (type == ScrollView::EventType::AUTOSCROLL_ENDED)
            _turningCheckPending = true;
    });
}

void PageView::addEventListenerPageView(Ref* target, PageViewEventSelector selector) {
    _pageViewEventListener = target;
    _pageViewEventSelector = selector;
    installTurningHook();
}

void PageView::addEventListener(const PageViewCallback& callback) {
    _pageViewEventCallback = callback;
    installTurningHook();
}

void PageView::pageTurningEvent() {
    Held hold(this);
    // A later scroll that ends here again is no turn.
    _previousPageIndex = _currentPageIndex;
    _isTouchBegin = false;
    if (_pageViewEventListener && _pageViewEventSelector)
        (_pageViewEventListener->*_pageViewEventSelector)(this, PageViewEventType::TURNING);
    if (_pageViewEventCallback)
        _pageViewEventCallback(this, EventType::TURNING);
    if (_numberedEventCallback)
        _numberedEventCallback(this, static_cast<int>(EventType::TURNING));
}

// ---- indicator

void PageView::setIndicatorEnabled(bool enabled) {
    if (enabled == (_indicator != nullptr))
        return;
    if (!enabled) {
        removeProtectedChild(_indicator, true);
        _indicator = nullptr;
        return;
    }
    _indicator = PageViewIndicator::create();
    if (_indicator == nullptr)
        return;
    _indicator->setDirection(_direction);
    addProtectedChild(_indicator, kIndicatorZOrder);
    _indicator->setSelectedIndexColor(kSelectedIndexColor);
    refreshIndicatorPosition();
    // Pages that exist already get their dots now, not at the next change.
    _indicator->reset(_items.size());
    _currentPageIndex = centrePageIndex();
    _indicator->indicate(_currentPageIndex);
}

void PageView::refreshIndicatorPosition() {
    if (_indicator)
        _indicator->setPosition(Vec2(_contentSize.width * _indicatorPositionAsAnchorPoint.x,
                                     _contentSize.height * _indicatorPositionAsAnchorPoint.y));
}

void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& positionAsAnchorPoint) {
    _indicatorPositionAsAnchorPoint = positionAsAnchorPoint;
    refreshIndicatorPosition();
}

void PageView::setIndicatorPosition(const Vec2& position) {
    if (_indicator == nullptr)
        return;
    // A zero-sized view keeps the fraction it had on that axis.
    if (_contentSize.width != 0.0f)
        _indicatorPositionAsAnchorPoint.x = position.x / _contentSize.width;
    if (_contentSize.height != 0.0f)
        _indicatorPositionAsAnchorPoint.y = position.y / _contentSize.height;
    _indicator->setPosition(position);
}

Vec2 PageView::getIndicatorPosition() const {
    if (_indicator)
        return _indicator->getPosition();
    return Vec2(_contentSize.width * _indicatorPositionAsAnchorPoint.x,
                _contentSize.height * _indicatorPositionAsAnchorPoint.y);
}

void PageView::setIndicatorSpaceBetweenIndexNodes(float spaceBetweenIndexNodes) {
    if (_indicator)
        _indicator->setSpaceBetweenIndexNodes(spaceBetweenIndexNodes);
}

float PageView::getIndicatorSpaceBetweenIndexNodes() const {
    return _indicator ? _indicator->getSpaceBetweenIndexNodes() : 23.0f;
}

void PageView::setIndicatorSelectedIndexColor(const Color3B& color) {
    if (_indicator)
        _indicator->setSelectedIndexColor(color);
}

Color3B PageView::getIndicatorSelectedIndexColor() const {
    return _indicator ? _indicator->getSelectedIndexColor() : kSelectedIndexColor;
}

void PageView::setIndicatorIndexNodesColor(const Color3B& color) {
    if (_indicator)
        _indicator->setIndexNodesColor(color);
}

Color3B PageView::getIndicatorIndexNodesColor() const {
    return _indicator ? _indicator->getIndexNodesColor() : Color3B::WHITE;
}

void PageView::setIndicatorIndexNodesScale(float indexNodesScale) {
    if (_indicator == nullptr)
        return;
    _indicator->setIndexNodesScale(indexNodesScale);
    _indicator->indicate(_currentPageIndex);
}

float PageView::getIndicatorIndexNodesScale() const { return _indicator ? _indicator->getIndexNodesScale() : 1.0f; }

void PageView::setIndicatorIndexNodesTexture(const std::string& textureName, TextureResType texType) {
    if (_indicator == nullptr)
        return;
    _indicator->setIndexNodesTexture(textureName, texType);
    _indicator->indicate(_currentPageIndex);
}

// ---- cloning

Widget* PageView::createCloneInstance() { return PageView::create(); }

void PageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (model == nullptr)
        return;
    ListView::copySpecialProperties(widget);
    _pageViewEventCallback = model->_pageViewEventCallback;
    _numberedEventCallback = model->_numberedEventCallback;
    _pageViewEventListener = model->_pageViewEventListener;
    _pageViewEventSelector = model->_pageViewEventSelector;
    // The scroll callback copied above is the model's hook, bound to the
    // model: bind one to this copy instead.
    if (_pageViewEventCallback || (_pageViewEventListener && _pageViewEventSelector))
        installTurningHook();
    _currentPageIndex = model->_currentPageIndex;
    _previousPageIndex = model->_previousPageIndex;
    _autoScrollStopEpsilon = model->_autoScrollStopEpsilon;
    _indicatorPositionAsAnchorPoint = model->_indicatorPositionAsAnchorPoint;
    _isTouchBegin = model->_isTouchBegin;
}

namespace {
const ObjectFactory::TInfo kPageViewType("PageView", &createPageViewObject);
} // namespace

} // namespace ui
} // namespace kite2d
