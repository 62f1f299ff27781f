/*
 * Defines GL entry points that stand in front of libGL's, so that calls can be written to the
 * active log before they are forwarded. Most wrappers come from VLGL_WRAP, which looks up the real
 * function through Next, records through Recorder and passes the arguments on unchanged.
 * glShaderSource and glTexImage2D are written by hand, since the first also keeps the shader text
 * and the second may change the width. The wrappers find the log and the refusal through two plain
 * globals without locking, so everything here belongs to one thread. With neither object alive, a
 * wrapper only forwards.
 */
#include "support/gl/GLCallLog.h"

// Has to come before the GL headers, which declare the newer entry points only when it is set. The
// wrappers below are then checked against those declarations, so a wrong parameter type fails to
// compile.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vltest {
namespace {

// The log that records now, or null. Not owned: each log puts itself here and keeps the one before
// it in m_previous, which makes a stack of the living logs.
GLCallLog* g_active = nullptr;
// The one living refusal, or null; not owned either.
GLTexImageRefusal* g_refusal = nullptr;

} // namespace

// The initializer reads g_active before the body overwrites it, so the outer log is remembered.
GLCallLog::GLCallLog() : m_previous(g_active) { g_active = this; }

// Right only when logs end in the reverse order of their creation, as nested scopes do. With B
// made inside A's scope, calls go to B alone until it ends, then to A again. Were A to end first,
// B would later put back a pointer to a log that is gone.
GLCallLog::~GLCallLog() { g_active = m_previous; }

GLCallLog* GLCallLog::Active() { return g_active; }

GLTexImageRefusal::GLTexImageRefusal(int width, int height) : m_width(width), m_height(height) {
    // There is no stack here as there is for logs: a second refusal would hide the first, and
    // whichever ended first would switch off both. Stopping the run makes the misuse plain.
    if (g_refusal) {
        std::fprintf(stderr, "vltest GLTexImageRefusal: one at a time\n");
        std::abort();
    }
    g_refusal = this;
}

// Can simply clear the pointer, since the constructor lets no second refusal exist.
GLTexImageRefusal::~GLTexImageRefusal() { g_refusal = nullptr; }

GLTexImageRefusal* GLTexImageRefusal::Active() { return g_refusal; }

// Both sides must match: a refusal of 64 x 64 lets 64 x 32 through. The mipmap level is not looked
// at, so a level that happens to have this size is refused as well. Asking also counts, so the
// wrapper must ask just once for each image.
bool GLTexImageRefusal::Refuses(int width, int height) {
    if (width != m_width || height != m_height)
        return false;
    ++m_refused;
    return true;
}

// The two lists grow together: m_names[i] is the function of m_calls[i], and CallsOf relies on it.
// Anything that adds or removes entries must do so in both.
void GLCallLog::Add(const char* name, std::string call) {
    m_names.emplace_back(name);
    m_calls.push_back(std::move(call));
}

std::vector<std::string> GLCallLog::CallsOf(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    // The outer loop goes over the calls, so the result keeps the order they were made in,
    // whatever the order of names.
    for (size_t i = 0; i < m_calls.size(); ++i) {
        for (const char* n : names) {
            if (m_names[i] == n) {
                out.push_back(m_calls[i]);
                // Without the break, a name given twice would list the same call twice.
                break;
            }
        }
    }
    return out;
}

// Compares whole names, so Count("glUniform1f") leaves out the glUniform1fv calls.
size_t GLCallLog::Count(const char* name) const {
    size_t n = 0;
    for (const std::string& s : m_names)
        n += s == name ? 1 : 0;
    return n;
}

std::string GLCallLog::Dump() const {
    std::string text;
    for (const std::string& c : m_calls)
        text += "  " + c + "\n";
    // The placeholder lets a failed assertion show that nothing was recorded, where an empty
    // string would print as nothing.
    return text.empty() ? "  (no GL calls)\n" : text;
}

