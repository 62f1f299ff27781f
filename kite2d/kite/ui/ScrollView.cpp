// The scroll view's container side: the inner container and the children
// it holds, destinations of the jumps and auto scrolls, moving the
// container with its events, scroll-bar settings and cloning.

#include "kite/ui/ScrollView.h"

#include "kite/base/ObjectFactory.h"
#include "kite/ui/HeldRef.h"
#include "kite/ui/ScrollViewBar.h"

#include <new>

namespace kite2d {
namespace ui {

namespace {

// Plain function that adapts ScrollView::create() to the pointer type the factory entry below
// takes; the result is autoreleased and can be null.
Ref* createScrollViewObject() { return ScrollView::create(); }
// Built during static initialisation, it pairs the type name with the creation function above.
const ObjectFactory::TInfo kScrollViewType("ScrollView", &createScrollViewObject);

constexpr int kInnerContainerTag = 1;
// The container sits below the bars (1 against 2), so the scrolling content never covers them.
constexpr int kInnerContainerZOrder = 1;
constexpr int kScrollBarZOrder = 2;

} // namespace

// Allocates without throwing, then runs init(), which cannot be done from the constructor because
// it relies on virtual calls such as initRenderer().
ScrollView* ScrollView::create() {
    ScrollView* view = new (std::nothrow) ScrollView();
    if (view && view->init()) {
        // Handed to the autorelease pool only once init() has succeeded; a failed view is still
        // solely ours and can be deleted directly below.
        view->autorelease();
        return view;
    }
    // Reached with a null pointer when the allocation failed, which delete accepts.
    delete view;
    return nullptr;
}

ScrollView::ScrollView() {
    setTouchEnabled(true);
    _propagateTouchEvents = false;
}

// The listener is not owned, so it is only cleared here and not released. The container and the
// bars are protected children and need no handling of their own.
ScrollView::~ScrollView() {
    _scrollViewEventListener = nullptr;
    _scrollViewEventSelector = nullptr;
}

// Succeeds only if Layout::init() has led to initRenderer(), the one place that creates the inner
// container. Bars come last, since they are made for a view that already has its container.
bool ScrollView::init() {
    if (!Layout::init())
        return false;
    // The inner container is usually larger than the view; clipping hides whatever lies outside
    // the window.
    setClippingEnabled(true);
    if (_innerContainer == nullptr)
        return false;
    // The container must not take touches for itself, as the drag logic lives in the view.
    _innerContainer->setTouchEnabled(false);
    if (_scrollBarEnabled)
        initScrollBar();
    return true;
}

// Creates the inner container and adds it as a protected child. addChild() would not do, because
// this class redirects it into the very container being added. On failure the pointer stays null,
// and init() then reports false.
void ScrollView::initRenderer() {
    Layout::initRenderer();
    _innerContainer = Layout::create();
    if (_innerContainer == nullptr)
        return;
    _innerContainer->setColor(Color3B(255, 255, 255));
    _innerContainer->setOpacity(255);
    // With both cascades on, a tint or opacity that reaches the container is passed on to the
    // content inside it.
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    addProtectedChild(_innerContainer, kInnerContainerZOrder, kInnerContainerTag);
}

void ScrollView::onEnter() {
    Layout::onEnter();
    // Inertia, bounce and timed scrolls advance in update(dt), so without this they would start
    // but never progress.
    scheduleUpdate();
}

// ---- children

void ScrollView::addChild(Node* child) {
    // Reads the child's own z order and tag, guarding against null first; the three-argument form
    // then ignores a null child.
    addChild(child, child ? child->getLocalZOrder() : 0, child ? child->getTag() : 0);
}

void ScrollView::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->getTag() : 0); }

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (child == nullptr || _innerContainer == nullptr)
        return;
    // Overwrites the child's own global z order with the view's, so that content is drawn at the
    // view's level. A value set on the child before adding it is lost.
    child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child == nullptr || _innerContainer == nullptr)
        return;
    child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, name);
}

void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

// Only the content goes: the inner container and the bars are not among the container's children,
// so the view keeps working afterwards.
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (_innerContainer)
        _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

// Looks in the inner container alone, so passing the container itself or a scroll bar removes
// nothing.
void ScrollView::removeChild(Node* child, bool cleanup) {
    if (_innerContainer)
        _innerContainer->removeChild(child, cleanup);
}

