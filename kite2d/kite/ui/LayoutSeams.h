#pragma once
// What the widget base and the ui helpers ask of the layout container and
// the layout component, which build on the widget base: the container says
// that it is one and whether it clips its children; the component keeps the size and position
// percentages of the widget it is attached to (under "__ui_layout") and
// lays it out again on refreshLayout. Kite thread only.

#include "kite/math/Vec2.h"

#include <functional>

namespace kite2d {

class Component;

namespace ui {

// Implemented by the layout container (a Widget). Touches are claimed only
// inside every clipping container above a widget; focus searches go to the
// nearest container above.
class LayoutContainerProtocol {
public:
    virtual ~LayoutContainerProtocol() = default;
    virtual bool isClippingEnabled() const = 0;
};

// Implemented by the layout component (a Component named "__ui_layout").
class LayoutComponentProtocol {
public:
    virtual ~LayoutComponentProtocol() = default;

    virtual void setPercentContentSizeEnabled(bool enabled) = 0;
    virtual void setPercentContentSize(const Vec2& percent) = 0;
    virtual Vec2 getPercentContentSize() const = 0;
    virtual void setPositionPercentXEnabled(bool enabled) = 0;
    virtual void setPositionPercentYEnabled(bool enabled) = 0;
    virtual void setPositionPercentX(float percent) = 0;
    virtual void setPositionPercentY(float percent) = 0;
    virtual float getPositionPercentX() const = 0;
    virtual float getPositionPercentY() const = 0;
    virtual void refreshLayout() = 0;
};

// The component's name on its widget.
extern const char* const LAYOUT_COMPONENT_NAME; // "__ui_layout"

// Makes a new autoreleased layout component (a Component that also
// implements LayoutComponentProtocol), or null. The layout component
// installs its create function here; until then a widget's layout-component
// paths do nothing. Null restores the built-in answer (null).
using LayoutComponentFactory = std::function<Component*()>;
void setLayoutComponentFactory(LayoutComponentFactory factory);
Component* newLayoutComponent();

} // namespace ui
} // namespace kite2d
