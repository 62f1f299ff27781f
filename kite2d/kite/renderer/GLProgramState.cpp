/*
 * Keeps the uniform and attribute values that one user of a GL program draws with, apart from the
 * program, so that several states can share a program and differ in their values. init makes one
 * value per uniform and attribute the program reports. The setters only fill these values; apply
 * puts the program in use, then sends the attributes and last the uniforms. Lookups and the apply
 * steps first call updateUniformsAndAttributes, which fetches the pointers into the program again
 * when the dirty flag is set. Auto-bindings are kept as pairs of texts and handed to the
 * registered resolvers once a node is bound.
 */
#include "kite/renderer/GLProgramState.h"

#include "kite/base/Log.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLProgramStateCache.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Texture2D.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace kite2d {

namespace {

// Narrows a count to the GLsizei that GL takes: -3 and 0 give 0, 5 gives 5, and 3000000000 gives
// INT_MAX, where a bare cast could come out negative.
GLsizei elementCount(ssize_t size) {
    if (size <= 0)
        return 0;
    return size > INT_MAX ? INT_MAX : static_cast<GLsizei>(size);
}

} // namespace

// ---- UniformValue

UniformValue::UniformValue() { std::memset(&_value, 0, sizeof _value); }

UniformValue::UniformValue(Uniform* uniform, GLProgram* glprogram) : _uniform(uniform), _glprogram(glprogram) {
    // Clears every byte, so a member that no setter has written yet reads as zero and not as
    // leftover memory.
    std::memset(&_value, 0, sizeof _value);
}

// Goes through operator= so that the copy takes its own reference on the texture. With a
// memberwise copy two destructors would release a single reference.
UniformValue::UniformValue(const UniformValue& other) {
    std::memset(&_value, 0, sizeof _value);
    *this = other;
}

// Copies the uniform, program and float array pointers as they are: both values then read the same
// data, which neither owns. Only the texture is reference counted.
UniformValue& UniformValue::operator=(const UniformValue& other) {
    if (this == &other)
        return *this;
    _uniform = other._uniform;
    _glprogram = other._glprogram;
    _type = other._type;
    _value = other._value;
    _textureId = other._textureId;
    _textureUnit = other._textureUnit;
    // Not a plain assignment: this also releases the texture held until now.
    holdTexture(other._texture);
    _callback = other._callback;
    return *this;
}

UniformValue::~UniformValue() { holdTexture(nullptr); }

// The one place where _texture changes, which keeps the count at one reference per value that
// holds the texture. Null just lets go.
void UniformValue::holdTexture(Texture2D* texture) {
    if (texture == _texture)
        return;
    // The new texture is retained before the old one is released, in case that release drops the
    // last other reference to the new one.
    if (texture != nullptr)
        texture->retain();
    if (_texture != nullptr)
        _texture->release();
    _texture = texture;
}

// Like the setters below, this first drops the callback and the texture an earlier setter left, so
// the last setter wins. Nothing reaches GL before apply.
void UniformValue::setInt(int value) {
    _callback = nullptr;
    holdTexture(nullptr);
    _value.intValue = value;
    _type = Type::VALUE;
}

void UniformValue::setFloat(float value) {
    _callback = nullptr;
    holdTexture(nullptr);
    _value.floatValue = value;
    _type = Type::VALUE;
}

void UniformValue::setVec2(const Vec2& value) {
    _callback = nullptr;
    holdTexture(nullptr);
    _value.v2Value[0] = value.x;
    _value.v2Value[1] = value.y;
    _type = Type::VALUE;
}

void UniformValue::setVec3(const Vec3& value) {
    _callback = nullptr;
    holdTexture(nullptr);
    _value.v3Value[0] = value.x;
    _value.v3Value[1] = value.y;
    _value.v3Value[2] = value.z;
    _type = Type::VALUE;
}

