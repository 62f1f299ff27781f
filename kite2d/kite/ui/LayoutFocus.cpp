// D-pad focus navigation inside layouts. Every search is bounded: each
// child is looked at at most once per layout, and focus hand-offs between
// nested layouts stop at a fixed depth (a user callback or a cycle of
// pass-to-child layouts could otherwise hand the search round forever).
// Kite thread only.

#include "kite/ui/Layout.h"

#include "kite/ui/HeldRef.h"
#include "kite/ui/LayoutParameter.h"

#include <cfloat>
#include <cmath>

namespace kite2d {
namespace ui {

namespace {

// Far deeper than any real widget tree; only a hand-off cycle gets here.
// Once hit, every level of the search unwinds at once (answering its
// current widget), so a cycle costs one walk down and up, not one per level.
constexpr int kMaxFocusHandOffs = 64;
// Number of HandOff objects alive at this moment, which is how deeply findNextFocusedWidget calls
// on layouts are nested. One count serves all layouts, so a search that wanders between several
// trees or is restarted from a callback still adds to the same depth.
int gFocusHandOffs = 0;
bool gFocusSearchAborted = false;

// Scope counter, one per findNextFocusedWidget call. With a limit of 64 the 65th nested object
// sets the abort flag. The flag stays set while the calls return and is cleared only when the
// outermost object is destroyed, so the next search from the top starts with a fresh allowance.
class HandOff {
public:
    HandOff() {
        if (++gFocusHandOffs > kMaxFocusHandOffs)
            gFocusSearchAborted = true;
    }
    ~HandOff() {
        if (--gFocusHandOffs == 0)
            gFocusSearchAborted = false;
    }
    // A copy would run the destructor's decrement without a matching increment and put the shared
    // depth out of step.
    HandOff(const HandOff&) = delete;
    HandOff& operator=(const HandOff&) = delete;
    // Reads the shared flag, not this object's own depth: after a deeper call has hit the limit, a
    // new call started from a shallower level gives up as well.
    bool exhausted() const { return gFocusSearchAborted; }
};

// Bounds the recursions that go down through nested layouts. The first layout has depth 0 and the
// test is "greater than", so 257 levels are visited at most.
constexpr int kMaxLayoutDepth = 256;

// A null node gives null, so the result of getParent() can be passed in without a check.
Layout* asLayout(Node* node) { return dynamic_cast<Layout*>(node); }

// Answers -1 for a node that is not a direct child. getNextFocusedWidget adds one to that and so
// starts at child 0; getPreviousFocusedWidget treats it as having run off the front.
ptrdiff_t indexOfChild(const Node* parent, const Node* child) {
    const std::vector<Node*>& children = parent->getChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == child)
            return static_cast<ptrdiff_t>(i);
    return -1;
}

} // namespace

// Picks one of three routes. A layout that is focused or was just handed the search passes it to a
// child or to its parent. Otherwise a direction along the layout's axis walks the children from
// current, and a direction across the axis leaves this layout through the base class search.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    HandOff handOff;
    if (handOff.exhausted())
        return current;
    Held hold(this);

    // _isFocusPassing is a one-time token set by whichever layout hands the search over. It is
    // cleared before anything else is called, so that a later search on this layout is not
    // mistaken for a hand-over.
    if (_isFocusPassing || isFocused()) {
        Layout* parent = asLayout(getParent());
        _isFocusPassing = false;
        if (_passFocusToChild) {
            Widget* w = passFocusToChild(direction, current);
            if (w == nullptr)
                return nullptr;
            // A layout as the answer means no plain widget below took the focus; passFocusToChild
            // answers this layout itself when it has no enabled child. The search then goes on in
            // the parent with this layout as the current widget. Without a parent layout, that
            // answer stands.
            if (asLayout(w) && parent) {
                parent->_isFocusPassing = true;
                return parent->findNextFocusedWidget(direction, this);
            }
            return w;
        }
        if (parent == nullptr)
            return this;
        // The token makes the parent enter this same branch even though it is not focused. A
        // parent that passes focus to its children may therefore choose this layout again, and the
        // HandOff limit is what ends such a round trip.
        parent->_isFocusPassing = true;
        return parent->findNextFocusedWidget(direction, this);
    }

