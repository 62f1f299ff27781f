/*
 * Builds a GL program from vertex and fragment source, records its attributes and uniforms, and
 * sends uniform values while skipping those already sent. The order is init (compile and attach),
 * link (fix attribute locations and read back what is active), then updateUniforms (find the
 * built-in uniforms and set the flags); the create functions run all three. Before drawing, use
 * makes the program current, and setUniformsForBuiltins then sends the matrices, time and random
 * values the flags ask for. Every uniform setter passes through updateUniformLocation, whose
 * stored bytes must match what GL holds. All of it needs the GL context current.
 */
#include "kite/renderer/GLProgram.h"

#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/FileUtils.h"
#include "kite/renderer/GLStateCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kite2d {

namespace {

// The engine's fixed attribute locations, bound before every link.
const struct {
    const char* name;
    GLuint location;
} kFixedAttributes[] = {
    {"a_position", GLProgram::VERTEX_ATTRIB_POSITION},    {"a_color", GLProgram::VERTEX_ATTRIB_COLOR},
    {"a_texCoord", GLProgram::VERTEX_ATTRIB_TEX_COORD},   {"a_texCoord1", GLProgram::VERTEX_ATTRIB_TEX_COORD1},
    {"a_texCoord2", GLProgram::VERTEX_ATTRIB_TEX_COORD2}, {"a_texCoord3", GLProgram::VERTEX_ATTRIB_TEX_COORD3},
    {"a_normal", GLProgram::VERTEX_ATTRIB_NORMAL},
};

// Names of the built-in uniforms in the order of their location slots.
const char* const kBuiltinUniformNames[GLProgram::UNIFORM_MAX] = {
    "KT_AmbientColor", "KT_PMatrix",  "KT_MultiViewPMatrix", "KT_MVMatrix", "KT_MVPMatrix", "KT_MultiViewMVPMatrix",
    "KT_NormalMatrix", "KT_Time",     "KT_SinTime",          "KT_CosTime",  "KT_Random01",  "KT_Texture0",
    "KT_Texture1",     "KT_Texture2", "KT_Texture3",
};

// Room for the program log read and dropped when a linked program reports
// no active attributes or uniforms.
constexpr GLsizei kDroppedLogSize = 1024;

} // namespace

// Creation

GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray) {
    return createWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), std::string());
}

// The third string is taken as defines, not as headers; headers can be given only through the
// four-string form, where they come before the defines.
GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeDefines) {
    return createWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), compileTimeDefines);
}

// Returns an autoreleased program that is already linked, or null when allocation, compiling or
// linking fails. A caller that wants to keep it must retain it.
GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeHeaders,
                                           const std::string& compileTimeDefines) {
    auto* program = new (std::nothrow) GLProgram();
    if (!program)
        return nullptr;
    if (!program->initWithByteArrays(vShaderByteArray, fShaderByteArray, compileTimeHeaders, compileTimeDefines) ||
        !program->link()) {
        // Releasing the half-built object runs the destructor, which deletes whatever shader and
        // program names it had got so far.
        program->release();
        return nullptr;
    }
    // Must follow link: uniform locations exist only in a linked program, and this call also
    // points the samplers at their texture units.
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename) {
    return createWithFilenames(vShaderFilename, fShaderFilename, std::string(), std::string());
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines) {
    return createWithFilenames(vShaderFilename, fShaderFilename, std::string(), compileTimeDefines);
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeHeaders,
                                          const std::string& compileTimeDefines) {
    auto* program = new (std::nothrow) GLProgram();
    if (!program)
        return nullptr;
    if (!program->initWithFilenames(vShaderFilename, fShaderFilename, compileTimeHeaders, compileTimeDefines) ||
        !program->link()) {
        program->release();
        return nullptr;
    }
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram::GLProgram() = default;

// Deletes only names that are not zero, so a program that was reset after a context loss makes no
// GL delete calls here. The shaders are normally gone already, since a successful link deletes
// them; they remain after a failed compile or link.
GLProgram::~GLProgram() {
    if (_vertShader)
        glDeleteShader(_vertShader);
    if (_fragShader)
        glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    if (_program)
        GL::deleteProgram(_program);
    clearHashUniforms();
}

// Initialisation

bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray) {
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), std::string());
}

bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                   const std::string& compileTimeDefines) {
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), compileTimeDefines);
}