void UniformValue::setVec4(const Vec4& value) {
    _callback = nullptr;
    holdTexture(nullptr);
    _value.v4Value[0] = value.x;
    _value.v4Value[1] = value.y;
    _value.v4Value[2] = value.z;
    _value.v4Value[3] = value.w;
    _type = Type::VALUE;
}

void UniformValue::setMat4(const Mat4& value) {
    _callback = nullptr;
    holdTexture(nullptr);
    // The matrix is copied, so the caller's object may change or go afterwards; a changed matrix
    // needs another setMat4.
    std::memcpy(_value.matrixValue, value.m, sizeof _value.matrixValue);
    _type = Type::VALUE;
}

// Keeps the address, not the floats. Each apply reads the array again, so it must outlive this
// value's use, and a change in it shows at the next apply without another call. The size counts
// elements of the uniform's type.
void UniformValue::setFloatv(ssize_t size, const float* pointer) {
    _callback = nullptr;
    holdTexture(nullptr);
    _value.floatv.pointer = pointer;
    _value.floatv.size = elementCount(size);
    _type = Type::POINTER;
}

// Vec2, Vec3 and Vec4 are plain floats one after the other.
void UniformValue::setVec2v(ssize_t size, const Vec2* pointer) {
    // The count stays in vectors: four Vec2 pass 4, although eight floats lie behind the pointer,
    // because GL's 2fv call counts vectors.
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}
void UniformValue::setVec3v(ssize_t size, const Vec3* pointer) {
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}
void UniformValue::setVec4v(ssize_t size, const Vec4* pointer) {
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

// The callback runs at each apply, not here. A texture held from before is released, since apply
// will no longer bind it.
void UniformValue::setCallback(const Callback& callback) {
    holdTexture(nullptr);
    _callback = callback;
    _type = Type::CALLBACK_FN;
}

// Takes a bare GL name and no reference, so whoever made the texture must keep it alive as long as
// this value is applied.
void UniformValue::setTexture(GLuint textureId, GLuint textureUnit) {
    _callback = nullptr;
    holdTexture(nullptr);
    _textureId = textureId;
    _textureUnit = textureUnit;
    _type = Type::VALUE;
}

void UniformValue::setTexture(Texture2D* texture, GLuint textureUnit) {
    if (texture != nullptr && texture == _texture)
        return;
    _callback = nullptr;
    holdTexture(texture);
    // A null texture is stored as name 0, with which apply leaves the unit without a texture.
    _textureId = texture != nullptr ? texture->getName() : 0;
    _textureUnit = textureUnit;
    _type = Type::VALUE;
}

void UniformValue::apply() {
    // The refresh in updateUniformsAndAttributes may have stored a null uniform, when the program
    // does not report that name any more; such a value is skipped.
    if (_uniform == nullptr || _glprogram == nullptr)
        return;
    // Read from the program's record at each apply, so a location that changed in a relink is
    // picked up.
    const GLint location = _uniform->location;
    switch (_type) {
    case Type::CALLBACK_FN:
        // The callback makes its own GL calls for the uniform; an empty one sends nothing.
        if (_callback)
            _callback(_glprogram, _uniform);
        return;
    case Type::POINTER:
        // The type declared in the shader chooses the call. Arrays are sent for float and the
        // float vectors only; for another type, such as a matrix, the pointer is ignored.
        switch (_uniform->type) {
        case GL_FLOAT:
            _glprogram->setUniformLocationWith1fv(location, _value.floatv.pointer, _value.floatv.size);
            break;
        case GL_FLOAT_VEC2:
            _glprogram->setUniformLocationWith2fv(location, _value.floatv.pointer, _value.floatv.size);
            break;
        case GL_FLOAT_VEC3:
            _glprogram->setUniformLocationWith3fv(location, _value.floatv.pointer, _value.floatv.size);
            break;
        case GL_FLOAT_VEC4:
            _glprogram->setUniformLocationWith4fv(location, _value.floatv.pointer, _value.floatv.size);
            break;
        default: break;
        }
        return;
    case Type::VALUE:
        // Here too the shader's type decides, not the setter used, so the two must agree: setFloat
        // on an int uniform sends intValue, not the float converted.
        switch (_uniform->type) {
        case GL_INT: _glprogram->setUniformLocationWith1i(location, _value.intValue); break;
        case GL_FLOAT: _glprogram->setUniformLocationWith1f(location, _value.floatValue); break;
        case GL_FLOAT_VEC2: _glprogram->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]); break;
        case GL_FLOAT_VEC3:
            _glprogram->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
            break;
        case GL_FLOAT_VEC4:
            _glprogram->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2],
                                                 _value.v4Value[3]);
            break;
        case GL_FLOAT_MAT4: _glprogram->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1); break;
        // A sampler uniform holds a unit number, not a texture name. With unit 4 and texture 17
        // the uniform becomes 4 and texture 17 is bound on unit 4.
        case GL_SAMPLER_2D:
            _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_textureUnit));
            GL::bindTexture2DN(_textureUnit, _textureId);
            break;
        // Same pairing as for 2D, but a cube map has to be bound to its own target.
        case GL_SAMPLER_CUBE:
            _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_textureUnit));
            GL::bindTextureN(_textureUnit, _textureId, GL_TEXTURE_CUBE_MAP);
            break;
        default: break;
        }
        return;
    }
}

