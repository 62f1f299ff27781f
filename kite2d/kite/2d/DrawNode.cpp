// The draw node's buffers, their GL side and the three draws.
#include "kite/2d/DrawNode.h"

#include "kite/base/Configuration.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Renderer.h"

#include <climits>
#include <initializer_list>
#include <cstdlib>
#include <new>

namespace kite2d {

namespace {

constexpr GLsizei kStride = sizeof(V2F_C4B_T2F);

// Far below anything a frame could draw; keeps capacity + max(capacity, n)
// and the byte sizes inside their types.
constexpr int kMaxVertices = INT_MAX / 4;

// With a buffer bound, GL reads the pointer argument as a byte offset into that buffer, hence the
// cast from a number.
const GLvoid* attributeOffset(size_t offset) { return reinterpret_cast<const GLvoid*>(offset); }

// The three attributes of the bound GL_ARRAY_BUFFER.
void pointAttributes() {
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                          attributeOffset(offsetof(V2F_C4B_T2F, vertices)));
    // GL_TRUE makes GL scale the colour bytes from 0..255 to 0..1 for the shader; the two float
    // attributes are passed unscaled.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          attributeOffset(offsetof(V2F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                          attributeOffset(offsetof(V2F_C4B_T2F, texCoords)));
}

// Sends the whole capacity, not just the vertices in use, so the GL store follows the storage when
// it grows. Leaves the buffer bound, which makeGLBuffer relies on when it points the attributes
// next.
void upload(GLuint vbo, int capacity, const V2F_C4B_T2F* storage) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F)) * capacity, storage, GL_STREAM_DRAW);
}

// The buffer, and with VAOs the vertex array that records its attributes.
void makeGLBuffer(bool withVAO, GLuint* vao, GLuint* vbo, int capacity, const V2F_C4B_T2F* storage) {
    // The vertex array has to be bound before the attributes are enabled and pointed, since it
    // records the calls made while it is bound. It is unbound at the end so that later attribute
    // calls elsewhere do not alter it.
    if (withVAO) {
        glGenVertexArrays(1, vao);
        GL::bindVAO(*vao);
    }
    glGenBuffers(1, vbo);
    upload(*vbo, capacity, storage);
    if (withVAO) {
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        pointAttributes();
        GL::bindVAO(0);
    }
}

// Grows `storage` to hold `count` more vertices: capacity + max(capacity,
// n), so repeated growth at least doubles. False, nothing changed, when the
// count is unreasonable or the memory cannot be had.
bool grow(V2F_C4B_T2F*& storage, int& capacity, int used, int count) {
    // Compared by subtraction because used + count could overflow an int; once this test has
    // passed, the sum below fits.
    if (count < 0 || count > kMaxVertices - used)
        return false;
    if (capacity >= used + count)
        return true;
    // With capacity 512, 510 used and 18 more wanted, 528 do not fit and the capacity becomes 512
    // + 512 = 1024. The first call starts from 0 and gets exactly the count asked for.
    const int wanted = capacity + (capacity > count ? capacity : count);
    // realloc leaves the old block valid when it fails, so the result is kept apart until it is
    // known to be good. On success the block may have moved: pointers into the storage taken
    // before this call are stale.
    void* grown = std::realloc(storage, sizeof(V2F_C4B_T2F) * static_cast<size_t>(wanted));
    if (grown == nullptr)
        return false;
    storage = static_cast<V2F_C4B_T2F*>(grown);
    capacity = wanted;
    return true;
}

// Binds what a draw reads: the VAO, or the buffer and its attributes.
void bindForDraw(bool withVAO, GLuint vao, GLuint vbo) {
    // Without a vertex array the attribute pointers are context state that the other two buffers'
    // draws overwrite, so they are set again for each draw.
    if (withVAO) {
        GL::bindVAO(vao);
    } else {
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        pointAttributes();
    }
}

void unbindAfterDraw(bool withVAO) {
    // The array buffer binding is not part of a vertex array's state, so it is reset in both
    // cases.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (withVAO)
        GL::bindVAO(0);
}

} // namespace

DrawNode::DrawNode(float defaultLineWidth) : _lineWidth(defaultLineWidth), _defaultLineWidth(defaultLineWidth) {}

DrawNode::~DrawNode() {
    std::free(_buffer);
    std::free(_bufferGLPoint);
    std::free(_bufferGLLine);
    _buffer = _bufferGLPoint = _bufferGLLine = nullptr;

    // Only what init made: a node that never got that far touches no GL.
    for (GLuint* vbo : {&_vbo, &_vboGLPoint, &_vboGLLine})
        if (*vbo) {
            glDeleteBuffers(1, vbo);
            *vbo = 0;
        }
    // Still false when init stopped at the storage step, so no vertex array call is made for such
    // a node.
    if (_usesVAO) {
        GL::bindVAO(0);
        for (GLuint* vao : {&_vao, &_vaoGLPoint, &_vaoGLLine})
            if (*vao) {
                glDeleteVertexArrays(1, vao);
                *vao = 0;
            }
    }
}

