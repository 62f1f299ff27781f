/*
 * Keeps a node placed and sized relative to its parent's content size, with the horizontal and
 * vertical axes handled separately. The setters write to the owner node and record what follows
 * from the new geometry: fractions of the parent's size and the four margins to its edges.
 * refreshLayout goes the other way, computing position and size from those records and the current
 * parent size, then passing layout on to what lies below the owner. Edge, percent and stretch
 * modes choose which records count. With no parent there is nothing to measure against, so the
 * records derived from it stay as they were.
 */
#include "kite/ui/LayoutComponent.h"

#include "kite/2d/Node.h"
#include "kite/ui/PageView.h"
#include "kite/ui/UIHelper.h"

#include <algorithm>
#include <new>
#include <typeinfo>

namespace kite2d {
namespace ui {

namespace {
// The comma expression makes a bool out of a void call, so the factory is registered during static
// initialisation without anyone calling it.
const bool kInstalled = (LayoutComponent::installFactory(), true);
} // namespace

// bindLayoutComponent looks the component up by this name, so it must be set before the component
// is added to a node.
LayoutComponent::LayoutComponent() { _name = LAYOUT_COMPONENT_NAME; }

void LayoutComponent::installFactory() {
    setLayoutComponentFactory([]() -> Component* { return LayoutComponent::create(); });
}

LayoutComponent* LayoutComponent::create() {
    auto* component = new (std::nothrow) LayoutComponent();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    // Reached with null when allocation failed, where delete does nothing, or with an object whose
    // init failed.
    delete component;
    return nullptr;
}

bool LayoutComponent::init() { return Component::init(); }

// Repeated calls on one node return the component it already has. A new one is autoreleased, so if
// addComponent refuses it the pool frees it and the caller gets null.
LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
    if (node == nullptr)
        return nullptr;
    if (auto* existing = dynamic_cast<LayoutComponent*>(node->getComponent(LAYOUT_COMPONENT_NAME)))
        return existing;
    LayoutComponent* component = create();
    if (component == nullptr || !node->addComponent(component))
        return nullptr;
    return component;
}

Node* LayoutComponent::ownerParent() const { return _owner ? _owner->getParent() : nullptr; }

// An edge pin and a percent position would both decide the same coordinate, so choosing one
// switches the other off. Going back to NONE does not turn the percent position on again.
void LayoutComponent::setHorizontalEdge(HorizontalEdge edge) {
    _horizontalEdge = edge;
    if (edge != HorizontalEdge::NONE)
        _usingPositionPercentX = false;
}

void LayoutComponent::setVerticalEdge(VerticalEdge edge) {
    _verticalEdge = edge;
    if (edge != VerticalEdge::NONE)
        _usingPositionPercentY = false;
}

void LayoutComponent::setPositionPercentXEnabled(bool enabled) {
    _usingPositionPercentX = enabled;
    if (enabled)
        _horizontalEdge = HorizontalEdge::NONE;
}

void LayoutComponent::setPositionPercentYEnabled(bool enabled) {
    _usingPositionPercentY = enabled;
    if (enabled)
        _verticalEdge = VerticalEdge::NONE;
}

// Percent and stretch are rival sources for the width, so enabling one clears the other; disabling
// leaves the other flag alone.
void LayoutComponent::setPercentWidthEnabled(bool enabled) {
    _usingPercentWidth = enabled;
    if (enabled)
        _usingStretchWidth = false;
}

void LayoutComponent::setPercentHeightEnabled(bool enabled) {
    _usingPercentHeight = enabled;
    if (enabled)
        _usingStretchHeight = false;
}

void LayoutComponent::setStretchWidthEnabled(bool enabled) {
    _usingStretchWidth = enabled;
    if (enabled)
        _usingPercentWidth = false;
}

void LayoutComponent::setStretchHeightEnabled(bool enabled) {
    _usingStretchHeight = enabled;
    if (enabled)
        _usingPercentHeight = false;
}

void LayoutComponent::setPercentContentSizeEnabled(bool enabled) {
    _usingPercentWidth = enabled;
    _usingPercentHeight = enabled;
}

// Measures the gaps between the owner's sides and the parent's, using the anchor to find the
// sides. With a parent 200 wide and an owner 40 wide at x 50 with anchor 0.5, the left margin is
// 30 and the right margin is 200 - (50 + 20) = 130. Margins may be negative when the owner sticks
// out.
void LayoutComponent::refreshHorizontalMargin() {
    Node* parent = ownerParent();
    if (parent == nullptr)
        return;
    const Vec2 p = _owner->getPosition();
    const Vec2 a = _owner->getAnchorPoint();
    const Size s = _owner->getContentSize();
    _leftMargin = p.x - a.x * s.width;
    _rightMargin = parent->getContentSize().width - (p.x + (1.0f - a.x) * s.width);
}

void LayoutComponent::refreshVerticalMargin() {
    Node* parent = ownerParent();
    if (parent == nullptr)
        return;
    const Vec2 p = _owner->getPosition();
    const Vec2 a = _owner->getAnchorPoint();
    const Size s = _owner->getContentSize();
    _bottomMargin = p.y - a.y * s.height;
    _topMargin = parent->getContentSize().height - (p.y + (1.0f - a.y) * s.height);
}

Vec2 LayoutComponent::getPosition() const { return _owner ? _owner->getPosition() : Vec2::ZERO; }

void LayoutComponent::setPosition(const Vec2& position) {
    if (_owner == nullptr)
        return;
    Node* parent = ownerParent();
    Vec2 q = position;
    if (parent) {
        const Size P = parent->getContentSize();
        if (P.width != 0.0f) {
            // The fraction is recorded even when percent mode is off, so enabling the mode later
            // starts from the current place.
            _positionPercentX = q.x / P.width;
        } else {
            // No fraction exists for a parent of zero width. The coordinate is zeroed as well when
            // the fraction drives it, which matches what refreshLayout would compute.
            _positionPercentX = 0.0f;
            if (_usingPositionPercentX || _horizontalEdge == HorizontalEdge::CENTER)
                q.x = 0.0f;
        }
        if (P.height != 0.0f) {
            _positionPercentY = q.y / P.height;
        } else {
            _positionPercentY = 0.0f;
            if (_usingPositionPercentY || _verticalEdge == VerticalEdge::CENTER)
                q.y = 0.0f;
        }
    }
    _owner->setPosition(q);
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

// The value is always stored but moves the node only in the modes that read it, percent position
// and CENTER; otherwise it waits for one of them.
void LayoutComponent::setPositionPercentX(float percent) {
    _positionPercentX = percent;
    Node* parent = ownerParent();
    if (parent && (_usingPositionPercentX || _horizontalEdge == HorizontalEdge::CENTER)) {
        _owner->setPositionX(parent->getContentSize().width * percent);
        refreshHorizontalMargin();
    }
}

void LayoutComponent::setPositionPercentY(float percent) {
    _positionPercentY = percent;
    Node* parent = ownerParent();
    if (parent && (_usingPositionPercentY || _verticalEdge == VerticalEdge::CENTER)) {
        _owner->setPositionY(parent->getContentSize().height * percent);
        refreshVerticalMargin();
    }
}

Vec2 LayoutComponent::getAnchorPosition() const { return _owner ? _owner->getAnchorPoint() : Vec2::ZERO; }

// Changes the anchor without moving the node on screen, by adding the shift of its bounding box to
// its position. An unscaled node 100 wide at x 10 whose anchor goes from 0 to 0.5 has its box
// origin move from 10 to -40, so its position becomes 60. Going through setPosition also updates
// the fractions and margins.
void LayoutComponent::setAnchorPosition(const Vec2& anchor) {
    if (_owner == nullptr)
        return;
    const Rect before = _owner->getBoundingBox();
    _owner->setAnchorPoint(anchor);
    const Rect after = _owner->getBoundingBox();
    setPosition(_owner->getPosition() + (before.origin - after.origin));
}

Size LayoutComponent::getSize() const { return _owner ? _owner->getContentSize() : Size::ZERO; }

void LayoutComponent::setSize(const Size& size) {
    if (_owner == nullptr)
        return;
    Size s = size;
    if (Node* parent = ownerParent()) {
        const Size P = parent->getContentSize();
        if (P.width != 0.0f) {
            _percentWidth = s.width / P.width;
        } else {
            _percentWidth = 0.0f;
            // A stretched width under CENTER comes from the two margins, not from the fraction, so
            // it is not forced to zero here.
            if (_usingPercentWidth || (_usingStretchWidth && _horizontalEdge != HorizontalEdge::CENTER))
                s.width = 0.0f;
        }
        if (P.height != 0.0f) {
            _percentHeight = s.height / P.height;
        } else {
            _percentHeight = 0.0f;
            if (_usingPercentHeight || (_usingStretchHeight && _verticalEdge != VerticalEdge::CENTER))
                s.height = 0.0f;
        }
    }
    _owner->setContentSize(s);
    // The position stays put while the size changes, so the gaps to the parent's sides must be
    // measured again.
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

void LayoutComponent::setSizeWidth(float width) {
    if (_owner == nullptr)
        return;
    Size s = _owner->getContentSize();
    s.width = width;
    if (Node* parent = ownerParent()) {
        const float P = parent->getContentSize().width;
        if (P != 0.0f) {
            _percentWidth = width / P;
        } else {
            _percentWidth = 0.0f;
            if (_usingPercentWidth)
                s.width = 0.0f;
        }
    }
    _owner->setContentSize(s);
    refreshHorizontalMargin();
}

void LayoutComponent::setSizeHeight(float height) {
    if (_owner == nullptr)
        return;
    Size s = _owner->getContentSize();
    s.height = height;
    if (Node* parent = ownerParent()) {
        const float P = parent->getContentSize().height;
        if (P != 0.0f) {
            _percentHeight = height / P;
        } else {
            _percentHeight = 0.0f;
            if (_usingPercentHeight)
                s.height = 0.0f;
        }
    }
    _owner->setContentSize(s);
    refreshVerticalMargin();
}

void LayoutComponent::setPercentWidth(float percent) {
    _percentWidth = percent;
    Node* parent = ownerParent();
    if (parent && _usingPercentWidth) {
        Size s = _owner->getContentSize();
        s.width = parent->getContentSize().width * percent;
        _owner->setContentSize(s);
        refreshHorizontalMargin();
    }
}

void LayoutComponent::setPercentHeight(float percent) {
    _percentHeight = percent;
    Node* parent = ownerParent();
    if (parent && _usingPercentHeight) {
        Size s = _owner->getContentSize();
        s.height = parent->getContentSize().height * percent;
        _owner->setContentSize(s);
        refreshVerticalMargin();
    }
}

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

// Margins and fractions are only read here, so repeated refreshes against the same parent size do
// not drift. On each axis the size is settled before any margin-based position, because the anchor
// offset depends on the new size.
void LayoutComponent::refreshLayout() {
    if (!_actived)
        return;
    Node* parent = ownerParent();
    if (parent == nullptr)
        return;
    Node* owner = _owner;
    owner->retain(); // the owner's setters may run code that removes it
    const Size P = parent->getContentSize();
    const Vec2 a = owner->getAnchorPoint();
    Size s = owner->getContentSize();
    Vec2 p = owner->getPosition();

    switch (_horizontalEdge) {
    case HorizontalEdge::NONE:
        // Stretch without an edge holds the left margin: with a parent 400 wide, fraction 0.5,
        // left margin 20 and anchor 0.5, the width is 200 and x is 120.
        if (_usingStretchWidth && !_isPercentOnly) {
            s.width = P.width * _percentWidth;
            p.x = _leftMargin + a.x * s.width;
        } else {
            if (_usingPositionPercentX)
                p.x = P.width * _positionPercentX;
            if (_usingPercentWidth)
                s.width = P.width * _percentWidth;
        }
        break;
    case HorizontalEdge::LEFT:
        // Percent-only mode leaves a pinned axis untouched; only the NONE case still applies its
        // percentages.
        if (_isPercentOnly)
            break;
        if (_usingPercentWidth || _usingStretchWidth)
            s.width = P.width * _percentWidth;
        p.x = _leftMargin + a.x * s.width;
        break;
    case HorizontalEdge::RIGHT:
        if (_isPercentOnly)
            break;
        if (_usingPercentWidth || _usingStretchWidth)
            s.width = P.width * _percentWidth;
        // Measured back from the right side: parent 300, right margin 10, width 50 and anchor 0
        // give x = 240.
        p.x = P.width - (_rightMargin + (1.0f - a.x) * s.width);
        break;
    case HorizontalEdge::CENTER:
        if (_isPercentOnly)
            break;
        if (_usingStretchWidth) {
            // Both margins are held and the width takes the rest, 250 for a parent of 300 with
            // margins 20 and 30. The clamp stops a negative width when the margins exceed the
            // parent.
            s.width = std::max(0.0f, P.width - _leftMargin - _rightMargin);
            p.x = _leftMargin + a.x * s.width;
        } else {
            if (_usingPercentWidth)
                s.width = P.width * _percentWidth;
            // CENTER without stretch puts the anchor point at the stored fraction, which is the
            // middle only if that fraction is 0.5.
            p.x = P.width * _positionPercentX;
        }
        break;
    }

    switch (_verticalEdge) {
    case VerticalEdge::NONE:
        if (_usingStretchHeight && !_isPercentOnly) {
            s.height = P.height * _percentHeight;
            p.y = _bottomMargin + a.y * s.height;
        } else {
            if (_usingPositionPercentY)
                p.y = P.height * _positionPercentY;
            if (_usingPercentHeight)
                s.height = P.height * _percentHeight;
        }
        break;
    case VerticalEdge::BOTTOM:
        if (_isPercentOnly)
            break;
        if (_usingPercentHeight || _usingStretchHeight)
            s.height = P.height * _percentHeight;
        p.y = _bottomMargin + a.y * s.height;
        break;
    case VerticalEdge::TOP:
        if (_isPercentOnly)
            break;
        if (_usingPercentHeight || _usingStretchHeight)
            s.height = P.height * _percentHeight;
        // Y grows upwards, so the top is the parent's height: parent 200, top margin 15, height 40
        // and anchor 0.5 give y = 165.
        p.y = P.height - (_topMargin + (1.0f - a.y) * s.height);
        break;
    case VerticalEdge::CENTER:
        if (_isPercentOnly)
            break;
        if (_usingStretchHeight) {
            s.height = std::max(0.0f, P.height - _topMargin - _bottomMargin);
            p.y = _bottomMargin + a.y * s.height;
        } else {
            if (_usingPercentHeight)
                s.height = P.height * _percentHeight;
            p.y = P.height * _positionPercentY;
        }
        break;
    }

    // Written straight to the node, since this class's own setters would recompute the margins and
    // fractions just used as inputs.
    owner->setPosition(p);
    owner->setContentSize(s);
    // A page view sizes its pages to itself in its own pass, so the pages'
    // components must refresh after it, each against its new size.
    if (typeid(*owner) == typeid(PageView)) {
        // The typeid test matches PageView exactly, so a subclass takes the other branch.
        auto* pageView = static_cast<PageView*>(owner);
        pageView->forceDoLayout();
        const Vector<Widget*> pages = pageView->getItems(); // held: a refresh may change the list
        for (Widget* page : pages)
            Helper::doLayout(page);
    } else {
        Helper::doLayout(owner);
    }
    // May destroy the node if a setter or nested layout removed it, so owner must not be used
    // after this.
    owner->release();
}

} // namespace ui
} // namespace kite2d