// Can be called again on a program already in use: the old GL objects are deleted and new ones
// made. It only compiles and attaches, so link and then updateUniforms must follow before use
// succeeds. A null source skips its stage; a source that fails to compile ends the call with
// false.
bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                   const std::string& compileTimeHeaders, const std::string& compileTimeDefines) {
    // Names still held belong to the current context (reset() zeroes the
    // names of a lost one): give them back before taking new ones.
    if (_vertShader)
        glDeleteShader(_vertShader);
    if (_fragShader)
        glDeleteShader(_fragShader);
    if (_program)
        GL::deleteProgram(_program);
    // Cleared before anything can fail, so that after a failed second init use refuses the program
    // instead of drawing with one that was never linked.
    _linked = false;
    _reportedUnlinkedUse = false;

    _program = glCreateProgram();
    // Converted once and given to both stages, so the vertex and fragment shaders see the same
    // defines.
    const std::string defines = convertDefines(compileTimeDefines);

    // The old names were deleted above. Zeroing them keeps a skipped stage, or an early return
    // below, from leaving a dead name that would be attached or deleted later.
    _vertShader = _fragShader = 0;
    if (vShaderByteArray &&
        !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray, compileTimeHeaders, defines))
        return false;
    if (fShaderByteArray &&
        !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray, compileTimeHeaders, defines))
        return false;

    if (_vertShader)
        glAttachShader(_program, _vertShader);
    if (_fragShader)
        glAttachShader(_program, _fragShader);
    // The stored values belong to the previous program's locations. If they were kept, a value
    // equal to an old one would be skipped and the new program would never receive it.
    clearHashUniforms();
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename) {
    return initWithFilenames(vShaderFilename, fShaderFilename, std::string(), std::string());
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeDefines) {
    return initWithFilenames(vShaderFilename, fShaderFilename, std::string(), compileTimeDefines);
}

// Reads both files and compiles their text. c_str() is never null, so neither stage is skipped
// here: a file that yields an empty string is still handed to the compiler as an empty source.
bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeHeaders, const std::string& compileTimeDefines) {
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string vertexSource = fileUtils->getStringFromFile(fileUtils->fullPathForFilename(vShaderFilename));
    const std::string fragmentSource = fileUtils->getStringFromFile(fileUtils->fullPathForFilename(fShaderFilename));
    return initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str(), compileTimeHeaders, compileTimeDefines);
}

// Turns a list separated by semicolons into #define lines. For example "A 1;B" first becomes "A
// 1;B;", and then gives a line "#define A 1" and a line "#define B", each starting on a new line.
// Empty pieces, as in "A;;B", are dropped. Spaces are kept and '=' is not translated, so a value
// is written after a space.
std::string GLProgram::convertDefines(const std::string& compileTimeDefines) {
    if (compileTimeDefines.empty())
        return std::string();
    std::string defines = compileTimeDefines;
    // The loop emits a piece only when it meets a semicolon, so without this one the last define
    // would be lost.
    if (defines.back() != ';')
        defines += ';';
    std::string converted;
    std::string piece;
    for (const char c : defines) {
        if (c == ';') {
            if (!piece.empty())
                converted += "\n#define " + piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    // Ends the last #define line; the shader's own source follows directly and would otherwise
    // become part of that define.
    converted += '\n';
    return converted;
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source) {
    return compileShader(shader, type, source, std::string(), std::string());
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& convertedDefines) {
    return compileShader(shader, type, source, std::string(), convertedDefines);
}

// Compiles one stage and stores its name in *shader. On a compile failure the name stays there,
// which lets getVertexShaderLog and getFragmentShaderLog still read the log; the destructor or the
// next init deletes it. convertedDefines must already have been through convertDefines.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& compileTimeHeaders,
                              const std::string& convertedDefines) {
    if (!source)
        return false;
    // GL joins the four strings in this order. The headers come first because GLSL wants lines
    // such as #version ahead of everything else. The defines come after the built-in uniform
    // block, so they affect the shader's source but not the block.
    const GLchar* sources[] = {
        compileTimeHeaders.c_str(),
        BUILTIN_UNIFORM_BLOCK,
        convertedDefines.c_str(),
        source,
    };
    *shader = glCreateShader(type);
    // The null length array tells GL that each string ends at its terminating zero.
    glShaderSource(*shader, 4, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == 0) {
        reportFailure(type == GL_VERTEX_SHADER ? "vertex shader does not compile" : "fragment shader does not compile",
                      logForOpenGLObject(*shader, true));
        return false;
    }
    return status == GL_TRUE;
}

// Linking

void GLProgram::bindPredefinedVertexAttribs() {
    for (const auto& attribute : kFixedAttributes)
        glBindAttribLocation(_program, attribute.location, attribute.name);
}

// Links the attached shaders and, on success, fills the attribute and uniform tables. On failure
// the GL program is deleted and _program becomes 0, so another link needs a new init first.
bool GLProgram::link() {
    if (_program == 0) {
        kite2d::log("GLProgram::link: %s has no GL program (not initialised, or reset)", getDescription().c_str());
        return false;
    }
    // GL applies bound locations only when it links, so this has to come before glLinkProgram.
    bindPredefinedVertexAttribs();
    glLinkProgram(_program);
    GLint status = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status != 0) {
        parseVertexAttribs();
        parseUniforms();
        // The linked program no longer needs the shader objects. They are still attached, so GL
        // only marks them and frees them together with the program. Their logs cannot be read
        // after this.
        if (_vertShader)
            glDeleteShader(_vertShader);
        if (_fragShader)
            glDeleteShader(_fragShader);
        _vertShader = _fragShader = 0;
        _linkLog.clear();
        _linked = status == GL_TRUE;
        return _linked;
    }
    // Read before the program is deleted, because its log goes with it; getProgramLog returns this
    // copy from then on.
    _linkLog = logForOpenGLObject(_program, false);
    reportFailure("program does not link", _linkLog);
    GL::deleteProgram(_program);
    _program = 0;
    _linked = false;
    return false;
}

