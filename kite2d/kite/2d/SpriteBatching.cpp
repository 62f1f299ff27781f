// What a sprite does for a SpriteBatchNode: batch mode, the dirty marks its
// transform setters spread, its children in the batch node's atlas, and the
// atlas quad updateTransform recomputes.
#include "kite/2d/Sprite.h"

#include "kite/2d/SpriteBatchNode.h"
#include "kite/base/Log.h"
#include "kite/renderer/TextureAtlas.h"

#include <algorithm>

namespace kite2d {

void Sprite::setBatchNode(SpriteBatchNode* spriteBatchNode) {
    _batchNode = spriteBatchNode;
    if (spriteBatchNode == nullptr) {
        freeSlice9Arrays();
        _renderMode = RenderMode::QUAD;
        _atlasIndex = INDEX_NOT_INITIALIZED;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        _quad.bl.vertices = Vec3(x1, y1, 0.0f);
        _quad.br.vertices = Vec3(x2, y1, 0.0f);
        _quad.tl.vertices = Vec3(x1, y2, 0.0f);
        _quad.tr.vertices = Vec3(x2, y2, 0.0f);
        _polyInfo.setQuad(&_quad);
    } else {
        freeSlice9Arrays();
        _renderMode = RenderMode::QUAD_BATCHNODE;
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = spriteBatchNode->getTextureAtlas();
        _polyInfo.setQuad(&_quad);
    }
}

// ---- transform setters

void Sprite::markBatchDirtyAfterTransformChange() {
    if (_recursiveDirty)
        return;
    _recursiveDirty = true;
    setDirty(true);
    if (!_children.empty())
        setDirtyRecursively(true);
}

void Sprite::setDirtyRecursively(bool value) {
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children)
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            sprite->setDirtyRecursively(true);
}

void Sprite::setScaleX(float scaleX) {
    Node::setScaleX(scaleX);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setScaleY(float scaleY) {
    Node::setScaleY(scaleY);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setScale(float scale) {
    Node::setScale(scale);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setScale(float scaleX, float scaleY) {
    Node::setScale(scaleX, scaleY);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setPosition(const Vec2& position) {
    Node::setPosition(position);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setPositionZ(float positionZ) {
    Node::setPositionZ(positionZ);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setSkewX(float skewX) {
    Node::setSkewX(skewX);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setSkewY(float skewY) {
    Node::setSkewY(skewY);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setVisible(bool visible) {
    Node::setVisible(visible);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setRotation(float rotation) {
    Node::setRotation(rotation);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setRotationSkewX(float rotationX) {
    Node::setRotationSkewX(rotationX);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setRotationSkewY(float rotationY) {
    Node::setRotationSkewY(rotationY);
    markBatchDirtyAfterTransformChange();
}

void Sprite::setIgnoreAnchorPointForPosition(bool ignore) { Node::setIgnoreAnchorPointForPosition(ignore); }

// ---- children

bool Sprite::acceptBatchChild(Node* child) const {
    // Refused before the atlas is touched: the node would refuse it later,
    // leaving a quad nobody owns.
    if (dynamic_cast<Sprite*>(child) == nullptr) {
        log("Sprite::addChild: a batched sprite takes only sprites as children");
        return false;
    }
    if (child->getParent() != nullptr || child == this) {
        log("Sprite::addChild: a child with a parent, or the sprite itself, is refused");
        return false;
    }
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (ancestor == child) {
            log("Sprite::addChild: one of its ancestors is refused");
            return false;
        }
    }
    return true;
}

void Sprite::addChild(Node* child, int localZOrder, int tag) {
    if (child == nullptr)
        return;
    if (_batchNode) {
        if (!acceptBatchChild(child) || !_batchNode->appendChild(static_cast<Sprite*>(child)))
            return;
        if (!_reorderChildDirty)
            setReorderChildDirtyRecursively();
    }
    Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child == nullptr)
        return;
    if (_batchNode) {
        if (!acceptBatchChild(child) || !_batchNode->appendChild(static_cast<Sprite*>(child)))
            return;
        if (!_reorderChildDirty)
            setReorderChildDirtyRecursively();
    }
    Node::addChild(child, localZOrder, name);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    if (child == nullptr || std::find(_children.begin(), _children.end(), child) == _children.end())
        return;
    if (_batchNode)
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            _batchNode->removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (_batchNode)
        for (Node* child : _children)
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                _batchNode->removeSpriteFromAtlas(sprite);
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr)
        return;
    if (_batchNode && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::setReorderChildDirtyRecursively() {
    if (_reorderChildDirty)
        return;
    _reorderChildDirty = true;
    for (Node* node = _parent; node && node != _batchNode; node = node->getParent()) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (sprite == nullptr)
            break;
        sprite->setReorderChildDirtyRecursively();
    }
}

void Sprite::sortAllChildren() {
    if (!_reorderChildDirty)
        return;
    Node::sortAllChildren();
    if (_batchNode)
        for (Node* child : _children)
            if (child)
                child->sortAllChildren();
    _reorderChildDirty = false;
}

// ---- the atlas quad

void Sprite::updateTransform() {
    if (isDirty()) {
        auto* parentSprite = _parent != _batchNode ? dynamic_cast<Sprite*>(_parent) : nullptr;
        if (!_visible || (parentSprite && parentSprite->_shouldBeHidden)) {
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3(0.0f, 0.0f, 0.0f);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (parentSprite == nullptr)
                _transformToBatch = getNodeToParentTransform();
            else
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();

            const float x1 = _offsetPosition.x;
            const float y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width;
            const float y2 = y1 + _rect.size.height;
            const float* m = _transformToBatch.m;
            const float a = m[0];
            const float b = m[1];
            const float c = -m[4];
            const float d = m[5];
            const float tx = m[12];
            const float ty = m[13];
            const float z = _positionZ;
            _quad.bl.vertices = Vec3(x1 * a - y1 * c + tx, x1 * b + y1 * d + ty, z);
            _quad.br.vertices = Vec3(x2 * a - y1 * c + tx, x2 * b + y1 * d + ty, z);
            _quad.tr.vertices = Vec3(x2 * a - y2 * c + tx, x2 * b + y2 * d + ty, z);
            _quad.tl.vertices = Vec3(x1 * a - y2 * c + tx, x1 * b + y2 * d + ty, z);
            setTextureCoords(_rect);
        }
        if (_textureAtlas && _atlasIndex != INDEX_NOT_INITIALIZED)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

} // namespace kite2d
