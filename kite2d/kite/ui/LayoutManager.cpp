/*
 * Positions the children of a layout from the parameters attached to them; children without a
 * parameter of the matching kind are not moved. The two linear managers make one pass, in which
 * each placed child shifts the boundary where the next one begins. The relative manager collects
 * the widgets, then sweeps over them repeatedly so that a child aligned to a sibling is placed
 * after it. Its steps share the current widget, the computed position and the sibling's parameter
 * through members, so one manager must not run two layouts at the same time.
 */
#include "kite/ui/LayoutManager.h"

#include "kite/ui/LayoutParameter.h"
#include "kite/ui/Widget.h"

#include <new>

namespace kite2d {
namespace ui {

namespace {

// The manager is autoreleased, so a caller that wants to keep it has to retain it. A failed
// allocation gives null instead of an exception.
template <class T> T* makeManager() {
    T* manager = new (std::nothrow) T();
    if (manager)
        manager->autorelease();
    return manager;
}

// The children for one pass, each retained for the pass: a position setter
// may run user code that removes a child.
Vector<Node*> elementsOf(LayoutProtocol* layout) {
    // A separate list also keeps the loop in doLayout valid if the layout's own child list changes
    // during the pass.
    Vector<Node*> elements;
    for (Node* node : layout->getLayoutElements())
        elements.pushBack(node);
    return elements;
}

// The type tag is checked before the static_cast, so a widget with another kind of parameter gives
// null, just like one with none, and callers skip both.
LinearLayoutParameter* linearParameterOf(Widget* widget) {
    LayoutParameter* parameter = widget->getLayoutParameter();
    if (parameter == nullptr || parameter->getLayoutType() != LayoutParameter::Type::LINEAR)
        return nullptr;
    return static_cast<LinearLayoutParameter*>(parameter);
}

// Same test for relative parameters. Code that works on _widget uses the result unchecked, because
// doLayout has already skipped widgets for which it is null.
RelativeLayoutParameter* relativeParameterOf(Widget* widget) {
    LayoutParameter* parameter = widget->getLayoutParameter();
    if (parameter == nullptr || parameter->getLayoutType() != LayoutParameter::Type::RELATIVE)
        return nullptr;
    return static_cast<RelativeLayoutParameter*>(parameter);
}

} // namespace

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    return makeManager<LinearVerticalLayoutManager>();
}

// Stacks from the top edge down, with y growing upward. In a layout 300 high, a child 50 high with
// anchor y 0.5, top margin 10 and bottom margin 5 first gets y 275, is moved to 265, and leaves
// the boundary for the next child at 265 - 25 - 5 = 235.
void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    float topBoundary = layoutSize.height;
    // The returned list lives until the loop ends, and the retains on the children with it.
    for (Node* node : elementsOf(layout)) {
        auto* child = dynamic_cast<Widget*>(node);
        if (child == nullptr)
            continue;
        LinearLayoutParameter* parameter = linearParameterOf(child);
        if (parameter == nullptr)
            continue;
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getContentSize();
        // A position is where the anchor point goes, so anchor times width puts the left edge at
        // 0. This stands for every gravity not handled below.
        float finalPosX = ap.x * cs.width;
        const float finalPosY = topBoundary - (1.0f - ap.y) * cs.height;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::RIGHT:
            finalPosX = layoutSize.width - (1.0f - ap.x) * cs.width;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
            // In a layout 200 wide, a child 60 wide with anchor x 0 gets 100 - 30 = 70 and so
            // spans 70 to 130.
            finalPosX = layoutSize.width / 2.0f - cs.width * (0.5f - ap.x);
            break;
        default: break;
        }
        const Margin margin = parameter->getMargin();
        // The left and top margins shift the child whatever its gravity.
        child->setPosition(Vec2(finalPosX + margin.left, finalPosY - margin.top));
        // Reads the position back instead of reusing the computed one, so the next child starts
        // from where this one really ended up.
        topBoundary = child->getPosition().y - ap.y * cs.height - margin.bottom;
    }
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    return makeManager<LinearHorizontalLayoutManager>();
}

