/*
 * Collects render commands in numbered queues during a frame, then sorts and executes them in
 * render and empties the queues. Execution starts at the root queue, and a group command draws
 * another queue in its place. Triangle commands are held back and merged into shared vertex and
 * index arrays, which are flushed when they would overflow, when another kind of command arrives
 * or when a list ends, so the drawing order is kept. Runs of mesh commands with one material share
 * their setup in a similar way. Nothing is drawn until initGLView has made the GL buffers.
 */
#include "kite/renderer/Renderer.h"

#include "kite/2d/Camera.h"
#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/math/Mat4.h"
#include "kite/math/Rect.h"
#include "kite/math/Size.h"
#include "kite/renderer/BatchCommand.h"
#include "kite/renderer/CustomCommand.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/GroupCommand.h"
#include "kite/renderer/MeshCommand.h"
#include "kite/renderer/PrimitiveCommand.h"
#include "kite/renderer/RenderState.h"
#include "kite/renderer/TrianglesCommand.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kite2d {
namespace {

// Batch records to start with; drawBatchedTriangles enlarges the list when a flush needs more.
constexpr int kInitialBatchCapacity = 500;
constexpr GLsizei kVertexStride = sizeof(V3F_C4B_T2F);

const GLvoid* byteOffset(size_t bytes) { return reinterpret_cast<const GLvoid*>(bytes); }

// Position (location 0), colour (1) and texture coordinates (2) of the
// batching layout, for the bound GL_ARRAY_BUFFER.
void setBatchAttribPointers() {
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kVertexStride, byteOffset(offsetof(V3F_C4B_T2F, vertices)));
    // Colour bytes are normalised: 255 reaches the shader as 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride, byteOffset(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kVertexStride, byteOffset(offsetof(V3F_C4B_T2F, texCoords)));
}

// Copies the command's vertices to `out` with their positions moved to eye
// space (points, w = 1) by its model-view.
void copyInEyeSpace(const TrianglesCommand* cmd, V3F_C4B_T2F* out) {
    const int vertexCount = cmd->getVertexCount();
    if (vertexCount > 0)
        std::memcpy(out, cmd->getVertices(), sizeof(V3F_C4B_T2F) * static_cast<size_t>(vertexCount));
    // The matrix is stored by columns, with the translation in m[12] to m[14]. With m[0] = 2,
    // m[12] = 10 and the other x terms 0, an x of 3 becomes 16.
    const float* m = cmd->getModelView().m;
    for (int i = 0; i < vertexCount; ++i) {
        Vec3& p = out[i].vertices;
        // The old coordinates are kept aside because p is overwritten line by line and each result
        // needs all three.
        const float x = p.x, y = p.y, z = p.z;
        p.x = x * m[0] + y * m[4] + z * m[8] + m[12];
        p.y = x * m[1] + y * m[5] + z * m[9] + m[13];
        p.z = x * m[2] + y * m[6] + z * m[10] + m[14];
    }
}

} // namespace