// ---- VertexAttribValue

VertexAttribValue::VertexAttribValue() { std::memset(&_pointer, 0, sizeof _pointer); }

VertexAttribValue::VertexAttribValue(VertexAttrib* vertexAttrib) : _vertexAttrib(vertexAttrib) {
    std::memset(&_pointer, 0, sizeof _pointer);
}

// Only records the layout. As in glVertexAttribPointer, the pointer is an address in memory or,
// with a vertex buffer bound, an offset into it; memory must stay valid until the draw call has
// read it.
void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer) {
    _callback = nullptr;
    _useCallback = false;
    _pointer.size = size;
    _pointer.type = type;
    _pointer.normalized = normalized;
    _pointer.stride = stride;
    _pointer.pointer = pointer;
    _enabled = true;
}

// Replaces the pointer set before: apply then leaves the GL call to the callback, until setPointer
// switches back.
void VertexAttribValue::setCallback(const Callback& callback) {
    _callback = callback;
    _useCallback = true;
    _enabled = true;
}

void VertexAttribValue::apply() {
    // An attribute nobody has set is left alone, and so is one whose name the refresh did not find
    // in the program.
    if (!_enabled || _vertexAttrib == nullptr)
        return;
    if (_useCallback) {
        if (_callback)
            _callback(_vertexAttrib);
        return;
    }
    // GL ties the attribute to the array buffer bound at this moment, so the caller has to bind
    // its buffer before applyAttributes.
    glVertexAttribPointer(_vertexAttrib->index, _pointer.size, _pointer.type, _pointer.normalized, _pointer.stride,
                          _pointer.pointer);
}

// ---- auto-binding resolvers

std::vector<GLProgramState::AutoBindingResolver*> GLProgramState::_customAutoBindingResolvers;

// Constructing a resolver registers it, at the end of the list; the list holds bare pointers and
// owns none.
GLProgramState::AutoBindingResolver::AutoBindingResolver() { _customAutoBindingResolvers.push_back(this); }

