/*
 * Implements a container widget that arranges its children, draws an optional colour and image
 * behind them, and can clip them to its own box. Changes to children, size or layout type mark the
 * layout dirty, and visit runs doLayout before drawing. It then uses the plain widget visit or one
 * of two clipping visits, which queue render commands around those of the children. Background
 * nodes are protected children, while the stencil shape is in no child list and has to be entered,
 * exited and released by hand. Background settings are stored even without a node and applied once
 * one is made.
 */
#include "kite/ui/Layout.h"

#include "kite/2d/DrawNode.h"
#include "kite/2d/LayerColor.h"
#include "kite/2d/LayerGradient.h"
#include "kite/base/Director.h"
#include "kite/base/ObjectFactory.h"
#include "kite/platform/GLView.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/StencilStateManager.h"
#include "kite/ui/LayoutComponent.h"
#include "kite/ui/HeldRef.h"
#include "kite/ui/LayoutParameter.h"
#include "kite/ui/Scale9Sprite.h"

#include <new>

namespace kite2d {
namespace ui {

namespace {

Ref* createLayoutObject() { return Layout::create(); }
const ObjectFactory::TInfo kLayoutType("Layout", &createLayoutObject);
// Programs that use layouts get percentage sizes and positions on widgets.
const bool kComponentInstalled = (LayoutComponent::installFactory(), true);

} // namespace

// Returns null when the allocation or init fails; deleting a null pointer on that path does
// nothing. The result is autoreleased, so a caller that keeps it must retain it or add it to a
// parent.
Layout* Layout::create() {
    Layout* layout = new (std::nothrow) Layout();
    if (layout && layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

Layout::Layout() : _stencilStateManager(new StencilStateManager()) {}

// Balances the retain in setClippingEnabled for a layout that is destroyed with stencil clipping
// still on.
Layout::~Layout() {
    if (_clippingStencil) {
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

bool Layout::init() {
    if (!Widget::init())
        return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // Default rule for passing the focus on: findNearestChildWidgetIndex picks the child from the
    // direction and the widget given as base.
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) {
        return findNearestChildWidgetIndex(direction, base);
    };
    return true;
}

// ---- children

void Layout::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getTag()); }

void Layout::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->getTag()); }

// Prepares the child before it joins: a widget gets the kind of layout parameter the current type
// needs, and the child's global z order is replaced by the layout's. Arranging is left to the next
// doLayout.
void Layout::addChild(Node* child, int localZOrder, int tag) {
    if (child == nullptr)
        return;
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyTheLayoutParameterLackToChild(widget);
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child == nullptr)
        return;
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyTheLayoutParameterLackToChild(widget);
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
    if (child == nullptr)
        return;
    // A parameter of the right kind is kept with its settings, and one of another kind is replaced
    // by a new default. A child with relative settings that joins a VERTICAL layout therefore gets
    // fresh linear ones.
    LayoutParameter* parameter = child->getLayoutParameter();
    switch (_layoutType) {
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        if (parameter == nullptr || parameter->getLayoutType() != LayoutParameter::Type::LINEAR)
            child->setLayoutParameter(LinearLayoutParameter::create());
        break;
    case Type::RELATIVE:
        if (parameter == nullptr || parameter->getLayoutType() != LayoutParameter::Type::RELATIVE)
            child->setLayoutParameter(RelativeLayoutParameter::create());
        break;
    // No manager runs for this type, so whatever parameter the child has may stay.
    case Type::ABSOLUTE: break;
    }
}

void Layout::setGlobalZOrder(float globalZOrder) {
    Widget::setGlobalZOrder(globalZOrder);
    // The stencil is not a child, so the loop below would miss it.
    if (_clippingStencil)
        _clippingStencil->setGlobalZOrder(globalZOrder);
    for (Node* child : getChildren())
        child->setGlobalZOrder(globalZOrder);
}

void Layout::setCameraMask(unsigned short mask, bool applyChildren) {
    Widget::setCameraMask(mask, applyChildren);
    if (_clippingStencil)
        _clippingStencil->setCameraMask(mask, applyChildren);
}