// Fills from the left edge to the right. A child 80 wide with anchor x 0.5, left margin 10 and
// right margin 5 starts at x 40, is moved to 50, has its right edge at 90 and leaves the boundary
// at 95.
void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    float leftBoundary = 0.0f;
    for (Node* node : elementsOf(layout)) {
        auto* child = dynamic_cast<Widget*>(node);
        if (child == nullptr)
            continue;
        LinearLayoutParameter* parameter = linearParameterOf(child);
        if (parameter == nullptr)
            continue;
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getContentSize();
        const float finalPosX = leftBoundary + ap.x * cs.width;
        // Top alignment is the default: the upper edge meets the layout's height. BOTTOM and
        // CENTER_VERTICAL replace it below.
        float finalPosY = layoutSize.height - (1.0f - ap.y) * cs.height;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::BOTTOM: finalPosY = ap.y * cs.height; break;
        case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
            finalPosY = layoutSize.height / 2.0f - cs.height * (0.5f - ap.y);
            break;
        default: break;
        }
        const Margin margin = parameter->getMargin();
        // The top margin lowers the child for each gravity, BOTTOM included.
        child->setPosition(Vec2(finalPosX + margin.left, finalPosY - margin.top));
        leftBoundary = child->getRightBoundary() + margin.right;
    }
}

RelativeLayoutManager* RelativeLayoutManager::create() { return makeManager<RelativeLayoutManager>(); }

// Starts a pass by clearing the placed marks of the previous one; with the marks left on, doLayout
// would skip those children. It appends to the list and adds to the count, so both must be empty
// at this point, which is how doLayout leaves them.
void RelativeLayoutManager::getAllWidgets(LayoutProtocol* layout) {
    for (Node* node : layout->getLayoutElements()) {
        auto* child = dynamic_cast<Widget*>(node);
        if (child == nullptr)
            continue;
        if (RelativeLayoutParameter* parameter = relativeParameterOf(child))
            parameter->_put = false;
        // Widgets without a relative parameter are counted too. That only adds sweeps, as the
        // count is a limit on sweeps.
        ++_unlayoutChildCount;
        _widgetChildren.pushBack(child);
    }
}

// Gives two results: the sibling as the return value and its parameter in _relativeWidgetLP. The
// member is reset first so that a failed lookup does not leave the parameter of an earlier widget
// behind. If several siblings carry the name, the first in child order wins.
Widget* RelativeLayoutManager::getRelativeWidget(Widget* widget) {
    _relativeWidgetLP = nullptr;
    RelativeLayoutParameter* parameter = relativeParameterOf(widget);
    if (parameter == nullptr)
        return nullptr;
    const std::string& name = parameter->getRelativeToWidgetName();
    if (name.empty())
        return nullptr;
    for (Widget* sibling : _widgetChildren) {
        RelativeLayoutParameter* siblingParameter = relativeParameterOf(sibling);
        if (siblingParameter && siblingParameter->getRelativeName() == name) {
            _relativeWidgetLP = siblingParameter;
            return sibling;
        }
    }
    return nullptr;
}

