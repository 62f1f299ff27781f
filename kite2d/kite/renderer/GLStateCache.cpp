/*
 * Filters GL state changes by comparing each request with the last value recorded in file-level
 * variables, and calls GL when they differ. Texture binds pass through a unit check, then the slot
 * table, then the active unit. Blend changes are also written to RenderState's default block,
 * which blendFunc reads back to notice switches made elsewhere. Deleting a program or texture
 * marks its recorded name as unknown, so a later request for that name is sent to GL again.
 */
#include "kite/renderer/GLStateCache.h"

#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/renderer/RenderState.h"

namespace kite2d {
namespace GL {
namespace {

// "Unknown": no GL name or enum has all bits set, so the next request differs.
constexpr GLuint kUnknown = static_cast<GLuint>(-1);

GLuint s_currentProgram = kUnknown;
// The list must have kMaxTextureUnits entries: a slot left out would start at 0 and wrongly match
// a request to bind texture 0.
GLuint s_boundTextures[kMaxTextureUnits] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                            kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                            kUnknown, kUnknown, kUnknown, kUnknown};
GLenum s_blendSource = kUnknown;
GLenum s_blendDestination = kUnknown;
GLenum s_activeTexture = kUnknown;
uint32_t s_attributeFlags = 0;
GLuint s_boundVAO = 0;

bool isBlendOff(GLenum sfactor, GLenum dfactor) { return sfactor == GL_ONE && dfactor == GL_ZERO; }

void applyBlendFunc(GLenum sfactor, GLenum dfactor) {
    RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
    if (isBlendOff(sfactor, dfactor)) {
        // The mirror's factors are left as they were, since glBlendFunc is not called here.
        glDisable(GL_BLEND);
        if (mirror)
            mirror->setBlend(false);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
        if (mirror) {
            mirror->setBlend(true);
            mirror->setBlendSrc(static_cast<RenderState::Blend>(sfactor));
            mirror->setBlendDst(static_cast<RenderState::Blend>(dfactor));
        }
    }
}

// Guards the slot table's index: unit 15 passes, unit 16 is logged and the bind dropped.
bool checkUnit(GLuint textureUnit, const char* function) {
    if (textureUnit < kMaxTextureUnits)
        return true;
    kite2d::log("GL::%s: texture unit %u is beyond the %u units the state cache keeps", function, textureUnit,
                kMaxTextureUnits);
    return false;
}

void bindOnUnit(GLuint textureUnit, GLuint textureId, GLenum target) {
    if (s_boundTextures[textureUnit] == textureId)
        return;
    s_boundTextures[textureUnit] = textureId;
    // glBindTexture acts on the active unit, so the unit is selected first.
    activeTexture(GL_TEXTURE0 + textureUnit);
    glBindTexture(target, textureId);
}

} // namespace

void invalidateStateCache() {
    if (Director* director = Director::getInstance())
        director->resetMatrixStack();
    s_attributeFlags = 0;
    s_currentProgram = kUnknown;
    for (GLuint& slot : s_boundTextures)
        slot = kUnknown;
    s_blendSource = kUnknown;
    s_blendDestination = kUnknown;
    s_boundVAO = 0;
}

void useProgram(GLuint program) {
    if (program != s_currentProgram) {
        s_currentProgram = program;
        glUseProgram(program);
    }
}

void deleteProgram(GLuint program) {
    // GL may hand the same name to a new program, and a stale match would make useProgram skip it.
    if (program == s_currentProgram)
        s_currentProgram = kUnknown;
    glDeleteProgram(program);
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor == s_blendSource && dfactor == s_blendDestination) {
        // The pair is cached, but GL_BLEND may have been switched since by
        // code that writes GL directly (the renderer's queue states, render
        // state restores); they mirror it in the default block.
        const RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
        // With (GL_ONE, GL_ZERO) cached, blending has to be off: a mirror that reads true fails
        // the comparison, and the code goes on to glDisable. Without a mirror the cached pair
        // alone decides.
        if (!mirror || mirror->getBlend() == !isBlendOff(sfactor, dfactor))
            return;
    }
    s_blendSource = sfactor;
    s_blendDestination = dfactor;
    applyBlendFunc(sfactor, dfactor);
}

void blendResetToCache() {
    glBlendEquation(GL_FUNC_ADD);
    // Before the first blendFunc (or after an invalidate) there is no pair to
    // restore: handing the "unknown" marks to GL would be an invalid enum,
    // and the default block would mirror factors GL never took.
    if (s_blendSource == kUnknown || s_blendDestination == kUnknown)
        return;
    applyBlendFunc(s_blendSource, s_blendDestination);
}

void setProjectionMatrixDirty() {}

void enableVertexAttribs(uint32_t flags) {
    // Array enables are stored in the bound vertex array object, so the mask describes VAO 0
    // alone.
    bindVAO(0);
    for (GLuint i = 0; i < 16; ++i) {
        const uint32_t bit = 1u << i;
        const bool enabled = (flags & bit) != 0;
        // Going from flags 7 to 5 changes bit 1 alone, so location 1 is disabled while 0 and 2 are
        // untouched.
        if (enabled != ((s_attributeFlags & bit) != 0)) {
            if (enabled)
                glEnableVertexAttribArray(i);
            else
                glDisableVertexAttribArray(i);
        }
    }
    s_attributeFlags = flags;
}

void bindTexture2D(GLuint textureId) { bindTexture2DN(0, textureId); }

void bindTexture2DN(GLuint textureUnit, GLuint textureId) {
    if (checkUnit(textureUnit, "bindTexture2DN"))
        bindOnUnit(textureUnit, textureId, GL_TEXTURE_2D);
}

void bindTextureN(GLuint textureUnit, GLuint textureId, GLenum textureType) {
    if (checkUnit(textureUnit, "bindTextureN"))
        bindOnUnit(textureUnit, textureId, textureType);
}

void deleteTexture(GLuint textureId) {
    // One name can sit on several units, and GL may reuse it after deletion; a slot that kept it
    // would skip the new texture's bind.
    for (GLuint& slot : s_boundTextures) {
        if (slot == textureId)
            slot = kUnknown;
    }
    glDeleteTextures(1, &textureId);
}

void deleteTextureN(GLuint /*textureUnit*/, GLuint textureId) { deleteTexture(textureId); }

void activeTexture(GLenum texture) {
    if (texture != s_activeTexture) {
        s_activeTexture = texture;
        glActiveTexture(texture);
    }
}

void bindVAO(GLuint vaoId) {
    Configuration* configuration = Configuration::getInstance();
    if (!configuration || !configuration->supportsShareableVAO())
        return;
    if (s_boundVAO != vaoId) {
        s_boundVAO = vaoId;
        glBindVertexArray(vaoId);
    }
}

} // namespace GL
} // namespace kite2d