// Records each active attribute under its name. Attributes the compiler removed as unused are not
// active, so getVertexAttrib does not find them even when the source declares them.
void GLProgram::parseVertexAttribs() {
    GLint activeAttributes = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
    if (activeAttributes <= 0) {
        GLchar dropped[kDroppedLogSize];
        glGetProgramInfoLog(_program, kDroppedLogSize, nullptr, dropped);
        return;
    }
    GLint length = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &length);
    if (length <= 0)
        return;
    // GL's maximum length already counts the terminating zero; the extra byte keeps the write at
    // name[length] below inside the buffer.
    std::vector<GLchar> name(static_cast<size_t>(length) + 1, '\0');
    for (GLint i = 0; i < activeAttributes; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), length, nullptr, &size, &type, name.data());
        name[static_cast<size_t>(length)] = '\0';
        VertexAttrib attribute;
        attribute.name = name.data();
        attribute.size = size;
        attribute.type = type;
        attribute.index = static_cast<GLuint>(glGetAttribLocation(_program, name.data()));
        _vertexAttribs[attribute.name] = attribute;
    }
}

// Records the active uniforms that are not the engine's own, so getUniform returns null for a KT_
// name. The locations are those of this link and have to be read again after another one.
void GLProgram::parseUniforms() {
    GLint activeUniforms = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &activeUniforms);
    if (activeUniforms <= 0) {
        GLchar dropped[kDroppedLogSize];
        glGetProgramInfoLog(_program, kDroppedLogSize, nullptr, dropped);
        return;
    }
    GLint length = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &length);
    if (length <= 0)
        return;
    std::vector<GLchar> buffer(static_cast<size_t>(length) + 1, '\0');
    for (GLint i = 0; i < activeUniforms; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), length, nullptr, &size, &type, buffer.data());
        buffer[static_cast<size_t>(length)] = '\0';
        std::string name = buffer.data();
        // KT_ uniforms are the engine's own, sent by setUniformsForBuiltins
        // or looked up by name where used.
        if (name.compare(0, 3, "KT_") == 0)
            continue;
        // GL reports an array as "name[0]".
        if (length > 3) {
            const size_t bracket = name.rfind('[');
            if (bracket != std::string::npos)
                name.resize(bracket);
        }
        Uniform uniform;
        uniform.name = name;
        uniform.size = size;
        uniform.type = type;
        // Asked for with the index removed; GL gives the location of an array's first element for
        // the bare name too.
        uniform.location = glGetUniformLocation(_program, name.c_str());
        (void)glGetError();
        _userUniforms[name] = uniform;
    }
}