// Returns the container's live list, not a copy. The view's own list is the fallback while the
// container does not exist, since a reference has to refer to something.
std::vector<Node*>& ScrollView::getChildren() {
    return _innerContainer ? _innerContainer->getChildren() : Layout::getChildren();
}

const std::vector<Node*>& ScrollView::getChildren() const {
    return _innerContainer ? static_cast<const Layout*>(_innerContainer)->getChildren() : Layout::getChildren();
}

ptrdiff_t ScrollView::getChildrenCount() const { return _innerContainer ? _innerContainer->getChildrenCount() : 0; }

Node* ScrollView::getChildByTag(int tag) const {
    return _innerContainer ? _innerContainer->getChildByTag(tag) : nullptr;
}

Node* ScrollView::getChildByName(const std::string& name) const {
    return _innerContainer ? _innerContainer->getChildByName(name) : nullptr;
}

// ---- layout

void ScrollView::setLayoutType(Type type) {
    if (_innerContainer)
        _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const {
    return _innerContainer ? _innerContainer->getLayoutType() : Type::ABSOLUTE;
}

// Clears the dirty flag without arranging anything: the container holds the layout type and the
// content, and does its own layout.
void ScrollView::doLayout() { _doLayoutDirty = false; }

// In a linear layout the focusable items are the container's children, so the search is passed to
// it. Other layout types use the plain widget search.
Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    const Type type = getLayoutType();
    if ((type == Type::VERTICAL || type == Type::HORIZONTAL) && _innerContainer)
        return _innerContainer->findNextFocusedWidget(direction, current);
    return Widget::findNextFocusedWidget(direction, current);
}

// Refreshes the boundaries, grows the container where it is now smaller than the view, and puts
// the content back at its top-left. A resize therefore drops the current scroll position. The left
// and bottom boundaries are not touched here.
void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // Must come before the container is moved below, because the bounce checks made during the
    // move compare against these values.
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    if (_innerContainer == nullptr)
        return;
    const Size innerSize = _innerContainer->getContentSize();
    _innerContainer->setContentSize(
        Size(std::max(innerSize.width, _contentSize.width), std::max(innerSize.height, _contentSize.height)));
    // With the anchor at the lower-left corner, a view 200 high over content 500 high gives y =
    // 200 - 500 = -300, which brings the content's top edge to 200.
    setInnerContainerPosition(Vec2(0.0f, _contentSize.height - _innerContainer->getContentSize().height));
    updateScrollBar(getHowMuchOutOfBoundary());
}

// ---- direction

void ScrollView::setDirection(Direction dir) {
    _direction = dir;
    if (_scrollBarEnabled) {
        removeScrollBar();
        initScrollBar();
    }
}

// ---- inner container

void ScrollView::setInnerContainerSize(const Size& size) {
    if (_innerContainer == nullptr)
        return;
    const float width = size.width < _contentSize.width ? _contentSize.width : size.width;
    const float height = size.height < _contentSize.height ? _contentSize.height : size.height;
    _innerContainer->setContentSize(Size(width, height));

    // Keep the content's top-left corner at the view's top-left corner.
    Vec2 position = _innerContainer->getPosition();
    const Vec2 anchor = _innerContainer->getAnchorPoint();
    // Both boundaries are read after the resize, so a side that still lines up keeps its
    // coordinate. Otherwise the position is worked out from the anchor: for a view 200 high and a
    // new height of 600, anchor y 0 gives 200 - 600 = -400, and anchor y 0.5 would give 200 - 300
    // = -100.
    if (_innerContainer->getLeftBoundary() != 0.0f)
        position.x = anchor.x * width;
    if (_innerContainer->getTopBoundary() != _contentSize.height)
        position.y = _contentSize.height - (1.0f - anchor.y) * height;
    setInnerContainerPosition(position);
    // Content at least as large as the view and aligned to its top-left corner does not overshoot,
    // so the bars are told zero.
    updateScrollBar(Vec2::ZERO);
}

const Size& ScrollView::getInnerContainerSize() const {
    return _innerContainer ? _innerContainer->getContentSize() : Size::ZERO;
}

