#pragma once
// The capture services utils::captureNode uses by default: each render
// texture is a RenderTexture (RGBA8888 colour, GL_DEPTH24_STENCIL8 depth and
// stencil, sized in points) cleared at begin, its sprite a flipped Sprite of
// the texture, and what was queued drawn by the Director's renderer.
//
// Kite thread only, with the GL context current.

#include "kite/base/NodeCaptureServices.h"

namespace kite2d {

NodeCaptureServices& renderTextureCaptureServices();

} // namespace kite2d
