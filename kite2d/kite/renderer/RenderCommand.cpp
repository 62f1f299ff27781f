/*
 * Sets a command's sort keys, the global order and, for 3D commands, a camera depth, so that one
 * object can be refilled with a different order or flags.
 */
#include "kite/renderer/RenderCommand.h"

#include "kite/2d/Camera.h"

#include <cstdio>

namespace kite2d {

void RenderCommand::init(float globalOrder, const Mat4& modelViewTransform, uint32_t flags) {
    _globalOrder = globalOrder;
    if (flags & FLAGS_RENDER_IN_3D) {
        _is3D = true;
        if (Camera* camera = Camera::getVisitingCamera())
            _depth = camera->getDepthInView(modelViewTransform);
    } else {
        _is3D = false;
        _depth = 0.0f;
    }
}

void RenderCommand::printID() const { std::printf("Command Depth: %f\n", static_cast<double>(_globalOrder)); }

} // namespace kite2d
