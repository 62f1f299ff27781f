#pragma once
// kite2d::GLProgramState: one use of a GLProgram by whoever draws with it: a
// value for each of the program's user uniforms (numbers, vectors, matrices,
// textures, or a callback that sets the uniform itself) and for each of its
// vertex attributes, applied with the program before a draw. Nodes share the
// one state per program that GLProgramStateCache holds, so a uniform set on
// it is seen by every node drawing with that program.
//
// Texture uniforms get texture units of their own, from 4 upwards (units 0
// to 3 belong to the programs' built-in samplers) up to the GL state cache's
// last unit, 15: a state holds at most 12 texture uniforms; one more is
// refused with a log line.
//
// Named auto-bindings are stored and handed to the registered resolvers
// (AutoBindingResolver); this program registers none.
//
// Kite thread only, with the GL context current for the apply functions; no
// locks. The pointer kinds keep the caller's pointer: its data must outlive
// the value.

#include "kite/base/Ref.h"
#include "kite/math/Mat4.h"
#include "kite/math/Vec2.h"
#include "kite/math/Vec3.h"
#include "kite/math/Vec4.h"
#include "kite/platform/GL.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite2d {

class GLProgram;
class Node;
class Texture2D;
struct Uniform;
struct VertexAttrib;

// The value of one uniform of one program state.
class UniformValue {
public:
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue();
    UniformValue(Uniform* uniform, GLProgram* glprogram);
    UniformValue(const UniformValue& other);
    UniformValue& operator=(const UniformValue& other);
    // Releases a held texture.
    ~UniformValue();

    void setInt(int value);
    void setFloat(float value);
    void setVec2(const Vec2& value);
    void setVec3(const Vec3& value);
    void setVec4(const Vec4& value);
    void setMat4(const Mat4& value);
    // `size` elements at `pointer`, not copied.
    void setFloatv(ssize_t size, const float* pointer);
    void setVec2v(ssize_t size, const Vec2* pointer);
    void setVec3v(ssize_t size, const Vec3* pointer);
    void setVec4v(ssize_t size, const Vec4* pointer);
    // Called with (program, uniform) at apply, instead of a value.
    void setCallback(const Callback& callback);
    // A texture name on `textureUnit`; a texture held before is released.
    void setTexture(GLuint textureId, GLuint textureUnit);
    // The texture (retained) on `textureUnit`; nothing changes when it is the
    // texture already held.
    void setTexture(Texture2D* texture, GLuint textureUnit);

    // Sends the value through the program's uniform setters (which skip a
    // value equal to the last one sent); a sampler also binds its texture on
    // its unit through the GL state cache.
    void apply();

    Uniform* getUniform() const { return _uniform; }
    void setUniform(Uniform* uniform) { _uniform = uniform; }
    GLProgram* getGLProgram() const { return _glprogram; }
    // The unit given by setTexture (0 before).
    GLuint getTextureUnit() const { return _textureUnit; }
    GLuint getTextureName() const { return _textureId; }
    Texture2D* getTexture() const { return _texture; }

private:
    enum class Type { VALUE = 0, POINTER = 1, CALLBACK_FN = 2 };

    void holdTexture(Texture2D* texture);

    Uniform* _uniform = nullptr;
    GLProgram* _glprogram = nullptr;
    Type _type = Type::VALUE;
    union {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            const float* pointer;
            GLsizei size; // elements
        } floatv;
    } _value;
    GLuint _textureId = 0;
    GLuint _textureUnit = 0;
    Texture2D* _texture = nullptr; // retained while held
    Callback _callback;
};

// The value of one vertex attribute of one program state.
class VertexAttribValue {
public:
    using Callback = std::function<void(VertexAttrib*)>;

    VertexAttribValue();
    explicit VertexAttribValue(VertexAttrib* vertexAttrib);

    // glVertexAttribPointer's arguments; enables the value.
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer);
    // Called with the attribute at apply instead; enables the value.
    void setCallback(const Callback& callback);
    // Nothing unless enabled.
    void apply();

    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(VertexAttrib* vertexAttrib) { _vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return _enabled; }

private:
    VertexAttrib* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    struct {
        GLint size;
        GLenum type;
        GLboolean normalized;
        GLsizei stride;
        GLvoid* pointer;
    } _pointer;
    Callback _callback;
};

class GLProgramState : public Ref {
public:
    // Turns a named auto-binding into uniform values for the node a state is
    // bound to. Constructing one registers it; destroying it unregisters it.
    class AutoBindingResolver {
    public:
        virtual ~AutoBindingResolver();
        // True when it handled the binding.
        virtual bool resolve(GLProgramState* state, Node* node, const std::string& uniformName,
                             const std::string& autoBinding) = 0;

    protected:
        AutoBindingResolver();
    };

