#pragma once
// The viewport cameras draw through unless they have one of their own, in
// frame pixels (left, bottom, width, height), as the GL view last set it
// (setViewPortInPoints, from the Director's projection and its setViewport).
// The cameras hold it (Camera::setDefaultViewport); this store forwards to
// them.
//
// Kite thread only.

namespace kite2d {

struct DefaultViewport {
    float left = 0.0f;
    float bottom = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

void setDefaultViewport(const DefaultViewport& viewport);
DefaultViewport getDefaultViewport();

} // namespace kite2d
