/*
 * Draws a tree of sprites that share one texture as a single batch command, each sprite owning one
 * quad in a texture atlas. Adding a sprite appends it and its sprite descendants to the atlas and
 * to _batchedSprites; a sprite's atlas index is meant to be its position in both, so code that
 * moves one must move the other and update the index. Sorting is deferred: sortAllChildren
 * reorders quads to match the z order when _reorderChildDirty is set. A visit sorts first, then
 * draw lets dirty sprites refresh their atlas quads and queues the command.
 */
#include "kite/2d/SpriteBatchNode.h"

#include "kite/2d/Sprite.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/base/StringUtils.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureAtlas.h"
#include "kite/renderer/TextureCache.h"

#include <algorithm>
#include <new>

namespace kite2d {

SpriteBatchNode::SpriteBatchNode() = default;

// The node holds one reference to its atlas, taken in initWithTexture or setTextureAtlas, and
// gives it up here.
SpriteBatchNode::~SpriteBatchNode() {
    if (_textureAtlas)
        _textureAtlas->release();
    _textureAtlas = nullptr;
}

// A node that fails its init has not been autoreleased yet, so it is deleted directly; delete also
// accepts the null left by a failed allocation.
SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity) {
    auto* batchNode = new (std::nothrow) SpriteBatchNode();
    if (batchNode && batchNode->initWithTexture(texture, capacity)) {
        batchNode->autorelease();
        return batchNode;
    }
    delete batchNode;
    return nullptr;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity) {
    auto* batchNode = new (std::nothrow) SpriteBatchNode();
    if (batchNode && batchNode->initWithFile(fileImage, capacity)) {
        batchNode->autorelease();
        return batchNode;
    }
    delete batchNode;
    return nullptr;
}

// Starts with an empty texture so that an atlas exists: setTexture does nothing without one. The
// capacity of 0 selects DEFAULT_CAPACITY.
bool SpriteBatchNode::init() {
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr)
        return false;
    texture->autorelease();
    return initWithTexture(texture, 0);
}

// Without a director or a texture cache the texture is null, which initWithTexture refuses, so the
// failure reaches the caller as false.
bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity) {
    TextureCache* cache = _director ? _director->getTextureCache() : nullptr;
    return initWithTexture(cache ? cache->addImage(fileImage) : nullptr, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity) {
    if (texture == nullptr)
        return false;
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Zero and negative capacities both fall back to the default, so the atlas is never asked for
    // an empty buffer.
    const ssize_t quads = capacity > 0 ? capacity : DEFAULT_CAPACITY;
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas == nullptr || !atlas->initWithTexture(texture, quads)) {
        if (atlas)
            atlas->release();
        return false;
    }
    // The old atlas is released only once the new one has been initialised, so a failed second
    // init keeps the old one. The new atlas already carries the reference from its creation and
    // needs no retain.
    if (_textureAtlas)
        _textureAtlas->release();
    _textureAtlas = atlas;
    // Must follow the assignment above, because updateBlendFunc reads the texture through
    // _textureAtlas.
    updateBlendFunc();
    _children.reserve(static_cast<size_t>(quads));
    _batchedSprites.reserve(static_cast<size_t>(quads));
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, texture));
    return true;
}

std::string SpriteBatchNode::getDescription() const {
    return StringUtils::format("<SpriteBatchNode | tag = %d>", _tag);
}

// ---- texture and blending

Texture2D* SpriteBatchNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

// Changes the texture inside the existing atlas; the quads and atlas indexes are not touched. The
// blend function is derived again, which replaces one set by hand.
void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (_textureAtlas == nullptr)
        return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

// The same atlas returns early; otherwise the new one is retained before the old one is released,
// which keeps the node at exactly one reference. Null is accepted and leaves the node without an
// atlas, a state the other methods test for.
void SpriteBatchNode::setTextureAtlas(TextureAtlas* textureAtlas) {
    if (textureAtlas == _textureAtlas)
        return;
    if (textureAtlas)
        textureAtlas->retain();
    if (_textureAtlas)
        _textureAtlas->release();
    _textureAtlas = textureAtlas;
}

// Keeps the blend function and the opacity mode in step: premultiplied texels need colours that
// are multiplied by the opacity as well. A missing texture counts as not premultiplied.
void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

// ---- capacity

void SpriteBatchNode::reserveCapacity(ssize_t newCapacity) {
    // Only ever grows the atlas; a smaller request is ignored.
    if (_textureAtlas && newCapacity > _textureAtlas->getCapacity())
        _textureAtlas->resizeCapacity(newCapacity);
}

