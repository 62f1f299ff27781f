/*
 * Redirects drawing into a texture through one framebuffer: attachTexture connects the two, then a
 * successful beginCapture is closed by endCapture. The framebuffer and clear colour to put back
 * live in single members, so a second beginCapture before endCapture would overwrite them.
 */
#include "kite/2d/Grabber.h"

#include "kite/renderer/Texture2D.h"

namespace kite2d {

Grabber::Grabber() { glGenFramebuffers(1, &_fbo); }

Grabber::~Grabber() {
    if (_fbo != 0)
        glDeleteFramebuffers(1, &_fbo);
}

bool Grabber::attachTexture(Texture2D* texture) {
    if (_fbo == 0 || texture == nullptr)
        return false;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    return status == GL_FRAMEBUFFER_COMPLETE;
}

bool Grabber::beginCapture(Texture2D* /*texture*/) {
    if (_fbo == 0)
        return false;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The caller makes no endCapture after a failure, so the earlier framebuffer has to be
        // bound again here.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
        return false;
    }
    glGetFloatv(GL_COLOR_CLEAR_VALUE, _oldClearColor);
    // glClear takes its colour from context state, which is why the old one is saved first.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void Grabber::endCapture(Texture2D* /*texture*/) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    glClearColor(_oldClearColor[0], _oldClearColor[1], _oldClearColor[2], _oldClearColor[3]);
}

} // namespace kite2d