GLProgramState::AutoBindingResolver::~AutoBindingResolver() {
    auto& list = _customAutoBindingResolvers;
    // Closes the gap without changing the order of the others, which matters because the first
    // resolver to accept a binding wins.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// ---- GLProgramState: creation

GLProgramState* GLProgramState::create(GLProgram* program) {
    if (program == nullptr)
        return nullptr;
    auto* state = new GLProgramState();
    if (!state->init(program)) {
        // The state is not in the autorelease pool yet, so its creation reference is dropped by
        // hand.
        state->release();
        return nullptr;
    }
    state->autorelease();
    return state;
}

// Asks the state cache, unlike create, which makes a new state on every call. Callers that receive
// the same state from the cache also share its values.
GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    return GLProgramStateCache::getInstance()->getGLProgramState(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name) {
    // Null for an unknown name and also for a program that did not link, so no state is made for
    // either.
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(name);
    if (program == nullptr)
        return nullptr;
    return getOrCreateWithGLProgram(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name, Texture2D* texture) {
    if (texture == nullptr || texture->getAlphaTextureName() == 0)
        return getOrCreateWithGLProgramName(name);
    // A separate alpha texture needs the programs that sample it on unit 1.
    std::string programName = name;
    // Three names have a counterpart. ShaderUIGrayScale, for example, becomes
    // #ShaderETC1ASPositionTextureGray_noMVP. Any other name passes through unchanged.
    if (name == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR)
        programName = GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR;
    else if (name == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)
        programName = GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP;
    else if (name == GLProgram::SHADER_NAME_POSITION_GRAYSCALE)
        programName = GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP;
    return getOrCreateWithGLProgramName(programName);
}

GLProgramState* GLProgramState::getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                       const std::string& compileTimeDefines) {
    GLProgramCache* programs = GLProgramCache::getInstance();
    // The defines belong to the key because the same two files compile to another program with
    // other defines: a.vert, a.frag and X give a.vert+a.frag+X.
    const std::string key = vertexShader + "+" + fragShader + "+" + compileTimeDefines;
    // A program stored under the key but not linked also comes back as null; it is then built
    // again and replaces the stored one.
    GLProgram* program = programs->getGLProgram(key);
    if (program == nullptr) {
        program = GLProgram::createWithFilenames(vertexShader, fragShader, compileTimeDefines);
        if (program == nullptr)
            return nullptr;
        programs->addGLProgram(program, key);
    }
    // The program is shared through the cache, but each call gets a state of its own, with its own
    // values.
    return create(program);
}

GLProgramState::GLProgramState() = default;

GLProgramState::~GLProgramState() {
    // The values go before the program they point into.
    _uniforms.clear();
    _attributes.clear();
    if (_glprogram != nullptr)
        _glprogram->release();
}

bool GLProgramState::init(GLProgram* program) {
    if (program == nullptr)
        return false;
    // The values made below point into the program, so the state's reference has to last as long
    // as they do.
    program->retain();
    _glprogram = program;
    // The entry must be a reference: its address is kept after the loop, and that of a copy would
    // dangle.
    for (const auto& entry : program->getVertexAttribs()) {
        auto* attrib = const_cast<VertexAttrib*>(&entry.second);
        _attributes[entry.first] = VertexAttribValue(attrib);
    }
    for (const auto& entry : program->getUniforms()) {
        auto* uniform = const_cast<Uniform*>(&entry.second);
        _uniforms[uniform->location] = UniformValue(uniform, program);
        // Lookups by name take two steps, from name to location and from location to value, so
        // both kinds of setter reach the same value.
        _uniformsByName[entry.first] = uniform->location;
    }
    return true;
}

// Drops the values together with the textures they hold. The auto-bindings stay, but with the node
// forgotten they take effect again only at the next setNodeBinding.
void GLProgramState::resetGLProgram() {
    _uniforms.clear();
    _uniformsByName.clear();
    _attributes.clear();
    // The attributes are gone, so no array may stay enabled for them.
    _vertexAttribsFlags = 0;
    if (_glprogram != nullptr)
        _glprogram->release();
    _glprogram = nullptr;
    // Units 0 to 3 stay the built-in samplers'.
    _textureUnitIndex = 4;
    _nodeBinding = nullptr;
}

// Shares the program and copies the values: setting one on the clone leaves this state as it was.
// The result is autoreleased, so the caller retains it to keep it.
GLProgramState* GLProgramState::clone() const {
    auto* state = new GLProgramState();
    if (_glprogram != nullptr)
        _glprogram->retain();
    state->_glprogram = _glprogram;
    state->_uniformsByName = _uniformsByName;
    // Each copied value takes its own texture reference; values set by pointer go on reading the
    // same caller's array.
    state->_uniforms = _uniforms;
    state->_attributes = _attributes;
    state->_boundTextureUnits = _boundTextureUnits;
    state->_autoBindings = _autoBindings;
    state->_vertexAttribsFlags = _vertexAttribsFlags;
    state->_uniformAttributeValueDirty = _uniformAttributeValueDirty;
    state->_textureUnitIndex = _textureUnitIndex;
    // The clone belongs to no node yet. It has the auto-bindings, and setNodeBinding runs them for
    // its own node.
    state->_nodeBinding = nullptr;
    state->autorelease();
    return state;
}

// Values set for the old program are not carried over, even for uniforms of the same name. With
// null, the state is left without a program or values, and apply sends nothing.
void GLProgramState::setGLProgram(GLProgram* program) {
    if (program == _glprogram)
        return;
    // Must come before init, which would otherwise overwrite _glprogram without releasing it and
    // mix the old values with the new.
    resetGLProgram();
    init(program);
}

// ---- use

void GLProgramState::updateUniformsAndAttributes() {
    // The usual case on a draw: nothing has changed and the call costs one test.
    if (!_uniformAttributeValueDirty || _glprogram == nullptr)
        return;
    // The map keeps the locations init saw as its keys, and only the pointers behind them are
    // renewed. A location a caller has stored therefore still finds its value, while apply uses
    // the current one.
    for (const auto& entry : _uniformsByName) {
        const auto value = _uniforms.find(entry.second);
        if (value != _uniforms.end())
            value->second.setUniform(_glprogram->getUniform(entry.first));
    }
    // Built again from zero, because a relink may give the attributes other indices and old bits
    // would enable the wrong arrays.
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        VertexAttrib* attrib = _glprogram->getVertexAttrib(entry.first);
        entry.second.setVertexAttrib(attrib);
        // The mask has 32 bits, and a shift by 32 or more is undefined. Attributes set at indices
        // 0 and 2 give the mask 5.
        if (entry.second.isEnabled() && attrib != nullptr && attrib->index < 32)
            _vertexAttribsFlags |= 1u << attrib->index;
    }
    _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView) {
    // The program comes first, since GL writes uniforms to the program in use.
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    updateUniformsAndAttributes();
    if (_glprogram == nullptr)
        return;
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
    updateUniformsAndAttributes();
    // With no attribute set, the arrays and pointers in GL stay as other code left them, so a
    // state that carries only uniforms can draw with the caller's own vertex setup.
    if (_vertexAttribsFlags == 0)
        return;
    // With false the caller enables the arrays itself; the pointers are set either way.
    if (applyAttribFlags)
        GL::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& entry : _attributes)
        entry.second.apply();
}