DrawNode* DrawNode::create(float defaultLineWidth) {
    DrawNode* node = new (std::nothrow) DrawNode(defaultLineWidth);
    if (node == nullptr)
        return nullptr;
    if (!node->init()) {
        // The node has not been autoreleased yet, so this is its sole owner and deletes it
        // directly.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool DrawNode::init() {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));

    // Storage comes before the GL objects: a failure here returns with no buffer names made, and
    // the destructor then has just the memory to free.
    if (!ensureCapacity(512) || !ensureCapacityGLPoint(64) || !ensureCapacityGLLine(256))
        return false;

    _usesVAO = Configuration::getInstance()->supportsShareableVAO();
    makeGLBuffer(_usesVAO, &_vao, &_vbo, _bufferCapacity, _buffer);
    makeGLBuffer(_usesVAO, &_vaoGLLine, &_vboGLLine, _bufferCapacityGLLine, _bufferGLLine);
    makeGLBuffer(_usesVAO, &_vaoGLPoint, &_vboGLPoint, _bufferCapacityGLPoint, _bufferGLPoint);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Marks all three for upload, so the first draw of each buffer sends whatever shapes were
    // added after init.
    _dirty = _dirtyGLPoint = _dirtyGLLine = true;
    return true;
}

bool DrawNode::ensureCapacity(int count) { return grow(_buffer, _bufferCapacity, _bufferCount, count); }

bool DrawNode::ensureCapacityGLPoint(int count) {
    return grow(_bufferGLPoint, _bufferCapacityGLPoint, _bufferCountGLPoint, count);
}

bool DrawNode::ensureCapacityGLLine(int count) {
    return grow(_bufferGLLine, _bufferCapacityGLLine, _bufferCountGLLine, count);
}

void DrawNode::clear() {
    // Resetting the counts is enough to drop the shapes; the next ones overwrite the old vertices
    // from the start of the storage.
    _bufferCount = _bufferCountGLPoint = _bufferCountGLLine = 0;
    _dirty = _dirtyGLPoint = _dirtyGLLine = true;
    _lineWidth = _defaultLineWidth;
}

// Each buffer has its own command object because the renderer is handed a pointer to it, and up to
// three are queued in one visit. An empty buffer queues nothing.
void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (renderer == nullptr)
        return;
    // The callbacks keep copies: the renderer runs them after this visit.
    if (_bufferCount) {
        _customCommand.init(_globalZOrder, transform, flags);
        // Matrix and flags are captured by value but the node by pointer, so the node must still
        // exist when the renderer runs the command.
        _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
        renderer->addCommand(&_customCommand);
    }
    if (_bufferCountGLPoint) {
        _customCommandGLPoint.init(_globalZOrder, transform, flags);
        _customCommandGLPoint.func = [this, transform, flags] { onDrawGLPoint(transform, flags); };
        renderer->addCommand(&_customCommandGLPoint);
    }
    if (_bufferCountGLLine) {
        _customCommandGLLine.init(_globalZOrder, transform, flags);
        _customCommandGLLine.func = [this, transform, flags] { onDrawGLLine(transform, flags); };
        renderer->addCommand(&_customCommandGLLine);
    }
}

void DrawNode::onDraw(const Mat4& transform, uint32_t /*flags*/) {
    GLProgramState* state = getGLProgramState();
    GLProgram* program = state ? state->getGLProgram() : nullptr;
    // A program that did not link would draw with program 0.
    if (program == nullptr || !program->isLinked())
        return;
    // Applying the state comes before setting u_alpha, because a GL uniform call acts on the
    // program in use.
    state->apply(transform);
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), _displayedOpacity / 255.0f);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // The flag is cleared only after the upload; a return above for an unusable program leaves it
    // set, and the vertices go up on a later draw.
    if (_dirty) {
        upload(_vbo, _bufferCapacity, _buffer);
        _dirty = false;
    }
    bindForDraw(_usesVAO, _vao, _vbo);
    // The count is read when the command runs, so shapes added after the node was queued are drawn
    // too, having set the dirty flag as well.
    glDrawArrays(GL_TRIANGLES, 0, _bufferCount);
    unbindAfterDraw(_usesVAO);
    addDrawnBatchesAndVertices(1, _bufferCount);
}

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t /*flags*/) {
    // The program comes from the cache by name, not from the node's program state, so giving the
    // node another state changes the triangles but not the lines. The points work the same way.
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    if (program == nullptr || !program->use())
        return;
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), _displayedOpacity / 255.0f);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    if (_dirtyGLLine) {
        upload(_vboGLLine, _bufferCapacityGLLine, _bufferGLLine);
        _dirtyGLLine = false;
    }
    bindForDraw(_usesVAO, _vaoGLLine, _vboGLLine);
    // One width applies to the whole buffer, as it stands at this moment: changing it between two
    // drawLine calls does not give the lines different widths.
    glLineWidth(_lineWidth);
    glDrawArrays(GL_LINES, 0, _bufferCountGLLine);
    unbindAfterDraw(_usesVAO);
    addDrawnBatchesAndVertices(1, _bufferCountGLLine);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE);
    if (program == nullptr || !program->use())
        return;
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), _displayedOpacity / 255.0f);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    if (_dirtyGLPoint) {
        upload(_vboGLPoint, _bufferCapacityGLPoint, _bufferGLPoint);
        _dirtyGLPoint = false;
    }
    bindForDraw(_usesVAO, _vaoGLPoint, _vboGLPoint);
    glDrawArrays(GL_POINTS, 0, _bufferCountGLPoint);
    unbindAfterDraw(_usesVAO);
    addDrawnBatchesAndVertices(1, _bufferCountGLPoint);
}

} // namespace kite2d
