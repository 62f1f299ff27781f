#pragma once
// kite2d::CustomCommand: a callback the renderer runs at the command's place
// in the draw order, after flushing the triangles queued before it. Nodes
// that draw for themselves (draw nodes, colour layers) and the begin and end
// steps of groups (stencil clipping, render textures, grids) use it.
//
// Kite thread only.

#include "kite/renderer/RenderCommand.h"

#include <functional>

namespace kite2d {

class CustomCommand : public RenderCommand {
public:
    CustomCommand() { _type = Type::CUSTOM_COMMAND; }
    ~CustomCommand() override = default;

    // RenderCommand::init.
    void init(float globalOrder, const Mat4& modelViewTransform, uint32_t flags) {
        RenderCommand::init(globalOrder, modelViewTransform, flags);
    }
    // The global order only; 3D flag and depth untouched.
    void init(float globalOrder) { _globalOrder = globalOrder; }

    // Calls func when it is set.
    void execute() {
        if (func)
            func();
    }

    // Set by the owner, usually once (a bound member function of the node).
    std::function<void()> func;
};

} // namespace kite2d
