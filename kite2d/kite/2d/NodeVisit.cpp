// The visit: model-view transforms, the matrix stack and drawing order.
#include "kite/2d/Node.h"

#include "kite/2d/Camera.h"
#include "kite/base/Director.h"
#include "osa/KiteThread.h"

namespace kite2d {

void Node::setVisible(bool visible) {
    assertOnKiteThread();
    if (visible == _visible)
        return;
    _visible = visible;
    if (_visible)
        markTransformDirty();
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    _cameraMask = mask;
    if (applyChildren)
        for (Node* child : _children)
            if (child)
                child->setCameraMask(mask, applyChildren);
}

bool Node::isVisitableByVisitingCamera() const {
    const Camera* camera = Camera::getVisitingCamera();
    return camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
}

Mat4 Node::transform(const Mat4& parentTransform) {
    Mat4 modelView = parentTransform;
    modelView.multiply(getNodeToParentTransform());
    return modelView;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // Without a parent there is no size to take a fraction of: the node keeps
    // the position it has.
    if (_usingNormalizedPosition && _parent && ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        const Size& size = _parent->getContentSize();
        _position.x = _normalizedPosition.x * size.width;
        _position.y = _normalizedPosition.y * size.height;
        markTransformDirty();
        _normalizedPositionDirty = false;
    }

    // A node hidden from this camera keeps its dirty state for the camera
    // that sees it.
    if (!isVisitableByVisitingCamera())
        return parentFlags;

    uint32_t flags = parentFlags;
    flags |= _transformUpdated ? FLAGS_TRANSFORM_DIRTY : 0;
    flags |= _contentSizeDirty ? FLAGS_CONTENT_SIZE_DIRTY : 0;
    if (flags & FLAGS_DIRTY_MASK)
        _modelViewTransform = transform(parentTransform);
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible)
        return;

    // Transforms and the matrix stack are the work of drawn frames only; an
    // undrawn frame draws with the transforms of the last drawn one.
    const bool drawnFrame = isDirectorDrawingFrame();
    uint32_t flags = 0;
    bool visibleByCamera = true;
    if (drawnFrame) {
        flags = processParentFlags(parentTransform, parentFlags);
        _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
        visibleByCamera = isVisitableByVisitingCamera();
    }

    if (!_children.empty()) {
        sortAllChildren();
        // By index: a draw or a child's visit may change this list.
        size_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children[i];
            if (child == nullptr || child->_localZOrder >= 0)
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

    // Popped only when pushed above, so the stack stays balanced.
    if (drawnFrame)
        _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Node::visit() {
    if (_director == nullptr)
        return;
    visit(_director->getRenderer(), _director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW),
          FLAGS_TRANSFORM_DIRTY);
}

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

void Node::draw() {
    if (_director == nullptr)
        return;
    draw(_director->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

} // namespace kite2d