// The single place where this class moves the container, so every jump and drag step passes
// through here. It stores the position as given, without clamping; callers decide about overshoot.
void ScrollView::setInnerContainerPosition(const Vec2& position) {
    if (_innerContainer == nullptr || position == _innerContainer->getPosition())
        return;
    // The events below may make a listener release the view, while the code after them still reads
    // its members.
    Held hold(this);
    _innerContainer->setPosition(position);
    // Has to be set before the bounce checks, which would otherwise answer from the amount cached
    // for the old position.
    _outOfBoundaryAmountDirty = true;
    if (_bounceEnabled) {
        // Sent on each move that ends past an edge, not just on the one that crosses it. Past a
        // corner, two events follow, for example BOUNCE_TOP and then BOUNCE_LEFT. The amount is
        // asked for again each time, so a listener that moves the container affects the remaining
        // checks.
        for (MoveDirection dir : {MoveDirection::TOP, MoveDirection::BOTTOM, MoveDirection::LEFT, MoveDirection::RIGHT})
            if (isOutOfBoundary(dir))
                processScrollEvent(dir, true);
    }
    // Bypasses dispatchEvent() because the legacy enum has no number for this event. The callback
    // is copied first, so a listener may replace it while it is running.
    if (ScrollViewCallback callback = _eventCallback)
        callback(this, EventType::CONTAINER_MOVED);
    if (NumberedEventCallback callback = _numberedEventCallback)
        callback(this, static_cast<int>(EventType::CONTAINER_MOVED));
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return _innerContainer ? _innerContainer->getPosition() : Vec2::ZERO;
}

// ---- boundaries

Vec2 ScrollView::howMuchOutOfBoundaries(const Vec2& addition, float left, float right, float top, float bottom) const {
    if (_innerContainer == nullptr)
        return Vec2::ZERO;
    Vec2 result;
    const float innerLeft = _innerContainer->getLeftBoundary() + addition.x;
    const float innerRight = _innerContainer->getRightBoundary() + addition.x;
    const float innerTop = _innerContainer->getTopBoundary() + addition.y;
    const float innerBottom = _innerContainer->getBottomBoundary() + addition.y;
    if (innerLeft > left)
        result.x = left - innerLeft;
    else if (innerRight < right)
        result.x = right - innerRight;
    if (innerTop < top)
        result.y = top - innerTop;
    else if (innerBottom > bottom)
        result.y = bottom - innerBottom;
    return result;
}

Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition) {
    const bool zero = addition.isZero();
    // Only the plain question is cached. A non-zero addition is a trial move, so it is computed
    // anew and leaves the cache alone.
    if (zero && !_outOfBoundaryAmountDirty)
        return _outOfBoundaryAmount;
    const Vec2 result = howMuchOutOfBoundaries(addition, _leftBoundary, _rightBoundary, _topBoundary, _bottomBoundary);
    if (zero) {
        _outOfBoundaryAmount = result;
        _outOfBoundaryAmountDirty = false;
    }
    return result;
}

// The sign is that of the correction, not of the overshoot: a gap at the top needs an upward move,
// so TOP means y above zero, and a gap at the left needs a leftward move, so LEFT means x below
// zero. The test is exact, unlike the overload without a direction.
bool ScrollView::isOutOfBoundary(MoveDirection dir) {
    const Vec2 out = getHowMuchOutOfBoundary();
    switch (dir) {
    case MoveDirection::TOP: return out.y > 0.0f;
    case MoveDirection::BOTTOM: return out.y < 0.0f;
    case MoveDirection::LEFT: return out.x < 0.0f;
    case MoveDirection::RIGHT: return out.x > 0.0f;
    }
    return false;
}

namespace {
// Tolerates rounding left over from float positions, so a container a hair off its edge does not
// count as out of bounds.
bool fltEqualZero(const Vec2& v) { return std::abs(v.x) <= 0.0001f && std::abs(v.y) <= 0.0001f; }
} // namespace

bool ScrollView::isOutOfBoundary() { return !fltEqualZero(getHowMuchOutOfBoundary()); }

Vec2 ScrollView::flattenVectorByDirection(const Vec2& vector) const {
    Vec2 result = vector;
    if (_direction == Direction::VERTICAL)
        result.x = 0.0f;
    else if (_direction == Direction::HORIZONTAL)
        result.y = 0.0f;
    return result;
}

// ---- moving

void ScrollView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) {
    // Keeps the view alive past the events sent by the move, since the bars and flags are used
    // afterwards.
    Held hold(this);
    setInnerContainerPosition(getInnerContainerPosition() + flattenVectorByDirection(deltaMove));
    updateScrollBar(getHowMuchOutOfBoundary());
    if (_bounceEnabled && canStartBounceBack)
        startBounceBackIfNeeded();
}

