#pragma once
// kite2d::GroupCommand: stands for a whole render queue of its own, which
// the renderer draws at the group's place in the parent's order. The owner
// adds the group to the current queue, pushes the group's queue id
// (Renderer::pushGroup), visits its children (their commands go to that
// queue) and pops it.
//
// Queue ids come from the renderer's GroupCommandManager: a destroyed group
// gives its id back, and the next group constructed reuses it, so the
// renderer's queues are never destroyed and stay few. A group made while the
// Director has no renderer holds the invalid id -1, which the renderer
// refuses.
//
// Kite thread only.

#include "kite/base/Ref.h"
#include "kite/renderer/RenderCommand.h"

#include <vector>

namespace kite2d {

class Renderer;

class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}
    ~GroupCommandManager() override = default;

    // The last id given back, or a new queue of the renderer's; -1 once the
    // renderer is gone.
    int acquireGroupID();
    void freeGroupID(int groupID);

    // The renderer's destructor: ids can no longer be made.
    void detachRenderer() { _renderer = nullptr; }

private:
    Renderer* _renderer;
    std::vector<int> _unusedIDs;
};

class GroupCommand : public RenderCommand {
public:
    // Takes an id from the Director's renderer's manager (retained, so the
    // id can be given back even after the renderer is gone).
    GroupCommand();
    // Gives the id back.
    ~GroupCommand() override;

    // Global order := globalOrder; the id is given back and taken again
    // (the same one). 3D flag and depth untouched.
    void init(float globalOrder);

    int getRenderQueueID() const { return _renderQueueID; }

private:
    GroupCommandManager* _manager = nullptr;
    int _renderQueueID = -1;
};

} // namespace kite2d