// Calls and names must go together to keep their indexes matched. The log stays active, so a test
// can clear away its setup calls and record on.
void GLCallLog::Clear() {
    m_calls.clear();
    m_names.clear();
    m_sources.clear();
}

namespace gldetail {

// libGL's own definition of a wrapped function: the next one after this
// executable in the lookup order.
void* Next(const char* name) {
    // RTLD_NEXT starts the search after the object this code is in. An ordinary lookup by name
    // could find the wrapper itself, which would then call itself without end.
    void* f = dlsym(RTLD_NEXT, name);
    // Without the real function a wrapper has nothing to forward to and would call through a null
    // pointer, so the run ends here with the name and the loader's reason.
    if (!f) {
        std::fprintf(stderr, "vltest GLCallLog: %s not found after the wrapper (%s)\n", name, dlerror());
        std::abort();
    }
    return f;
}

// Takes any argument list, so the macro can place the same parenthesized arguments after a
// Recorder as after the real function. An empty list works too and is recorded as
// "glCreateProgram()".
struct Recorder {
    const char* name;
    template <typename... Args> void operator()(Args... args) const {
        // The text is built only while a log is alive. It is made before the real call and does
        // not read arrays: glUniform4fv shows "ptr" instead of its values, and glGenTextures does
        // not show the names it is about to get.
        if (GLCallLog* log = GLCallLog::Active())
            log->Add(name, GLCall(name, args...));
    }
};

} // namespace gldetail
} // namespace vltest

