#pragma once
// kite2d::Sprite: the textured node. It shows a rectangle of a texture (or a
// sprite frame) as one quad, a textured polygon, or a nine-slice grid, and
// each draw queues one TrianglesCommand with the no-MVP sprite program
// ("ShaderPositionTextureColor_noMVP"); the renderer applies the model-view
// transform. The streamed game picture is a sprite whose texture the client
// refreshes every frame with Texture2D::updateWithData.
//
// Render modes: QUAD (the default), POLYGON (a PolygonInfo's triangles),
// SLICE9 (16 vertices and 54 indices: the corners keep their size, the
// edges and the centre stretch; see setCenterRectNormalized), and
// QUAD_BATCHNODE (the quad lives in a SpriteBatchNode's texture atlas, which
// draws it; the sprite queues nothing itself).
//
// Texture rectangles are in points with their origin at the top left of the
// texture; a rotated rectangle is stored turned by 90 degrees in the
// texture (the sprite's x axis runs down the texture). Texture coordinates
// are the rectangle over the texture's pixel size, with no half-texel inset.
// _customUV / _useCustomUV are public: with the flag set, the four floats of
// _customUV (left, top, right, bottom, 0..1) replace the computed
// coordinates, flips and rotation included (the web view's proxy sprite).
//
// The texture and the sprite frame are retained. A null texture is replaced
// by the texture cache's 2 x 2 white texture. Geometry is recomputed when a
// rectangle, the content size, a flip, stretching or slicing changes.
//
// Kite thread only.

#include "kite/2d/Node.h"
#include "kite/2d/PolygonInfo.h"
#include "kite/2d/TextureProtocol.h"
#include "kite/base/BlendFunc.h"
#include "kite/math/Rect.h"
#include "kite/renderer/TrianglesCommand.h"
#include "kite/renderer/V3F_C4B_T2F.h"

#include <cstdint>
#include <string>

namespace kite2d {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
public:
    enum class RenderMode : int32_t { QUAD = 0, POLYGON = 1, SLICE9 = 2, QUAD_BATCHNODE = 3 };

    // The atlas index of a sprite in no atlas.
    static constexpr ssize_t INDEX_NOT_INITIALIZED = -1;
    // The texture cache key of the white texture a null texture becomes.
    static const char* const WHITE_TEXTURE_KEY; // "/kt_2x2_white_image"

    // Each autoreleased, or null when allocation or the init fails.
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* create(const PolygonInfo& info);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Null for a null frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    Sprite();
    // Frees the nine-slice arrays, releases the frame and the texture.
    ~Sprite() override;

    // "<Sprite | Tag = %d, TextureID = %d>".
    std::string getDescription() const override;

    // Transform setters also mark a batched sprite (and its children) dirty.
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    // Recomputes the stretch factor and the geometry.
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setIgnoreAnchorPointForPosition(bool ignore) override;

    // In batch mode a child (which must be a sprite) joins the batch node's
    // atlas first; anything else is refused with a log line.
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

    // Queues the triangles command (nothing without a texture). No
    // visibility or bounds test: a visited sprite is always queued.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Batch mode: recomputes the atlas quad when dirty, then the children.
    void updateTransform() override;

    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    bool init() override;
    // Every vertex gets the displayed colour and opacity (the colour
    // premultiplied by the opacity when opacity modifies RGB).
    void updateColor() override;

    // ---- batch node

    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    // Non-null: batch mode on that node's atlas. Null: back to QUAD, the quad
    // rebuilt in the sprite's own space.
    virtual void setBatchNode(SpriteBatchNode* spriteBatchNode);

    // ---- texture and rectangle

