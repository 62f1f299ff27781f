/*
 * Keeps a client-side array of quads and copies it into a GL vertex buffer when a draw finds the
 * dirty flag set. Initialisation allocates the quad and index arrays, fills the indices once per
 * capacity, then creates the GL buffers, in that order because the buffers are filled from the
 * arrays. Editing methods check their arguments first, shift runs of quads with memmove and adjust
 * the count in use. Every draw ends in drawNumberOfQuads(numberOfQuads, start), which uploads if
 * needed and issues one indexed call. A capacity change rewrites the indices and gives both
 * buffers new storage.
 */
#include "kite/renderer/TextureAtlas.h"

#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/base/StringUtils.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kite2d {
namespace {

constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
// Two triangles of three 16-bit indices come to 12 bytes a quad, which is also the step used to
// find a quad's first index in the index buffer.
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(GLushort);
// Positions, colours and texture coordinates are interleaved, so all three attributes step by one
// whole vertex.
constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);

size_t quadBytes(ssize_t count) { return static_cast<size_t>(count) * kQuadBytes; }

// While a buffer is bound, GL reads these pointer arguments as byte offsets into it, hence the
// cast from an integer.
const GLvoid* byteOffset(size_t bytes) { return reinterpret_cast<const GLvoid*>(bytes); }

// Needs the vertex buffer bound to GL_ARRAY_BUFFER, since each glVertexAttribPointer call records
// the buffer bound at that moment. Colour bytes are normalised, so 255 reaches the shader as 1.0.
void setQuadAttribPointers() {
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, byteOffset(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, byteOffset(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, byteOffset(offsetof(V3F_C4B_T2F, texCoords)));
}

} // namespace