    // A plain widget that no longer has the focus is no starting point, so it is answered
    // unchanged. A layout is let through without focus because nested layouts pass themselves as
    // current when they hand the search upward.
    if (current == nullptr || (!current->isFocused() && asLayout(current) == nullptr))
        return current;

    bool cross = false;
    switch (_layoutType) {
    case Type::HORIZONTAL:
        if (direction == FocusDirection::LEFT)
            return getPreviousFocusedWidget(direction, current);
        if (direction == FocusDirection::RIGHT)
            return getNextFocusedWidget(direction, current);
        cross = true;
        break;
    case Type::VERTICAL:
        if (direction == FocusDirection::UP)
            return getPreviousFocusedWidget(direction, current);
        if (direction == FocusDirection::DOWN)
            return getNextFocusedWidget(direction, current);
        cross = true;
        break;
    // Other layout types define no child order to walk, so the focus stays on current.
    default: return current;
    }
    if (cross) {
        // Focus stays put only if nothing lies further that way in any enclosing layout and no
        // ancestor loops along that direction. Either one alone is enough to continue outward,
        // with this layout standing in for current.
        if (isLastWidgetInContainer(this, direction) && !isWidgetAncestorSupportLoopFocus(current, direction))
            return current;
        return Widget::findNextFocusedWidget(direction, this);
    }
    return current;
}

// Sets the token first, as the child is normally not focused and would otherwise take the
// directional route with itself as current. A child that does not pass focus down hands the search
// back to its parent, which again counts against the HandOff limit.
Widget* Layout::enterChildLayout(Layout* child, FocusDirection direction) {
    child->_isFocusPassing = true;
    return child->findNextFocusedWidget(direction, child);
}

// Decides what happens when the walk finds no child to focus. With reachedEndWithoutLoop set, the
// search goes outward unless the edge of the whole nest is reached and no ancestor loops. In the
// other cases focus stays: a layout as current is answered as it is, otherwise the widget holding
// the focus now.
Widget* Layout::endOfContainer(FocusDirection direction, Widget* current, bool reachedEndWithoutLoop) {
    if (reachedEndWithoutLoop &&
        !(isLastWidgetInContainer(current, direction) && !isWidgetAncestorSupportLoopFocus(this, direction)))
        return Widget::findNextFocusedWidget(direction, this);
    if (asLayout(current))
        return current;
    return Widget::getCurrentFocusedWidget();
}

// Walks forward from the child after current. With 4 children, current at index 2 and looping on,
// it looks at 3, then wraps to 0, 1 and 2, so current itself comes last. The looked counter ends
// the walk after as many looks as there are children.
Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    const ptrdiff_t count = static_cast<ptrdiff_t>(getChildren().size());
    ptrdiff_t position = indexOfChild(this, current) + 1;
    ptrdiff_t looked = 0;
    bool wrapped = false;
    while (looked < count) {
        if (position >= count) {
            if (!_loopFocus)
                return endOfContainer(direction, current, true);
            // A second wrap, or a wrap with no enabled child to find, could bring nothing new.
            if (wrapped || !checkFocusEnabledChild())
                break;
            wrapped = true;
            position = 0;
            continue;
        }
        Widget* w = getChildWidgetByIndex(position);
        if (w == nullptr)
            return current;
        ++looked;
        if (w->isFocusEnabled()) {
            // A nested layout gets no focus event here; the search inside it decides which widget
            // receives one.
            if (Layout* layout = asLayout(w))
                return enterChildLayout(layout, direction);
            dispatchFocusEvent(current, w);
            return w;
        }
        // Continues from the index of the widget actually found, since getChildWidgetByIndex may
        // have skipped plain nodes after position.
        position = indexOfChild(this, w) + 1;
    }
    if (!_loopFocus && looked < count)
        return endOfContainer(direction, current, true);
    // Passing false keeps the search from going outward: a looping layout holds the focus inside
    // itself even when none of its children can take it.
    return endOfContainer(direction, current, false);
}

