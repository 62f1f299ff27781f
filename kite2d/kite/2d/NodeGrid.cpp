#include "kite/2d/NodeGrid.h"

#include "kite/2d/NodeGridEffect.h"
#include "kite/base/Director.h"
#include "kite/renderer/Renderer.h"

#include <new>

namespace kite2d {

NodeGrid::NodeGrid() {
    _gridBeginCommand.func = [this] { onGridBeginDraw(); };
    _gridEndCommand.func = [this] { onGridEndDraw(); };
}

NodeGrid::~NodeGrid() {
    if (_nodeGrid)
        _nodeGrid->release();
    if (_gridTarget)
        _gridTarget->release();
}

NodeGrid* NodeGrid::create() {
    NodeGrid* node = new (std::nothrow) NodeGrid();
    if (node == nullptr)
        return nullptr;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

NodeGrid* NodeGrid::create(const Rect& rect) {
    NodeGrid* node = create();
    if (node)
        node->setGridRect(rect);
    return node;
}

void NodeGrid::setTarget(Node* target) {
    // Retained first: the new target may be held only by the old one.
    if (target)
        target->retain();
    if (_gridTarget)
        _gridTarget->release();
    _gridTarget = target;
}

void NodeGrid::setGrid(NodeGridEffect* grid) {
    if (grid)
        grid->retain();
    if (_nodeGrid)
        _nodeGrid->release();
    _nodeGrid = grid;
}

void NodeGrid::onGridBeginDraw() {
    if (_nodeGrid && _nodeGrid->isActive())
        _nodeGrid->beforeDraw();
}

void NodeGrid::onGridEndDraw() {
    if (_nodeGrid && _nodeGrid->isActive())
        _nodeGrid->afterDraw(this);
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible)
        return;

    // Only the transform bit: the content size and the normalized position
    // of the plain visit do not apply here.
    const bool dirty = (parentFlags & FLAGS_TRANSFORM_DIRTY) || _transformUpdated;
    if (dirty)
        _modelViewTransform = transform(parentTransform);
    _transformUpdated = false;
    const uint32_t flags = dirty ? FLAGS_TRANSFORM_DIRTY : 0;

    // Everything below goes into the group's own queue.
    if (renderer) {
        _groupCommand.init(_globalZOrder);
        renderer->addCommand(&_groupCommand);
        renderer->pushGroup(_groupCommand.getRenderQueueID());
    }

    if (_director) {
        _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    }

    // Decided once: the grid (or its activity) may change during the visit,
    // and the projection must be restored exactly when it was switched.
    const bool gridActive = _nodeGrid && _nodeGrid->isActive();
    Director::Projection savedProjection = Director::Projection::DEFAULT;
    if (gridActive) {
        if (_director)
            savedProjection = _director->getProjection();
        _nodeGrid->set2DProjection();
    }

    _gridBeginCommand.init(_globalZOrder);
    if (renderer)
        renderer->addCommand(&_gridBeginCommand);

    if (_gridTarget)
        _gridTarget->visit(renderer, _modelViewTransform, flags);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        // By index: a draw or a child's visit may change this list.
        size_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children[i];
            if (child == nullptr || child->getLocalZOrder() >= 0)
                break;
            child->visit(renderer, _modelViewTransform, flags);
        }
        if (visibleByCamera)
            draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i)
            if (Node* child = _children[i])
                child->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }

    if (gridActive && _director)
        _director->setProjection(savedProjection);

    _gridEndCommand.init(_globalZOrder);
    if (renderer) {
        renderer->addCommand(&_gridEndCommand);
        renderer->popGroup();
    }

    if (_director)
        _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

} // namespace kite2d