    // The texture cache's texture of the file; the frame offset becomes zero
    // and the rectangle the whole texture.
    virtual void setTexture(const std::string& filename);
    // The program state is set first, always; a null texture becomes the
    // white texture. Not stored in batch mode (the atlas texture is drawn).
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }
    // setTextureRect(rect, false, rect.size).
    virtual void setTextureRect(const Rect& rect);
    // Rectangle in points; untrimmedSize becomes the content size.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect);

    // Nine-slice: `rect` is a fraction of the texture rectangle with its
    // origin at the top left; anything but (0, 0, 1, 1) enters SLICE9 mode,
    // (0, 0, 1, 1) returns to QUAD. Only in QUAD and SLICE9 modes.
    virtual void setCenterRectNormalized(const Rect& rect);
    virtual Rect getCenterRectNormalized() const;
    // Points of the texture rectangle; needs a non-zero untrimmed size.
    virtual void setCenterRect(const Rect& rectInPoints);
    virtual Rect getCenterRect() const;

    // ---- sprite frames

    // By name through the frame cache; an unknown name changes nothing.
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    // Texture, rectangle, rotation, untrimmed size and offset of the frame,
    // and its polygon, anchor and centre when it has them. Null changes
    // nothing.
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // The frame last set; otherwise a new autoreleased frame of the sprite's
    // texture and rectangle (not stored).
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // Frame `frameIndex` of the animation cache's animation; an unknown
    // animation or index changes nothing.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ptrdiff_t frameIndex);

    // ---- batch dirty flags, blending

    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // ---- init (all end in initWithTexture(texture, rect, rotated))

    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // ---- geometry

    // Texture coordinates of `rect` (points) into the sprite's quad.
    virtual void setTextureCoords(const Rect& rect);
    virtual void setTextureCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    // Vertex positions of `rect` (node space) into `outQuad`.
    virtual void setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    // Blend function and opacity-modifies-RGB from the texture's alpha.
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    // ---- not virtual

    RenderMode getRenderMode() const { return _renderMode; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const Vec2& getStretchFactor() const { return _stretchFactor; }
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    ssize_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    const Mat4& getTransformToBatch() const { return _transformToBatch; }

    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return _flippedY; }

    // With stretching (the default) the texture fills the content size;
    // without, it keeps its size, centred, and slicing is switched off.
    void setStretchEnabled(bool enabled);
    bool isStretchEnabled() const { return _stretchEnabled; }
    void setStrechEnabled(bool enabled) { setStretchEnabled(enabled); }
    bool isStrechEnabled() const { return _stretchEnabled; }

    // A copy; POLYGON mode.
    void setPolygonInfo(const PolygonInfo& info);
    const PolygonInfo& getPolygonInfo() const { return _polyInfo; }

    const std::string& getResourceName() const { return _fileName; }
    int getResourceType() const { return _fileType; }

    // The texture-coordinate override (see the top of this file); the
    // application writes these directly, then calls setDirty(true) and a
    // geometry setter.
    Rect _customUV;
    bool _useCustomUV = false;

protected:
    // Content size over the untrimmed size (QUAD), or the nine-slice centre's
    // stretch (SLICE9); clamped below at 0.
    void updateStretchFactor();
    // The quad, the nine-slice grid, or nothing (POLYGON).
    void updatePoly();
    // SLICE9: the 16 grid vertices from the nine cells.
    void updateSlice9Poly();
    // The nine-slice index pattern into _trianglesIndex.
    void fillSlice9Indices();
    // Frees and nulls the nine-slice arrays.
    void freeSlice9Arrays();
    // Stores a nine-slice cell's quad at its corners of the 4 x 4 grid.
    void populateTriangle(int quadIndex, const V3F_C4B_T2F_Quad& quad);
    // The shared white texture, made on first need.
    static Texture2D* whiteTexture();
    // Batch mode: what the transform setters do after the Node's.
    void markBatchDirtyAfterTransformChange();
    // In batch mode children must be sprites; false (logged) otherwise.
    bool acceptBatchChild(Node* child) const;

    TextureAtlas* _textureAtlas = nullptr; // not retained
    ssize_t _atlasIndex = INDEX_NOT_INITIALIZED;
    SpriteBatchNode* _batchNode = nullptr; // not retained
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Texture2D* _texture = nullptr; // retained
    SpriteFrame* _spriteFrame = nullptr; // retained
    TrianglesCommand _trianglesCommand;
    Rect _rect;
    bool _rectRotated = false;
    Rect _centerRectNormalized{0.0f, 0.0f, 1.0f, 1.0f};
    RenderMode _renderMode = RenderMode::QUAD;
    Vec2 _stretchFactor{1.0f, 1.0f};
    Size _originalContentSize;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    V3F_C4B_T2F_Quad _quad{};
    V3F_C4B_T2F* _trianglesVertex = nullptr; // SLICE9: 16, malloc'd
    unsigned short* _trianglesIndex = nullptr; // SLICE9: 54, malloc'd
    PolygonInfo _polyInfo;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    std::string _fileName;
    int _fileType = 0;
    bool _stretchEnabled = true;

private:
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
};

} // namespace kite2d