// Mirror of getNextFocusedWidget. Both the first child and a current that is not a child give
// position -1, which means the front has been passed: with looping on and 4 children the walk
// resumes at index 3, without it endOfContainer decides.
Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    const ptrdiff_t count = static_cast<ptrdiff_t>(getChildren().size());
    const ptrdiff_t index = indexOfChild(this, current);
    ptrdiff_t position = index < 0 ? -1 : index - 1;
    ptrdiff_t looked = 0;
    bool wrapped = false;
    while (looked < count) {
        if (position < 0) {
            if (!_loopFocus)
                return endOfContainer(direction, current, true);
            if (wrapped || !checkFocusEnabledChild())
                break;
            wrapped = true;
            position = count - 1;
            continue;
        }
        Widget* w = getChildWidgetByIndex(position);
        if (w == nullptr)
            return current;
        ++looked;
        if (w->isFocusEnabled()) {
            if (Layout* layout = asLayout(w))
                return enterChildLayout(layout, direction);
            dispatchFocusEvent(current, w);
            return w;
        }
        position = indexOfChild(this, w) - 1;
    }
    if (!_loopFocus && looked < count)
        return endOfContainer(direction, current, true);
    return endOfContainer(direction, current, false);
}

// Finds the first widget at or after index, then tries the children before it, so null means that
// no child is a widget. A negative index counts as 0, and one past the end searches the whole list
// from the start. Whether the widget can take focus is left to the caller.
Widget* Layout::getChildWidgetByIndex(ptrdiff_t index) const {
    const std::vector<Node*>& children = getChildren();
    const ptrdiff_t count = static_cast<ptrdiff_t>(children.size());
    if (index < 0)
        index = 0;
    for (ptrdiff_t i = index; i < count; ++i)
        if (auto* widget = dynamic_cast<Widget*>(children[static_cast<size_t>(i)]))
            return widget;
    for (ptrdiff_t i = 0; i < index && i < count; ++i)
        if (auto* widget = dynamic_cast<Widget*>(children[static_cast<size_t>(i)]))
            return widget;
    return nullptr;
}

// Goes round the children once, starting at index: with 5 children and index 3 the order is 3, 4,
// 0, 1, 2. The empty case has to return first because count is the divisor of the remainder below.
Widget* Layout::findFocusEnabledChildWidgetByIndex(ptrdiff_t index) {
    const std::vector<Node*>& children = getChildren();
    const ptrdiff_t count = static_cast<ptrdiff_t>(children.size());
    if (count == 0)
        return nullptr;
    if (index < 0 || index >= count)
        index = 0;
    for (ptrdiff_t n = 0; n < count; ++n) {
        auto* widget = dynamic_cast<Widget*>(children[static_cast<size_t>((index + n) % count)]);
        if (widget && widget->isFocusEnabled())
            return widget;
    }
    return nullptr;
}

// Looks at direct children only. A nested layout that is focus enabled counts, whatever it
// contains.
bool Layout::checkFocusEnabledChild() const {
    for (Node* child : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled())
            return true;
    }
    return false;
}

// Climbs from widget to the outermost layout and answers false as soon as one level has a child
// further on in direction. Levels laid out across the direction do not matter: for DOWN from a row
// inside a column, only the row's index in the column is tested. Indices include nodes that are
// not widgets.
bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
    // Up the tree: finite, so no bound needed beyond the tree's depth.
    for (Widget* w = widget; w;) {
        Layout* parent = asLayout(w->getParent());
        if (parent == nullptr)
            return true;
        const ptrdiff_t index = indexOfChild(parent, w);
        const ptrdiff_t last = static_cast<ptrdiff_t>(parent->getChildren().size()) - 1;
        switch (parent->getLayoutType()) {
        case Type::HORIZONTAL:
            if (direction == FocusDirection::LEFT && index != 0)
                return false;
            if (direction == FocusDirection::RIGHT && index != last)
                return false;
            break;
        case Type::VERTICAL:
            if (direction == FocusDirection::UP && index != 0)
                return false;
            if (direction == FocusDirection::DOWN && index != last)
                return false;
            break;
        default: return false;
        }
        w = parent;
    }
    return true;
}