// Computes the position of _widget before its own margins. False means only that the sibling it
// depends on has not been placed in this pass, and doLayout tries again in the next sweep.
bool RelativeLayoutManager::calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout) {
    using Align = RelativeLayoutParameter::RelativeAlign;
    const Vec2 ap = _widget->getAnchorPoint();
    const Size cs = _widget->getContentSize();
    const Size layoutSize = layout->getLayoutContentSize();
    _finalPositionX = 0.0f;
    _finalPositionY = 0.0f;

    Widget* relative = getRelativeWidget(_widget);
    RelativeLayoutParameter* parameter = relativeParameterOf(_widget);
    const Align align = parameter->getAlign();
    // Relies on the order of the enum: the alignments that refer to a sibling must lie together
    // between these two values. One outside the range would be computed with all sibling edges at
    // 0.
    const bool siblingAlign = static_cast<int>(align) >= static_cast<int>(Align::LOCATION_ABOVE_LEFTALIGN) &&
                              static_cast<int>(align) <= static_cast<int>(Align::LOCATION_BELOW_RIGHTALIGN);
    float L = 0, R = 0, T = 0, B = 0, rw = 0, rh = 0;
    if (siblingAlign) {
        if (relative == nullptr)
            return true; // placed at the origin, moved by its margins
        if (_relativeWidgetLP && !_relativeWidgetLP->_put)
            return false; // wait for the sibling
        // These edges are read after the sibling was positioned, so they already include the
        // sibling's own margins.
        L = relative->getLeftBoundary();
        R = relative->getRightBoundary();
        T = relative->getTopBoundary();
        B = relative->getBottomBoundary();
        rw = relative->getContentSize().width;
        rh = relative->getContentSize().height;
    }
    const float W = layoutSize.width;
    const float H = layoutSize.height;
    const float w = cs.width;
    const float h = cs.height;
    // X and Y are references to the members, which is how the switch hands its result to the
    // margin step and to doLayout.
    float& X = _finalPositionX;
    float& Y = _finalPositionY;
    // Three forms recur on each axis: anchor times size puts the near edge at 0, W - (1 - anchor)
    // * w puts the far edge at W, and W / 2 - (0.5 - anchor) * w centres. With W 400, w 100 and
    // anchor 0 the last gives 150, a span of 150 to 250.
    switch (align) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
        X = ap.x * w;
        Y = H - (1 - ap.y) * h;
        break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL:
        X = W / 2 - (0.5f - ap.x) * w;
        Y = H - (1 - ap.y) * h;
        break;
    case Align::PARENT_TOP_RIGHT:
        X = W - (1 - ap.x) * w;
        Y = H - (1 - ap.y) * h;
        break;
    case Align::PARENT_LEFT_CENTER_VERTICAL:
        X = ap.x * w;
        Y = H / 2 - (0.5f - ap.y) * h;
        break;
    case Align::CENTER_IN_PARENT:
        X = W / 2 - (0.5f - ap.x) * w;
        Y = H / 2 - (0.5f - ap.y) * h;
        break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL:
        X = W - (1 - ap.x) * w;
        Y = H / 2 - (0.5f - ap.y) * h;
        break;
    case Align::PARENT_LEFT_BOTTOM:
        X = ap.x * w;
        Y = ap.y * h;
        break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
        X = W / 2 - (0.5f - ap.x) * w;
        Y = ap.y * h;
        break;
    case Align::PARENT_RIGHT_BOTTOM:
        X = W - (1 - ap.x) * w;
        Y = ap.y * h;
        break;
    case Align::LOCATION_ABOVE_LEFTALIGN:
        X = L + ap.x * w;
        Y = T + ap.y * h;
        break;
    // With L 100, rw 80, w 40 and anchor x 0.5 this gives 100 + 40 + 20 - 20 = 140, the middle of
    // the sibling. Y puts the widget's lower edge on the sibling's top.
    case Align::LOCATION_ABOVE_CENTER:
        X = L + rw / 2 + ap.x * w - w / 2;
        Y = T + ap.y * h;
        break;
    case Align::LOCATION_ABOVE_RIGHTALIGN:
        X = R - (1 - ap.x) * w;
        Y = T + ap.y * h;
        break;
    case Align::LOCATION_LEFT_OF_TOPALIGN:
        X = L - (1 - ap.x) * w;
        Y = T - (1 - ap.y) * h;
        break;
    // Vertical centring beside the sibling: B 50, rh 60, h 20 and anchor y 0 give 50 + 30 - 10 =
    // 70, so both have their middle at 80.
    case Align::LOCATION_LEFT_OF_CENTER:
        X = L - (1 - ap.x) * w;
        Y = B + rh / 2 + ap.y * h - h / 2;
        break;
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
        X = L - (1 - ap.x) * w;
        Y = B + ap.y * h;
        break;
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
        X = R + ap.x * w;
        Y = T - (1 - ap.y) * h;
        break;
    case Align::LOCATION_RIGHT_OF_CENTER:
        X = R + ap.x * w;
        Y = B + rh / 2 + ap.y * h - h / 2;
        break;
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
        X = R + ap.x * w;
        Y = B + ap.y * h;
        break;
    // The widget's upper edge meets the sibling's bottom: B 200, h 50 and anchor y 0.5 give y 175.
    case Align::LOCATION_BELOW_LEFTALIGN:
        X = L + ap.x * w;
        Y = B - (1 - ap.y) * h;
        break;
    case Align::LOCATION_BELOW_CENTER:
        X = L + rw / 2 + ap.x * w - w / 2;
        Y = B - (1 - ap.y) * h;
        break;
    case Align::LOCATION_BELOW_RIGHTALIGN:
        X = R - (1 - ap.x) * w;
        Y = B - (1 - ap.y) * h;
        break;
    default: break;
    }
    return true;
}