void ScrollView::jumpToDestination(const Vec2& des) {
    // Cleared before the move, so that an auto scroll begun during it, by a bounce back or by a
    // listener, is not cancelled. No event is sent.
    _autoScrolling = false;
    // The target becomes a delta and so passes through the direction filter: in a vertical view
    // jumpToRight() leaves the container where it is.
    moveInnerContainer(des - getInnerContainerPosition(), true);
}

// The vector is the correction from getHowMuchOutOfBoundary(), zero when the content is within its
// limits. A bar that does not exist is skipped.
void ScrollView::updateScrollBar(const Vec2& outOfBoundary) {
    if (_verticalScrollBar)
        _verticalScrollBar->onScrolled(outOfBoundary);
    if (_horizontalScrollBar)
        _horizontalScrollBar->onScrolled(outOfBoundary);
}

// ---- destinations

namespace {
// Snapshot used to work out destinations: W and H are the view's size, w and h the container's, x
// and y its position. Being plain numbers, they do not change if the container does.
struct Geometry {
    float W, H, w, h, x, y;
    // The y at which the content's top meets the view's top. It is zero or negative as long as the
    // container is at least as high as the view: 200 - 500 = -300.
    float m() const { return H - h; }
};
} // namespace

namespace {
Geometry geometryOf(const ScrollView& view) {
    const Size& inner = view.getInnerContainerSize();
    const Vec2& at = view.getInnerContainerPosition();
    return Geometry{view.getContentSize().width, view.getContentSize().height, inner.width, inner.height, at.x, at.y};
}
} // namespace

// At y = 0 the content's lower edge meets the view's. The current x is kept, so only the vertical
// axis moves.
void ScrollView::scrollToBottom(float timeInSec, bool attenuated) {
    const Geometry g = geometryOf(*this);
    startAutoScrollToDestination(Vec2(g.x, 0.0f), timeInSec, attenuated);
}

void ScrollView::scrollToTop(float timeInSec, bool attenuated) {
    const Geometry g = geometryOf(*this);
    startAutoScrollToDestination(Vec2(g.x, g.m()), timeInSec, attenuated);
}

void ScrollView::scrollToLeft(float timeInSec, bool attenuated) {
    const Geometry g = geometryOf(*this);
    startAutoScrollToDestination(Vec2(0.0f, g.y), timeInSec, attenuated);
}

// Aligns the right edges: a view 320 wide over content 800 wide gives x = 320 - 800 = -480.
void ScrollView::scrollToRight(float timeInSec, bool attenuated) {
    const Geometry g = geometryOf(*this);
    startAutoScrollToDestination(Vec2(g.W - g.w, g.y), timeInSec, attenuated);
}

// A corner needs both axes, so in any other direction the call returns without starting a scroll;
// a running one goes on.
void ScrollView::scrollToTopLeft(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH)
        return;
    const Geometry g = geometryOf(*this);
    startAutoScrollToDestination(Vec2(0.0f, g.m()), timeInSec, attenuated);
}

void ScrollView::scrollToTopRight(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH)
        return;
    const Geometry g = geometryOf(*this);
    startAutoScrollToDestination(Vec2(g.W - g.w, g.m()), timeInSec, attenuated);
}

void ScrollView::scrollToBottomLeft(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH)
        return;
    // No geometry is needed: with the anchor at the lower-left corner, position zero is this
    // corner.
    startAutoScrollToDestination(Vec2::ZERO, timeInSec, attenuated);
}

void ScrollView::scrollToBottomRight(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH)
        return;
    const Geometry g = geometryOf(*this);
    startAutoScrollToDestination(Vec2(g.W - g.w, 0.0f), timeInSec, attenuated);
}

// Runs from m() at 0 percent to 0 at 100 percent. With H = 200 and h = 600, m() is -400, and 25
// percent gives -400 + 100 = -300. Values outside 0 to 100 give a destination past the edge.
void ScrollView::scrollToPercentVertical(float percent, float timeInSec, bool attenuated) {
    const Geometry g = geometryOf(*this);
    startAutoScrollToDestination(Vec2(g.x, g.m() - g.m() * percent / 100.0f), timeInSec, attenuated);
}

