#pragma once
// kite2d::SpriteBatchNode: draws many sprites of one texture with a single
// batch command. Each child sprite, and each sprite below it, keeps its quad
// in the node's TextureAtlas (index i of the atlas is _batchedSprites[i]);
// the node does not visit its children one by one but lets each recompute
// its quad when dirty (updateTransform) and queues the whole atlas. Labels
// fill one with insertQuadFromSprite, without making the sprites children.
//
// The atlas grows by a third plus one quad ((capacity * 4 + 4) / 3, 29 ->
// 40) when full, up to the atlas's most (16,384 quads); a sprite that no
// longer fits is refused with a log line. Children must be sprites.
//
// Kite thread only, with the GL context current (the atlas keeps GL
// buffers).

#include "kite/2d/Node.h"
#include "kite/2d/TextureProtocol.h"
#include "kite/base/BlendFunc.h"
#include "kite/renderer/BatchCommand.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace kite2d {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr int DEFAULT_CAPACITY = 29;

    // Autoreleased; null when the init fails (a null texture, no atlas).
    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    // The texture cache's texture of the file.
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    SpriteBatchNode();
    // Releases the atlas.
    ~SpriteBatchNode() override;

    // "<SpriteBatchNode | tag = %d>".
    std::string getDescription() const override;

    // The node's addChild, then the sprite (and its sprites) into the atlas.
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    // When marked: children sorted, then atlas indexes in drawing order.
    void sortAllChildren() override;
    // Nothing for an empty atlas; otherwise the children's quads, then one
    // batch command.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Draws itself only (no test of the Director's draw-this-frame value).
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // An empty texture and the default capacity.
    bool init() override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // False for a null texture or when the atlas cannot be made.
    bool initWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    bool initWithFile(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // Retained.
    void setTextureAtlas(TextureAtlas* textureAtlas);
    // Every batched sprite in atlas order.
    const std::vector<Sprite*>& getDescendants() const { return _batchedSprites; }

    // Blend function from the atlas texture's alpha.
    void updateBlendFunc();
    // Only ever grows the atlas.
    void reserveCapacity(ssize_t newCapacity);
    // (capacity * 4 + 4) / 3; false when the atlas cannot grow.
    bool increaseAtlasCapacity();

    // The sprite, then its children, into the atlas at the end of the
    // batched sprites; false (logged) when the atlas is full for good.
    bool appendChild(Sprite* sprite);
    void removeChildAtIndex(ssize_t index, bool doCleanup);
    // Its quad out of the atlas; it draws for itself again.
    void removeSpriteFromAtlas(Sprite* sprite);
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }

    // Labels: the sprite's quad at `index` (the atlas grows to hold it); the
    // sprite joins the batch but not the tree. Negative indexes are refused.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    // The same without inserting a quad (the one at `index` is overwritten).
    void updateQuadFromSprite(Sprite* sprite, ssize_t index);
    // A child whose atlas index is its z order; no lazy sort.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int aTag);

    // Atlas indexes in drawing order below `parent`; the next free index.
    ssize_t rebuildIndexInOrder(Node* parent, ssize_t index);
    ssize_t highestAtlasIndexInChild(Sprite* sprite);
    ssize_t lowestAtlasIndexInChild(Sprite* sprite);
    ssize_t atlasIndexForChild(Sprite* sprite, int z);

protected:
    void updateAtlasIndex(Sprite* sprite, ssize_t* currentIndex);
    // Exchanges the quads and the batched sprites at the two indexes.
    void swap(ssize_t oldIndex, ssize_t newIndex);

    TextureAtlas* _textureAtlas = nullptr; // retained
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _batchedSprites; // not retained (children keep them)
};

} // namespace kite2d
