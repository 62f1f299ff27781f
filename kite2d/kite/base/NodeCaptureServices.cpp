#include "kite/base/NodeCaptureServices.h"

#include "kite/renderer/RenderTextureCapture.h"

namespace kite2d {

namespace {
NodeCaptureServices* s_services = nullptr;
} // namespace

void setNodeCaptureServices(NodeCaptureServices* services) { s_services = services; }

// Built in: the engine's render textures.
NodeCaptureServices& nodeCaptureServices() {
    return s_services != nullptr ? *s_services : renderTextureCaptureServices();
}

} // namespace kite2d