// Looks up every built-in uniform and turns the result into the flags that setUniformsForBuiltins
// tests. The index into kBuiltinUniformNames is also the slot in _builtInUniforms, so that table
// and the UNIFORM_ constants must stay in the same order.
void GLProgram::updateUniforms() {
    if (!_linked) {
        // An unlinked program has no uniforms; do not make program 0 current.
        for (GLint& location : _builtInUniforms)
            location = -1;
        _flags = 0;
        return;
    }
    for (int i = 0; i < UNIFORM_MAX; ++i)
        _builtInUniforms[i] = glGetUniformLocation(_program, kBuiltinUniformNames[i]);

    uint8_t flags = 0;
    // GL gives -1 for a uniform that is absent or was removed as unused, so work such as a matrix
    // inverse is done only for shaders that read the result.
    const auto has = [&](int uniform) { return _builtInUniforms[uniform] != -1; };
    // One flag covers the three time vectors. When only some of them are present, the others have
    // location -1 and their setters do nothing.
    if (has(UNIFORM_TIME) || has(UNIFORM_SIN_TIME) || has(UNIFORM_COS_TIME))
        flags |= FLAG_USES_TIME;
    if (has(UNIFORM_NORMAL_MATRIX))
        flags |= FLAG_USES_NORMAL_MATRIX;
    if (has(UNIFORM_MVP_MATRIX))
        flags |= FLAG_USES_MVP;
    if (has(UNIFORM_MULTIVIEW_MVP_MATRIX))
        flags |= FLAG_USES_MULTIVIEW_MVP;
    if (has(UNIFORM_MV_MATRIX))
        flags |= FLAG_USES_MV;
    if (has(UNIFORM_P_MATRIX))
        flags |= FLAG_USES_P;
    if (has(UNIFORM_MULTIVIEW_P_MATRIX))
        flags |= FLAG_USES_MULTIVIEW_P;
    if (has(UNIFORM_RANDOM01))
        flags |= FLAG_USES_RANDOM;
    _flags = flags;

    // glUniform calls act on the current program, so it must be this one before the samplers are
    // set. It stays current after the call.
    GL::useProgram(_program);
    // Sampler i reads texture unit i, so KT_Texture2 takes whatever texture is bound to unit 2.
    // This relies on the four sampler slots being consecutive.
    for (int i = 0; i < 4; ++i) {
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + i];
        if (location != -1)
            setUniformLocationWith1i(location, i);
    }
    (void)glGetError();
}

// Makes the program current, as it must be before any uniform setter is called. On false the
// previously current program is left in place, so the caller must skip its draw.
bool GLProgram::use() {
    if (!_linked || _program == 0) {
        // Once per program: draw code calling this every frame would
        // otherwise fill the log.
        if (!_reportedUnlinkedUse) {
            _reportedUnlinkedUse = true;
            kite2d::log("GLProgram::use: %s is not linked; nothing is drawn with it", getDescription().c_str());
        }
        return false;
    }
    GL::useProgram(_program);
    return true;
}

// For use after the GL context is lost. The names are forgotten, not deleted: they died with the
// context, and in a new one the same numbers may belong to other objects. init, link and
// updateUniforms must run again before the program can be used.
void GLProgram::reset() {
    _program = 0;
    _vertShader = 0;
    _fragShader = 0;
    for (GLint& location : _builtInUniforms)
        location = 0;
    _linked = false;
    _reportedUnlinkedUse = false;
    _linkLog.clear();
    // A new context starts with fresh uniform values, so what was sent to the old one must not
    // cause a value to be skipped.
    clearHashUniforms();
}

// Lookups

Uniform* GLProgram::getUniform(const std::string& name) {
    auto it = _userUniforms.find(name);
    return it == _userUniforms.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

// Asks GL each time instead of reading the table filled at link; -1 means there is no such active
// attribute.
GLint GLProgram::getAttribLocation(const std::string& attributeName) const {
    return glGetAttribLocation(_program, attributeName.c_str());
}

GLint GLProgram::getUniformLocation(const std::string& attributeName) const {
    return glGetUniformLocation(_program, attributeName.c_str());
}

// A null name gives -1, the same as an unknown one, and the uniform setters ignore that location.
GLint GLProgram::getUniformLocationForName(const char* name) const {
    return name ? glGetUniformLocation(_program, name) : -1;
}

// Takes effect at the next link, not at once. link binds the engine's own attribute names again
// just before linking, so another index given here for one of those names is overridden.
void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index) const {
    glBindAttribLocation(_program, index, attributeName.c_str());
}

// The value cache

void GLProgram::clearHashUniforms() { _hashForUniforms.clear(); }

