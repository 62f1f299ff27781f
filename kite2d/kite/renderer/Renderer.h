#pragma once
// kite2d::Renderer: turns one visit of the scene graph into GL draw calls.
// During the visit nodes hand their render commands to addCommand, which
// files each in the render queue on top of the group stack; render() then
// sorts every queue and walks the root queue (id 0) in list order.
// Triangles commands (sprites, labels) are copied into the renderer's own
// vertex and index arrays, their positions transformed to eye space, and
// drawn with one glDrawElements per run of equal material ids; every other
// kind of command flushes what is queued and draws itself; a group command
// walks its own queue in its place.
//
// Limits: one flush holds 65,536 vertices and 98,304 indices; a command
// that would overflow them starts a new flush, and a single command with
// more indices than one flush holds is drawn by itself in slices.
//
// render() runs several times a frame (once per camera, once for the
// Director's notification node), each time on the commands added since the
// last. The Director owns the one renderer (through its renderer seam);
// nodes reach it as the argument of visit and draw, others through
// Director::getRenderer. Commands are the nodes' and must live until the
// render() that draws them.
//
// GL objects are made by initGLView (the Director's, when it gets its GL
// view); until then render() drops the commands undrawn. The destructor
// deletes them, so it runs with the context current.
//
// Kite thread only, the thread that owns the GL context; no locks. Not a Ref.

#include "kite/base/Color.h"
#include "kite/platform/GL.h"
#include "kite/renderer/RenderQueue.h"
#include "kite/renderer/V3F_C4B_T2F.h"

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace kite2d {

class RenderCommand;
class TrianglesCommand;
class MeshCommand;
class GroupCommandManager;
class Mat4;
class Size;

class Renderer {
public:
    // Vertices and indices of one flush of the batching arrays.
    static const int VBO_SIZE = 65536;
    static const int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    // Room reserved for queued triangles commands and batches.
    static const int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;
    static const int MATERIAL_ID_DO_NOT_BATCH = 0;

    Renderer();
    ~Renderer();

    // Makes the GL buffers (and the vertex array object where the driver
    // has them) once; the GL context must be current.
    void initGLView();

    // Into the queue on top of the group stack, or into queue `renderQueueID`.
    // A null command or an id that names no queue is refused with a log line.
    void addCommand(RenderCommand* command);
    void addCommand(RenderCommand* command, int renderQueueID);

    // The group stack: commands go to the queue on top. Callers pair them.
    void pushGroup(int renderQueueID);
    void popGroup();

    // A new, empty queue; its id (its index), used by group commands.
    int createRenderQueue();

    // Sorts every queue and draws the root queue, then empties all queues.
    void render();

    // Empties every queue and the batch run.
    void clean();

    // Clears colour and depth (not the stencil) with the clear colour,
    // leaving depth writes off.
    void clear();
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    // Depth test (LEQUAL, clear depth 1) and depth writes for the 2D lists.
    void setDepthTest(bool enable);
    bool getDepthTest() const { return _isDepthTestFor2D; }

    // Draws that happen outside the batches (nodes that draw for themselves,
    // atlases, primitives) add to these; the Director zeroes them every frame.
    void addDrawnBatches(ssize_t number) { _drawnBatches += number; }
    void addDrawnVertices(ssize_t number) { _drawnVertices += number; }
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }
    ssize_t getDrawnBatches() const { return static_cast<ssize_t>(_drawnBatches); }
    ssize_t getDrawnVertices() const { return static_cast<ssize_t>(_drawnVertices); }

    // Draws the triangles queued so far.
    void flush();
    void flush2D();
    void flushTriangles();
    // Nothing: a run of mesh commands ends at the next command of another
    // kind or material, or at the end of its list.
    void flush3D() {}

    // Whether a node of `size` under `transform` may be on screen for the
    // default camera (true for every other camera and without a running
    // scene).
    bool checkVisibility(const Mat4& transform, const Size& size);

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }
    // The queue of that id, or null.
    RenderQueue* getRenderQueue(int renderQueueID);
    int getRenderQueueCount() const { return static_cast<int>(_renderGroups.size()); }
    int getCurrentRenderQueueID() const { return _commandGroupStack.back(); }

protected:
    struct TriBatchToDraw {
        TrianglesCommand* cmd;
        GLsizei indicesToDraw;
        GLsizei offset;
    };

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();
    void mapBuffers();

    void visitRenderQueue(RenderQueue& queue);
    void processRenderCommand(RenderCommand* command);
    // The last batched mesh command's postBatchDraw, ending its run.
    void closeMeshBatch();
    void drawBatchedTriangles();
    // The draws of batches 0..lastBatch, the arrays uploaded and bound.
    void drawBatches(size_t lastBatch);
    void fillVerticesAndIndices(const TrianglesCommand* cmd);
    // Copies the filled vertices to the vertex buffer and `indexCount`
    // indices to the index buffer, leaving the buffers bound for drawing.
    void uploadBatchArrays(int indexCount);
    void unbindBatchArrays();
    // A command with more indices than one flush holds, drawn by itself.
    void drawOversizedTriangles(TrianglesCommand* cmd);
    // The GL state of one list (depth, blend, cull), mirrored.
    void setListState(bool depthTest, bool depthWrite, bool blend, bool cullFace);

    Color4F _clearColor;
    std::vector<int> _commandGroupStack;
    // A deque: queues stay where they are when a command made during a
    // render creates another.
    std::deque<RenderQueue> _renderGroups;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesCommand*> _queuedTriangleCommands;
    std::unique_ptr<V3F_C4B_T2F[]> _verts;
    std::unique_ptr<GLushort[]> _indices;
    GLuint _buffersVAO = 0;
    GLuint _buffersVBO[2] = {0, 0}; // vertices, indices
    std::vector<TriBatchToDraw> _triBatchesToDraw;
    int _filledVertex = 0;
    int _filledIndex = 0;
    bool _glViewAssigned = false;
    bool _useVAO = false;
    uint64_t _drawnBatches = 0;
    uint64_t _drawnVertices = 0;
    bool _isDepthTestFor2D = false;
    GroupCommandManager* _groupCommandManager = nullptr;
};

// Adds to the drawn-batches and drawn-vertices counters of the Director's
// renderer (nothing when it has none): for code that issues its own draws.
void addDrawnBatchesAndVertices(ssize_t batches, ssize_t vertices);

} // namespace kite2d