// Climbs from the widget's parent, and the chain ends with false at the first ancestor that is not
// a layout.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const {
    if (widget == nullptr)
        return false;
    for (Node* node = widget->getParent(); node; node = node->getParent()) {
        Layout* layout = asLayout(node);
        if (layout == nullptr)
            return false;
        // Tested before the type, so a non-looping layout of another type is stepped over, while a
        // looping one ends the climb with false.
        if (!layout->isLoopFocus())
            continue;
        switch (layout->getLayoutType()) {
        case Type::HORIZONTAL:
            if (direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT)
                return true;
            break;
        case Type::VERTICAL:
            if (direction == FocusDirection::UP || direction == FocusDirection::DOWN)
                return true;
            break;
        default: return false;
        }
    }
    return false;
}

// Answering this layout itself is the signal that no child took the focus; findNextFocusedWidget
// then turns to the parent.
Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    if (!checkFocusEnabledChild())
        return this;
    Widget* previous = Widget::getCurrentFocusedWidget();
    // Must come before the call below, because it installs the function that is called there. It
    // leaves the function alone when nothing is focused, hence the test for an empty one and the
    // fallback to index 0.
    findProperSearchingFunctor(direction, previous);
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, previous) : 0;
    Widget* w = getChildWidgetByIndex(index);
    if (w == nullptr)
        return this;
    if (Layout* layout = asLayout(w))
        return enterChildLayout(layout, direction);
    dispatchFocusEvent(current, w);
    return w;
}

// Chooses between the nearest and the farthest child by comparing centres with the first plain
// widget inside. For LEFT with the base at x 300 and that widget at x 100, the layout lies ahead
// and the nearest child is taken. If the widget lies behind, as after a loop, the farthest is
// taken. Equal x counts as ahead for RIGHT only.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    if (baseWidget == nullptr)
        return;
    Widget* first = findFirstNonLayoutWidget(0);
    if (first == nullptr)
        return;
    const Vec2 p = getWorldCenterPoint(baseWidget);
    const Vec2 q = getWorldCenterPoint(first);
    bool nearest = true;
    switch (direction) {
    case FocusDirection::LEFT: nearest = p.x > q.x; break;
    case FocusDirection::RIGHT: nearest = !(p.x > q.x); break;
    case FocusDirection::DOWN: nearest = p.y > q.y; break;
    case FocusDirection::UP: nearest = p.y < q.y; break;
    }
    // Replaces any function set earlier. The lambda holds this without a retain, since a retained
    // layout inside its own member would keep itself alive.
    if (nearest)
        onPassFocusToChild = [this](FocusDirection d, Widget* base) { return findNearestChildWidgetIndex(d, base); };
    else
        onPassFocusToChild = [this](FocusDirection d, Widget* base) { return findFarthestChildWidgetIndex(d, base); };
}

