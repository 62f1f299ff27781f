// Sizes and positions of a widget, absolute or as fractions of the parent
// (through the layout component when it is enabled), and the flipped
// scales. A parent extent of zero or less gives a fraction of 0.

#include "kite/2d/Component.h"
#include "kite/ui/LayoutSeams.h"
#include "kite/ui/Widget.h"

#include <vector>

namespace kite2d {
namespace ui {

namespace {
float fraction(float part, float whole) { return whole > 0.0f ? part / whole : 0.0f; }
} // namespace

Size Widget::parentSize() const {
    const Node* parent = getParent();
    return parent ? parent->getContentSize() : Size::ZERO;
}

LayoutComponentProtocol* Widget::getOrCreateLayoutComponent() {
    Component* component = getComponent(LAYOUT_COMPONENT_NAME);
    if (component == nullptr) {
        component = newLayoutComponent();
        if (component == nullptr)
            return nullptr;
        component->setName(LAYOUT_COMPONENT_NAME);
        if (!addComponent(component))
            return nullptr;
    }
    return dynamic_cast<LayoutComponentProtocol*>(component);
}

void Widget::setContentSize(const Size& contentSize) {
    if (contentSize.equals(_contentSize))
        return;
    ProtectedNode::setContentSize(contentSize);
    _customSize = contentSize;
    if (!_unifySize && _ignoreSize)
        ProtectedNode::setContentSize(getVirtualRendererSize());
    if (!_usingLayoutComponent && _running) {
        const Size parent = parentSize();
        _sizePercent = Vec2(fraction(_customSize.width, parent.width), fraction(_customSize.height, parent.height));
    }
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (_unifySize) {
        setContentSize(_customSize);
        return;
    }
    if (_ignoreSize == ignore)
        return;
    _ignoreSize = ignore;
    if (_ignoreSize) {
        const Size rendererSize = getVirtualRendererSize();
        setContentSize(rendererSize);
    } else {
        setContentSize(_customSize);
    }
}

void Widget::updateContentSizeWithTextureSize(const Size& size) {
    if (_unifySize || _ignoreSize)
        setContentSize(size);
    else
        setContentSize(_customSize);
}

void Widget::setSizePercent(const Vec2& percent) {
    if (_usingLayoutComponent) {
        if (LayoutComponentProtocol* component = getOrCreateLayoutComponent()) {
            component->setPercentContentSizeEnabled(true);
            component->setPercentContentSize(percent);
            component->refreshLayout();
        }
        return;
    }
    _sizePercent = percent;
    Size cSize = _customSize;
    if (_running) {
        const Size parent = parentSize();
        cSize = Size(parent.width * percent.x, parent.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : cSize);
    _customSize = cSize;
}

const Vec2& Widget::getSizePercent() {
    if (_usingLayoutComponent)
        if (LayoutComponentProtocol* component = getOrCreateLayoutComponent())
            _sizePercent = component->getPercentContentSize();
    return _sizePercent;
}

void Widget::setSizeType(SizeType type) {
    _sizeType = type;
    if (_usingLayoutComponent)
        if (LayoutComponentProtocol* component = getOrCreateLayoutComponent())
            component->setPercentContentSizeEnabled(type == SizeType::PERCENT);
}

void Widget::setPosition(const Vec2& position) {
    if (!_usingLayoutComponent && _running) {
        if (Widget* parent = getWidgetParent()) {
            const Size size = parent->getContentSize();
            if (size.width <= 0.0f || size.height <= 0.0f)
                _positionPercent = Vec2::ZERO;
            else
                _positionPercent = Vec2(position.x / size.width, position.y / size.height);
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::setPositionPercent(const Vec2& percent) {
    if (_usingLayoutComponent) {
        if (LayoutComponentProtocol* component = getOrCreateLayoutComponent()) {
            component->setPositionPercentX(percent.x);
            component->setPositionPercentY(percent.y);
            component->refreshLayout();
        }
        return;
    }
    _positionPercent = percent;
    if (_running)
        if (Widget* parent = getWidgetParent()) {
            const Size size = parent->getContentSize();
            setPosition(Vec2(size.width * percent.x, size.height * percent.y));
        }
}

const Vec2& Widget::getPositionPercent() {
    if (_usingLayoutComponent)
        if (LayoutComponentProtocol* component = getOrCreateLayoutComponent())
            _positionPercent = Vec2(component->getPositionPercentX(), component->getPositionPercentY());
    return _positionPercent;
}

void Widget::setPositionType(PositionType type) {
    _positionType = type;
    if (_usingLayoutComponent)
        if (LayoutComponentProtocol* component = getOrCreateLayoutComponent()) {
            component->setPositionPercentXEnabled(type != PositionType::ABSOLUTE);
            component->setPositionPercentYEnabled(type != PositionType::ABSOLUTE);
        }
}

void Widget::updateSizeAndPosition() { updateSizeAndPosition(parentSize()); }

void Widget::updateSizeAndPosition(const Size& parentSize) {
    switch (_sizeType) {
    case SizeType::ABSOLUTE:
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        _sizePercent =
            Vec2(fraction(_customSize.width, parentSize.width), fraction(_customSize.height, parentSize.height));
        break;
    case SizeType::PERCENT: {
        const Size cSize(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : cSize);
        _customSize = cSize;
        break;
    }
    }
    Vec2 position = getPosition();
    switch (_positionType) {
    case PositionType::ABSOLUTE:
        if (parentSize.width <= 0.0f || parentSize.height <= 0.0f)
            _positionPercent = Vec2::ZERO;
        else
            _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
        break;
    case PositionType::PERCENT:
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
        break;
    }
    setPosition(position);
}

void Widget::onSizeChanged() {
    if (_usingLayoutComponent)
        return;
    // A child's update may reorder or drop children: walk a held copy.
    std::vector<Node*> children(getChildren());
    for (Node* child : children)
        child->retain();
    for (Node* child : children)
        if (auto* widget = dynamic_cast<Widget*>(child))
            widget->updateSizeAndPosition();
    for (Node* child : children)
        child->release();
}

Vec2 Widget::getWorldPosition() const {
    return convertToWorldSpace(Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height));
}

float Widget::getLeftBoundary() const { return getPosition().x - getAnchorPoint().x * _contentSize.width; }
float Widget::getBottomBoundary() const { return getPosition().y - getAnchorPoint().y * _contentSize.height; }
float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width; }
float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height; }

// ---- flipping and scale

void Widget::setScaleX(float scaleX) { ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX); }

float Widget::getScaleX() const {
    const float scale = ProtectedNode::getScaleX();
    return _flippedX ? -scale : scale;
}

void Widget::setScaleY(float scaleY) { ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY); }

float Widget::getScaleY() const {
    const float scale = ProtectedNode::getScaleY();
    return _flippedY ? -scale : scale;
}

void Widget::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

float Widget::getScale() const { return getScaleX(); }

void Widget::setFlippedX(bool flippedX) {
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

} // namespace ui
} // namespace kite2d
