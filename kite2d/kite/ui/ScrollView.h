#pragma once
// The scrolling container: a clipping layout that shows a window onto a
// larger inner container and moves it by touch drags, by inertia after a
// fling, by timed auto scrolls and by jumps. The content may overshoot its
// edges and spring back (bounce); what happens is told through scroll
// events; thin scroll bars (ScrollViewBar) show the place and fade out once
// scrolling stops. The list view and the page view derive from it and
// reuse its motion through the virtual operations below.
//
// Kite thread only. Motion advances in update(dt), scheduled on enter: the
// frame time is the Director's. Touch samples are timed by a monotonic
// millisecond clock (setScrollViewTouchClock replaces it for tests).
//
// Every scroll event is dispatched with the view retained, so a listener
// may remove or release the view (or its content): the step that
// dispatched it ends on a view that is still valid.

#include "kite/math/Vec3.h"
#include "kite/ui/Layout.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace kite2d {

class Touch;

namespace ui {

class ScrollViewBar;

// The legacy event numbers: as ScrollView::EventType, with no number for
// CONTAINER_MOVED.
enum class ScrollViewEventType {
    SCROLL_TO_TOP = 0,
    SCROLL_TO_BOTTOM = 1,
    SCROLL_TO_LEFT = 2,
    SCROLL_TO_RIGHT = 3,
    SCROLLING = 4,
    BOUNCE_TOP = 5,
    BOUNCE_BOTTOM = 6,
    BOUNCE_LEFT = 7,
    BOUNCE_RIGHT = 8,
    AUTOSCROLL_ENDED = 9,
};

// The legacy (target, member) listener: sender and the legacy event.
using ScrollViewEventSelector = void (Ref::*)(Ref*, ScrollViewEventType);

// The clock that times touch samples, in milliseconds; it must not step
// backwards (the built-in one is std::chrono::steady_clock). An empty
// function restores the built-in clock. Kite thread.
using ScrollViewTouchClock = std::function<std::int64_t()>;
void setScrollViewTouchClock(ScrollViewTouchClock clock);
std::int64_t scrollViewTouchClockNow();

class ScrollView : public Layout {
public:
    enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        CONTAINER_MOVED = 9,
        AUTOSCROLL_ENDED = 10,
    };
    using ScrollViewCallback = std::function<void(Ref*, EventType)>;

    // Autoreleased; null when allocation or init fails.
    static ScrollView* create();

    ~ScrollView() override;

    std::string getDescription() const override { return "ScrollView"; }
    bool init() override;

    // ---- direction and motion (the slots the list and page views override)
    // Re-creates the scroll bars (with default settings) when they are on.
    virtual void setDirection(Direction dir);
    Direction getDirection() const { return _direction; }
    // Ends a running auto scroll where it is, with no event.
    virtual void stopAutoScroll();

    // Auto scrolls to an edge or corner over timeInSec seconds, decelerating
    // (quintic ease-out) when attenuated. The corner forms and the
    // both-direction percent form do nothing unless the direction is BOTH.
    // Percentages are not clamped: 0 is the top (left), 100 the bottom
    // (right).
    virtual void scrollToBottom(float timeInSec, bool attenuated);
    virtual void scrollToTop(float timeInSec, bool attenuated);
    virtual void scrollToLeft(float timeInSec, bool attenuated);
    virtual void scrollToRight(float timeInSec, bool attenuated);
    virtual void scrollToTopLeft(float timeInSec, bool attenuated);
    virtual void scrollToTopRight(float timeInSec, bool attenuated);
    virtual void scrollToBottomLeft(float timeInSec, bool attenuated);
    virtual void scrollToBottomRight(float timeInSec, bool attenuated);
    virtual void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);

    // The same destinations reached at once (a running auto scroll stops).
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);

    // ---- inner container (its anchor is its lower-left corner)
    Layout* getInnerContainer() const { return _innerContainer; }
    // Each side at least the view's; afterwards the content's top-left
    // corner sits at the view's top-left corner.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Bounce and CONTAINER_MOVED events follow a move; none when p equals
    // the current position.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    // ---- events
    void addEventListenerScrollView(Ref* target, ScrollViewEventSelector selector);
    // Replaces the previous callback.
    virtual void addEventListener(const ScrollViewCallback& callback);

    // ---- children: all act on the inner container
    using Layout::addChild;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void removeChild(Node* child, bool cleanup = true) override;
    std::vector<Node*>& getChildren() override;
    const std::vector<Node*>& getChildren() const override;
    ptrdiff_t getChildrenCount() const override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;

    // ---- flags
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    // Touch samples spanning this long (seconds) or longer give no inertia.
    void setTouchTotalTimeThreshold(float seconds) { _touchTotalTimeThreshold = seconds; }
    float getTouchTotalTimeThreshold() const { return _touchTotalTimeThreshold; }

    // ---- scroll bars
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    // Offsets from the view's corner (distance from the edge the bar runs
    // along, space kept free at the track's ends). A setter whose bar does
    // not exist does nothing; a getter gives zero.
    void setScrollBarPositionFromCorner(const Vec2& positionFromCorner);
    void setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner);
    Vec2 getScrollBarPositionFromCornerForVertical() const;
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& positionFromCorner);
    Vec2 getScrollBarPositionFromCornerForHorizontal() const;
    // Setters apply to every existing bar; getters read the vertical bar,
    // else the horizontal one, else give 0, white, 255, false and 0.
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const;
    void setScrollBarColor(const Color3B& color);
    const Color3B& getScrollBarColor() const;
    void setScrollBarOpacity(uint8_t opacity);
    uint8_t getScrollBarOpacity() const;
    void setScrollBarAutoHideEnabled(bool autoHideEnabled);
    bool isScrollBarAutoHideEnabled() const;
    void setScrollBarAutoHideTime(float autoHideTime);
    float getScrollBarAutoHideTime() const;

    // ---- layout: the inner container lays out the content
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    // ---- node and widget
    void onEnter() override;
    void update(float dt) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    bool onTouchBegan(Touch* touch, Event* unusedEvent) override;
    void onTouchMoved(Touch* touch, Event* unusedEvent) override;
    void onTouchEnded(Touch* touch, Event* unusedEvent) override;
    void onTouchCancelled(Touch* touch, Event* unusedEvent) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // Drag distance (inches) past which a nested widget's press is taken
    // over by the view.
    static constexpr float CHILD_FOCUS_CANCEL_OFFSET_INCH = 7.0f / 160.0f;
    // The length in inches of a distance in points, with the view's scale
    // factors and the screen's dots per inch; a density of 0 or less counts
    // as 96.
    static float pointsToInches(const Vec2& distance, float scaleX, float scaleY, int dpi);

