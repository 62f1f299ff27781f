#include "kite/ui/Widget.h"

#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerTouch.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"

#include <new>

namespace kite2d {
namespace ui {

Widget* Widget::_focusedWidget = nullptr;
Widget::FocusNavigationController* Widget::_focusNavigationController = nullptr;

Widget::Widget() = default;

Widget* Widget::create() {
    auto* widget = new (std::nothrow) Widget();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Widget::~Widget() {
    cleanupWidget();
    for (auto& entry : _layoutParameterDictionary)
        entry.second->release();
    _layoutParameterDictionary.clear();
}

void Widget::cleanupWidget() {
    if (_touchListener) {
        if (_eventDispatcher)
            _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    // No module-wide pointer may outlive the widget.
    if (_focusedWidget == this) {
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
        _focusedWidget = nullptr;
    }
    if (_focusNavigationController && _focusNavigationController->_firstFocusedWidget == this)
        _focusNavigationController->_firstFocusedWidget = nullptr;
}

std::string Widget::getDescription() const { return "Widget"; }

bool Widget::init() {
    if (!ProtectedNode::init())
        return false;
    initRenderer();
    setBright(true);
    onFocusChanged = [this](Widget* lost, Widget* got) { onFocusChange(lost, got); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

// ---- look

void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    _bright = bright;
    if (_bright) {
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    if (_brightStyle == style)
        return;
    _brightStyle = style;
    switch (_brightStyle) {
    case BrightStyle::NORMAL: onPressStateChangedToNormal(); break;
    case BrightStyle::HIGHLIGHT: onPressStateChangedToPressed(); break;
    default: break;
    }
}

void Widget::setHighlighted(bool highlight) {
    if (highlight == _highlight)
        return;
    _highlight = highlight;
    if (_bright)
        setBrightStyle(_highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    else
        onPressStateChangedToDisabled();
}

// ---- drawing and life in the scene

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible)
        return;
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

void Widget::onEnter() {
    if (!_usingLayoutComponent)
        updateSizeAndPosition();
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::updateChildrenDisplayedRGBA() {
    setColor(getColor());
    setOpacity(getOpacity());
}

GLProgramState* Widget::getNormalGLProgramState(Texture2D* texture) {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture);
}

GLProgramState* Widget::getGrayGLProgramState(Texture2D* texture) {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE, texture);
}

// ---- tree

Widget* Widget::getWidgetParent() { return dynamic_cast<Widget*>(getParent()); }

Widget* Widget::getAncestorWidget(Node* node) {
    if (node == nullptr)
        return nullptr;
    for (Node* parent = node->getParent(); parent != nullptr; parent = parent->getParent())
        if (auto* widget = dynamic_cast<Widget*>(parent))
            return widget;
    return nullptr;
}

bool Widget::isAncestorsEnabled() {
    for (Widget* ancestor = getAncestorWidget(this); ancestor != nullptr; ancestor = getAncestorWidget(ancestor))
        if (!ancestor->isEnabled())
            return false;
    return true;
}

bool Widget::isAncestorsVisible(Node* node) {
    if (node == nullptr)
        return true;
    for (Node* parent = node->getParent(); parent != nullptr; parent = parent->getParent())
        if (!parent->isVisible())
            return false;
    return true;
}

// ---- layout parameters

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (parameter == nullptr)
        return;
    const int type = static_cast<int>(parameter->getLayoutType());
    parameter->retain();
    auto found = _layoutParameterDictionary.find(type);
    if (found != _layoutParameterDictionary.end()) {
        found->second->release();
        found->second = parameter;
    } else {
        _layoutParameterDictionary[type] = parameter;
    }
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const { return getLayoutParameter(_layoutParameterType); }

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const {
    auto found = _layoutParameterDictionary.find(static_cast<int>(type));
    return found == _layoutParameterDictionary.end() ? nullptr : found->second;
}

// ---- cloning

Widget* Widget::clone() {
    Widget* made = createCloneInstance();
    if (made == nullptr)
        return nullptr;
    made->copyProperties(this);
    made->copyClonedWidgetChildren(this);
    return made;
}

Widget* Widget::createCloneInstance() { return create(); }

void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren())
        if (auto* widget = dynamic_cast<Widget*>(child))
            if (Widget* copy = widget->clone())
                addChild(copy);
}

void Widget::copyProperties(Widget* model) {
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->_contentSize);
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    _touchEventCallback = model->_touchEventCallback;
    _touchEventListener = model->_touchEventListener;
    _touchEventSelector = model->_touchEventSelector;
    _clickEventListener = model->_clickEventListener;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;
    copySpecialProperties(model);
    for (auto& entry : model->_layoutParameterDictionary)
        setLayoutParameter(entry.second->clone());
    // The copies went in by type order: keep the model's current one.
    if (!model->_layoutParameterDictionary.empty())
        _layoutParameterType = model->_layoutParameterType;
}

} // namespace ui
} // namespace kite2d