// Applies only the margins on the sides the alignment refers to, each pushing away from that edge;
// a centred axis gets none. For PARENT_RIGHT_BOTTOM with right 10 and bottom 5, X drops by 10 and
// Y rises by 5.
void RelativeLayoutManager::calculateFinalPositionWithRelativeWidgetMargin(LayoutProtocol*) {
    using Align = RelativeLayoutParameter::RelativeAlign;
    RelativeLayoutParameter* parameter = relativeParameterOf(_widget);
    const Margin m = parameter->getMargin();
    float& X = _finalPositionX;
    float& Y = _finalPositionY;
    switch (parameter->getAlign()) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
        X += m.left;
        Y -= m.top;
        break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL: Y -= m.top; break;
    case Align::PARENT_TOP_RIGHT:
        X -= m.right;
        Y -= m.top;
        break;
    case Align::PARENT_LEFT_CENTER_VERTICAL: X += m.left; break;
    case Align::CENTER_IN_PARENT: break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL: X -= m.right; break;
    case Align::PARENT_LEFT_BOTTOM:
        X += m.left;
        Y += m.bottom;
        break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL: Y += m.bottom; break;
    case Align::PARENT_RIGHT_BOTTOM:
        X -= m.right;
        Y += m.bottom;
        break;
    // The bottom margin is the gap to the sibling below, while the left margin shifts along the
    // shared left edge.
    case Align::LOCATION_ABOVE_LEFTALIGN:
        X += m.left;
        Y += m.bottom;
        break;
    case Align::LOCATION_ABOVE_CENTER: Y += m.bottom; break;
    case Align::LOCATION_ABOVE_RIGHTALIGN:
        X -= m.right;
        Y += m.bottom;
        break;
    // The right margin is the gap to the sibling here, and the top margin lowers the widget from
    // the shared top edge.
    case Align::LOCATION_LEFT_OF_TOPALIGN:
        X -= m.right;
        Y -= m.top;
        break;
    case Align::LOCATION_LEFT_OF_CENTER: X -= m.right; break;
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
        X -= m.right;
        Y += m.bottom;
        break;
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
        X += m.left;
        Y -= m.top;
        break;
    case Align::LOCATION_RIGHT_OF_CENTER: X += m.left; break;
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
        X += m.left;
        Y += m.bottom;
        break;
    case Align::LOCATION_BELOW_LEFTALIGN:
        X += m.left;
        Y -= m.top;
        break;
    case Align::LOCATION_BELOW_CENTER: Y -= m.top; break;
    case Align::LOCATION_BELOW_RIGHTALIGN:
        X -= m.right;
        Y -= m.top;
        break;
    default: break;
    }
}

// Sweeps until dependencies are resolved. With A aligned to B, B to C and C to the parent, in that
// order, the first sweep places C, the second B and the third A, so one sweep per widget covers
// the longest chain. Widgets that name each other in a circle are never ready and keep their old
// positions.
void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    getAllWidgets(layout);
    while (_unlayoutChildCount > 0) {
        // By index over a retained list: a position setter may run user code.
        for (ptrdiff_t i = 0; i < _widgetChildren.size(); ++i) {
            _widget = _widgetChildren.at(i);
            RelativeLayoutParameter* parameter = relativeParameterOf(_widget);
            if (parameter == nullptr || parameter->_put)
                continue;
            if (!calculateFinalPositionWithRelativeWidget(layout))
                continue;
            calculateFinalPositionWithRelativeWidgetMargin(layout);
            _widget->setPosition(Vec2(_finalPositionX, _finalPositionY));
            // Set only after setPosition, since a waiting sibling takes this mark to mean that the
            // widget's edges can be read.
            parameter->_put = true;
        }
        // Drops once per sweep, not per placed widget, which ends the loop even if some widgets
        // can never be placed.
        --_unlayoutChildCount;
    }
    // Releases the children held for the pass and leaves an empty list for the next getAllWidgets.
    _widget = nullptr;
    _relativeWidgetLP = nullptr;
    _widgetChildren.clear();
}

} // namespace ui
} // namespace kite2d