// Runs from 0 at the left edge to W - w at the right. With W = 320 and w = 800, 50 percent gives
// -480 * 0.5 = -240.
void ScrollView::scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated) {
    const Geometry g = geometryOf(*this);
    startAutoScrollToDestination(Vec2(-(g.w - g.W) * percent / 100.0f, g.y), timeInSec, attenuated);
}

// Combines the two formulas above, x and y each with its own percentage.
void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH)
        return;
    const Geometry g = geometryOf(*this);
    startAutoScrollToDestination(Vec2(-(g.w - g.W) * percent.x / 100.0f, g.m() - g.m() * percent.y / 100.0f), timeInSec,
                                 attenuated);
}

void ScrollView::jumpToBottom() {
    const Geometry g = geometryOf(*this);
    jumpToDestination(Vec2(g.x, 0.0f));
}

void ScrollView::jumpToTop() {
    const Geometry g = geometryOf(*this);
    jumpToDestination(Vec2(g.x, g.m()));
}

void ScrollView::jumpToLeft() {
    const Geometry g = geometryOf(*this);
    jumpToDestination(Vec2(0.0f, g.y));
}

void ScrollView::jumpToRight() {
    const Geometry g = geometryOf(*this);
    jumpToDestination(Vec2(g.W - g.w, g.y));
}

void ScrollView::jumpToTopLeft() {
    if (_direction != Direction::BOTH)
        return;
    const Geometry g = geometryOf(*this);
    jumpToDestination(Vec2(0.0f, g.m()));
}

void ScrollView::jumpToTopRight() {
    if (_direction != Direction::BOTH)
        return;
    const Geometry g = geometryOf(*this);
    jumpToDestination(Vec2(g.W - g.w, g.m()));
}

void ScrollView::jumpToBottomLeft() {
    if (_direction != Direction::BOTH)
        return;
    jumpToDestination(Vec2::ZERO);
}

void ScrollView::jumpToBottomRight() {
    if (_direction != Direction::BOTH)
        return;
    const Geometry g = geometryOf(*this);
    jumpToDestination(Vec2(g.W - g.w, 0.0f));
}

// Same formula as the timed form. A percentage outside 0 to 100 lands past the edge at once; it
// stays there when bounce is off, and is handed to the bounce check when it is on.
void ScrollView::jumpToPercentVertical(float percent) {
    const Geometry g = geometryOf(*this);
    jumpToDestination(Vec2(g.x, g.m() - g.m() * percent / 100.0f));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    const Geometry g = geometryOf(*this);
    jumpToDestination(Vec2(-(g.w - g.W) * percent / 100.0f, g.y));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    if (_direction != Direction::BOTH)
        return;
    const Geometry g = geometryOf(*this);
    jumpToDestination(Vec2(-(g.w - g.W) * percent.x / 100.0f, g.m() - g.m() * percent.y / 100.0f));
}

// ---- events

void ScrollView::addEventListenerScrollView(Ref* target, ScrollViewEventSelector selector) {
    _scrollViewEventListener = target;
    _scrollViewEventSelector = selector;
}

void ScrollView::addEventListener(const ScrollViewCallback& callback) { _eventCallback = callback; }

// Tells the legacy listener, then the callback, then the numbered one. Two event values are taken
// because the enums part ways at the end: AUTOSCROLL_ENDED is 9 in the legacy one and 10 in
// EventType, where 9 is CONTAINER_MOVED.
void ScrollView::dispatchEvent(ScrollViewEventType scrollEventType, EventType eventType) {
    // Any of the listeners may release the view, and the later ones are still read from its
    // members.
    Held hold(this);
    if (_scrollViewEventListener && _scrollViewEventSelector)
        (_scrollViewEventListener->*_scrollViewEventSelector)(this, scrollEventType);
    // Calls a copy, so a listener that replaces the callback does not destroy the function being
    // run. It is read only now, so a callback set by the legacy listener already gets this event.
    if (ScrollViewCallback callback = _eventCallback)
        callback(this, eventType);
    if (NumberedEventCallback callback = _numberedEventCallback)
        callback(this, static_cast<int>(eventType));
}

void ScrollView::processScrollEvent(MoveDirection dir, bool bounce) {
    // Relies on MoveDirection and both event enums sharing one order: LEFT is 2, giving
    // SCROLL_TO_LEFT = 2, or BOUNCE_LEFT = 7 with the offset of 5. Reordering any of the three
    // breaks this.
    const int number = static_cast<int>(dir) + (bounce ? 5 : 0);
    dispatchEvent(static_cast<ScrollViewEventType>(number), static_cast<EventType>(number));
}

