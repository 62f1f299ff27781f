#pragma once
// kite2d::GL: the engine's cache of the GL state that every draw sets, the
// current program, the blend factors, the texture bound on each of 16 units,
// the active unit, the bound vertex array object and the enabled vertex
// attribute arrays. Each function remembers what it last gave GL and skips the
// GL call when asked for the same again, so the engine must set these states
// through here and never with the GL calls themselves (code that switches
// GL_BLEND directly writes the value into RenderState's default state block,
// which the blend cache reads).
//
// Cached values start as "unknown" (all bits set; VAO 0, attribute mask 0),
// so the first request of each reaches GL. invalidateStateCache() goes back
// to that after the GL state was changed behind the cache's back (the
// Director's reset, a new context).
//
// Kite thread only, the thread that owns the GL context; no locks.

#include "kite/platform/GL.h"

#include <cstdint>

namespace kite2d {
namespace GL {

// Vertex attribute array flags: bit i is attribute location i of the fixed
// locations GLProgram binds.
enum : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Texture units the cache keeps; a unit index must be below this.
constexpr unsigned kMaxTextureUnits = 16;

// Forgets every cached value (the active unit excepted: GL keeps its own) and
// resets the Director's matrix stacks, so the next request of each state
// reaches GL.
void invalidateStateCache();

// glUseProgram unless `program` is the current one.
void useProgram(GLuint program);
// glDeleteProgram; the cache forgets the program if it was current.
void deleteProgram(GLuint program);

// Blend factors. (GL_ONE, GL_ZERO) means blending off: GL_BLEND is disabled
// and glBlendFunc is not called; any other pair enables GL_BLEND and sets the
// factors. Skipped when the pair is the cached one and GL_BLEND, as the
// default state block mirrors it, is already as the pair needs. Either way
// the default state block (when it exists) is told what GL now holds.
void blendFunc(GLenum sfactor, GLenum dfactor);
// glBlendEquation(GL_FUNC_ADD) and the cached pair applied again, without
// comparing (after code that changed the blend state on its own).
void blendResetToCache();

// Nothing on this platform (the projection reaches programs as a uniform).
void setProjectionMatrixDirty();

// Switches vertex attribute arrays 0..15 to match `flags` (see the flags
// above), calling GL only for the arrays that change; unbinds any VAO first.
void enableVertexAttribs(uint32_t flags);

// bindTexture2DN(0, texture).
void bindTexture2D(GLuint textureId);
// Binds `textureId` to GL_TEXTURE_2D on `textureUnit` (0..15). Nothing
// happens when the unit already holds the name; otherwise the unit is made
// active (if it is not) and the texture bound. The active unit stays where
// the bind left it.
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
// The same with another target (GL_TEXTURE_CUBE_MAP); the unit's slot
// records the name only, not the target.
void bindTextureN(GLuint textureUnit, GLuint textureId, GLenum textureType = GL_TEXTURE_2D);
// glDeleteTextures of one name; every unit that held it forgets it.
void deleteTexture(GLuint textureId);
// deleteTexture(textureId); the unit is not used.
void deleteTextureN(GLuint textureUnit, GLuint textureId);
// glActiveTexture(texture) unless that unit (GL_TEXTURE0 + n) is active.
void activeTexture(GLenum texture);

// A texture object: its name on unit 0 and, when it has a separate alpha
// texture (an ETC1 texture's alpha channel), that one on unit 1. Written for
// Texture2D (getName, getAlphaTextureName); a template so that this header
// needs no texture header.
template <typename Texture> void bindTexture2D(const Texture* texture) {
    bindTexture2DN(0, texture->getName());
    const GLuint alpha = texture->getAlphaTextureName();
    if (alpha != 0)
        bindTexture2DN(1, alpha);
}

// glBindVertexArray(vaoId), only when the driver has vertex array objects
// (Configuration::supportsShareableVAO) and the name is not the bound one.
// Without VAO support nothing happens and the cache stays at 0.
void bindVAO(GLuint vaoId);

} // namespace GL
} // namespace kite2d