void Layout::onEnter() {
    Widget::onEnter();
    // Forwarded by hand, because entering the children does not reach the stencil.
    if (_clippingStencil)
        _clippingStencil->onEnter();
    // The layout may have come under another parent or transform, so the arrangement and the
    // clipping rectangle are both worked out again.
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (_clippingStencil)
        _clippingStencil->onExit();
}

// ---- layout

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    // Children added under the old type may carry the wrong kind of parameter for the new one.
    for (Node* child : getChildren())
        if (auto* widget = dynamic_cast<Widget*>(child))
            supplyTheLayoutParameterLackToChild(widget);
    _doLayoutDirty = true;
}

void Layout::forceDoLayout() {
    // The request comes first, as doLayout returns at once when nothing is marked dirty.
    requestDoLayout();
    doLayout();
}

void Layout::doLayout() {
    if (!_doLayoutDirty)
        return;
    Held hold(this); // a position setter may run code that drops this layout
    sortAllChildren();
    // Null for ABSOLUTE: the children stay where they were put, and the pass ends with clearing
    // the flag.
    if (LayoutManager* manager = createLayoutManager()) {
        // A reference of our own keeps the manager alive while the setters it calls run other
        // code.
        manager->retain();
        manager->doLayout(this);
        manager->release();
    }
    // Cleared after the pass, because size changes made during it may set the flag again, and that
    // would cause another pass in the next frame.
    _doLayoutDirty = false;
}

LayoutManager* Layout::createLayoutManager() {
    switch (_layoutType) {
    case Type::VERTICAL: return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL: return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE: return RelativeLayoutManager::create();
    case Type::ABSOLUTE: break;
    }
    return nullptr;
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    setStencilClippingSize(_contentSize);
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    if (_backGroundImage) {
        _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
        // A nine-slice image stretches to the layout. A simple one keeps its texture size and is
        // just centred, at (100, 50) in a layout of 200 by 100.
        _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
    }
    if (_colorRender)
        _colorRender->setContentSize(_contentSize);
    if (_gradientRender)
        _gradientRender->setContentSize(_contentSize);
}

// ---- background

void Layout::addBackGroundImage() {
    _backGroundImage = Scale9Sprite::create();
    if (_backGroundImage == nullptr)
        return;
    _backGroundImage->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    // Z order -1 puts the image over the colour layers, which use -2, and under the layout's own
    // drawing and its protected children from 0 up.
    addProtectedChild(_backGroundImage, -1, -1);
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
    // An empty name leaves the present image alone; removeBackGroundImage is the way to drop it.
    if (fileName.empty())
        return;
    if (_backGroundImage == nullptr) {
        addBackGroundImage();
        if (_backGroundImage == nullptr)
            return;
    }
    _backGroundImage->setRenderingType(_backGroundScale9Enabled ? Scale9Sprite::RenderingType::SLICE
                                                                : Scale9Sprite::RenderingType::SIMPLE);
    _backGroundImageFileName = fileName;
    _bgImageTexType = texType;
    if (texType == TextureResType::PLIST)
        _backGroundImage->initWithSpriteFrameName(fileName);
    else
        _backGroundImage->initWithFile(fileName);
    // Read right after loading and before setPreferredSize is applied: this is the size a simple
    // image returns to when nine-slice is turned off.
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
    // Colour and opacity may have been chosen before there was an image; they take effect here.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (_backGroundScale9Enabled == enabled)
        return;
    _backGroundScale9Enabled = enabled;
    if (_backGroundImage == nullptr) {
        addBackGroundImage();
        // The flag is already set, so the image loads with the right rendering type. With no file
        // name stored, this returns early and the sprite stays empty until an image is set.
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
        if (_backGroundImage == nullptr)
            return;
    }
    _backGroundImage->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                               : Scale9Sprite::RenderingType::SIMPLE);
    _backGroundImage->setPreferredSize(enabled ? _contentSize : _backGroundImageTextureSize);
    // Insets given while nine-slice was off were merely stored; they are applied now.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage)
        _backGroundImage->setCapInsets(capInsets);
}