// Grows by about a third: 29 quads become (29 * 4 + 4) / 3 = 40. The added 4 guarantees progress
// for tiny atlases, as 0 becomes 1 and 1 becomes 2. Callers loop or give up on the result, so it
// must be true only when room was really gained.
bool SpriteBatchNode::increaseAtlasCapacity() {
    if (_textureAtlas == nullptr)
        return false;
    const ssize_t capacity = _textureAtlas->getCapacity();
    _textureAtlas->resizeCapacity((capacity * 4 + 4) / 3);
    // A capped or failed resize leaves no more room than before.
    return _textureAtlas->getCapacity() > capacity;
}

// ---- children

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (child && sprite == nullptr) {
        log("SpriteBatchNode::addChild: children must be sprites");
        return;
    }
    // The parent is noted before the add, because afterwards a newly added child can't be told
    // from one that was already here. Appending the latter again would give it a second quad and a
    // second entry in _batchedSprites.
    const Node* parentBefore = child ? child->getParent() : nullptr;
    Node::addChild(child, localZOrder, tag);
    // Only a child the node took (it refuses some, with its own log line).
    if (sprite && sprite->getParent() == this && parentBefore != this)
        appendChild(sprite);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (child && sprite == nullptr) {
        log("SpriteBatchNode::addChild: children must be sprites");
        return;
    }
    const Node* parentBefore = child ? child->getParent() : nullptr;
    Node::addChild(child, localZOrder, name);
    if (sprite && sprite->getParent() == this && parentBefore != this)
        appendChild(sprite);
}

// Gives the sprite the next free index at the end of the atlas, then does the same for its sprite
// descendants, depth first. A parent therefore precedes even its children of negative z for now;
// the dirty flag makes the next sortAllChildren put them in drawing order. Returns false when this
// sprite gets no quad.
bool SpriteBatchNode::appendChild(Sprite* sprite) {
    if (sprite == nullptr || _textureAtlas == nullptr)
        return false;
    _reorderChildDirty = true;
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity()) {
        log("SpriteBatchNode: the atlas holds %zd quads and cannot grow; a sprite is refused",
            _textureAtlas->getCapacity());
        return false;
    }
    // The sprite enters batch mode before its quad is copied. Marking it dirty makes the next
    // updateTransform recompute the quad in the atlas, so the copy inserted below is only a
    // placeholder until then.
    sprite->setBatchNode(this);
    sprite->setDirty(true);

    _batchedSprites.push_back(sprite);
    // The index comes from the list and is used for the atlas too, which relies on both having the
    // same length before the append.
    const auto index = static_cast<ssize_t>(_batchedSprites.size() - 1);
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);

    // By index: appending does not change the sprite's own children.
    const auto& children = sprite->getChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (auto* child = dynamic_cast<Sprite*>(children[i]))
            appendChild(child);
    return true;
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    // Only direct children pass. Without the test, a sprite belonging to another parent would lose
    // its batch link and could take a quad out of this atlas.
    if (child == nullptr || std::find(_children.begin(), _children.end(), child) == _children.end())
        return;
    // The atlas is cleaned up first, while the child is certain to be alive; Node::removeChild may
    // drop its last reference.
    if (auto* sprite = dynamic_cast<Sprite*>(child))
        removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAtIndex(ssize_t index, bool doCleanup) {
    if (index < 0 || static_cast<size_t>(index) >= _children.size())
        return;
    removeChild(_children[static_cast<size_t>(index)], doCleanup);
}

// Takes the sprite and its sprite descendants out of the atlas and the list, leaving the node tree
// alone. Each removal closes the gap at once: with sprites at 0 to 3, removing the one at 1 turns
// indexes 2 and 3 into 1 and 2. The recursion then reads the children's indexes already corrected.
void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    if (sprite == nullptr)
        return;
    const auto found = std::find(_batchedSprites.begin(), _batchedSprites.end(), sprite);
    if (_textureAtlas && sprite->getAtlasIndex() >= 0 && sprite->getAtlasIndex() < _textureAtlas->getTotalQuads())
        _textureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    sprite->setBatchNode(nullptr);
    if (found != _batchedSprites.end()) {
        for (auto later = found + 1; later != _batchedSprites.end(); ++later)
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        _batchedSprites.erase(found);
    }
    const auto& children = sprite->getChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (auto* child = dynamic_cast<Sprite*>(children[i]))
            removeSpriteFromAtlas(child);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Goes through _batchedSprites rather than _children so that nested sprites leave batch mode
    // too, and does so before the Node lets go of the children.
    for (Sprite* sprite : _batchedSprites)
        sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _batchedSprites.clear();
    if (_textureAtlas)
        _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr || localZOrder == child->getLocalZOrder())
        return;
    Node::reorderChild(child, localZOrder);
}