Renderer::Renderer()
    : _clearColor(Color4F::BLACK), _verts(new V3F_C4B_T2F[VBO_SIZE]), _indices(new GLushort[INDEX_VBO_SIZE]) {
    _commandGroupStack.reserve(16);
    // Queue 0, added on the next line, is the root; commands go there while no group is pushed.
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    _renderGroups.front().realloc(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    _queuedTriangleCommands.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    _triBatchesToDraw.resize(kInitialBatchCapacity);
    // The buffer setup uploads this whole array before any batch has filled it.
    std::memset(_indices.get(), 0, sizeof(GLushort) * INDEX_VBO_SIZE);
    _groupCommandManager = new GroupCommandManager(this);
}

Renderer::~Renderer() {
    _renderGroups.clear();
    // Group commands still alive keep the manager; it can make no ids now.
    _groupCommandManager->detachRenderer();
    _groupCommandManager->release();
    // The buffer names exist only once initGLView has run. Deleting them needs the GL context to
    // be current.
    if (_glViewAssigned) {
        glDeleteBuffers(2, _buffersVBO);
        if (_useVAO) {
            glDeleteVertexArrays(1, &_buffersVAO);
            GL::bindVAO(0);
        }
    }
}

// Must run with a GL context current. A second call does nothing, so the buffers are made once.
void Renderer::initGLView() {
    if (_glViewAssigned)
        return;
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupBuffer() {
    // The choice made here also steers each upload, the unbinding and the destructor.
    _useVAO = Configuration::getInstance()->supportsShareableVAO();
    if (_useVAO)
        setupVBOAndVAO();
    else
        setupVBO();
}

void Renderer::setupVBOAndVAO() {
    glGenVertexArrays(1, &_buffersVAO);
    // While bound, the vertex array object records the attribute setup and the index buffer
    // binding that follow.
    GL::bindVAO(_buffersVAO);
    glGenBuffers(2, _buffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, _verts.get(), GL_DYNAMIC_DRAW);
    for (GLuint location = 0; location < 3; ++location)
        glEnableVertexAttribArray(location);
    // The pointers refer to whichever buffer is bound to GL_ARRAY_BUFFER at this moment, so
    // _buffersVBO[0] has to be bound first.
    setBatchAttribPointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, _indices.get(), GL_STATIC_DRAW);

    // The vertex array object is unbound first: the index buffer binding belongs to it, and
    // binding 0 while it is active would erase that binding.
    GL::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::setupVBO() {
    glGenBuffers(2, _buffersVBO);
    mapBuffers();
}

void Renderer::mapBuffers() {
    // Without this, the index buffer bindings below would be recorded in whatever vertex array
    // object is bound.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, _verts.get(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, _indices.get(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Adds to the queue on top of the group stack, so what is visited between pushGroup and popGroup
// lands in that group.
void Renderer::addCommand(RenderCommand* command) { addCommand(command, _commandGroupStack.back()); }

void Renderer::addCommand(RenderCommand* command, int renderQueueID) {
    // Ids are indices into _renderGroups: with three queues, 0 to 2 are accepted. A refused
    // command is logged and dropped.
    if (!command || renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= _renderGroups.size()) {
        kite2d::log("Renderer::addCommand: %s refused (render queue %d of %zu)",
                    command ? "a command" : "a null command", renderQueueID, _renderGroups.size());
        return;
    }
    // Only the pointer is stored, so the command must stay alive and unchanged until render has
    // executed it or clean has emptied the queue.
    _renderGroups[static_cast<size_t>(renderQueueID)].push_back(command);
}

// The id is not checked here; a bad one shows up when addCommand refuses the commands that follow.
void Renderer::pushGroup(int renderQueueID) { _commandGroupStack.push_back(renderQueueID); }

void Renderer::popGroup() {
    // The root queue stays at the bottom: an unpaired pop must not leave the
    // stack empty.
    if (_commandGroupStack.size() > 1)
        _commandGroupStack.pop_back();
    else
        kite2d::log("Renderer::popGroup: no group to pop");
}

// The new queue's id is its index, so with only the root present the first call returns 1.
int Renderer::createRenderQueue() {
    _renderGroups.emplace_back();
    return static_cast<int>(_renderGroups.size()) - 1;
}

RenderQueue* Renderer::getRenderQueue(int renderQueueID) {
    if (renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= _renderGroups.size())
        return nullptr;
    return &_renderGroups[static_cast<size_t>(renderQueueID)];
}

void Renderer::render() {
    if (_glViewAssigned) {
        // All queues are sorted beforehand because group commands reach the others in the middle
        // of the visit.
        for (RenderQueue& queue : _renderGroups)
            queue.sort();
        // Only the root is visited directly. A queue that no executed group command names is
        // emptied below without being drawn.
        visitRenderQueue(_renderGroups.front());
    }
    // Runs even without a GL view; otherwise the queues would grow each frame and hold pointers to
    // commands that may be gone.
    clean();
}

// Empties the queues but does not remove them, so the ids held by group commands stay valid.
// Triangles still held back are dropped, not drawn.
void Renderer::clean() {
    for (RenderQueue& queue : _renderGroups)
        queue.clear();
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::clear() {
    // glClear leaves the depth buffer untouched while depth writes are masked off, so they are
    // turned on for the clear.
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    // The RenderState mirror is told of the final value, so that it agrees with GL.
    if (RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState)
        mirror->setDepthWrite(false);
}

void Renderer::setDepthTest(bool enable) {
    RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
    if (enable) {
        glClearDepth(1.0f);
        glEnable(GL_DEPTH_TEST);
        // With "less or equal", something drawn later at the same depth still appears on top.
        glDepthFunc(GL_LEQUAL);
        if (mirror) {
            mirror->setDepthTest(true);
            mirror->setDepthFunction(RenderState::DEPTH_LEQUAL);
        }
    } else {
        glDisable(GL_DEPTH_TEST);
        if (mirror)
            mirror->setDepthTest(false);
    }
    // Remembered because visitRenderQueue sets the depth state afresh for each 2D list from this
    // flag.
    _isDepthTestFor2D = enable;
}

// Sets the four switches unconditionally and brings the RenderState mirror in line, so a list does
// not depend on what the commands before it left behind.
void Renderer::setListState(bool depthTest, bool depthWrite, bool blend, bool cullFace) {
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    if (blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    if (cullFace)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState) {
        mirror->setDepthTest(depthTest);
        mirror->setDepthWrite(depthWrite);
        mirror->setBlend(blend);
        mirror->setCullFace(cullFace);
    }
}

// Draws one queue list by list, each under its own GL state. It is re-entered through
// processRenderCommand when a list holds a group command, so the save here and the restore at the
// end must stay paired on every path.
void Renderer::visitRenderQueue(RenderQueue& queue) {
    queue.saveRenderState();

    // Lists are read by index with their size read again each step: a
    // command's execute may add commands (and grow the list) while it runs.
    const auto drawList = [this, &queue](RenderQueue::QUEUE_GROUP group) {
        std::vector<RenderCommand*>& list = queue.getSubQueue(group);
        for (size_t i = 0; i < list.size(); ++i)
            processRenderCommand(list[i]);
        // Triangles still held back belong to this list and must be drawn before the next
        // setListState changes the depth, blend or cull state.
        drawBatchedTriangles();
        closeMeshBatch();
    };
    const auto draw2D = [&](RenderQueue::QUEUE_GROUP group) {
        if (queue.getSubQueueSize(group) == 0)
            return;
        // One flag governs both depth test and depth writes in 2D. Blending is on and culling off,
        // so flipped sprites, whose winding is reversed, still show.
        setListState(_isDepthTestFor2D, _isDepthTestFor2D, true, false);
        drawList(group);
    };

    draw2D(RenderQueue::GLOBALZ_NEG);
    if (queue.getSubQueueSize(RenderQueue::OPAQUE_3D) > 0) {
        // Opaque geometry goes first and writes depth, so that transparent geometry behind it is
        // rejected.
        setListState(true, true, false, true);
        drawList(RenderQueue::OPAQUE_3D);
    }
    if (queue.getSubQueueSize(RenderQueue::TRANSPARENT_3D) > 0) {
        // Depth is tested but not written: a blended surface must not hide another one drawn after
        // it.
        setListState(true, false, true, true);
        drawList(RenderQueue::TRANSPARENT_3D);
    }
    draw2D(RenderQueue::GLOBALZ_ZERO);
    draw2D(RenderQueue::GLOBALZ_POS);

    queue.restoreRenderState();
}

// Ends an open run of mesh commands, and does nothing when there is none. The pointer holds the
// command that opened the run, so preBatchDraw and postBatchDraw are called on the same object.
void Renderer::closeMeshBatch() {
    if (_lastBatchedMeshCommand) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

void Renderer::processRenderCommand(RenderCommand* command) {
    // A run of mesh commands leaves its vertex layout bound: anything else
    // must not draw with it.
    if (command->getType() != RenderCommand::Type::MESH_COMMAND)
        closeMeshBatch();
    switch (command->getType()) {
    case RenderCommand::Type::TRIANGLES_COMMAND: {
        auto* cmd = static_cast<TrianglesCommand*>(command);
        // Such a command would not fit even an empty batch. What is held back is drawn first, to
        // keep the order and because both paths fill the same arrays.
        if (cmd->getIndexCount() > INDEX_VBO_SIZE) {
            drawBatchedTriangles();
            drawOversizedTriangles(cmd);
            break;
        }
        // Flushes before the command is added if either array would overflow. With room for 10
        // more vertices, a command of 10 still joins and one of 12 starts a new batch.
        if (_filledVertex + cmd->getVertexCount() > VBO_SIZE || _filledIndex + cmd->getIndexCount() > INDEX_VBO_SIZE)
            drawBatchedTriangles();
        _queuedTriangleCommands.push_back(cmd);
        // Only sums are kept here; the vertices are copied at the flush, which resets these
        // counters and counts again.
        _filledVertex += cmd->getVertexCount();
        _filledIndex += cmd->getIndexCount();
        break;
    }
    case RenderCommand::Type::CUSTOM_COMMAND:
        // Earlier triangles are drawn before the command issues GL calls of its own, or they would
        // end up above it and under whatever state it leaves.
        drawBatchedTriangles();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::BATCH_COMMAND:
        drawBatchedTriangles();
        static_cast<BatchCommand*>(command)->execute();
        break;
    case RenderCommand::Type::PRIMITIVE_COMMAND:
        drawBatchedTriangles();
        static_cast<PrimitiveCommand*>(command)->execute();
        break;
    case RenderCommand::Type::GROUP_COMMAND: {
        drawBatchedTriangles();
        // The nested queue is drawn at this point in the order, before the commands that follow
        // the group. An unknown id draws nothing.
        RenderQueue* queue = getRenderQueue(static_cast<GroupCommand*>(command)->getRenderQueueID());
        if (queue)
            visitRenderQueue(*queue);
        break;
    }
    case RenderCommand::Type::MESH_COMMAND: {
        drawBatchedTriangles();
        auto* cmd = static_cast<MeshCommand*>(command);
        // Such a command does its own setup and drawing, so an open run is closed first and no new
        // one is started.
        if (cmd->isSkipBatching()) {
            closeMeshBatch();
            cmd->execute();
        } else if (_lastBatchedMeshCommand && _lastBatchedMeshCommand->getMaterialID() == cmd->getMaterialID()) {
            // Same material as the open run: the setup made by its first command is reused. For
            // materials 7, 7, 9 the setup runs twice, not three times.
            cmd->batchDraw();
        } else {
            closeMeshBatch();
            cmd->preBatchDraw();
            cmd->batchDraw();
            _lastBatchedMeshCommand = cmd;
        }
        break;
    }
    default: break;
    }
}

// Appends one command at the current counters and advances them. The caller must have made sure
// that both arrays have room.
void Renderer::fillVerticesAndIndices(const TrianglesCommand* cmd) {
    const int vertexCount = cmd->getVertexCount();
    const int indexCount = cmd->getIndexCount();
    copyInEyeSpace(cmd, _verts.get() + _filledVertex);

    const unsigned short* in = cmd->getIndices();
    GLushort* indices = _indices.get() + _filledIndex;
    // A command's indices count from its own first vertex, so they are shifted by the vertices
    // already in the array: with 4 present, 0, 1, 2 become 4, 5, 6.
    const auto base = static_cast<GLushort>(_filledVertex);
    for (int i = 0; i < indexCount; ++i)
        indices[i] = static_cast<GLushort>(base + in[i]);

    _filledVertex += vertexCount;
    _filledIndex += indexCount;
}

// Uploads the first _filledVertex vertices and indexCount indices and leaves everything bound for
// drawing. Callers set _filledVertex beforehand and call unbindBatchArrays after the draw.
void Renderer::uploadBatchArrays(int indexCount) {
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F)) * _filledVertex;
    if (_useVAO) {
        GL::bindVAO(_buffersVAO);
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        // Orphaned first, so GL need not wait for draws still reading it.
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STATIC_DRAW);
        // Mapping can fail and return null; the data is then sent by glBufferSubData. An empty
        // range is not mapped at all.
        void* mapped = vertexBytes > 0 ? glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY) : nullptr;
        if (mapped) {
            std::memcpy(mapped, _verts.get(), static_cast<size_t>(vertexBytes));
            glUnmapBuffer(GL_ARRAY_BUFFER);
        } else if (vertexBytes > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, _verts.get());
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, _verts.get(), GL_DYNAMIC_DRAW);
        // Without a vertex array object the attribute setup is global GL state that other drawing
        // may have changed, so it is repeated for each upload.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setBatchAttribPointers();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort)) * indexCount, _indices.get(),
                 GL_STATIC_DRAW);
}