void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (_colorType == type)
        return;
    switch (_colorType) {
    case BackGroundColorType::NONE:
    case BackGroundColorType::SOLID:
    case BackGroundColorType::GRADIENT:
        // Whatever was there goes: only the new type's layer stays.
        if (_colorRender) {
            // The pointer is cleared along with the removal, so that the colour setters do not
            // touch a layer that may be gone.
            removeProtectedChild(_colorRender, true);
            _colorRender = nullptr;
        }
        if (_gradientRender) {
            removeProtectedChild(_gradientRender, true);
            _gradientRender = nullptr;
        }
        break;
    }
    _colorType = type;
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        // A new layer starts from the stored size, opacity and colour, which may have been set
        // while another type was active.
        _colorRender = LayerColor::create();
        if (_colorRender) {
            _colorRender->setContentSize(_contentSize);
            _colorRender->setOpacity(_cOpacity);
            _colorRender->setColor(_cColor);
            addProtectedChild(_colorRender, -2, -1);
        }
        break;
    case BackGroundColorType::GRADIENT:
        _gradientRender = LayerGradient::create();
        if (_gradientRender) {
            _gradientRender->setContentSize(_contentSize);
            _gradientRender->setOpacity(_cOpacity);
            _gradientRender->setStartColor(_gStartColor);
            _gradientRender->setEndColor(_gEndColor);
            _gradientRender->setVector(_alongVector);
            addProtectedChild(_gradientRender, -2, -1);
        }
        break;
    case BackGroundColorType::NONE: break;
    }
}