// ---- labels and hand-placed quads

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index) {
    // Puts a quad at a chosen index without making the sprite a child or listing it in
    // _batchedSprites. Such a sprite is not reached by the sorting or by the transform update in
    // draw, so its quad is brought up to date here.
    if (sprite == nullptr || _textureAtlas == nullptr || index < 0) {
        log("SpriteBatchNode::insertQuadFromSprite: index %zd refused", index);
        return;
    }
    // An insert needs both the index inside the capacity and one free slot, and one growth step
    // may not be enough: for index 45 an atlas of 29 grows to 40 and then to 54.
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity()) {
            log("SpriteBatchNode: no room for a quad at index %zd", index);
            return;
        }
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

void SpriteBatchNode::updateQuadFromSprite(Sprite* sprite, ssize_t index) {
    if (sprite == nullptr || _textureAtlas == nullptr || index < 0) {
        log("SpriteBatchNode::updateQuadFromSprite: index %zd refused", index);
        return;
    }
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity()) {
            log("SpriteBatchNode: no room for a quad at index %zd", index);
            return;
        }
    }
    // Unlike insertQuadFromSprite, this adds no quad: the sprite is pointed at the slot, and being
    // dirty it writes its quad there in updateTransform.
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

// Here z serves as both the atlas index and the local z order. The child goes into _batchedSprites
// before the first sprite whose index is at least z: with indexes 0, 2 and 5, a z of 3 lands
// before the 5. A null child is ignored.
SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int aTag) {
    if (child == nullptr)
        return this;
    child->setAtlasIndex(z);
    auto at = std::find_if(_batchedSprites.begin(), _batchedSprites.end(),
                           [z](const Sprite* sprite) { return sprite->getAtlasIndex() >= z; });
    _batchedSprites.insert(at, child);
    // The base class is called explicitly, because this class's own addChild would append a quad.
    Node::addChild(child, z, aTag);
    reorderBatch(false);
    return this;
}

// ---- atlas indexes

ssize_t SpriteBatchNode::rebuildIndexInOrder(Node* parent, ssize_t index) {
    if (parent == nullptr)
        return index;
    const auto& children = parent->getChildren();
    for (Node* child : children)
        if (child && child->getLocalZOrder() < 0)
            index = rebuildIndexInOrder(child, index);
    if (parent != this)
        if (auto* sprite = dynamic_cast<Sprite*>(parent))
            sprite->setAtlasIndex(index++);
    for (Node* child : children)
        if (child && child->getLocalZOrder() >= 0)
            index = rebuildIndexInOrder(child, index);
    return index;
}

// Follows the last child down and returns the index of the sprite where the chain ends, either a
// childless one or one whose last child is not a sprite. The sprite must not be null.
ssize_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite) {
    const auto& children = sprite->getChildren();
    auto* last = children.empty() ? nullptr : dynamic_cast<Sprite*>(children.back());
    return last ? highestAtlasIndexInChild(last) : sprite->getAtlasIndex();
}

ssize_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite) {
    const auto& children = sprite->getChildren();
    auto* first = children.empty() ? nullptr : dynamic_cast<Sprite*>(children.front());
    return first ? lowestAtlasIndexInChild(first) : sprite->getAtlasIndex();
}

// Works out an index from the sprite's place among its siblings, which must already be in z order.
// An orphan gets 0.
ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int z) {
    Node* parent = sprite ? sprite->getParent() : nullptr;
    if (parent == nullptr)
        return 0;
    const auto& siblings = parent->getChildren();
    const auto at = std::find(siblings.begin(), siblings.end(), sprite);
    if (at == siblings.end())
        return 0;
    const auto i = at - siblings.begin();
    auto* previous = i > 0 ? dynamic_cast<Sprite*>(siblings[static_cast<size_t>(i - 1)]) : nullptr;

    if (parent == this)
        return i == 0 || previous == nullptr ? 0 : highestAtlasIndexInChild(previous) + 1;

    auto* parentSprite = dynamic_cast<Sprite*>(parent);
    if (parentSprite == nullptr)
        return 0;
    // The first child is placed relative to its parent. With the parent at 4, a negative z yields
    // 4, the slot the parent would move up from, and any other z yields 5.
    if (i == 0 || previous == nullptr)
        return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    // Siblings on the same side of the parent follow one another, so the sprite comes after the
    // previous one's subtree. Otherwise the previous sibling is drawn below the parent and this
    // one above it, which makes it the first after the parent.
    if ((previous->getLocalZOrder() < 0) == (z < 0))
        return highestAtlasIndexInChild(previous) + 1;
    return parentSprite->getAtlasIndex() + 1;
}