// Depth-first in child order, regardless of whether the widget found can take focus. Nested
// layouts without a plain widget are passed over.
Widget* Layout::findFirstNonLayoutWidget(int depth) {
    if (depth > kMaxLayoutDepth)
        return nullptr;
    for (Node* child : getChildren()) {
        if (Layout* layout = asLayout(child)) {
            if (Widget* w = layout->findFirstNonLayoutWidget(depth + 1))
                return w;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

// Also answers 0 when no child is enabled, so it needs a check such as the one at the start of
// passFocusToChild.
int Layout::findFirstFocusEnabledWidgetIndex() {
    const std::vector<Node*>& children = getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children[i]);
        if (widget && widget->isFocusEnabled())
            return static_cast<int>(i);
    }
    return 0;
}

int Layout::findNearestChildWidgetIndex(FocusDirection /*direction*/, Widget* baseWidget) {
    if (baseWidget == nullptr || baseWidget == this)
        return findFirstFocusEnabledWidgetIndex();
    const std::vector<Node*>& children = getChildren();
    float best = FLT_MAX;
    int found = 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (size_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children[i]);
        if (widget == nullptr || !widget->isFocusEnabled())
            continue;
        // A nested layout competes with the distance of its nearest enabled widget. One that holds
        // none reports FLT_MAX, which is not below the starting value, so it is not chosen.
        const float distance = asLayout(widget) ? asLayout(widget)->calculateNearestDistance(baseWidget, 0)
                                                : (getWorldCenterPoint(widget) - base).length();
        if (distance < best) { // strict: ties keep the earlier child
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

// Starts from -FLT_MAX so that even a distance of 0 wins over nothing; a nested layout without
// enabled widgets reports that same value and loses. Ties keep the earlier child.
int Layout::findFarthestChildWidgetIndex(FocusDirection /*direction*/, Widget* baseWidget) {
    if (baseWidget == nullptr || baseWidget == this)
        return findFirstFocusEnabledWidgetIndex();
    const std::vector<Node*>& children = getChildren();
    float best = -FLT_MAX;
    int found = 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (size_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children[i]);
        if (widget == nullptr || !widget->isFocusEnabled())
            continue;
        const float distance = asLayout(widget) ? asLayout(widget)->calculateFarthestDistance(baseWidget, 0)
                                                : (getWorldCenterPoint(widget) - base).length();
        if (distance > best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

// Smallest distance from baseWidget to an enabled plain widget at any level below this layout;
// FLT_MAX stands for none found or too deep. baseWidget must not be null.
float Layout::calculateNearestDistance(Widget* baseWidget, int depth) {
    float result = FLT_MAX;
    if (depth > kMaxLayoutDepth)
        return result;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : getChildren()) {
        float distance;
        if (Layout* layout = asLayout(child)) {
            distance = layout->calculateNearestDistance(baseWidget, depth + 1);
        } else {
            auto* widget = dynamic_cast<Widget*>(child);
            if (widget == nullptr || !widget->isFocusEnabled())
                continue;
            // Whole units only: 10.2 and 10.9 both count as 10, and the strict comparison then
            // keeps the earlier one.
            distance = std::trunc((getWorldCenterPoint(widget) - base).length());
        }
        if (distance < result)
            result = distance;
    }
    return result;
}

// Counterpart of calculateNearestDistance, with -FLT_MAX as the answer for nothing found.
float Layout::calculateFarthestDistance(Widget* baseWidget, int depth) {
    float result = -FLT_MAX;
    if (depth > kMaxLayoutDepth)
        return result;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : getChildren()) {
        float distance;
        if (Layout* layout = asLayout(child)) {
            distance = layout->calculateFarthestDistance(baseWidget, depth + 1);
        } else {
            auto* widget = dynamic_cast<Widget*>(child);
            if (widget == nullptr || !widget->isFocusEnabled())
                continue;
            distance = std::trunc((getWorldCenterPoint(widget) - base).length());
        }
        if (distance > result)
            result = distance;
    }
    return result;
}

// World coordinates make widgets under different parents comparable. A layout is measured by its
// children's accumulated size instead of its own content size. The widget must not be null.
Vec2 Layout::getWorldCenterPoint(Widget* widget) {
    Layout* layout = asLayout(widget);
    const Size size = layout ? layout->getLayoutAccumulatedSize(0) : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

// Estimates the space the children take up: sizes are summed on both axes, then the cross axis is
// reduced to an average. A row of 100x40 and 100x60 sums to 200x100 and ends as 200x50.
Size Layout::getLayoutAccumulatedSize(int depth) const {
    Size size;
    if (depth > kMaxLayoutDepth)
        return size;
    int counted = 0;
    for (Node* child : getChildren()) {
        if (Layout* layout = asLayout(child)) {
            const Size inner = layout->getLayoutAccumulatedSize(depth + 1);
            size.width += inner.width;
            size.height += inner.height;
            continue;
        }
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget == nullptr)
            continue;
        ++counted;
        Margin margin;
        if (LayoutParameter* parameter = widget->getLayoutParameter())
            margin = parameter->getMargin();
        // Half of the two margins is added: left 10 and right 20 widen the sum by 15.
        size.width += widget->getContentSize().width + (margin.left + margin.right) / 2.0f;
        size.height += widget->getContentSize().height + (margin.top + margin.bottom) / 2.0f;
    }
    if (counted >= 1) {
        const float n = static_cast<float>(counted);
        // Taking away (n - 1) / n of the sum leaves sum / n. Types other than the two linear ones
        // keep both sums.
        if (_layoutType == Type::HORIZONTAL)
            size.height -= (n - 1.0f) * size.height / n;
        else if (_layoutType == Type::VERTICAL)
            size.width -= (n - 1.0f) * size.width / n;
    }
    return size;
}

} // namespace ui
} // namespace kite2d