// The caller gets an autoreleased object and must retain it to keep it. On failure a plain delete
// is enough, because nobody else has seen the object and its members all have defaults the
// destructor can handle.
TextureAtlas* TextureAtlas::create(const std::string& file, ssize_t capacity) {
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas && atlas->initWithFile(file, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, ssize_t capacity) {
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas && atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas::~TextureAtlas() {
    std::free(_quads);
    std::free(_indices);
    deleteGL();
    if (_texture)
        _texture->release();
}

// Does nothing unless a set-up has completed, so it can run before the first set-up and again
// after a deletion. The names are zeroed so that a later call cannot delete them twice.
void TextureAtlas::deleteGL() {
    if (!_hasGL)
        return;
    glDeleteBuffers(2, _buffersVBO);
    _buffersVBO[0] = _buffersVBO[1] = 0;
    if (_useVAO && _VAOname) {
        glDeleteVertexArrays(1, &_VAOname);
        GL::bindVAO(0);
        _VAOname = 0;
    }
    _hasGL = false;
}

std::string TextureAtlas::getDescription() const {
    return StringUtils::format("<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
}

void TextureAtlas::setTexture(Texture2D* texture) {
    if (texture == _texture)
        return;
    // The new texture is retained before the old one is released, so it survives even if the old
    // one held the last reference to it. Either may be null.
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    // The flag is set at the time of the call, and a draw clears it. A caller that keeps the
    // pointer and writes after a draw must mark the atlas dirty again, and must fetch the pointer
    // anew after a resize, which can move the array.
    _dirty = true;
    return _quads;
}

bool TextureAtlas::initWithFile(const std::string& file, ssize_t capacity) {
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    // The texture is borrowed from the cache here; initWithTexture takes the atlas's own reference
    // through setTexture.
    Texture2D* texture = cache ? cache->addImage(file) : nullptr;
    if (!texture) {
        kite2d::log("TextureAtlas: could not load the texture \"%s\"", file.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

// A null texture is accepted, and drawing then binds texture 0. A capacity of 0 is valid too and
// leaves both arrays null.
bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity) {
    if (capacity < 0) {
        kite2d::log("TextureAtlas: a capacity of %zd quads refused", capacity);
        return false;
    }
    // Unlike resizeCapacity, a capped request still counts as success here, so a caller that needs
    // the exact size must read getCapacity.
    if (capacity > kMaxCapacity) {
        kite2d::log("TextureAtlas: a capacity of %zd quads is capped at %zd (16-bit indices)", capacity, kMaxCapacity);
        capacity = kMaxCapacity;
    }
    _capacity = capacity;
    _totalQuads = 0;
    setTexture(texture);

    // calloc gives zeroed quads, so slots not yet written hold defined data when the whole
    // capacity is uploaded.
    _quads =
        capacity > 0 ? static_cast<V3F_C4B_T2F_Quad*>(std::calloc(static_cast<size_t>(capacity), kQuadBytes)) : nullptr;
    _indices =
        capacity > 0 ? static_cast<GLushort*>(std::calloc(static_cast<size_t>(capacity), kIndexBytesPerQuad)) : nullptr;
    // One of the two allocations may have succeeded, so both are freed (free accepts null) and the
    // texture is let go, leaving an empty atlas of capacity 0.
    if (capacity > 0 && (!_quads || !_indices)) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        _capacity = 0;
        setTexture(nullptr);
        kite2d::log("TextureAtlas: no memory for %zd quads", capacity);
        return false;
    }

    setupIndices();
    setupGL();
    _dirty = true;
    return true;
}

void TextureAtlas::setupGL() {
    // The old objects go first, while _useVAO still tells how they were made; the next line may
    // change it.
    deleteGL();
    _useVAO = Configuration::getInstance()->supportsShareableVAO();
    if (_useVAO)
        setupVBOandVAO();
    else
        setupVBO();
    _hasGL = true;
}

void TextureAtlas::listenRendererRecreated(EventCustom* /*event*/) {
    // The old names died with their context: forget them, do not delete.
    _hasGL = false;
    _VAOname = 0;
    _buffersVBO[0] = _buffersVBO[1] = 0;
    // With _hasGL false, the deleteGL at the start of setupGL returns at once, so new names are
    // generated and none are deleted. The client arrays are intact and refill the new buffers.
    setupGL();
    _dirty = true;
}

// Each quad owns four consecutive vertices and is drawn as triangles (0,1,2) and (3,2,1), which
// share the edge 1-2. Quad 2 starts at vertex 8 and gets 8, 9, 10, 11, 10, 9. The casts lose
// nothing up to kMaxCapacity: quad 16,383 starts at 65,532 and ends at 65,535.
void TextureAtlas::setupIndices() {
    for (ssize_t i = 0; i < _capacity; ++i) {
        GLushort* six = _indices + i * 6;
        const auto first = static_cast<GLushort>(i * 4);
        six[0] = first;
        six[1] = static_cast<GLushort>(first + 1);
        six[2] = static_cast<GLushort>(first + 2);
        six[3] = static_cast<GLushort>(first + 3);
        six[4] = static_cast<GLushort>(first + 2);
        six[5] = static_cast<GLushort>(first + 1);
    }
}

void TextureAtlas::setupVBOandVAO() {
    glGenVertexArrays(1, &_VAOname);
    // From here until the VAO is unbound, the enabled attributes, their pointers and the index
    // buffer binding are recorded in it, which is why the draw path needs just the VAO.
    GL::bindVAO(_VAOname);
    glGenBuffers(2, _buffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadBytes(_capacity)), _quads, GL_DYNAMIC_DRAW);
    for (GLuint location = 0; location < 3; ++location)
        glEnableVertexAttribArray(location);
    setQuadAttribPointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<size_t>(_capacity) * kIndexBytesPerQuad),
                 _indices, GL_STATIC_DRAW);

    // The VAO is unbound before the index buffer. The GL_ELEMENT_ARRAY_BUFFER binding belongs to
    // the VAO, so the other order would leave it without indices.
    GL::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TextureAtlas::setupVBO() {
    glGenBuffers(2, _buffersVBO);
    mapBuffers();
}

// Gives both buffers storage for the present capacity and fills them. The buffer names stay the
// same, so a VAO that refers to them remains valid after a resize.
void TextureAtlas::mapBuffers() {
    // Without this, binding and unbinding the index buffer below would alter whichever VAO
    // happened to be bound.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadBytes(_capacity)), _quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<size_t>(_capacity) * kIndexBytesPerQuad),
                 _indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// The two numbers are simply the operation's arguments: insertQuadFromIndex, for one, passes its
// new index as the second.
void TextureAtlas::refuse(const char* operation, ssize_t index, ssize_t amount) const {
    kite2d::log("TextureAtlas::%s(%zd, %zd) refused: %zd quads in use, capacity %zd", operation, index, amount,
                _totalQuads, _capacity);
}

void TextureAtlas::updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index) {
    if (!quad || index < 0 || index >= _capacity) {
        refuse("updateQuad", index, 1);
        return;
    }
    // With 3 quads in use, writing index 7 makes 8 in use, and slots 3 to 6 are then drawn with
    // whatever the array holds there.
    _totalQuads = std::max(index + 1, _totalQuads);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index) {
    if (!quad || index < 0 || index >= _capacity || _totalQuads >= _capacity) {
        refuse("insertQuad", index, 1);
        return;
    }
    const ssize_t oldTotal = _totalQuads;
    ++_totalQuads;
    if (index < oldTotal)
        std::memmove(&_quads[index + 1], &_quads[index], quadBytes(oldTotal - index));
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuads(V3F_C4B_T2F_Quad* quads, ssize_t index, ssize_t amount) {
    // The limits are written as subtractions so that a huge amount cannot overflow an addition.
    // The capacity limits both the slots written and the new total.
    if (!quads || index < 0 || amount < 0 || amount > _capacity - index || amount > _capacity - _totalQuads) {
        refuse("insertQuads", index, amount);
        return;
    }
    const ssize_t oldTotal = _totalQuads;
    _totalQuads += amount;
    // Moving [index, oldTotal) up by amount ends at oldTotal + amount, which
    // is within the capacity by the checks above.
    if (index < oldTotal)
        std::memmove(&_quads[index + amount], &_quads[index], quadBytes(oldTotal - index));
    // memcpy requires that the source does not overlap the slots written, so the quads must come
    // from outside that range.
    if (amount > 0)
        std::memcpy(&_quads[index], quads, quadBytes(amount));
    _dirty = true;
}

void TextureAtlas::insertQuadFromIndex(ssize_t oldIndex, ssize_t newIndex) {
    if (oldIndex < 0 || oldIndex >= _totalQuads || newIndex < 0 || newIndex >= _totalQuads) {
        refuse("insertQuadFromIndex", oldIndex, newIndex);
        return;
    }
    if (oldIndex == newIndex)
        return;
    // The quad is saved first because the shift overwrites its slot. Moving 4 to 1 shifts quads
    // 1-3 up to 2-4; moving 1 to 4 shifts 2-4 down to 1-3. The total does not change.
    const V3F_C4B_T2F_Quad saved = _quads[oldIndex];
    if (oldIndex > newIndex)
        std::memmove(&_quads[newIndex + 1], &_quads[newIndex], quadBytes(oldIndex - newIndex));
    else
        std::memmove(&_quads[oldIndex], &_quads[oldIndex + 1], quadBytes(newIndex - oldIndex));
    _quads[newIndex] = saved;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(ssize_t index) {
    if (index < 0 || index >= _totalQuads) {
        refuse("removeQuadAtIndex", index, 1);
        return;
    }
    const ssize_t following = _totalQuads - index - 1;
    if (following > 0)
        std::memmove(&_quads[index], &_quads[index + 1], quadBytes(following));
    --_totalQuads;
    _dirty = true;
}

void TextureAtlas::removeQuadsAtIndex(ssize_t index, ssize_t amount) {
    if (index < 0 || amount < 0 || amount > _totalQuads - index) {
        refuse("removeQuadsAtIndex", index, amount);
        return;
    }
    // With 8 quads in use, removing 3 at index 2 leaves 3 following; quads 5-7 move down to 2-4
    // and the total becomes 5.
    const ssize_t following = _totalQuads - index - amount;
    _totalQuads -= amount;
    if (following > 0)
        std::memmove(&_quads[index], &_quads[index + amount], quadBytes(following));
    _dirty = true;
}

void TextureAtlas::removeAllQuads() { _totalQuads = 0; }

bool TextureAtlas::resizeCapacity(ssize_t newCapacity) {
    if (newCapacity < 0) {
        refuse("resizeCapacity", newCapacity, 0);
        return false;
    }
    bool capped = false;
    if (newCapacity > kMaxCapacity) {
        kite2d::log("TextureAtlas: a capacity of %zd quads is capped at %zd (16-bit indices)", newCapacity,
                    kMaxCapacity);
        newCapacity = kMaxCapacity;
        capped = true;
    }
    // Reached after the cap, so asking for 20,000 on an atlas already at 16,384 changes nothing
    // yet still answers false.
    if (newCapacity == _capacity)
        return !capped;

    const ssize_t oldCapacity = _capacity;
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;

    if (newCapacity == 0) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
    } else {
        // A failed realloc leaves the old block alive, so each pointer is replaced only on
        // success. Both members then hold blocks that the failure branch can free, whichever call
        // failed.
        auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(_quads, quadBytes(newCapacity)));
        if (quads)
            _quads = quads;
        auto* indices =
            static_cast<GLushort*>(std::realloc(_indices, static_cast<size_t>(newCapacity) * kIndexBytesPerQuad));
        if (indices)
            _indices = indices;
        if (!quads || !indices) {
            std::free(_quads);
            std::free(_indices);
            _quads = nullptr;
            _indices = nullptr;
            _capacity = 0;
            _totalQuads = 0;
            kite2d::log("TextureAtlas: no memory to resize to %zd quads", newCapacity);
            return false;
        }
        if (newCapacity > oldCapacity) {
            // realloc leaves the added tail undefined, and the upload below reads the whole
            // capacity.
            std::memset(static_cast<void*>(&_quads[oldCapacity]), 0, quadBytes(newCapacity - oldCapacity));
            std::memset(&_indices[oldCapacity * 6], 0,
                        static_cast<size_t>(newCapacity - oldCapacity) * kIndexBytesPerQuad);
        }
    }

    setupIndices();
    // The GL storage was sized for the old capacity, and sub-data uploads cannot enlarge it. An
    // atlas that has no GL objects changes its client arrays alone.
    if (_hasGL)
        mapBuffers();
    _dirty = true;
    return !capped;
}

void TextureAtlas::increaseTotalQuadsWith(ssize_t amount) {
    if (amount < 0 || amount > _capacity - _totalQuads) {
        refuse("increaseTotalQuadsWith", _totalQuads, amount);
        return;
    }
    _totalQuads += amount;
}

void TextureAtlas::moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex) {
    // Both the source run and its destination must end within the quads in use, so the move is a
    // pure reordering.
    if (oldIndex < 0 || newIndex < 0 || amount < 0 || amount > _totalQuads - oldIndex ||
        amount > _totalQuads - newIndex) {
        refuse("moveQuadsFromIndex", oldIndex, amount);
        return;
    }
    if (oldIndex == newIndex || amount == 0)
        return;

    // The run is set aside because the quads between slide over it. With A B C D E F, moving 2
    // quads from 1 to 3 saves B C, slides D E down to 1 and writes the run at 3, giving A D E B C
    // F.
    auto* run = static_cast<V3F_C4B_T2F_Quad*>(std::malloc(quadBytes(amount)));
    if (!run) {
        kite2d::log("TextureAtlas: no memory to move %zd quads", amount);
        return;
    }
    std::memcpy(run, &_quads[oldIndex], quadBytes(amount));
    if (newIndex > oldIndex)
        std::memmove(&_quads[oldIndex], &_quads[oldIndex + amount], quadBytes(newIndex - oldIndex));
    else
        std::memmove(&_quads[newIndex + amount], &_quads[newIndex], quadBytes(oldIndex - newIndex));
    std::memcpy(&_quads[newIndex], run, quadBytes(amount));
    std::free(run);
    _dirty = true;
}

void TextureAtlas::moveQuadsFromIndex(ssize_t index, ssize_t newIndex) {
    // Counts the quads to move against the room from newIndex. With 10 in use and a capacity of
    // 16, moving from 4 to 8 shifts 6 quads that end at 14; a newIndex of 11 has room for 5 and is
    // refused. The count in use stays as it was.
    if (index < 0 || index > _totalQuads || newIndex < 0 || _totalQuads - index > _capacity - newIndex) {
        refuse("moveQuadsFromIndex", index, newIndex);
        return;
    }
    if (_totalQuads > index)
        std::memmove(&_quads[newIndex], &_quads[index], quadBytes(_totalQuads - index));
}

void TextureAtlas::fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount) {
    if (index < 0 || amount < 0 || amount > _capacity - index) {
        refuse("fillWithEmptyQuadsFromIndex", index, amount);
        return;
    }
    // A zeroed quad has all its corners at one point, so it covers no pixels when drawn.
    if (amount > 0)
        std::memset(static_cast<void*>(&_quads[index]), 0, quadBytes(amount));
}