    // A new state for `program`, not shared, autoreleased; null for a null program.
    static GLProgramState* create(GLProgram* program);
    // The shared state of the program (GLProgramStateCache).
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    // The shared state of the program cached under `name`; null when there
    // is none.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);
    // The same, with the ETC1 variant of the sprite and grey programs when
    // `texture` has a separate alpha texture.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name, Texture2D* texture);
    // A new state for the program of the two shader files and defines (built
    // and added to the program cache under "vert+frag+defines" on first use);
    // null when it does not build.
    static GLProgramState* getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                  const std::string& compileTimeDefines);

    // A copy with its own values (the program shared, no node binding), autoreleased.
    GLProgramState* clone() const;

    // applyGLProgram, applyAttributes(true), applyUniforms.
    void apply(const Mat4& modelView);
    // Uses the program and sends the built-in uniforms for `modelView`.
    void applyGLProgram(const Mat4& modelView);
    // Enables the arrays of the set attributes (when applyAttribFlags) and
    // points them; nothing when no attribute is set.
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    // Starts over with `program` when it differs from the current one.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return _glprogram; }

    // Bit i set for each set attribute at location i (GL::enableVertexAttribs).
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    ssize_t getVertexAttribCount() const { return static_cast<ssize_t>(_attributes.size()); }
    void setVertexAttribCallback(const std::string& name, const VertexAttribValue::Callback& callback);
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                GLvoid* pointer);

    // Uniform setters by name and by location; an unknown uniform is ignored.
    ssize_t getUniformCount() const { return static_cast<ssize_t>(_uniforms.size()); }
    void setUniformInt(const std::string& uniformName, int value);
    void setUniformFloat(const std::string& uniformName, float value);
    void setUniformFloatv(const std::string& uniformName, ssize_t size, const float* pointer);
    void setUniformVec2(const std::string& uniformName, const Vec2& value);
    void setUniformVec2v(const std::string& uniformName, ssize_t size, const Vec2* pointer);
    void setUniformVec3(const std::string& uniformName, const Vec3& value);
    void setUniformVec3v(const std::string& uniformName, ssize_t size, const Vec3* pointer);
    void setUniformVec4(const std::string& uniformName, const Vec4& value);
    void setUniformVec4v(const std::string& uniformName, ssize_t size, const Vec4* pointer);
    void setUniformMat4(const std::string& uniformName, const Mat4& value);
    void setUniformCallback(const std::string& uniformName, const UniformValue::Callback& callback);
    void setUniformTexture(const std::string& uniformName, Texture2D* texture);
    void setUniformTexture(const std::string& uniformName, GLuint textureId);

    void setUniformInt(GLint uniformLocation, int value);
    void setUniformFloat(GLint uniformLocation, float value);
    void setUniformFloatv(GLint uniformLocation, ssize_t size, const float* pointer);
    void setUniformVec2(GLint uniformLocation, const Vec2& value);
    void setUniformVec2v(GLint uniformLocation, ssize_t size, const Vec2* pointer);
    void setUniformVec3(GLint uniformLocation, const Vec3& value);
    void setUniformVec3v(GLint uniformLocation, ssize_t size, const Vec3* pointer);
    void setUniformVec4(GLint uniformLocation, const Vec4& value);
    void setUniformVec4v(GLint uniformLocation, ssize_t size, const Vec4* pointer);
    void setUniformMat4(GLint uniformLocation, const Mat4& value);
    void setUniformCallback(GLint uniformLocation, const UniformValue::Callback& callback);
    void setUniformTexture(GLint uniformLocation, Texture2D* texture);
    void setUniformTexture(GLint uniformLocation, GLuint textureId);

    // The value of a uniform or attribute, or null.
    UniformValue* getUniformValue(GLint uniformLocation);
    UniformValue* getUniformValue(const std::string& uniformName);
    VertexAttribValue* getVertexAttribValue(const std::string& attributeName);

    // Stores the binding and, when a node is bound, resolves it.
    void setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    const std::unordered_map<std::string, std::string>& getAutoBindings() const { return _autoBindings; }
    // The node the state draws for (not retained); resolves every stored binding.
    void setNodeBinding(Node* node);
    Node* getNodeBinding() const { return _nodeBinding; }

protected:
    friend class GLProgramStateCache;

    GLProgramState();
    ~GLProgramState() override;
    bool init(GLProgram* program);
    void resetGLProgram();
    // Once: points the values at the program's current uniforms and
    // attributes and gathers the attribute flags.
    void updateUniformsAndAttributes();
    void applyAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    // The unit of a texture uniform: the recorded one, else the next free
    // one; -1 (logged) when no unit is left.
    int textureUnitFor(const std::string& uniformName);

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    std::unordered_map<std::string, int> _boundTextureUnits;
    int _textureUnitIndex = 4;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
    Node* _nodeBinding = nullptr;
    std::unordered_map<std::string, std::string> _autoBindings;

    static std::vector<AutoBindingResolver*> _customAutoBindingResolvers;
};

} // namespace kite2d
