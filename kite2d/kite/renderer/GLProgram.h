#pragma once
// kite2d::GLProgram: one GL shader program. It compiles a vertex and a
// fragment shader from source text, each preceded by the block of built-in
// uniform declarations (KT_PMatrix, KT_MVPMatrix, KT_Texture0, ...), binds the
// engine's fixed attribute locations (a_position 0, a_color 1, a_texCoord 2,
// a_texCoord1..3 3..5, a_normal 6), links, and records the program's active
// attributes and user uniforms. Uniform values go through a per-program cache
// that skips a value identical, byte for byte, to the last one sent to the
// same location; setUniformsForBuiltins sends the Director's matrices and
// clock to the built-in uniforms the linked program really uses.
//
// Failures: a shader that does not compile or a program that does not link
// logs its info log through kite2d::log; init answers false, the create
// functions answer null, and a program left unlinked never reaches GL: use()
// then binds nothing and answers false, and draw code must skip the draw.
//
// After a GL context loss the owner calls reset() (which forgets the dead GL
// names without deleting them) and runs init, link and updateUniforms again
// on the same object, so holders of the pointer keep a valid program.
//
// Kite thread only, with the GL context current; no locks.

#include "kite/base/Ref.h"
#include "kite/math/Mat4.h"
#include "kite/platform/GL.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite2d {

// An active attribute of a linked program.
struct VertexAttrib {
    GLuint index; // the attribute's location
    GLint size;
    GLenum type;
    std::string name;
};

// An active user uniform of a linked program (names beginning with "KT_" are
// the engine's and are not recorded).
struct Uniform {
    GLint location;
    GLint size; // array elements, as GL reports them
    GLenum type;
    std::string name; // arrays under their bare name, without "[0]"
};

class GLProgram : public Ref {
public:
    // The engine's attribute numbers; 0..6 are also their fixed locations.
    enum {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_TANGENT,
        VERTEX_ATTRIB_BINORMAL,
        VERTEX_ATTRIB_MAX,
        VERTEX_ATTRIB_TEX_COORDS = VERTEX_ATTRIB_TEX_COORD,
    };

    // The built-in uniforms, in the order of their location slots.
    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MULTIVIEW_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_MULTIVIEW_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Bits of getBuiltinUniformFlags(): which built-ins the linked program
    // uses, so setUniformsForBuiltins computes only those. The ambient colour
    // has a location but no flag.
    enum : uint8_t {
        FLAG_USES_TIME = 1 << 0, // any of KT_Time, KT_SinTime, KT_CosTime
        FLAG_USES_NORMAL_MATRIX = 1 << 1,
        FLAG_USES_MVP = 1 << 2,
        FLAG_USES_MULTIVIEW_MVP = 1 << 3,
        FLAG_USES_MV = 1 << 4,
        FLAG_USES_P = 1 << 5,
        FLAG_USES_MULTIVIEW_P = 1 << 6,
        FLAG_USES_RANDOM = 1 << 7,
    };

    // Keys of the built-in programs in the program cache.
    static const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR;
    static const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY;
    static const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* SHADER_NAME_POSITION_COLOR;
    static const char* SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE;
    static const char* SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE;
    static const char* SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* SHADER_NAME_POSITION_U_COLOR;
    static const char* SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* SHADER_NAME_POSITION_GRAYSCALE;
    static const char* SHADER_NAME_LABEL_NORMAL;
    static const char* SHADER_NAME_LABEL_OUTLINE;
    static const char* SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* SHADER_3D_POSITION;
    static const char* SHADER_3D_POSITION_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_TEXTURE;
    static const char* SHADER_3D_POSITION_NORMAL;
    static const char* SHADER_3D_POSITION_NORMAL_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_NORMAL_TEXTURE;
    static const char* SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE;
    static const char* SHADER_3D_PARTICLE_TEXTURE;
    static const char* SHADER_3D_PARTICLE_COLOR;
    static const char* SHADER_3D_SKYBOX;
    static const char* SHADER_3D_TERRAIN;
    static const char* SHADER_CAMERA_CLEAR;

    // Uniform names.
    static const char* UNIFORM_NAME_AMBIENT_COLOR;
    static const char* UNIFORM_NAME_P_MATRIX;
    static const char* UNIFORM_NAME_MULTIVIEW_P_MATRIX;
    static const char* UNIFORM_NAME_MV_MATRIX;
    static const char* UNIFORM_NAME_MVP_MATRIX;
    static const char* UNIFORM_NAME_MULTIVIEW_MVP_MATRIX;
    static const char* UNIFORM_NAME_NORMAL_MATRIX;
    static const char* UNIFORM_NAME_TIME;
    static const char* UNIFORM_NAME_SIN_TIME;
    static const char* UNIFORM_NAME_COS_TIME;
    static const char* UNIFORM_NAME_RANDOM01;
    static const char* UNIFORM_NAME_SAMPLER0;
    static const char* UNIFORM_NAME_SAMPLER1;
    static const char* UNIFORM_NAME_SAMPLER2;
    static const char* UNIFORM_NAME_SAMPLER3;
    static const char* UNIFORM_NAME_ALPHA_TEST_VALUE;

    // Attribute names.
    static const char* ATTRIBUTE_NAME_COLOR;
    static const char* ATTRIBUTE_NAME_POSITION;
    static const char* ATTRIBUTE_NAME_TEX_COORD;
    static const char* ATTRIBUTE_NAME_TEX_COORD1;
    static const char* ATTRIBUTE_NAME_TEX_COORD2;
    static const char* ATTRIBUTE_NAME_TEX_COORD3;
    static const char* ATTRIBUTE_NAME_NORMAL;
    static const char* ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* ATTRIBUTE_NAME_BLEND_INDEX;
    static const char* ATTRIBUTE_NAME_TANGENT;
    static const char* ATTRIBUTE_NAME_BINORMAL;

