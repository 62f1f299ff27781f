#pragma once
// The Director's renderer seam filled with the real Renderer: it owns the
// one Renderer (made with the seam, deleted with it, so the GL context must
// be current when the Director goes) and answers the frame's calls with it,
// the clear, the render, the draw counters, the GL view's arrival, the depth
// test and the clear colour. The rest of the seam (blend factors, state
// cache, render states, program caches, default framebuffer) stays with
// GLDirectorRenderer, which this derives from.
//
// Kite thread only.

#include "kite/renderer/GLDirectorRenderer.h"

#include <memory>

namespace kite2d {

class Renderer;

class RendererDirectorAdapter : public GLDirectorRenderer {
public:
    RendererDirectorAdapter();
    ~RendererDirectorAdapter() override;

    Renderer* getRenderer() override { return _renderer.get(); }
    void clear() override;
    void render() override;
    void resetDrawCounters() override;
    void initGLView() override;
    void setDepthTest(bool on) override;
    // The renderer's clear colour, then the base's (the default framebuffer's).
    void setClearColor(const Color4F& color) override;

private:
    std::unique_ptr<Renderer> _renderer;
};

} // namespace kite2d