// Says whether a value has to be sent, and records it as sent when it does. The caller must follow
// true with the glUniform call while this program is current, or the record no longer matches GL.
// For example, a first vec4 at location 3 stores 16 bytes and returns true; the same 16 bytes
// again return false; a change in one component returns true.
bool GLProgram::updateUniformLocation(GLint location, const GLvoid* data, unsigned int bytes) {
    // A uniform missing from the shader has location -1, so callers can set it without checking
    // first.
    if (location < 0)
        return false;
    auto it = _hashForUniforms.find(location);
    if (it == _hashForUniforms.end()) {
        const auto* p = static_cast<const unsigned char*>(data);
        _hashForUniforms.emplace(location, std::vector<unsigned char>(p, p + bytes));
        return true;
    }
    std::vector<unsigned char>& block = it->second;
    // A shorter array is compared with the start of the stored block, and the rest of the block
    // stays. GL does the same: sending 2 elements of a 4-element array leaves the last 2 as they
    // were.
    if (block.size() >= bytes) {
        // Bitwise on purpose: 0.0f and -0.0f are different values to send.
        if (std::memcmp(block.data(), data, bytes) == 0)
            return false;
    } else {
        block.resize(bytes);
    }
    std::memcpy(block.data(), data, bytes);
    return true;
}

// Used for samplers too, where the integer is a texture unit and not a texture name.
void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1)))
        glUniform1i(location, i1);
}

// The components are gathered into an array so that they can be compared as one block; a change in
// either sends both.
void GLProgram::setUniformLocationWith2i(GLint location, GLint i1, GLint i2) {
    const GLint v[] = {i1, i2};
    if (updateUniformLocation(location, v, sizeof(v)))
        glUniform2i(location, i1, i2);
}

void GLProgram::setUniformLocationWith3i(GLint location, GLint i1, GLint i2, GLint i3) {
    const GLint v[] = {i1, i2, i3};
    if (updateUniformLocation(location, v, sizeof(v)))
        glUniform3i(location, i1, i2, i3);
}

void GLProgram::setUniformLocationWith4i(GLint location, GLint i1, GLint i2, GLint i3, GLint i4) {
    const GLint v[] = {i1, i2, i3, i4};
    if (updateUniformLocation(location, v, sizeof(v)))
        glUniform4i(location, i1, i2, i3, i4);
}

// numberOfArrays counts vectors, not integers: 3 here means 6 integers, or 24 bytes, are read from
// ints. The other vector array setters count in the same way.
void GLProgram::setUniformLocationWith2iv(GLint location, GLint* ints, unsigned int numberOfArrays) {
    if (updateUniformLocation(location, ints, sizeof(GLint) * 2 * numberOfArrays))
        glUniform2iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

void GLProgram::setUniformLocationWith3iv(GLint location, GLint* ints, unsigned int numberOfArrays) {
    if (updateUniformLocation(location, ints, sizeof(GLint) * 3 * numberOfArrays))
        glUniform3iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

void GLProgram::setUniformLocationWith4iv(GLint location, GLint* ints, unsigned int numberOfArrays) {
    if (updateUniformLocation(location, ints, sizeof(GLint) * 4 * numberOfArrays))
        glUniform4iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1)))
        glUniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat v[] = {f1, f2};
    if (updateUniformLocation(location, v, sizeof(v)))
        glUniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat v[] = {f1, f2, f3};
    if (updateUniformLocation(location, v, sizeof(v)))
        glUniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    const GLfloat v[] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, v, sizeof(v)))
        glUniform4f(location, f1, f2, f3, f4);
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * numberOfArrays))
        glUniform1fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 2 * numberOfArrays))
        glUniform2fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 3 * numberOfArrays))
        glUniform3fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * numberOfArrays))
        glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

// The count is in matrices of 4 floats each. GL_FALSE means the floats are sent as they lie, so
// they must be in column order; this holds for the 3x3 and 4x4 forms as well.
void GLProgram::setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(GLfloat) * 4 * numberOfMatrices))
        glUniformMatrix2fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(GLfloat) * 9 * numberOfMatrices))
        glUniformMatrix3fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(GLfloat) * 16 * numberOfMatrices))
        glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

// Built-in uniforms

void GLProgram::setUniformsForBuiltins() {
    Director* director = Director::getInstance();
    if (!director)
        return;
    setUniformsForBuiltins(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW));
}

