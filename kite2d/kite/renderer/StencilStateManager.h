#pragma once
// kite2d::StencilStateManager: clips a subtree to the shape of a stencil
// node with the GL stencil buffer. Each nesting level owns one bit (level 0
// bit 1, level 1 bit 2, ...); the children of a level draw only where its
// bit and all outer levels' bits are set (or, inverted, where the stencil
// node did not draw). With an alpha threshold below 1 only the stencil
// node's pixels with alpha above it mark the bit (the alpha test).
//
// A clipping layout drives one manager through three custom commands inside
// its group: onBeforeVisit, then the stencil node's commands,
// onAfterDrawStencil, then the children's commands, onAfterVisit. The GL
// stencil (and alpha-test, depth-write) state is saved at the start and put
// back at the end, so clipped subtrees nest.
//
// A level beyond the stencil buffer's bits has no bit of its own: it logs
// once, draws nothing of its stencil node and leaves its children clipped by
// the outer levels only.
//
// Kite thread only; the nesting level is process-wide (one GL context).

#include "kite/platform/GL.h"

namespace kite2d {

class StencilStateManager {
public:
    StencilStateManager() = default;

    // Pixels of the stencil node with alpha at or below this do not clip
    // in; 1 (the default) keeps the alpha test off.
    void setAlphaThreshold(GLfloat alphaThreshold) { _alphaThreshold = alphaThreshold; }
    GLfloat getAlphaThreshold() const { return _alphaThreshold; }
    // Children draw where the stencil node did not.
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }

    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

    // The current nesting level, -1 outside every clipped subtree.
    static int currentLayer() { return s_layer; }

protected:
    // Fills the whole viewport through the stencil with the current stencil
    // function and operations (nothing reaches colour or depth).
    void drawFullScreenQuadClearStencil();

    GLfloat _alphaThreshold = 1.0f;
    bool _inverted = false;

    GLboolean _currentStencilEnabled = GL_FALSE;
    GLuint _currentStencilWriteMask = ~0u;
    GLenum _currentStencilFunc = GL_ALWAYS;
    GLint _currentStencilRef = 0;
    GLuint _currentStencilValueMask = ~0u;
    GLenum _currentStencilFail = GL_KEEP;
    GLenum _currentStencilPassDepthFail = GL_KEEP;
    GLenum _currentStencilPassDepthPass = GL_KEEP;
    GLboolean _currentDepthWriteMask = GL_TRUE;
    GLboolean _currentAlphaTestEnabled = GL_FALSE;
    GLenum _currentAlphaTestFunc = GL_ALWAYS;
    GLclampf _currentAlphaTestRef = 1.0f;
    GLint _mask_layer_le = 0;

    // This level had no stencil bit (see above); the colour mask saved
    // while its stencil node does not draw.
    bool _outOfBits = false;
    GLboolean _savedColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};

    static GLint s_layer;
};

} // namespace kite2d