void GLProgramState::applyUniforms() {
    updateUniformsAndAttributes();
    for (auto& entry : _uniforms)
        entry.second.apply();
}

// The result points into _uniforms and is valid until the program is replaced, which empties the
// map. Null when the program has no uniform at that location.
UniformValue* GLProgramState::getUniformValue(GLint uniformLocation) {
    updateUniformsAndAttributes();
    const auto it = _uniforms.find(uniformLocation);
    return it != _uniforms.end() ? &it->second : nullptr;
}

UniformValue* GLProgramState::getUniformValue(const std::string& uniformName) {
    updateUniformsAndAttributes();
    const auto location = _uniformsByName.find(uniformName);
    if (location == _uniformsByName.end())
        return nullptr;
    const auto it = _uniforms.find(location->second);
    return it != _uniforms.end() ? &it->second : nullptr;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& attributeName) {
    updateUniformsAndAttributes();
    const auto it = _attributes.find(attributeName);
    return it != _attributes.end() ? &it->second : nullptr;
}

void GLProgramState::setVertexAttribCallback(const std::string& name, const VertexAttribValue::Callback& callback) {
    VertexAttribValue* value = getVertexAttribValue(name);
    if (value == nullptr)
        return;
    value->setCallback(callback);
    // The refresh has already run in the lookup and will not run again until the state is dirty,
    // so the bit is added here; without it applyAttributes could return early.
    if (value->getVertexAttrib() != nullptr && value->getVertexAttrib()->index < 32)
        _vertexAttribsFlags |= 1u << value->getVertexAttrib()->index;
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                            GLsizei stride, GLvoid* pointer) {
    VertexAttribValue* value = getVertexAttribValue(name);
    if (value == nullptr)
        return;
    value->setPointer(size, type, normalized, stride, pointer);
    if (value->getVertexAttrib() != nullptr && value->getVertexAttrib()->index < 32)
        _vertexAttribsFlags |= 1u << value->getVertexAttrib()->index;
}

