#pragma once
// A scroll view whose content is an ordered list of item widgets, placed one
// after another along the scroll direction by the inner container's linear
// layout: each item gets a linear layout parameter with the list's gravity
// and, from the second item on, the item margin before it. The inner
// container is sized to the items (at least the view). The list answers
// which item lies nearest a point, scrolls or jumps an item to a chosen
// place in the view, can snap the content to an item when a drag or fling
// ends (magnetic scrolling), and reports touches on items as selection.
//
// Kite thread only. Every list event runs with the list retained, so a
// callback may remove the list from its parent.

#include "kite/base/Vector.h"
#include "kite/ui/ScrollView.h"

#include <functional>
#include <string>

namespace kite2d {
namespace ui {

// Numbers of the legacy (target, member) listener.
enum class ListViewEventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };

class ListView : public ScrollView {
public:
    // LEFT, RIGHT, CENTER_HORIZONTAL place the items of a vertical list;
    // TOP, BOTTOM, CENTER_VERTICAL those of a horizontal one. A gravity of
    // the other kind leaves each item's own linear gravity.
    enum class Gravity { LEFT = 0, RIGHT = 1, CENTER_HORIZONTAL = 2, TOP = 3, BOTTOM = 4, CENTER_VERTICAL = 5 };
    // Where the item nearest the view's matching point comes to rest.
    enum class MagneticType { NONE = 0, CENTER = 1, BOTH_END = 2, LEFT = 3, RIGHT = 4, TOP = 5, BOTTOM = 6 };
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };

    using ListViewCallback = std::function<void(Ref*, EventType)>;
    using ListViewEventSelector = void (Ref::*)(Ref*, ListViewEventType);

    // Autoreleased vertical list; null when allocation or init fails.
    static ListView* create();

    ~ListView() override;

    std::string getDescription() const override { return "ListView"; }
    bool init() override;

    // ---- items
    // The template the default-item operations clone; null is ignored.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model; }
    // A clone of the model at the end (nothing without a model).
    void pushBackDefaultItem();
    // A clone of the model at `index` (see insertCustomItem).
    void insertDefaultItem(ptrdiff_t index);
    void pushBackCustomItem(Widget* item);
    // Inserts at `index`; an index past the end appends, a negative one or
    // a null item is refused with a log line. A selection at or after the
    // index moves with its item.
    void insertCustomItem(Widget* item, ptrdiff_t index);
    // Nothing for an index outside the items.
    void removeItem(ptrdiff_t index);
    void removeLastItem();
    void removeAllItems();
    // Null for an index outside the items.
    Widget* getItem(ptrdiff_t index) const;
    const Vector<Widget*>& getItems() const { return _items; }
    // -1 for null or a widget that is not an item.
    ptrdiff_t getIndex(Widget* item) const;

    // ---- children: a widget added in any form becomes the last item
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- settings
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    // Snaps at once (when the list has items).
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    // Whether the first and last items may be brought to their magnetic
    // place even where that leaves the content past the view's edges.
    void setMagneticAllowedOutOfBoundary(bool allowed) { _magneticAllowedOutOfBoundary = allowed; }
    bool getMagneticAllowedOutOfBoundary() const { return _magneticAllowedOutOfBoundary; }
    // Gap between consecutive items, in points.
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    // Seconds of scrollToItem without a time and of magnetic scrolls;
    // negative times are ignored.
    void setScrollDuration(float time);
    float getScrollDuration() const { return _scrollTime; }
    // VERTICAL and HORIZONTAL also set the inner container's layout type;
    // values above BOTH are ignored.
    void setDirection(Direction direction) override;
    // Lays the items out again now.
    void refreshView() { forceDoLayout(); }

    // ---- layout
    void requestDoLayout() override { _innerContainerDoLayoutDirty = true; }
    void doLayout() override;

    // Every jump lays out pending items first, so it reaches the real end.
    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;

    // ---- queries (positions in the inner container's space)
    // The item whose anchor point `itemAnchorPoint` (fractions of its size)
    // is nearest `targetPosition`; equal distances go to the lower index.
    // Null for an empty list. Exact for lists laid out along the direction
    // (items in order on the axis: margins not negative, anchor fractions
    // within 0..1); other directions look at every item.
    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint);
    // The same for the view's point at `positionRatioInView` (fractions of
    // the view's size).
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    Widget* getCenterItemInCurrentView();
    // Horizontal lists only (else null).
    Widget* getLeftmostItemInCurrentView();
    Widget* getRightmostItemInCurrentView();
    // Vertical lists only (else null).
    Widget* getTopmostItemInCurrentView();
    Widget* getBottommostItemInCurrentView();

    // ---- moving to an item: its anchor point goes to the view's point at
    // the ratio. Nothing for an index outside the items.
    void jumpToItem(ptrdiff_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ptrdiff_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ptrdiff_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                      float timeInSec);

    // ---- selection
    // The last item touched or set, -1 for none.
    ptrdiff_t getCurSelectedIndex() const { return _curSelectedIndex; }
    // Selects an existing item and reports ON_SELECTED_ITEM_END for it.
    void setCurSelectedIndex(ptrdiff_t itemIndex);

    // ---- events (beside the scroll view's own, which keep working)
    void addEventListenerListView(Ref* target, ListViewEventSelector selector);
    using ScrollView::addEventListener;
    void addEventListener(const ListViewCallback& callback) { _listViewEventCallback = callback; }

    // The fractions of an item's (and the view's) size that a magnetic type
    // brings together; (0, 0) for NONE.
    static Vec2 getAnchorPointByMagneticType(MagneticType magneticType);

protected:
    ListView();

    // With magnetic placement allowed past the edges, the boundaries widen
    // so the first and last items can reach their magnetic place.
    Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO) override;

    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) override;
    void handleReleaseLogic(Touch* touch) override;

    virtual void onItemListChanged();
    virtual void remedyLayoutParameter(Widget* item);

    void updateInnerContainerSize();
    void selectedItemEvent(TouchEventType event);
    void startMagneticScroll();
    Vec2 calculateItemPositionWithAnchor(Widget* item, const Vec2& itemAnchorPoint) const;
    Vec2 calculateItemDestination(const Vec2& positionRatioInView, Widget* item, const Vec2& itemAnchorPoint) const;
    // The plain nearest-item scan (all items, ties to the lower index).
    Widget* findClosestItemByScan(const Vec2& targetPosition, const Vec2& itemAnchorPoint) const;

    Widget* _model = nullptr; // retained
    Vector<Widget*> _items; // retained; each is also a child of the inner container
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    MagneticType _magneticType = MagneticType::NONE;
    bool _magneticAllowedOutOfBoundary = true;
    float _itemsMargin = 0.0f;
    float _scrollTime = 1.0f;
    ptrdiff_t _curSelectedIndex = -1;
    bool _innerContainerDoLayoutDirty = true;
    Ref* _listViewEventListener = nullptr; // not owned
    ListViewEventSelector _listViewEventSelector = nullptr;
    ListViewCallback _listViewEventCallback;
};

} // namespace ui
} // namespace kite2d
