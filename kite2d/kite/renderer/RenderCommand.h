#pragma once
// kite2d::RenderCommand: the base of the records a node fills in its draw
// and hands to the Renderer, which draws them later in sorted order. The node
// owns the command (a member, re-initialised every frame); the renderer only
// keeps a pointer until the end of the render() that draws it.
//
// The command's global order picks its place: below 0 before everything,
// above 0 after, 0 in the order of the visit. 3D commands (made so only by
// the render-in-3D visit flag, which no node of this system passes) go to
// lists of their own, sorted by their depth in the visiting camera's view.
//
// Kite thread only.

#include "kite/math/Mat4.h"

#include <cstdint>

namespace kite2d {

class RenderCommand {
public:
    enum class Type {
        UNKNOWN_COMMAND = 0, // skipped by the renderer
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7, // also quad commands
    };

    // The visit flag that makes a command 3D (the node's FLAGS_RENDER_IN_3D).
    static constexpr uint32_t FLAGS_RENDER_IN_3D = 1u << 3;

    virtual ~RenderCommand() = default;

    // Global order := globalOrder. With FLAGS_RENDER_IN_3D in `flags` the
    // command is 3D and, while a camera is being visited, takes its depth in
    // that camera's view of `modelViewTransform` (without one the depth
    // keeps its last value); otherwise it is 2D with depth 0. The matrix is
    // not stored here.
    void init(float globalOrder, const Mat4& modelViewTransform, uint32_t flags);

    float getGlobalOrder() const { return _globalOrder; }
    Type getType() const { return _type; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool isTransparent) { _isTransparent = isTransparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool value) { _skipBatching = value; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }

    // "Command Depth: <global order>" on standard output.
    void printID() const;

protected:
    RenderCommand() = default;

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
    // Read only for 3D commands: the transparent-3D list or the opaque one.
    bool _isTransparent = true;
    // A triangles command with it set is drawn in a batch of its own.
    bool _skipBatching = false;
    bool _is3D = false;
    // Depth in the visiting camera's view, for sorting transparent 3D commands.
    float _depth = 0.0f;
};

} // namespace kite2d
