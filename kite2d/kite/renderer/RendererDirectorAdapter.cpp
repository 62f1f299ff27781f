/*
 * Forwards the Director's clear, render and set-up calls to the single Renderer made in the
 * constructor, storing nothing else itself.
 */
#include "kite/renderer/RendererDirectorAdapter.h"

#include "kite/renderer/Renderer.h"

namespace kite2d {

RendererDirectorAdapter::RendererDirectorAdapter() : _renderer(new Renderer()) {}

// Defaulted here, where Renderer is a complete type, because the unique_ptr's deleter needs its
// full definition.
RendererDirectorAdapter::~RendererDirectorAdapter() = default;

void RendererDirectorAdapter::clear() { _renderer->clear(); }

void RendererDirectorAdapter::render() { _renderer->render(); }

void RendererDirectorAdapter::resetDrawCounters() { _renderer->clearDrawStats(); }

void RendererDirectorAdapter::initGLView() { _renderer->initGLView(); }

void RendererDirectorAdapter::setDepthTest(bool on) { _renderer->setDepthTest(on); }

void RendererDirectorAdapter::setClearColor(const Color4F& color) {
    _renderer->setClearColor(color);
    GLDirectorRenderer::setClearColor(color);
}

} // namespace kite2d