// Both params and args carry their own parentheses. For glEnable the body becomes
// Recorder{"glEnable"}(cap) and then return real(cap), a form C++ also allows when the result is
// void. The static looks up libGL's function once, on the first call, and #name serves as both the
// lookup name and the recorded one, so the two cannot differ.
#define VLGL_WRAP(ret, name, params, args)                                                                             \
    extern "C" ret GLAPIENTRY name params {                                                                            \
        using Fn = ret(GLAPIENTRY*) params;                                                                            \
        static const Fn real = reinterpret_cast<Fn>(vltest::gldetail::Next(#name));                                    \
        vltest::gldetail::Recorder{#name} args;                                                                        \
        return real args;                                                                                              \
    }

// Fixed-function and per-fragment state.
VLGL_WRAP(void, glEnable, (GLenum cap), (cap))
VLGL_WRAP(void, glDisable, (GLenum cap), (cap))
VLGL_WRAP(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
VLGL_WRAP(void, glBlendFuncSeparate, (GLenum sr, GLenum dr, GLenum sa, GLenum da), (sr, dr, sa, da))
VLGL_WRAP(void, glBlendEquation, (GLenum mode), (mode))
VLGL_WRAP(void, glDepthMask, (GLboolean flag), (flag))
VLGL_WRAP(void, glDepthFunc, (GLenum func), (func))
VLGL_WRAP(void, glCullFace, (GLenum mode), (mode))
VLGL_WRAP(void, glFrontFace, (GLenum mode), (mode))
VLGL_WRAP(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
VLGL_WRAP(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))
VLGL_WRAP(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))
VLGL_WRAP(void, glStencilMask, (GLuint mask), (mask))
VLGL_WRAP(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))
VLGL_WRAP(void, glClear, (GLbitfield mask), (mask))
VLGL_WRAP(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))
VLGL_WRAP(void, glClearDepth, (GLclampd depth), (depth))
VLGL_WRAP(void, glClearStencil, (GLint s), (s))
VLGL_WRAP(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
VLGL_WRAP(void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
VLGL_WRAP(void, glLineWidth, (GLfloat width), (width))
VLGL_WRAP(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))

// Programs and shaders.
VLGL_WRAP(void, glUseProgram, (GLuint program), (program))
VLGL_WRAP(GLuint, glCreateProgram, (void), ())
VLGL_WRAP(void, glDeleteProgram, (GLuint program), (program))
VLGL_WRAP(GLuint, glCreateShader, (GLenum type), (type))
VLGL_WRAP(void, glCompileShader, (GLuint shader), (shader))
VLGL_WRAP(void, glAttachShader, (GLuint program, GLuint shader), (program, shader))
VLGL_WRAP(void, glDetachShader, (GLuint program, GLuint shader), (program, shader))
VLGL_WRAP(void, glDeleteShader, (GLuint shader), (shader))
VLGL_WRAP(void, glLinkProgram, (GLuint program), (program))
VLGL_WRAP(void, glBindAttribLocation, (GLuint program, GLuint index, const GLchar* name), (program, index, name))

extern "C" void GLAPIENTRY glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string,
                                          const GLint* length) {
    using Fn = void(GLAPIENTRY*)(GLuint, GLsizei, const GLchar* const*, const GLint*);
    static const Fn real = reinterpret_cast<Fn>(vltest::gldetail::Next("glShaderSource"));
    // The real call stands outside this block, so shaders get their source whether or not a log is
    // alive.
    if (vltest::GLCallLog* log = vltest::GLCallLog::Active()) {
        // The arrays show only as pointers: one NUL-terminated string for shader 3 gives
        // "glShaderSource(3, 1, ptr, 0)". That is why the text itself is gathered separately
        // below.
        log->Add("glShaderSource", vltest::GLCall("glShaderSource", shader, count, string, length));
        std::string text;
        // A null array gives an empty text, which is still added, so each recorded call has its
        // entry in ShaderSources at the same position.
        for (GLsizei i = 0; string && i < count; ++i) {
            if (!string[i])
                continue;
            // GL's own rule for lengths: with no length array, or a negative entry, the string
            // ends at its NUL; otherwise exactly that many characters count and no NUL is needed.
            // Strings "ab" and "cdef" with lengths -1 and 2 give "abcd".
            if (length && length[i] >= 0)
                text.append(string[i], static_cast<size_t>(length[i]));
            else
                text += string[i];
        }
        log->AddShaderSource(std::move(text));
    }
    real(shader, count, string, length);
}

// Uniforms.
VLGL_WRAP(void, glUniform1i, (GLint l, GLint a), (l, a))
VLGL_WRAP(void, glUniform2i, (GLint l, GLint a, GLint b), (l, a, b))
VLGL_WRAP(void, glUniform3i, (GLint l, GLint a, GLint b, GLint c), (l, a, b, c))
VLGL_WRAP(void, glUniform4i, (GLint l, GLint a, GLint b, GLint c, GLint d), (l, a, b, c, d))
VLGL_WRAP(void, glUniform1iv, (GLint l, GLsizei n, const GLint* v), (l, n, v))
VLGL_WRAP(void, glUniform2iv, (GLint l, GLsizei n, const GLint* v), (l, n, v))
VLGL_WRAP(void, glUniform3iv, (GLint l, GLsizei n, const GLint* v), (l, n, v))
VLGL_WRAP(void, glUniform4iv, (GLint l, GLsizei n, const GLint* v), (l, n, v))
VLGL_WRAP(void, glUniform1f, (GLint l, GLfloat a), (l, a))
VLGL_WRAP(void, glUniform2f, (GLint l, GLfloat a, GLfloat b), (l, a, b))
VLGL_WRAP(void, glUniform3f, (GLint l, GLfloat a, GLfloat b, GLfloat c), (l, a, b, c))
VLGL_WRAP(void, glUniform4f, (GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (l, a, b, c, d))
VLGL_WRAP(void, glUniform1fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v))
VLGL_WRAP(void, glUniform2fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v))
VLGL_WRAP(void, glUniform3fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v))
VLGL_WRAP(void, glUniform4fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v))
VLGL_WRAP(void, glUniformMatrix2fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v))
VLGL_WRAP(void, glUniformMatrix3fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v))
VLGL_WRAP(void, glUniformMatrix4fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v))