protected:
    enum class MoveDirection { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

    ScrollView();

    void onSizeChanged() override;
    void initRenderer() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    virtual void initScrollBar();
    virtual void removeScrollBar();

    // The correction that would bring the inner container, moved by
    // `addition`, back inside the boundaries (zero when inside). A zero
    // addition answers from a cache kept until the container moves.
    virtual Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO);
    // The same rule against the given boundaries (view space), uncached:
    // for subclasses that widen them.
    Vec2 howMuchOutOfBoundaries(const Vec2& addition, float left, float right, float top, float bottom) const;
    bool isOutOfBoundary(MoveDirection dir);
    bool isOutOfBoundary();
    // Zeroes the axis the direction does not scroll (NONE and BOTH keep both).
    Vec2 flattenVectorByDirection(const Vec2& vector) const;

    virtual void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack);
    void jumpToDestination(const Vec2& des);
    void updateScrollBar(const Vec2& outOfBoundary);

    // Touch samples: at most five, with the time between them in seconds.
    void gatherTouchMove(const Vec2& delta);
    Vec2 calculateTouchMoveVelocity() const;
    bool calculateCurrAndPrevTouchPoints(Touch* touch, Vec3* currPt, Vec3* prevPt);
    float convertDistanceFromPointToInch(const Vec2& dis) const;

    // Auto scrolls.
    virtual void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity);
    void startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated);
    void startAutoScrollToDestination(const Vec2& des, float timeInSec, bool attenuated);
    void startInertiaScroll(const Vec2& touchMoveVelocity);
    bool startBounceBackIfNeeded();
    bool isNecessaryAutoScrollBrake();
    void processAutoScrolling(float deltaTime);
    virtual float getAutoScrollStopEpsilon() const;

    virtual void scrollChildren(const Vec2& deltaMove);
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void processScrollEvent(MoveDirection dir, bool bounce);
    void processScrollingEvent();
    void dispatchEvent(ScrollViewEventType scrollEventType, EventType eventType);

    Layout* _innerContainer = nullptr; // protected child

    Direction _direction = Direction::VERTICAL;

    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;

    bool _pressed = false;
    float _childFocusCancelOffsetInInch = CHILD_FOCUS_CANCEL_OFFSET_INCH;

    std::list<Vec2> _touchMoveDisplacements;
    std::list<float> _touchMoveTimeDeltas;
    std::int64_t _touchMovePreviousTimestamp = 0;
    float _touchTotalTimeThreshold = 0.5f;

    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0.0f;
    float _autoScrollAccumulatedTime = 0.0f;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;

    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;

    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;

    bool _scrollBarEnabled = true;
    ScrollViewBar* _verticalScrollBar = nullptr; // protected child
    ScrollViewBar* _horizontalScrollBar = nullptr; // protected child

    Ref* _scrollViewEventListener = nullptr; // not owned
    ScrollViewEventSelector _scrollViewEventSelector = nullptr;
    ScrollViewCallback _eventCallback;
};

} // namespace ui
} // namespace kite2d