void Renderer::unbindBatchArrays() {
    if (_useVAO) {
        // The index buffer binding goes away together with the vertex array object, and the vertex
        // buffer was already unbound after the upload.
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// Copies the held commands into the arrays, merging neighbours with equal material ids into one
// record, then uploads once and draws record by record. Three commands of 6 indices with materials
// A, A, B give two records: offset 0 with 12 indices and offset 12 with 6.
void Renderer::drawBatchedTriangles() {
    if (_queuedTriangleCommands.empty())
        return;

    // The counters hold the sums made while queuing; filling starts again from zero.
    _filledVertex = 0;
    _filledIndex = 0;
    // The first record must start empty because the joining branch adds to its count; later
    // records are overwritten when they are opened.
    _triBatchesToDraw[0] = TriBatchToDraw{nullptr, 0, 0};
    size_t batchesTotal = 0;
    int64_t prevMaterialID = -1;
    bool first = true;

    for (TrianglesCommand* cmd : _queuedTriangleCommands) {
        int64_t materialID = cmd->getMaterialID();
        const bool skip = cmd->isSkipBatching();
        fillVerticesAndIndices(cmd);

        TriBatchToDraw& current = _triBatchesToDraw[batchesTotal];
        // Only neighbours are merged: for materials A, B, A there are three draws, since
        // reordering could change what covers what.
        if ((materialID == prevMaterialID || first) && !skip) {
            current.indicesToDraw += cmd->getIndexCount();
            current.cmd = cmd;
        } else {
            if (!first) {
                const TriBatchToDraw& previous = _triBatchesToDraw[batchesTotal];
                ++batchesTotal;
                // Offsets count indices, not bytes. A skipping command that comes first has no
                // predecessor and uses record 0 as it stands.
                _triBatchesToDraw[batchesTotal].offset = previous.offset + previous.indicesToDraw;
            }
            _triBatchesToDraw[batchesTotal].cmd = cmd;
            _triBatchesToDraw[batchesTotal].indicesToDraw = cmd->getIndexCount();
            // The next command must not join a batch that skips batching.
            if (skip)
                materialID = -1;
        }

        // Grows the list ahead of need, so the next command can open a record: 500 becomes 700.
        // This invalidates the references taken above, so it must come after their last use.
        if (batchesTotal + 1 >= _triBatchesToDraw.size())
            _triBatchesToDraw.resize(static_cast<size_t>(static_cast<double>(_triBatchesToDraw.size()) * 1.4));

        prevMaterialID = materialID;
        first = false;
    }

    // Commands without triangles leave nothing to draw (and GL cannot map an
    // empty buffer).
    if (_filledIndex > 0) {
        uploadBatchArrays(_filledIndex);
        drawBatches(batchesTotal);
        unbindBatchArrays();
    }

    // Done even when nothing was drawn, so the same commands are not filled again by the next
    // flush.
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

// lastBatch is the index of the last record, not a count, hence the inclusive loop.
void Renderer::drawBatches(size_t lastBatch) {
    for (size_t i = 0; i <= lastBatch; ++i) {
        const TriBatchToDraw& batch = _triBatchesToDraw[i];
        // A material that cannot be used costs only its own batch; the offsets of the others do
        // not depend on it.
        if (batch.indicesToDraw == 0 || !batch.cmd->useMaterial())
            continue;
        // GL wants the offset in bytes: at two bytes per index, an offset of 12 indices is byte
        // 24.
        glDrawElements(GL_TRIANGLES, batch.indicesToDraw, GL_UNSIGNED_SHORT,
                       byteOffset(sizeof(GLushort) * static_cast<size_t>(batch.offset)));
        _drawnBatches += 1;
        // Counts indices, so a quad of two triangles adds 6 although it has 4 vertices.
        _drawnVertices += static_cast<uint64_t>(batch.indicesToDraw);
    }
}

void Renderer::drawOversizedTriangles(TrianglesCommand* cmd) {
    // Its vertices fit one flush (init keeps at most 65,536); its indices go
    // in slices of whole triangles, each drawn from the same vertices.
    _filledVertex = 0;
    _filledIndex = 0;
    const int vertexCount = cmd->getVertexCount();
    copyInEyeSpace(cmd, _verts.get());
    // uploadBatchArrays takes the number of vertices to send from this member.
    _filledVertex = vertexCount;

    // Rounded down to a multiple of 3 so that no triangle is split between slices; a limit of 1000
    // would give slices of 999.
    constexpr int kSlice = INDEX_VBO_SIZE - INDEX_VBO_SIZE % 3;
    const unsigned short* indices = cmd->getIndices();
    for (int start = 0; start < cmd->getIndexCount(); start += kSlice) {
        const int count = std::min(kSlice, cmd->getIndexCount() - start);
        // The indices are copied unshifted, because this command's vertices start at 0 in the
        // array. The last slice may be shorter.
        std::memcpy(_indices.get(), indices + start, sizeof(GLushort) * static_cast<size_t>(count));
        uploadBatchArrays(count);
        if (cmd->useMaterial()) {
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
            _drawnBatches += 1;
            _drawnVertices += static_cast<uint64_t>(count);
        }
        unbindBatchArrays();
    }
    // The next triangle command adds to this counter, so a leftover value would make it flush too
    // early.
    _filledVertex = 0;
}

// Draws the triangles held back so far, for code about to issue GL calls of its own. An open run
// of mesh commands is left open.
void Renderer::flush() { drawBatchedTriangles(); }

void Renderer::flush2D() { drawBatchedTriangles(); }

void Renderer::flushTriangles() { drawBatchedTriangles(); }

// Tests whether a node's box may touch the visible area, by widening that area by half the box's
// extent and checking the box's centre. Where the test does not apply, with no running scene or a
// camera other than the default one, the answer is true, so nothing is wrongly left out.
bool Renderer::checkVisibility(const Mat4& transform, const Size& size) {
    Director* director = Director::getInstance();
    Camera* visiting = Camera::getVisitingCamera();
    if (!director || !director->getRunningScene() || visiting != Camera::getDefaultCamera())
        return true;

    Rect visibleRect(director->getVisibleOrigin(), director->getVisibleSize());

    const float hSizeX = size.width / 2;
    const float hSizeY = size.height / 2;
    Vec3 centre;
    transform.transformVector(hSizeX, hSizeY, 0.0f, 1.0f, &centre);
    const Vec2 projected = visiting->projectGL(centre);

    const float* m = transform.m;
    // Half the width of the upright rectangle around the transformed box, from its two diagonals.
    // A 100 by 50 box turned by 90 degrees has m[0] = 0 and m[4] = -1, which gives 25 here and 50
    // for the half height.
    const float wshw = std::max(std::fabs(hSizeX * m[0] + hSizeY * m[4]), std::fabs(hSizeX * m[0] - hSizeY * m[4]));
    const float wshh = std::max(std::fabs(hSizeX * m[1] + hSizeY * m[5]), std::fabs(hSizeX * m[1] - hSizeY * m[5]));

    // With a half width of 25, a visible range of 0 to 480 becomes -25 to 505, so a box centred at
    // -20 still counts as visible.
    visibleRect.origin.x -= wshw;
    visibleRect.origin.y -= wshh;
    visibleRect.size.width += wshw * 2;
    visibleRect.size.height += wshh * 2;
    return visibleRect.containsPoint(projected);
}

// Lets drawing done outside the triangle batches enter the renderer's statistics. Without a
// Director or a renderer the numbers are dropped.
void addDrawnBatchesAndVertices(ssize_t batches, ssize_t vertices) {
    Director* director = Director::getInstance();
    if (Renderer* renderer = director ? director->getRenderer() : nullptr) {
        renderer->addDrawnBatches(batches);
        renderer->addDrawnVertices(vertices);
    }
}

} // namespace kite2d