void Layout::setBackGroundColor(const Color3B& color) {
    _cColor = color;
    if (_colorRender)
        _colorRender->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _gStartColor = startColor;
    _gEndColor = endColor;
    if (_gradientRender) {
        _gradientRender->setStartColor(startColor);
        _gradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    // One value serves both types, so a switch from solid to gradient keeps the opacity.
    _cOpacity = opacity;
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        if (_colorRender)
            _colorRender->setOpacity(opacity);
        break;
    case BackGroundColorType::GRADIENT:
        if (_gradientRender)
            _gradientRender->setOpacity(opacity);
        break;
    case BackGroundColorType::NONE: break;
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    _alongVector = vector;
    if (_gradientRender)
        _gradientRender->setVector(vector);
}

void Layout::setBackGroundImageColor(const Color3B& color) {
    _backGroundImageColor = color;
    if (_backGroundImage)
        _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity) {
    _backGroundImageOpacity = opacity;
    if (_backGroundImage)
        _backGroundImage->setOpacity(opacity);
}

void Layout::removeBackGroundImage() {
    if (_backGroundImage == nullptr)
        return;
    removeProtectedChild(_backGroundImage, true);
    _backGroundImage = nullptr;
    // With the name cleared, turning nine-slice on later does not load the old picture again.
    // Colour, opacity and the nine-slice flag stay for the next image.
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

// ---- clipping

void Layout::setClippingEnabled(bool enabled) {
    if (_clippingEnabled == enabled)
        return;
    _clippingEnabled = enabled;
    // Scissor clipping needs no node of its own; visit just looks at the flag.
    if (_clippingType != ClippingType::STENCIL)
        return;
    if (enabled) {
        _clippingStencil = DrawNode::create(2.0f);
        if (_clippingStencil == nullptr)
            return;
        _clippingStencil->setGlobalZOrder(_globalZOrder);
        // A layout that is already running has had its onEnter, so the new node needs the call
        // here.
        if (_running)
            _clippingStencil->onEnter();
        // The layout's own reference, given back when clipping is turned off or in the destructor.
        _clippingStencil->retain();
        setStencilClippingSize(_contentSize);
    } else if (_clippingStencil) {
        if (_running)
            _clippingStencil->onExit();
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

void Layout::setClippingType(ClippingType type) {
    if (type == _clippingType)
        return;
    // Off under the old type, then on under the new one, so that the stencil node is freed or made
    // as needed. From SCISSOR to STENCIL with clipping on, the second call creates it.
    const bool enabled = isClippingEnabled();
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(enabled);
}

void Layout::setStencilClippingSize(const Size& size) {
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || _clippingStencil == nullptr)
        return;
    const Vec2 rect[4] = {Vec2::ZERO, Vec2(size.width, 0.0f), Vec2(size.width, size.height), Vec2(0.0f, size.height)};
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    // Polygons add up in a draw node. Without the clear, a layout shrunk from 200 to 100 wide
    // would still be masked by the old, wider shape.
    _clippingStencil->clear();
    _clippingStencil->drawPolygon(rect, 4, green, 0.0f, green);
}

// The layout's box in world coordinates, cut to the rectangle of a clipping layout above it. The
// result is cached until a new size, entering the scene or a changed transform above marks it
// dirty.
const Rect& Layout::getClippingRect() {
    if (!_clippingRectDirty)
        return _clippingRect;
    const Vec2 worldPos = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    // The terms a and d are the x and y scale as long as nothing is rotated, which suits a scissor
    // box, as that is always axis-aligned.
    const float scissorWidth = _contentSize.width * t.a;
    const float scissorHeight = _contentSize.height * t.d;

    if (_clippingParent == nullptr) {
        // The walk goes up through layouts and ends at the first ancestor that is not one. A
        // clipping parent that was found is remembered, so later calls skip the walk.
        for (Node* parent = getParent(); parent; parent = parent->getParent()) {
            auto* layout = dynamic_cast<Layout*>(parent);
            if (layout == nullptr)
                break;
            if (layout->isClippingEnabled()) {
                _clippingParent = layout;
                break;
            }
        }
    }

    float finalX = worldPos.x - scissorWidth * _anchorPoint.x;
    float finalY = worldPos.y - scissorHeight * _anchorPoint.y;
    float finalWidth = scissorWidth;
    float finalHeight = scissorHeight;
    if (_clippingParent) {
        // Recursive: the parent has already cut its rectangle to its own clipping parent, so one
        // step here covers the whole chain.
        const Rect parentRect = _clippingParent->getClippingRect();
        const float leftOffset = worldPos.x - parentRect.origin.x;
        // Past the left edge, the start moves and the width shrinks by the overhang. With a parent
        // from 0 to 100 and a box 50 wide at -20, the offset is -20, so x becomes 0 and the width
        // 30.
        if (leftOffset < 0.0f) {
            finalX = parentRect.origin.x;
            finalWidth += leftOffset;
        }
        const float rightOffset = (worldPos.x + scissorWidth) - (parentRect.origin.x + parentRect.size.width);
        // Past the right edge just the width shrinks: the same box at 80 ends at 130, which is 30
        // too far, and keeps 20.
        if (rightOffset > 0.0f)
            finalWidth -= rightOffset;
        // World y grows upwards, so an overhang at the top costs height alone, while one at the
        // bottom also moves the origin.
        const float topOffset = (worldPos.y + scissorHeight) - (parentRect.origin.y + parentRect.size.height);
        if (topOffset > 0.0f)
            finalHeight -= topOffset;
        const float bottomOffset = worldPos.y - parentRect.origin.y;
        if (bottomOffset < 0.0f) {
            finalY = parentRect.origin.y;
            finalHeight += bottomOffset;
        }
    }
    // A box wholly outside its clipping parent (or a negative scale) has
    // nothing to show: never hand glScissor a negative size.
    if (!(finalWidth > 0.0f))
        finalWidth = 0.0f;
    // The negated test turns a NaN into 0 as well, which a plain "less than zero" would let
    // through.
    if (!(finalHeight > 0.0f))
        finalHeight = 0.0f;
    _clippingRect = Rect(finalX, finalY, finalWidth, finalHeight);
    _clippingRectDirty = false;
    return _clippingRect;
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden layout keeps its dirty flag and is arranged when it is next visited while visible.
    if (!_visible)
        return;
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    switch (_clippingType) {
    case ClippingType::STENCIL: stencilClippingVisit(renderer, parentTransform, parentFlags); break;
    case ClippingType::SCISSOR: scissorClippingVisit(renderer, parentTransform, parentFlags); break;
    }
}

// Queues onBeforeVisit, the mask shape, onAfterDrawStencil, the contents and onAfterVisit, in that
// order. Nothing is drawn yet, so the commands are members, which are still there when the queue
// runs.
void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || renderer == nullptr || _clippingStencil == nullptr)
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_director) {
        _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    }

    // A group of its own keeps the sequence together, so that commands from nodes outside it are
    // not sorted in between and caught by this mask.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    StencilStateManager* stencil = _stencilStateManager.get();
    _beforeVisitCmdStencil.init(_globalZOrder);
    // Captures a manager that the layout owns, so the layout has to outlive the drawing of the
    // queue.
    _beforeVisitCmdStencil.func = [stencil] { stencil->onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmdStencil);

    _clippingStencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [stencil] { stencil->onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    sortAllChildren();
    sortAllProtectedChildren();
    // By index: a child's visit may change either list.
    size_t i = 0;
    // Children with a negative z order come first, under even the background nodes. The index
    // stops at the first one from 0 up, and the last loop carries on from there.
    for (; i < _children.size(); ++i) {
        Node* child = _children[i];
        if (child == nullptr || child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    ptrdiff_t j = 0;
    for (; j < _protectedChildren.size(); ++j) {
        Node* child = _protectedChildren.at(j);
        if (child == nullptr || child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisitableByVisitingCamera())
        draw(renderer, _modelViewTransform, flags);
    // Here the two lists change places: the remaining protected children come first, so that
    // ordinary children end up on top of them.
    for (; j < _protectedChildren.size(); ++j)
        if (Node* child = _protectedChildren.at(j))
            child->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i)
        if (Node* child = _children[i])
            child->visit(renderer, _modelViewTransform, flags);

    // Queued before popGroup, so that it still lands in the group, after the contents.
    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [stencil] { stencil->onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmdStencil);

    renderer->popGroup();
    if (_director)
        _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (renderer == nullptr)
        return;
    // A transform above has changed, which moves the world rectangle even though the layout's own
    // size is the same.
    if (parentFlags & FLAGS_DIRTY_MASK)
        _clippingRectDirty = true;
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);

    // Named by class, the call goes past Layout::visit; a virtual call would come straight back
    // here.
    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

// Render thread (the kite thread, while the queue is drawn).
void Layout::onBeforeVisitScissor() {
    GLView* view = _director ? _director->getOpenGLView() : nullptr;
    if (view == nullptr)
        return;
    // Read before the test is switched on, because onAfterVisitScissor uses it to tell a nested
    // clip from an outermost one.
    _scissorOldState = view->isScissorEnabled();
    if (!_scissorOldState)
        glEnable(GL_SCISSOR_TEST);
    const Rect clippingRect = getClippingRect();
    // Saved so that a layout clipped inside another can put the outer rectangle back.
    _clippingOldRect = view->getScissorRect();
    if (!_clippingOldRect.equals(clippingRect))
        view->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                                 clippingRect.size.height);
}

void Layout::onAfterVisitScissor() {
    GLView* view = _director ? _director->getOpenGLView() : nullptr;
    if (view == nullptr)
        return;
    // When an outer clip was active, its rectangle comes back if it differed from ours, and the
    // test stays on. Otherwise this layout turned the test on and now turns it off.
    if (_scissorOldState) {
        if (!_clippingOldRect.equals(_clippingRect))
            view->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y, _clippingOldRect.size.width,
                                     _clippingOldRect.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// ---- cloning

Widget* Layout::createCloneInstance() { return Layout::create(); }

void Layout::copySpecialProperties(Widget* widget) {
    auto* layout = dynamic_cast<Layout*>(widget);
    if (layout == nullptr)
        return;
    // Copying goes through the setters, so that the nodes a setting needs are created in the clone
    // as well. The nine-slice flag precedes the image, which takes its rendering type from it.
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    setBackGroundColorType(layout->_colorType);
    setBackGroundColor(layout->_cColor);
    setBackGroundColor(layout->_gStartColor, layout->_gEndColor);
    setBackGroundColorOpacity(layout->_cOpacity);
    setBackGroundColorVector(layout->_alongVector);
    setLayoutType(layout->_layoutType);
    // Clipping is enabled under the clone's present type first. If the copied type differs,
    // setClippingType turns it off and on again, which leaves the right node behind.
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
    _isInterceptTouch = layout->_isInterceptTouch;
}

} // namespace ui
} // namespace kite2d