    // The text put in front of every shader's own text: one declaration a
    // line, then "//KT INCLUDES END" and an empty line.
    static const char* const BUILTIN_UNIFORM_BLOCK;

    // Compiled, linked and with its uniforms looked up, autoreleased; null
    // when a shader does not compile or the program does not link (the info
    // log is logged). Sources are zero-terminated texts; a null source leaves
    // that stage out. `compileTimeDefines` is a ";"-separated list ("A;B 2"
    // becomes "#define A" and "#define B 2"); `compileTimeHeaders` goes first
    // of all (a #version or #extension line).
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeDefines);
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeHeaders,
                                           const std::string& compileTimeDefines);
    // The same from files, resolved and read through FileUtils.
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeHeaders, const std::string& compileTimeDefines);

    // Every name and location 0.
    GLProgram();
    ~GLProgram() override;

    // Creates the GL program, compiles the non-null stages and attaches
    // them; empties the value cache. False when a stage does not compile.
    bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                            const std::string& compileTimeDefines);
    bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                            const std::string& compileTimeHeaders, const std::string& compileTimeDefines);
    // A file that cannot be read is an empty text (which does not compile).
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                           const std::string& compileTimeDefines);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                           const std::string& compileTimeHeaders, const std::string& compileTimeDefines);

    // Binds the fixed attribute locations and links. On success the
    // attributes and uniforms are recorded and the shaders deleted; on
    // failure the program is deleted (name 0) and the log kept for
    // getProgramLog. True when linked.
    bool link();
    // Looks up the built-in locations, sets the flags, makes the program
    // current and points KT_Texture0..3 at units 0..3.
    void updateUniforms();
    // Makes the program current through the state cache. An unlinked
    // program is not bound (GL would draw with program 0): false.
    bool use();
    // Forgets every GL name and location without deleting anything (the
    // context they belonged to is gone) and empties the value cache.
    void reset();

    GLuint getProgram() const { return _program; }
    // Whether the last link succeeded and no reset came since.
    bool isLinked() const { return _linked; }

    // The recorded attribute or user uniform of that name, or null.
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }

    // GL's answers for this program (-1 when absent).
    GLint getAttribLocation(const std::string& attributeName) const;
    GLint getUniformLocation(const std::string& attributeName) const;
    GLint getUniformLocationForName(const char* name) const;
    // Binds a name to a location for the next link.
    void bindAttribLocation(const std::string& attributeName, GLuint index) const;

    // The location of a built-in uniform (UNIFORM_...): -1 when the linked
    // program lacks it, 0 before updateUniforms.
    GLint getBuiltinUniformLocation(int uniform) const { return _builtInUniforms[uniform]; }
    uint8_t getBuiltinUniformFlags() const { return _flags; }

    // Offers `bytes` bytes for `location` to the value cache: true when they
    // must be sent (new location or different bytes, which are then kept),
    // false when equal to the last value or the location is negative.
    bool updateUniformLocation(GLint location, const GLvoid* data, unsigned int bytes);

    // Uniform setters: the GL call only when the value cache answers "send".
    // They act on the program current in GL: use() this program first.
    // `numberOfArrays` is the number of array elements.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith2i(GLint location, GLint i1, GLint i2);
    void setUniformLocationWith3i(GLint location, GLint i1, GLint i2, GLint i3);
    void setUniformLocationWith4i(GLint location, GLint i1, GLint i2, GLint i3, GLint i4);
    void setUniformLocationWith2iv(GLint location, GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith3iv(GLint location, GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith4iv(GLint location, GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);

    // The built-in uniforms this program uses, from the Director's current
    // projection (and the tops of its projection stacks), the given
    // model-view (or the Director's current one), its frame count and
    // animation interval, and rand(). Use the program first. The Director is
    // looked up at each call (made if there is none yet; nothing is sent
    // once it has been destroyed), so a program may outlive a Director.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);

    // Info logs: the shader logs are meaningful after a failed compile or
    // link (a linked program has deleted its shaders); the program log after
    // a link, failed or not.
    std::string getVertexShaderLog() const;
    std::string getFragmentShaderLog() const;
    std::string getProgramLog() const;

    virtual std::string getDescription() const;

    // The shader source as GL is given it: headers (or an empty string),
    // the built-in block, the converted defines, the text. `shader`
    // receives the new shader's name. False when it does not compile.
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source);
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& convertedDefines);
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& compileTimeHeaders,
                       const std::string& convertedDefines);

    // "A;B 2" → "\n#define A\n#define B 2\n"; "" → ""; ";;" → "\n".
    static std::string convertDefines(const std::string& compileTimeDefines);

private:
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();
    void clearHashUniforms();
    std::string logForOpenGLObject(GLuint object, bool isShader) const;
    void reportFailure(const char* what, const std::string& infoLog) const;

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX] = {};
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    // Location → the bytes last sent there (the block keeps its largest size).
    std::unordered_map<GLint, std::vector<unsigned char>> _hashForUniforms;
    uint8_t _flags = 0;
    bool _linked = false;
    // The log of the last failed link (its program is deleted by then).
    std::string _linkLog;
    bool _reportedUnlinkedUse = false;
};

} // namespace kite2d