// ---- uniforms by name and by location

void GLProgramState::setUniformInt(const std::string& uniformName, int value) {
    // An unknown name is ignored without a log. GLSL compilers drop uniforms that a shader never
    // uses, so a name present in the source can still be missing here.
    if (UniformValue* v = getUniformValue(uniformName))
        v->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& uniformName, float value) {
    if (UniformValue* v = getUniformValue(uniformName))
        v->setFloat(value);
}

void GLProgramState::setUniformFloatv(const std::string& uniformName, ssize_t size, const float* pointer) {
    // The array is not copied; the caller keeps it alive while the state is in use.
    if (UniformValue* v = getUniformValue(uniformName))
        v->setFloatv(size, pointer);
}

void GLProgramState::setUniformVec2(const std::string& uniformName, const Vec2& value) {
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec2(value);
}

void GLProgramState::setUniformVec2v(const std::string& uniformName, ssize_t size, const Vec2* pointer) {
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec2v(size, pointer);
}

void GLProgramState::setUniformVec3(const std::string& uniformName, const Vec3& value) {
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec3(value);
}

void GLProgramState::setUniformVec3v(const std::string& uniformName, ssize_t size, const Vec3* pointer) {
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec3v(size, pointer);
}

void GLProgramState::setUniformVec4(const std::string& uniformName, const Vec4& value) {
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec4(value);
}

void GLProgramState::setUniformVec4v(const std::string& uniformName, ssize_t size, const Vec4* pointer) {
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec4v(size, pointer);
}

void GLProgramState::setUniformMat4(const std::string& uniformName, const Mat4& value) {
    if (UniformValue* v = getUniformValue(uniformName))
        v->setMat4(value);
}

void GLProgramState::setUniformCallback(const std::string& uniformName, const UniformValue::Callback& callback) {
    if (UniformValue* v = getUniformValue(uniformName))
        v->setCallback(callback);
}

void GLProgramState::setUniformInt(GLint uniformLocation, int value) {
    // Spares the search by name, for callers that set the same uniform every frame.
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setInt(value);
}

void GLProgramState::setUniformFloat(GLint uniformLocation, float value) {
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setFloat(value);
}

void GLProgramState::setUniformFloatv(GLint uniformLocation, ssize_t size, const float* pointer) {
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setFloatv(size, pointer);
}

void GLProgramState::setUniformVec2(GLint uniformLocation, const Vec2& value) {
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec2(value);
}

void GLProgramState::setUniformVec2v(GLint uniformLocation, ssize_t size, const Vec2* pointer) {
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec2v(size, pointer);
}

void GLProgramState::setUniformVec3(GLint uniformLocation, const Vec3& value) {
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec3(value);
}

void GLProgramState::setUniformVec3v(GLint uniformLocation, ssize_t size, const Vec3* pointer) {
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec3v(size, pointer);
}

void GLProgramState::setUniformVec4(GLint uniformLocation, const Vec4& value) {
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec4(value);
}

void GLProgramState::setUniformVec4v(GLint uniformLocation, ssize_t size, const Vec4* pointer) {
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec4v(size, pointer);
}

