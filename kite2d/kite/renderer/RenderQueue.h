#pragma once
// kite2d::RenderQueue: the commands added to one queue of the renderer
// during a visit, kept in five lists that are drawn in this order:
// negative global order, opaque 3D, transparent 3D, global order 0 (or not a
// number) in 2D, positive global order. The renderer's root queue is id 0;
// every group command has one of its own.
//
// sort() orders the negative and positive lists by global order and the
// transparent-3D list by depth (farthest first), all stable; the other two
// keep the order of the visit. The lists and the sort's scratch space keep
// their storage when emptied, so a steady frame allocates nothing.
//
// The queue also saves the GL flags it changes while it is drawn (depth
// test, cull face, depth write mask) and puts them back afterwards,
// mirroring them into the default render-state block.
//
// Commands are not owned. Kite thread only.

#include "kite/platform/GL.h"

#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace kite2d {

class RenderCommand;

class RenderQueue {
public:
    enum QUEUE_GROUP {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    RenderQueue() = default;

    // Into the list its global order and 3D flags choose.
    void push_back(RenderCommand* command);
    // All five lists.
    ssize_t size() const;
    void sort();
    // The command at `index` counted through the five lists in order; null
    // past the end.
    RenderCommand* operator[](ssize_t index) const;
    // Empties the lists (their storage stays).
    void clear();
    // Empties the lists and reserves `reserveSize` entries in each.
    void realloc(size_t reserveSize);

    std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) { return _commands[group]; }
    ssize_t getSubQueueSize(QUEUE_GROUP group) const { return static_cast<ssize_t>(_commands[group].size()); }

    // GL's depth test, cull face and depth write mask, read with glIsEnabled
    // and glGetBooleanv.
    void saveRenderState();
    // Those three back in GL and in the default render-state block.
    void restoreRenderState();

private:
    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    std::vector<RenderCommand*> _sortScratch;
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
};

} // namespace kite2d