void SpriteBatchNode::sortAllChildren() {
    if (!_reorderChildDirty)
        return;
    // Every level has to be sorted before indexes are handed out, since updateAtlasIndex places a
    // sprite just before its first child of non-negative z.
    Node::sortAllChildren();
    for (Node* child : _children)
        if (child)
            child->sortAllChildren();
    ssize_t index = 0;
    for (Node* child : _children)
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            updateAtlasIndex(sprite, &index);
    _reorderChildDirty = false;
}

// Hands out consecutive indexes in drawing order and moves the quads to match. Starting at 4, a
// sprite with children at z -1 and 2 ends up at 5, between them at 4 and 6. currentIndex is shared
// by the whole recursion and always names the next slot to fill.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* currentIndex) {
    auto takeIndex = [this, currentIndex](Sprite* s) {
        // The old index is read before it is overwritten, as swap needs it to find the quad. A
        // sprite already in place costs no swap.
        const ssize_t old = s->getAtlasIndex();
        s->setAtlasIndex(*currentIndex);
        if (old != *currentIndex)
            swap(old, *currentIndex);
        ++*currentIndex;
    };
    const auto& children = sprite->getChildren();
    if (children.empty()) {
        takeIndex(sprite);
        return;
    }
    bool taken = false;
    if (children.front() && children.front()->getLocalZOrder() >= 0) {
        takeIndex(sprite);
        taken = true;
    }
    for (Node* child : children) {
        auto* childSprite = dynamic_cast<Sprite*>(child);
        if (childSprite == nullptr)
            continue;
        if (!taken && childSprite->getLocalZOrder() >= 0) {
            takeIndex(sprite);
            taken = true;
        }
        updateAtlasIndex(childSprite, currentIndex);
    }
    // All children had a negative z, or none of the others was a sprite, so the sprite is drawn
    // last.
    if (!taken)
        takeIndex(sprite);
}

void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex) {
    const auto batched = static_cast<ssize_t>(_batchedSprites.size());
    const ssize_t quads = _textureAtlas ? _textureAtlas->getTotalQuads() : 0;
    // Both indexes are used on the list and on the quad array, so they must lie within the two; a
    // refused swap moves nothing.
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= batched || newIndex >= batched || oldIndex >= quads ||
        newIndex >= quads) {
        log("SpriteBatchNode: atlas indexes %zd and %zd not swapped (%zd sprites, %zd quads)", oldIndex, newIndex,
            batched, quads);
        return;
    }
    V3F_C4B_T2F_Quad* atlasQuads = _textureAtlas->getQuads();
    std::swap(atlasQuads[oldIndex], atlasQuads[newIndex]);
    // Only the displaced sprite is renumbered, as takeIndex has already set the other's index. If
    // B at 1 must come before A at 0, B was given 0 by the caller, A gets 1 here, and then quads
    // and list entries trade places.
    _batchedSprites[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_batchedSprites[static_cast<size_t>(oldIndex)], _batchedSprites[static_cast<size_t>(newIndex)]);
}

// ---- visit and draw

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden node skips the sort as well, so _reorderChildDirty stays set until it is shown
    // again.
    if (!_visible)
        return;
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera() || _director == nullptr)
        return;
    // The children are not visited one by one; their quads all go out with this node's single
    // draw.
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_textureAtlas == nullptr || _textureAtlas->getTotalQuads() == 0)
        return;
    // Refreshes the atlas before the command is queued. Only direct children are called, since
    // each batched sprite passes the update on to its own children.
    for (size_t i = 0; i < _children.size(); ++i)
        if (Node* child = _children[i])
            child->updateTransform();
    // The command is a member because the renderer is handed its address, which has to stay valid
    // after this method returns.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    if (renderer)
        renderer->addCommand(&_batchCommand);
}

} // namespace kite2d