void GLProgramState::setUniformMat4(GLint uniformLocation, const Mat4& value) {
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setMat4(value);
}

void GLProgramState::setUniformCallback(GLint uniformLocation, const UniformValue::Callback& callback) {
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setCallback(callback);
}

// Gives a uniform name a unit and keeps it for later calls. In a new state the first name gets 4
// and the next 5, and asking for the first again returns 4, so changing a texture uses up no
// further unit.
int GLProgramState::textureUnitFor(const std::string& uniformName) {
    const auto bound = _boundTextureUnits.find(uniformName);
    if (bound != _boundTextureUnits.end())
        return bound->second;
    if (_textureUnitIndex >= static_cast<int>(GL::kMaxTextureUnits)) {
        log("GLProgramState: no texture unit left for \"%s\": units 4 to %u are taken", uniformName.c_str(),
            GL::kMaxTextureUnits - 1);
        // The callers test for a negative unit and then leave the uniform's value as it was.
        return -1;
    }
    const int unit = _textureUnitIndex++;
    _boundTextureUnits[uniformName] = unit;
    return unit;
}

void GLProgramState::setUniformTexture(const std::string& uniformName, Texture2D* texture) {
    UniformValue* v = getUniformValue(uniformName);
    if (v == nullptr)
        return;
    // Asked for only after the uniform was found, so a misspelt name takes no unit.
    const int unit = textureUnitFor(uniformName);
    if (unit >= 0)
        v->setTexture(texture, static_cast<GLuint>(unit));
}

void GLProgramState::setUniformTexture(const std::string& uniformName, GLuint textureId) {
    UniformValue* v = getUniformValue(uniformName);
    if (v == nullptr)
        return;
    const int unit = textureUnitFor(uniformName);
    if (unit >= 0)
        v->setTexture(textureId, static_cast<GLuint>(unit));
}

void GLProgramState::setUniformTexture(GLint uniformLocation, Texture2D* texture) {
    UniformValue* v = getUniformValue(uniformLocation);
    // The unit is filed under the uniform's name, so a value whose uniform is gone cannot get one.
    if (v == nullptr || v->getUniform() == nullptr)
        return;
    // Going by name lets the calls by name and by location share one unit for the same sampler.
    const int unit = textureUnitFor(v->getUniform()->name);
    if (unit >= 0)
        v->setTexture(texture, static_cast<GLuint>(unit));
}

void GLProgramState::setUniformTexture(GLint uniformLocation, GLuint textureId) {
    UniformValue* v = getUniformValue(uniformLocation);
    if (v == nullptr || v->getUniform() == nullptr)
        return;
    const int unit = textureUnitFor(v->getUniform()->name);
    if (unit >= 0)
        v->setTexture(textureId, static_cast<GLuint>(unit));
}

// ---- auto-bindings

void GLProgramState::setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
    // A second binding for the same uniform replaces the first. Without a node the pair just waits
    // for setNodeBinding.
    _autoBindings[uniformName] = autoBinding;
    if (_nodeBinding != nullptr)
        applyAutoBinding(uniformName, autoBinding);
}

void GLProgramState::applyAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
    // A copy: a resolver may register or drop resolvers.
    const std::vector<AutoBindingResolver*> resolvers = _customAutoBindingResolvers;
    // Resolvers are asked in the order they registered, and the first to return true ends the
    // search. If none accepts, the uniform keeps its value.
    for (AutoBindingResolver* resolver : resolvers) {
        if (resolver->resolve(this, _nodeBinding, uniformName, autoBinding))
            break;
    }
}

void GLProgramState::setNodeBinding(Node* node) {
    // Stored before the loop because applyAutoBinding passes _nodeBinding to the resolvers. The
    // node is not retained here.
    _nodeBinding = node;
    for (const auto& entry : _autoBindings)
        applyAutoBinding(entry.first, entry.second);
}

} // namespace kite2d
