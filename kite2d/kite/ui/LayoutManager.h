#pragma once
// Layout managers: each arranges the children of a layout container, seen
// through LayoutProtocol, by the container's type and each child's layout
// parameter. A container makes a new autoreleased manager for every pass.
// Kite thread only.

#include "kite/base/Ref.h"
#include "kite/base/Vector.h"
#include "kite/math/Size.h"

#include <vector>

namespace kite2d {

class Node;

namespace ui {

class RelativeLayoutParameter;
class LayoutManager;
class Widget;

// What a manager sees of its container.
class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;
    virtual LayoutManager* createLayoutManager() = 0; // autoreleased, or null
    virtual Size getLayoutContentSize() const = 0;
    virtual const std::vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

// One after another from the top; x by gravity.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// One after another from the left; y by gravity.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Against the container's edges and against siblings named by their
// relative parameters; one pass per widget child, so chains listed in any
// order are placed and widgets in a cycle keep their positions. A widget
// child without a relative parameter is skipped and keeps its place.
class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    void getAllWidgets(LayoutProtocol* layout);
    Widget* getRelativeWidget(Widget* widget);
    bool calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout);
    void calculateFinalPositionWithRelativeWidgetMargin(LayoutProtocol* layout);

    long long _unlayoutChildCount = 0;
    Vector<Widget*> _widgetChildren;
    Widget* _widget = nullptr; // not owned
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr; // not owned
};

} // namespace ui
} // namespace kite2d
