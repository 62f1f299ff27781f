#pragma once
// kite2d::Grabber: a framebuffer object with a texture as its colour buffer;
// the grids switch drawing into it for the capture of a node's picture.
//
// Owns its GL framebuffer name (made by the constructor, deleted by the
// destructor): make and destroy it with the GL context current. Kite thread
// only.

#include "kite/base/Ref.h"
#include "kite/platform/GL.h"

namespace kite2d {

class Texture2D;

class Grabber : public Ref {
public:
    Grabber();
    ~Grabber() override;

    // Makes `texture` level 0 the colour attachment; the framebuffer bound
    // before stays bound. True when the framebuffer is complete.
    bool attachTexture(Texture2D* texture);
    // Binds the framebuffer and clears it to transparent black (colour and
    // depth), remembering the framebuffer and clear colour it replaces.
    // False (with nothing changed) when the framebuffer is incomplete.
    bool beginCapture(Texture2D* texture);
    // Binds the remembered framebuffer and clear colour again.
    void endCapture(Texture2D* texture);

    GLuint getFramebuffer() const { return _fbo; }

private:
    GLuint _fbo = 0;
    GLint _oldFBO = 0;
    GLfloat _oldClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace kite2d
