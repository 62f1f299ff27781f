#pragma once
// One page at a time, turned by swiping: a list view whose items are the
// pages, each sized to the view, magnetically centred, with a turning rule
// applied when the finger lifts (a slow release settles on the page nearest
// the centre, a fast fling turns exactly one page), an optional row of dots
// marking the current page and a TURNING event when a scroll ends on
// another page than the one it began on.
//
// Kite thread only. The TURNING event runs with the page view retained, so
// a callback may remove it.

#include "kite/ui/ListView.h"
#include "kite/ui/PageViewIndicator.h"

#include <functional>
#include <string>

namespace kite2d {
namespace ui {

class Layout;

// Number of the legacy (target, member) listener.
enum class PageViewEventType { TURNING = 0 };

class PageView : public ListView {
public:
    enum class EventType { TURNING = 0 };

    using PageViewCallback = std::function<void(Ref*, EventType)>;
    using PageViewEventSelector = void (Ref::*)(Ref*, PageViewEventType);

    // Autoreleased horizontal page view; null when allocation or init
    // fails.
    static PageView* create();

    ~PageView() override;

    std::string getDescription() const override { return "PageView"; }
    bool init() override;

    // ---- pages (the list view's item operations; an index past the end
    // appends, a negative one is refused)
    void addPage(Widget* page) { pushBackCustomItem(page); }
    void insertPage(Widget* page, ptrdiff_t index) { insertCustomItem(page, index); }
    void addWidgetToPage(Widget* widget, ptrdiff_t index) { insertCustomItem(widget, index); }
    void removePage(Widget* page) { removeItem(getIndex(page)); }
    void removePageAtIndex(ptrdiff_t index) { removeItem(index); }
    void removeAllPages() { removeAllItems(); }

    // Centres the page at once; sends no TURNING.
    void setCurrentPageIndex(ptrdiff_t index);
    void setCurPageIndex(ptrdiff_t index) { setCurrentPageIndex(index); }
    // Glides the page to the centre over the scroll duration (or `time`
    // seconds when it is not negative).
    void scrollToPage(ptrdiff_t index);
    void scrollToPage(ptrdiff_t index, float time);
    void scrollToItem(ptrdiff_t index);
    void scrollToItem(ptrdiff_t index, float time);
    using ListView::scrollToItem;
    // The page nearest the view's centre as the content last moved.
    ptrdiff_t getCurrentPageIndex();
    // The page nearest the centre, computed now.
    ptrdiff_t getCurPageIndex();
    // The pages that are layouts, rebuilt on each call and owned by this
    // page view.
    Vector<Layout*>& getPages();
    // The page at `index` when it is a layout, else null.
    Layout* getPage(ptrdiff_t index);

    // Kept for old callers: the turning rule has no threshold.
    void setCustomScrollThreshold(float) {}
    float getCustomScrollThreshold() const { return 0.0f; }
    void setUsingCustomScrollThreshold(bool) {}
    bool isUsingCustomScrollThreshold() const { return false; }

    // End tolerance of the page view's scrolls (0.001 at start).
    void setAutoScrollStopEpsilon(float epsilon) { _autoScrollStopEpsilon = epsilon; }
    float getAutoScrollStopEpsilon() const override { return _autoScrollStopEpsilon; }

    // ---- events: each takes over the scroll view's typed callback
    void addEventListenerPageView(Ref* target, PageViewEventSelector selector);
    void addEventListener(const PageViewCallback& callback);
    using ListView::addEventListener;

    // ---- the indicator (the dots)
    void setIndicatorEnabled(bool enabled);
    bool getIndicatorEnabled() const { return _indicator != nullptr; }
    // Position as fractions of the view's size ((0.5, 0.1) for horizontal
    // views, (0.1, 0.5) for vertical ones).
    void setIndicatorPositionAsAnchorPoint(const Vec2& positionAsAnchorPoint);
    const Vec2& getIndicatorPositionAsAnchorPoint() const { return _indicatorPositionAsAnchorPoint; }
    // In the view's space; without an indicator, where it would be.
    void setIndicatorPosition(const Vec2& position);
    Vec2 getIndicatorPosition() const;
    // The getters below answer the indicator's defaults while it is off;
    // the setters then do nothing.
    void setIndicatorSpaceBetweenIndexNodes(float spaceBetweenIndexNodes);
    float getIndicatorSpaceBetweenIndexNodes() const;
    void setIndicatorSelectedIndexColor(const Color3B& color);
    Color3B getIndicatorSelectedIndexColor() const;
    void setIndicatorIndexNodesColor(const Color3B& color);
    Color3B getIndicatorIndexNodesColor() const;
    void setIndicatorIndexNodesScale(float indexNodesScale);
    float getIndicatorIndexNodesScale() const;
    void setIndicatorIndexNodesTexture(const std::string& textureName, TextureResType texType = TextureResType::LOCAL);
    // The indicator while enabled (tests), else null.
    PageViewIndicator* getIndicator() const { return _indicator; }

    void setDirection(Direction direction) override;
    void doLayout() override;

    // The colour of the current page's dot on a new indicator.
    static const Color3B kSelectedIndexColor;

protected:
    PageView();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) override;
    void handlePressLogic(Touch* touch) override;
    void handleReleaseLogic(Touch* touch) override;
    void onItemListChanged() override;
    void remedyLayoutParameter(Widget* item) override;

    void pageTurningEvent();
    void refreshIndicatorPosition();
    // Installs the scroll-event hook that sends TURNING.
    void installTurningHook();
    ptrdiff_t centrePageIndex();
    // The release's page turn (no start page recorded: the gesture's).
    void scrollToPageFromRelease(ptrdiff_t index);

    PageViewIndicator* _indicator = nullptr; // protected child
    Vec2 _indicatorPositionAsAnchorPoint{0.5f, 0.1f};
    ptrdiff_t _currentPageIndex = -1;
    Ref* _pageViewEventListener = nullptr; // not owned
    PageViewEventSelector _pageViewEventSelector = nullptr;
    PageViewCallback _pageViewEventCallback;
    float _autoScrollStopEpsilon = 0.001f;
    ptrdiff_t _previousPageIndex = -1;
    bool _isTouchBegin = false;
    bool _turningCheckPending = false; // an auto scroll ended; its last step is still to come
    Vector<Layout*> _pages; // getPages' list; retained
};

} // namespace ui
} // namespace kite2d