void TextureAtlas::drawQuads() { drawNumberOfQuads(_totalQuads, 0); }

void TextureAtlas::drawNumberOfQuads(ssize_t numberOfQuads) { drawNumberOfQuads(numberOfQuads, 0); }

void TextureAtlas::drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start) {
    // Tested before the checks, so drawing an empty atlas neither logs nor changes GL state.
    if (numberOfQuads == 0)
        return;
    // The range is held to the capacity, not to the quads in use, while the upload below covers
    // the quads in use.
    if (numberOfQuads < 0 || start < 0 || numberOfQuads > _capacity - start || !_hasGL) {
        refuse("drawNumberOfQuads", start, numberOfQuads);
        return;
    }

    if (_texture)
        GL::bindTexture2D(_texture);
    else
        GL::bindTexture2D(static_cast<GLuint>(0));

    // Drawing 3 quads from quad 2 takes 18 indices starting 24 bytes into the index buffer.
    const auto indexCount = static_cast<GLsizei>(numberOfQuads * 6);
    const GLvoid* firstIndex = byteOffset(static_cast<size_t>(start) * kIndexBytesPerQuad);
    if (_useVAO) {
        if (_dirty) {
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            // Orphaned first, so GL need not wait for draws still reading it.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadBytes(_capacity)), nullptr, GL_DYNAMIC_DRAW);
            void* mapped = glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
            // Mapping may fail and return null; the same quads are then sent with glBufferSubData
            // into the fresh storage.
            if (mapped) {
                std::memcpy(mapped, _quads, quadBytes(_totalQuads));
                glUnmapBuffer(GL_ARRAY_BUFFER);
            } else if (_totalQuads > 0) {
                glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quadBytes(_totalQuads)), _quads);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            // Later draws of other runs reuse the uploaded buffer until something marks the atlas
            // dirty.
            _dirty = false;
        }
        GL::bindVAO(_VAOname);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        GL::bindVAO(0);
    } else {
        // Bound even when nothing is uploaded, because setQuadAttribPointers below takes its
        // buffer from this binding. Without a VAO the pointers must be set for each draw.
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            if (_totalQuads > 0)
                glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quadBytes(_totalQuads)), _quads);
            _dirty = false;
        }
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setQuadAttribPointers();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    addDrawnBatchesAndVertices(1, indexCount);
}

} // namespace kite2d