// Textures.
VLGL_WRAP(void, glActiveTexture, (GLenum texture), (texture))
VLGL_WRAP(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
VLGL_WRAP(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures))
VLGL_WRAP(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
VLGL_WRAP(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
// Recorded as it was asked for; a refused image reaches libGL with a width
// of -1 (GLTexImageRefusal).
extern "C" void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                        GLsizei height, GLint border, GLenum format, GLenum type,
                                        const GLvoid* pixels) {
    using Fn = void(GLAPIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*);
    static const Fn real = reinterpret_cast<Fn>(vltest::gldetail::Next("glTexImage2D"));
    // Must stay ahead of the refusal below, which overwrites width; recorded later, a refused
    // image would show -1 and not the size the engine asked for.
    vltest::gldetail::Recorder{"glTexImage2D"}(target, level, internalFormat, width, height, border, format, type,
                                               pixels);
    vltest::GLTexImageRefusal* refusal = vltest::GLTexImageRefusal::Active();
    // Refuses runs only while a refusal is alive, and it adds to the count that tests read through
    // Refused.
    if (refusal && refusal->Refuses(width, height))
        width = -1;
    // The call goes to GL even when refused, so the error comes from GL's own check. A command
    // that fails this way changes nothing else, so an image the texture already had at that level
    // stays.
    real(target, level, internalFormat, width, height, border, format, type, pixels);
}
// The refusal has no part in this wrapper or in glCompressedTexImage2D: both are recorded and
// forwarded with their sizes as given, even when these match the refused one.
VLGL_WRAP(void, glTexSubImage2D,
          (GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
           const GLvoid* pixels),
          (target, level, x, y, width, height, format, type, pixels))
VLGL_WRAP(void, glCompressedTexImage2D,
          (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,
           GLsizei imageSize, const void* data),
          (target, level, internalformat, width, height, border, imageSize, data))
VLGL_WRAP(void, glGenerateMipmap, (GLenum target), (target))

// Vertex arrays and buffers.
VLGL_WRAP(void, glEnableVertexAttribArray, (GLuint index), (index))
VLGL_WRAP(void, glDisableVertexAttribArray, (GLuint index), (index))
VLGL_WRAP(void, glVertexAttribPointer,
          (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),
          (index, size, type, normalized, stride, pointer))
VLGL_WRAP(void, glBindVertexArray, (GLuint array), (array))
VLGL_WRAP(void, glGenVertexArrays, (GLsizei n, GLuint* arrays), (n, arrays))
VLGL_WRAP(void, glDeleteVertexArrays, (GLsizei n, const GLuint* arrays), (n, arrays))
VLGL_WRAP(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
VLGL_WRAP(void, glGenBuffers, (GLsizei n, GLuint* buffers), (n, buffers))
VLGL_WRAP(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))
VLGL_WRAP(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),
          (target, size, data, usage))
VLGL_WRAP(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),
          (target, offset, size, data))
VLGL_WRAP(void*, glMapBuffer, (GLenum target, GLenum access), (target, access))
VLGL_WRAP(GLboolean, glUnmapBuffer, (GLenum target), (target))

// Draws.
VLGL_WRAP(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
VLGL_WRAP(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices),
          (mode, count, type, indices))

// Framebuffers.
VLGL_WRAP(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))
VLGL_WRAP(void, glGenFramebuffers, (GLsizei n, GLuint* framebuffers), (n, framebuffers))
VLGL_WRAP(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))
VLGL_WRAP(void, glFramebufferTexture2D,
          (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),
          (target, attachment, textarget, texture, level))
VLGL_WRAP(void, glFramebufferRenderbuffer,
          (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),
          (target, attachment, renderbuffertarget, renderbuffer))
VLGL_WRAP(GLenum, glCheckFramebufferStatus, (GLenum target), (target))
VLGL_WRAP(void, glBindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))
VLGL_WRAP(void, glGenRenderbuffers, (GLsizei n, GLuint* renderbuffers), (n, renderbuffers))
VLGL_WRAP(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))
VLGL_WRAP(void, glRenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),
          (target, internalformat, width, height))
