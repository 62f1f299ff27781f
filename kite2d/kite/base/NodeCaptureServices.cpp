#include "kite/base/NodeCaptureServices.h"

namespace kite2d {

namespace {
NodeCaptureServices* s_services = nullptr;
} // namespace

void setNodeCaptureServices(NodeCaptureServices* services) { s_services = services; }

// The built-in answer makes no render texture: replace it when the render
// texture lands.
NodeCaptureServices& nodeCaptureServices() {
    static NodeCaptureServices none;
    return s_services != nullptr ? *s_services : none;
}

} // namespace kite2d
