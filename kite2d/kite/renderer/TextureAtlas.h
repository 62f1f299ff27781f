#pragma once
// kite2d::TextureAtlas: an array of textured quads sharing one texture,
// mirrored in a GL vertex buffer with a fixed index buffer, drawn a run at a
// time with one glDrawElements. Sprite batch nodes and labels edit the quads
// in client memory; a dirty flag makes the next draw upload them (orphaning
// and mapping the buffer where the driver has vertex array objects, one
// sub-data upload otherwise).
//
// Bounds: every editing and drawing operation checks its index and amount
// against the quads in use and the capacity, and refuses (with a log line,
// changing nothing) what would reach outside. The capacity is at most
// kMaxCapacity quads, the most 16-bit indices address (4 vertices a quad);
// a larger request is capped there with a log line.
//
// The texture is retained. The quad and index arrays are the atlas's own
// (malloc'ed; setQuads hands one over). Kite thread only, with the GL
// context current for everything that touches buffers.

#include "kite/base/Ref.h"
#include "kite/platform/GL.h"
#include "kite/renderer/V3F_C4B_T2F.h"

#include <sys/types.h>

#include <string>

namespace kite2d {

class EventCustom;
class Texture2D;

class TextureAtlas : public Ref {
public:
    // 16-bit indices reach vertex 65,535: quad 16,383's last corner.
    static constexpr ssize_t kMaxCapacity = 65536 / 4;

    // The texture from the Director's texture cache; autoreleased, null on
    // failure.
    static TextureAtlas* create(const std::string& file, ssize_t capacity);
    static TextureAtlas* createWithTexture(Texture2D* texture, ssize_t capacity);

    TextureAtlas() = default;
    ~TextureAtlas() override;

    // False when the cache has no texture for the file.
    bool initWithFile(const std::string& file, ssize_t capacity);
    // False for a negative capacity or when the arrays cannot be allocated.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    // Copies the quad to `index` (below the capacity); the quads in use grow
    // to index + 1 when it lies beyond them.
    void updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
    // Shifts the quads from `index` up by one and puts the quad there. Needs
    // room for one more quad and an index below the capacity.
    void insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
    // The same for `amount` quads (index + amount within the capacity).
    void insertQuads(V3F_C4B_T2F_Quad* quads, ssize_t index, ssize_t amount);
    // Moves the quad at fromIndex to newIndex, both among the quads in use.
    void insertQuadFromIndex(ssize_t fromIndex, ssize_t newIndex);
    void removeQuadAtIndex(ssize_t index);
    void removeQuadsAtIndex(ssize_t index, ssize_t amount);
    // Quads in use := 0.
    void removeAllQuads();
    // Grows or shrinks both arrays (new space zeroed); the quads in use are
    // cut to the new capacity. A capacity above kMaxCapacity is capped there
    // and answers false; a failed allocation leaves an empty atlas of
    // capacity 0 and answers false.
    bool resizeCapacity(ssize_t capacity);
    // Adds to the quads in use (within the capacity); the quads are not touched.
    void increaseTotalQuadsWith(ssize_t amount);
    // Moves the run of `amount` quads at oldIndex to newIndex, shifting the
    // quads between; both runs among the quads in use.
    void moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex);
    // Moves the quads from `index` to the end of those in use so they start
    // at newIndex (within the capacity).
    void moveQuadsFromIndex(ssize_t index, ssize_t newIndex);
    // Zeroes `amount` quads from `index` (within the capacity).
    void fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount);

    // All quads in use.
    void drawQuads();
    void drawNumberOfQuads(ssize_t numberOfQuads);
    // `numberOfQuads` quads from quad `start` (within the capacity), one
    // draw, counted in the renderer's statistics; nothing for 0.
    void drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start);

    // The GL set-up again, for a re-created context (nothing registers it here).
    void listenRendererRecreated(EventCustom* event);

    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    // Retains the new texture, releases the old.
    void setTexture(Texture2D* texture);
    // Marks the atlas dirty: the caller may write into the array.
    V3F_C4B_T2F_Quad* getQuads();
    // Takes over the array (malloc'ed, holding at least the capacity);
    // the previous one is not freed.
    void setQuads(V3F_C4B_T2F_Quad* quads) { _quads = quads; }
    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }
    const GLushort* getIndices() const { return _indices; }

    virtual std::string getDescription() const;

protected:
    void setupIndices();
    void mapBuffers();
    void setupVBOandVAO();
    void setupVBO();
    void setupGL();
    void deleteGL();
    // Logs a refused edit; the values make the log line.
    void refuse(const char* operation, ssize_t index, ssize_t amount) const;

    GLushort* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0}; // vertices, indices
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    bool _useVAO = false;
    bool _hasGL = false;
};

} // namespace kite2d
