#pragma once
// kite2d::QuadCommand: a triangles command over an array of textured quads
// (labels' letters). All quad commands share one class-wide 16-bit index
// array holding the quad pattern (4q, 4q+1, 4q+2, 4q+3, 4q+2, 4q+1), grown
// when a command needs more indices than it has: by a quarter more than
// asked, at least 2,048 and at most 65,536 entries. A replaced array stays
// alive, owned by the command whose request replaced it, so commands
// initialised earlier in the frame still point at valid indices.
//
// A command holds at most kMaxQuads quads (the indices of 65,536 entries);
// a larger count is clamped to that with a log line, and the shared array,
// once at its largest, is never reallocated again.
//
// Kite thread only.

#include "kite/renderer/TrianglesCommand.h"

#include <sys/types.h>

#include <vector>

namespace kite2d {

class QuadCommand : public TrianglesCommand {
public:
    // The most indices the shared array holds, and the quads they draw.
    static constexpr int kMaxIndices = 65536;
    static constexpr int kMaxQuads = kMaxIndices / 6;

    QuadCommand() = default;
    // Deletes the index arrays this command replaced.
    ~QuadCommand() override;

    // The quads are the caller's (not copied) and must stay valid until the
    // render that draws them; the program state is not retained.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags);
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv) {
        init(globalOrder, textureID, glProgramState, blendType, quads, quadCount, mv, 0);
    }
    void init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags);

    // The number of indices this command's last re-index asked for (-1
    // before the first).
    int getIndexSize() const { return _indexSize; }
    // The shared array and its length (-1 before the first allocation).
    static const unsigned short* sharedIndices() { return __indices; }
    static int sharedIndexCapacity() { return __indexCapacity; }

protected:
    // Makes the shared array hold at least `indicesNeeded` indices (see
    // above); false when it cannot grow (allocation failed), with the old
    // array kept.
    bool reIndex(int indicesNeeded);
    static void fillQuadIndices(unsigned short* indices, int count);

    int _indexSize = -1;
    std::vector<unsigned short*> _ownedIndices;
    int _lastClampedQuadCount = -1;

    static unsigned short* __indices;
    static int __indexCapacity;
};

} // namespace kite2d