void ScrollView::processScrollingEvent() { dispatchEvent(ScrollViewEventType::SCROLLING, EventType::SCROLLING); }

// ---- scroll bars

void ScrollView::initScrollBar() {
    if (_direction != Direction::HORIZONTAL && _verticalScrollBar == nullptr) {
        _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
        if (_verticalScrollBar)
            addProtectedChild(_verticalScrollBar, kScrollBarZOrder);
    }
    if (_direction != Direction::VERTICAL && _horizontalScrollBar == nullptr) {
        _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
        if (_horizontalScrollBar)
            addProtectedChild(_horizontalScrollBar, kScrollBarZOrder);
    }
}

void ScrollView::removeScrollBar() {
    if (_verticalScrollBar) {
        ScrollViewBar* bar = _verticalScrollBar;
        // Cleared before the removal, which may destroy the bar, so that no code running meanwhile
        // finds a dangling pointer.
        _verticalScrollBar = nullptr;
        removeProtectedChild(bar, true);
    }
    if (_horizontalScrollBar) {
        ScrollViewBar* bar = _horizontalScrollBar;
        _horizontalScrollBar = nullptr;
        removeProtectedChild(bar, true);
    }
}

// Turning the bars off destroys them along with their width, colour and other settings; turning
// them on again starts from new bars.
void ScrollView::setScrollBarEnabled(bool enabled) {
    if (_scrollBarEnabled == enabled)
        return;
    if (_scrollBarEnabled)
        removeScrollBar();
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled)
        initScrollBar();
}

// Applies the same offset to each bar the direction allows; use the separate forms to give the two
// bars different offsets.
void ScrollView::setScrollBarPositionFromCorner(const Vec2& positionFromCorner) {
    if (_direction != Direction::HORIZONTAL)
        setScrollBarPositionFromCornerForVertical(positionFromCorner);
    if (_direction != Direction::VERTICAL)
        setScrollBarPositionFromCornerForHorizontal(positionFromCorner);
}

void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner) {
    if (_verticalScrollBar)
        _verticalScrollBar->setPositionFromCorner(positionFromCorner);
}

Vec2 ScrollView::getScrollBarPositionFromCornerForVertical() const {
    return _verticalScrollBar ? _verticalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& positionFromCorner) {
    if (_horizontalScrollBar)
        _horizontalScrollBar->setPositionFromCorner(positionFromCorner);
}

