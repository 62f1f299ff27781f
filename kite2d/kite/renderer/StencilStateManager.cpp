/*
 * Clips drawing to the shape of a stencil node, giving each nesting level one bit of the stencil
 * buffer. The calls must run in order: onBeforeVisit, the stencil node's draws,
 * onAfterDrawStencil, the children's draws, onAfterVisit. The static s_layer is shared by all
 * instances and counts the open levels, while the GL state to restore is kept in each instance. A
 * level beyond the available bits leaves the stencil state alone and just hides its stencil node.
 */
#include "kite/renderer/StencilStateManager.h"

#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/RenderState.h"
#include "kite/renderer/Renderer.h"

namespace kite2d {

// -1 means no level is open, so the first onBeforeVisit gets layer 0 and bit 1.
GLint StencilStateManager::s_layer = -1;

namespace {

// Keeps RenderState's record of depth writes in step with the direct glDepthMask calls here;
// without a default state block there is nothing to update.
void mirrorDepthWrite(bool enabled) {
    if (RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState)
        mirror->setDepthWrite(enabled);
}

// Bits of the stencil buffer of the framebuffer being drawn (it may be a
// render texture's).
GLint stencilBits() {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    // Capped at 31 so the highest layer is 30 and 1 << s_layer stays within a signed GLint.
    return bits < 31 ? bits : 31;
}

} // namespace

// Runs the current stencil operation over the whole viewport. With both matrices at identity, the
// corners at -1 and 1 are already clip-space edges.
void StencilStateManager::drawFullScreenQuadClearStencil() {
    Director* director = Director::getInstance();
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);

    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (program && program->use()) {
        const GLint colorLocation = program->getUniformLocation("u_color");
        program->setUniformsForBuiltins();
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        program->setUniformLocationWith4fv(colorLocation, white, 1);

        static const GLfloat corners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
        // With no buffer bound, the attribute pointer below is read as the address of the corners
        // array, not as an offset into a buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        addDrawnBatchesAndVertices(1, 4);
    }

    // Popped even when no program could be used, so both matrix stacks stay balanced.
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void StencilStateManager::onBeforeVisit() {
    ++s_layer;

    const GLint bits = stencilBits();
    // With 8 bits, layers 0 to 7 fit and layer 8 does not; with no stencil buffer even layer 0 is
    // out.
    _outOfBits = s_layer >= bits;
    if (_outOfBits) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            kite2d::log("StencilStateManager: clipping level %d needs more than the %d stencil bits; it is "
                        "clipped by the outer levels only",
                        s_layer + 1, bits);
        }
        // The stencil node must not show: no colour, no depth until
        // onAfterDrawStencil. The stencil state stays the outer level's.
        glGetBooleanv(GL_COLOR_WRITEMASK, _savedColorMask);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
        glDepthMask(GL_FALSE);
        mirrorDepthWrite(false);
        return;
    }

    // For layer 2 the level's own bit is 4, the outer levels' bits are 3, and the combined mask is
    // 7.
    const GLint maskLayer = 1 << s_layer;
    const GLint maskLayerL = maskLayer - 1;
    _mask_layer_le = maskLayer | maskLayerL;

    // These values go into members, not a stack, so the same object must not be entered again
    // before its onAfterVisit.
    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST);
    GLint value = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    _currentStencilWriteMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    _currentStencilFunc = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _currentStencilValueMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    _currentStencilFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _currentStencilPassDepthFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _currentStencilPassDepthPass = static_cast<GLenum>(value);

    glEnable(GL_STENCIL_TEST);
    // Limits stencil writes to this level's bit, so clearing and drawing it cannot disturb the
    // outer levels' bits.
    glStencilMask(static_cast<GLuint>(maskLayer));

    glGetBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
    glDepthMask(GL_FALSE);
    mirrorDepthWrite(false);

    // Every pixel fails: the level's bit becomes 0 everywhere (1 inverted).
    glStencilFunc(GL_NEVER, maskLayer, static_cast<GLuint>(maskLayer));
    // GL_NEVER makes the fail operation run on each pixel. At layer 2 a stored 7 becomes 3, or 3
    // becomes 7 when inverted.
    glStencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    // What the stencil node draws next sets the bit (clears it inverted)
    // without touching colour or depth.
    glStencilFunc(GL_NEVER, maskLayer, static_cast<GLuint>(maskLayer));
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    // Fragments that fail the alpha test never reach the stencil operation, so only those with
    // alpha above the threshold mark the mask. Enabled after the quad, which must cover
    // everything; a threshold of 1 or more skips the test.
    if (_alphaThreshold < 1.0f) {
        _currentAlphaTestEnabled = glIsEnabled(GL_ALPHA_TEST);
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &value);
        _currentAlphaTestFunc = static_cast<GLenum>(value);
        glGetFloatv(GL_ALPHA_TEST_REF, &_currentAlphaTestRef);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, _alphaThreshold);
    }
}

void StencilStateManager::onAfterDrawStencil() {
    if (_outOfBits) {
        glColorMask(_savedColorMask[0], _savedColorMask[1], _savedColorMask[2], _savedColorMask[3]);
        glDepthMask(_currentDepthWriteMask);
        mirrorDepthWrite(_currentDepthWriteMask == GL_TRUE);
        return;
    }

    // Tests the threshold again, so it must not change between onBeforeVisit and here, or the
    // saved alpha state would be mismatched.
    if (_alphaThreshold < 1.0f) {
        glAlphaFunc(_currentAlphaTestFunc, _currentAlphaTestRef);
        if (!_currentAlphaTestEnabled)
            glDisable(GL_ALPHA_TEST);
    }

    glDepthMask(_currentDepthWriteMask);
    mirrorDepthWrite(_currentDepthWriteMask == GL_TRUE);

    // Children draw where this level's bit and every outer level's are set.
    glStencilFunc(GL_EQUAL, _mask_layer_le, static_cast<GLuint>(_mask_layer_le));
    // Children only test the mask; keeping the values leaves it intact for the siblings drawn
    // after them.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterVisit() {
    // Puts back the enclosing level's test, or the state from before any clipping. An out-of-bits
    // level saved no stencil state, so it has none to restore.
    if (!_outOfBits) {
        glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
        glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
        glStencilMask(_currentStencilWriteMask);
        if (!_currentStencilEnabled)
            glDisable(GL_STENCIL_TEST);
    }
    // Runs for out-of-bits levels too, matching the unconditional increment in onBeforeVisit.
    --s_layer;
}

} // namespace kite2d