// Sends the built-in values this program was found to use. updateUniforms must have run since the
// last link, as the flags and locations come from it, and the program must be current.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    Director* director = Director::getInstance();
    if (!director)
        return;
    const Mat4& projection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    // The shader arrays hold four matrices, so further projection stacks are left out.
    const size_t views = std::min<size_t>(director->getProjectionMatrixStackSize(), 4);

    if (_flags & FLAG_USES_P)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);

    if (_flags & FLAG_USES_MULTIVIEW_P) {
        Mat4 matrices[4];
        for (size_t i = 0; i < views; ++i)
            matrices[i] = director->getProjectionMatrix(i);
        // All four matrices are sent whatever the number of views; those past the last view keep
        // the value Mat4 is constructed with. Reading on from matrices[0].m needs Mat4 to hold
        // nothing but its 16 floats.
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX], matrices[0].m, 4);
    }

    if (_flags & FLAG_USES_MV)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);

    if (_flags & FLAG_USES_MVP) {
        Mat4 mvp;
        // Projection times model-view, so a vertex goes through the model-view matrix first.
        Mat4::multiply(projection, modelView, &mvp);
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }

    if (_flags & FLAG_USES_MULTIVIEW_MVP) {
        Mat4 matrices[4];
        for (size_t i = 0; i < views; ++i)
            Mat4::multiply(director->getProjectionMatrix(i), modelView, &matrices[i]);
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX], matrices[0].m, 4);
    }

    // Normals need the inverse transpose of the model-view matrix to stay perpendicular to a
    // surface under uneven scaling. A scale of (2, 1, 1), for example, gives the diagonal (0.5, 1,
    // 1).
    if (_flags & FLAG_USES_NORMAL_MATRIX) {
        Mat4 inverse = modelView;
        // Elements 12 to 14 are the translation, which must not affect directions.
        inverse.m[12] = inverse.m[13] = inverse.m[14] = 0.0f;
        inverse.inverse();
        inverse.transpose();
        // Takes the upper-left 3x3 part column by column, skipping the fourth element of each
        // column (3, 7 and 11).
        const GLfloat normal[9] = {inverse.m[0], inverse.m[1], inverse.m[2], inverse.m[4], inverse.m[5],
                                   inverse.m[6], inverse.m[8], inverse.m[9], inverse.m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normal, 1);
    }

    if (_flags & FLAG_USES_TIME) {
        // Time is counted in frames, not read from a clock. Frame 120 at an interval of 1/60 s
        // gives about 2, so KT_Time is (0.2, 2, 4, 8) and KT_SinTime is (0.25, 0.5, 1, sin 2);
        // only the last component of the sine and cosine vectors is a sine or cosine.
        const float time = static_cast<float>(director->getTotalFrames()) * director->getAnimationInterval();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], time / 10.0f, time, time * 2, time * 4);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::sin(time));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::cos(time));
    }

    if (_flags & FLAG_USES_RANDOM) {
        // rand() is below 2^31 here (glibc's RAND_MAX), so each value is in [0, 1).
        const float scale = 1.0f / 2147483648.0f;
        // New numbers are drawn on every call, so two draws in one frame see different values. The
        // calls also advance the sequence that other users of rand() share.
        const float x = static_cast<float>(std::rand()) * scale;
        const float y = static_cast<float>(std::rand()) * scale;
        const float z = static_cast<float>(std::rand()) * scale;
        const float w = static_cast<float>(std::rand()) * scale;
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], x, y, z, w);
    }
}

// Logs

std::string GLProgram::logForOpenGLObject(GLuint object, bool isShader) const {
    if (object == 0)
        return std::string();
    GLint length = 0;
    if (isShader)
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return std::string();
    std::vector<GLchar> text(static_cast<size_t>(length) + 1, '\0');
    if (isShader)
        glGetShaderInfoLog(object, length, nullptr, text.data());
    else
        glGetProgramInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

std::string GLProgram::getVertexShaderLog() const { return logForOpenGLObject(_vertShader, true); }

std::string GLProgram::getFragmentShaderLog() const { return logForOpenGLObject(_fragShader, true); }

// Once a failed link has deleted the program, the log saved by link is returned instead.
std::string GLProgram::getProgramLog() const { return _program ? logForOpenGLObject(_program, false) : _linkLog; }

void GLProgram::reportFailure(const char* what, const std::string& infoLog) const {
    kite2d::log("GLProgram: %s: %s", what, infoLog.empty() ? "(GL gave no info log)" : infoLog.c_str());
}

std::string GLProgram::getDescription() const {
    return StringUtils::format("<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                               reinterpret_cast<size_t>(this), static_cast<int>(_program),
                               static_cast<int>(_vertShader), static_cast<int>(_fragShader));
}

} // namespace kite2d