Vec2 ScrollView::getScrollBarPositionFromCornerForHorizontal() const {
    return _horizontalScrollBar ? _horizontalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

void ScrollView::setScrollBarWidth(float width) {
    if (_verticalScrollBar)
        _verticalScrollBar->setWidth(width);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setWidth(width);
}

float ScrollView::getScrollBarWidth() const {
    if (_verticalScrollBar)
        return _verticalScrollBar->getWidth();
    if (_horizontalScrollBar)
        return _horizontalScrollBar->getWidth();
    return 0.0f;
}

void ScrollView::setScrollBarColor(const Color3B& color) {
    if (_verticalScrollBar)
        _verticalScrollBar->setColor(color);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setColor(color);
}

// Returns a reference, so the fallback has to be a lasting constant and not a temporary. The
// reference to a bar's colour should not be kept across setDirection() or setScrollBarEnabled(),
// which can remove the bar.
const Color3B& ScrollView::getScrollBarColor() const {
    if (_verticalScrollBar)
        return _verticalScrollBar->getColor();
    if (_horizontalScrollBar)
        return _horizontalScrollBar->getColor();
    return Color3B::WHITE;
}

void ScrollView::setScrollBarOpacity(uint8_t opacity) {
    if (_verticalScrollBar)
        _verticalScrollBar->setOpacity(opacity);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setOpacity(opacity);
}

uint8_t ScrollView::getScrollBarOpacity() const {
    if (_verticalScrollBar)
        return _verticalScrollBar->getOpacity();
    if (_horizontalScrollBar)
        return _horizontalScrollBar->getOpacity();
    return 255;
}

void ScrollView::setScrollBarAutoHideEnabled(bool autoHideEnabled) {
    if (_verticalScrollBar)
        _verticalScrollBar->setAutoHideEnabled(autoHideEnabled);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setAutoHideEnabled(autoHideEnabled);
}

bool ScrollView::isScrollBarAutoHideEnabled() const {
    if (_verticalScrollBar)
        return _verticalScrollBar->isAutoHideEnabled();
    if (_horizontalScrollBar)
        return _horizontalScrollBar->isAutoHideEnabled();
    return false;
}

void ScrollView::setScrollBarAutoHideTime(float autoHideTime) {
    if (_verticalScrollBar)
        _verticalScrollBar->setAutoHideTime(autoHideTime);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setAutoHideTime(autoHideTime);
}

float ScrollView::getScrollBarAutoHideTime() const {
    if (_verticalScrollBar)
        return _verticalScrollBar->getAutoHideTime();
    if (_horizontalScrollBar)
        return _horizontalScrollBar->getAutoHideTime();
    return 0.0f;
}

// ---- cloning

Widget* ScrollView::createCloneInstance() { return ScrollView::create(); }

void ScrollView::copyClonedWidgetChildren(Widget* model) { Layout::copyClonedWidgetChildren(model); }

// Copies settings and motion state onto a clone. A widget that is not a ScrollView is refused
// before anything is copied, the Layout part included.
void ScrollView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (model == nullptr)
        return;
    Layout::copySpecialProperties(widget);
    // Comes before the bar settings further down, because it replaces existing bars with default
    // ones.
    setDirection(model->_direction);
    setInnerContainerPosition(model->getInnerContainerPosition());
    setInnerContainerSize(model->getInnerContainerSize());
    // Plain assignments from here on, which send no events. They follow the position and size
    // setters, so a fresh clone still has bounce off and no event callback while those run, and
    // the model's callback does not hear of the clone being set up.
    _topBoundary = model->_topBoundary;
    _bottomBoundary = model->_bottomBoundary;
    _leftBoundary = model->_leftBoundary;
    _rightBoundary = model->_rightBoundary;
    _pressed = model->_pressed;
    _childFocusCancelOffsetInInch = model->_childFocusCancelOffsetInInch;
    _touchMoveDisplacements = model->_touchMoveDisplacements;
    _touchMoveTimeDeltas = model->_touchMoveTimeDeltas;
    _touchMovePreviousTimestamp = model->_touchMovePreviousTimestamp;
    _touchTotalTimeThreshold = model->_touchTotalTimeThreshold;
    // The whole auto scroll state is copied, so a clone of a view that is scrolling carries the
    // same start, target and elapsed time.
    _autoScrolling = model->_autoScrolling;
    _autoScrollAttenuate = model->_autoScrollAttenuate;
    _autoScrollStartPosition = model->_autoScrollStartPosition;
    _autoScrollTargetDelta = model->_autoScrollTargetDelta;
    _autoScrollTotalTime = model->_autoScrollTotalTime;
    _autoScrollAccumulatedTime = model->_autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = model->_autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = model->_autoScrollBraking;
    _autoScrollBrakingStartPosition = model->_autoScrollBrakingStartPosition;
    _inertiaScrollEnabled = model->_inertiaScrollEnabled;
    _bounceEnabled = model->_bounceEnabled;
    _scrollViewEventListener = model->_scrollViewEventListener;
    _scrollViewEventSelector = model->_scrollViewEventSelector;
    _eventCallback = model->_eventCallback;
    _numberedEventCallback = model->_numberedEventCallback;

    // Creates or removes the clone's bars first; the setters below do nothing for a bar that does
    // not exist.
    setScrollBarEnabled(model->isScrollBarEnabled());
    if (_scrollBarEnabled) {
        if (_direction != Direction::HORIZONTAL)
            setScrollBarPositionFromCornerForVertical(model->getScrollBarPositionFromCornerForVertical());
        if (_direction != Direction::VERTICAL)
            setScrollBarPositionFromCornerForHorizontal(model->getScrollBarPositionFromCornerForHorizontal());
        // The getters read one bar, the vertical one if present, and the setters write to all, so
        // both bars of the clone take the values of that one.
        setScrollBarWidth(model->getScrollBarWidth());
        setScrollBarColor(model->getScrollBarColor());
        setScrollBarAutoHideEnabled(model->isScrollBarAutoHideEnabled());
        setScrollBarAutoHideTime(model->getScrollBarAutoHideTime());
    }
}

} // namespace ui
} // namespace kite2d
