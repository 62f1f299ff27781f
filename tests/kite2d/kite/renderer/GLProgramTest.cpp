// GLProgram on Mesa: the text GL is given (the call log keeps each
// glShaderSource), compile and link failures, the recorded attributes and
// uniforms, the uniform value cache (GL calls counted), and the built-in
// uniforms read back from GL against GLM's matrices.

#include "RendererTestEnvironment.h"

#include "kite/base/Director.h"
#include "kite/platform/GL.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLStateCache.h"

#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kite2d::Director;
using kite2d::GLProgram;
using kite2d::Mat4;
using kite2d::MATRIX_STACK_TYPE;
using vltest::GLCall;
using Calls = std::vector<std::string>;

// KT_MVPMatrix is the only built-in this shader uses. The tests that count flags and GL calls
// depend on that, so using another built-in here would change their numbers.
const char kVertex[] = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying vec4 v_color;
void main()
{
    v_color = a_color;
    gl_Position = KT_MVPMatrix * a_position;
}
)";

// u_tint is the only user uniform. The shader can also be linked without a vertex stage, which one
// test does.
const char kFragment[] = R"(
uniform vec4 u_tint;
varying vec4 v_color;
void main()
{
    gl_FragColor = v_color * u_tint;
}
)";

// Every built-in uniform used, so none is optimised away.
const char kAllBuiltinsVertex[] = R"(
attribute vec4 a_position;
attribute vec3 a_normal;
uniform vec4 KT_AmbientColor;
varying vec4 v_value;
void main()
{
    vec4 p = KT_PMatrix * a_position + KT_MVMatrix * a_position + KT_MVPMatrix * a_position;
    for (int i = 0; i < 4; ++i)
        p += KT_MultiViewPMatrix[i] * a_position + KT_MultiViewMVPMatrix[i] * a_position;
    gl_Position = p;
    v_value = vec4(KT_NormalMatrix * a_normal, 1.0) + KT_Time + KT_SinTime + KT_CosTime + KT_Random01 +
              KT_AmbientColor;
}
)";

// The four samplers are used here and the remaining built-ins in the vertex shader, so the linked
// pair keeps them all.
const char kAllBuiltinsFragment[] = R"(
varying vec4 v_value;
void main()
{
    gl_FragColor = v_value + texture2D(KT_Texture0, v_value.xy) + texture2D(KT_Texture1, v_value.xy) +
                   texture2D(KT_Texture2, v_value.xy) + texture2D(KT_Texture3, v_value.xy);
}
)";

// Fixture with helpers that read uniforms back from GL, so the tests compare what the driver holds
// and not what GLProgram remembers having sent.
class GLProgramTest : public kitetest::RendererTest {
protected:
    // The Director is a singleton, and a test may load its own matrices or ask for two projection
    // stacks. Setting the stacks up again keeps that from reaching the next test.
    void TearDown() override {
        Director* director = Director::getInstance();
        director->initMatrixStack();
        kitetest::RendererTest::TearDown();
    }

    // Returns what GL holds for a uniform. Elements GL does not write keep -999, which stands out
    // in a failure. The count must cover the whole uniform, since GL writes all of it: 16 floats
    // for a mat4, 9 for a mat3.
    static std::vector<float> uniformFloats(const GLProgram* program, const char* name, size_t count) {
        std::vector<float> values(count, -999.0f);
        glGetUniformfv(program->getProgram(), program->getUniformLocationForName(name), values.data());
        return values;
    }

    // Compares within 1e-4, as the engine and GLM may round differently. ASSERT_EQ leaves only
    // this helper when the sizes differ; the test that called it goes on.
    static void expectFloats(const std::vector<float>& actual, const float* expected, size_t count, const char* what) {
        ASSERT_EQ(actual.size(), count) << what;
        for (size_t i = 0; i < count; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " element " << i;
    }
};

TEST_F(GLProgramTest, DefinesBecomeDefineLines) {
    // Each piece between semicolons becomes one line and empty pieces vanish, so "A;;B" gives the
    // same kind of lines as "A;B". Any text that is not empty starts with a line break, which is
    // why ";;;" gives "\n" while "" gives nothing.
    const struct {
        const char* defines;
        const char* converted;
    } cases[] = {
        {"", ""},    {"A;B 2", "\n#define A\n#define B 2\n"}, {"A;B 2;", "\n#define A\n#define B 2\n"}, {";;;", "\n"},
        {";", "\n"}, {"USE_FOG", "\n#define USE_FOG\n"},      {"A;;B", "\n#define A\n#define B\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GLProgram::convertDefines(c.defines), c.converted) << '"' << c.defines << '"';
}

TEST_F(GLProgramTest, GLGetsHeadersBuiltinBlockDefinesAndTheTextInThatOrder) {
    // The block is written out in full, so a change to a name, an array size or the order in
    // GLProgram shows up here. Shaders use these names without declaring them and fail to compile
    // if one is missing.
    const std::string block = "uniform mat4 KT_PMatrix;\n"
                              "uniform mat4 KT_MultiViewPMatrix[4];\n"
                              "uniform mat4 KT_MVMatrix;\n"
                              "uniform mat4 KT_MVPMatrix;\n"
                              "uniform mat4 KT_MultiViewMVPMatrix[4];\n"
                              "uniform mat3 KT_NormalMatrix;\n"
                              "uniform vec4 KT_Time;\n"
                              "uniform vec4 KT_SinTime;\n"
                              "uniform vec4 KT_CosTime;\n"
                              "uniform vec4 KT_Random01;\n"
                              "uniform sampler2D KT_Texture0;\n"
                              "uniform sampler2D KT_Texture1;\n"
                              "uniform sampler2D KT_Texture2;\n"
                              "uniform sampler2D KT_Texture3;\n"
                              "//KT INCLUDES END\n\n";
    EXPECT_EQ(std::string(GLProgram::BUILTIN_UNIFORM_BLOCK), block);

    // Started before the program is created, as the shader texts are handed over during creation.
    vltest::GLCallLog log;
    // GLSL allows only comments and white space before #version, so the headers have to come
    // before the built-in block.
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment, "#version 110\n", "TINT_SCALE 2.0;UNUSED");
    ASSERT_NE(program, nullptr);
    // The list "TINT_SCALE 2.0;UNUSED" after conversion: one line with a value and one without,
    // behind a leading line break.
    const std::string defines = "\n#define TINT_SCALE 2.0\n#define UNUSED\n";
    // The vertex text is sent first, then the fragment text, both with the same headers, block and
    // defines in front.
    EXPECT_EQ(log.ShaderSources(), (std::vector<std::string>{"#version 110\n" + block + defines + kVertex,
                                                             "#version 110\n" + block + defines + kFragment}));
    // Four strings each, zero-terminated (no lengths).
    for (const std::string& call : log.CallsOf({"glShaderSource"}))
        EXPECT_NE(call.find(", 4, ptr, 0)"), std::string::npos) << call;

    // Without headers or defines the block comes first.
    log.Clear();
    ASSERT_NE(GLProgram::createWithByteArrays(kVertex, kFragment), nullptr);
    EXPECT_EQ(log.ShaderSources(), (std::vector<std::string>{block + kVertex, block + kFragment}));
}

TEST_F(GLProgramTest, AProgramWithOnlyAFragmentStageLinks) {
    vltest::GLCallLog log;
    // A null text leaves the stage out, so one shader is created and attached instead of two. An
    // empty text is something else: it makes a stage without a main.
    GLProgram* program = GLProgram::createWithByteArrays(nullptr, kFragment);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isLinked());
    EXPECT_NE(program->getProgram(), 0u);
    EXPECT_EQ(log.Count("glCreateShader"), 1u) << log.Dump();
    EXPECT_EQ(log.Count("glAttachShader"), 1u) << log.Dump();
    // The uniforms are recorded for such a program as well.
    EXPECT_NE(program->getUniform("u_tint"), nullptr);
}

// A shader that does not compile is reported with its info log, and no
// program comes out of it.
TEST_F(GLProgramTest, CompileFailureLogsTheInfoLogAndCreatesNothing) {
    // The operand after the * is missing, which is a syntax error and so fails at compile time,
    // before any link.
    const char broken[] = "void main() { gl_Position = vec4(1.0) * ; }\n";
    vltest::LogCapture capture(NONE);
    EXPECT_EQ(GLProgram::createWithByteArrays(broken, kFragment), nullptr);
    // Fatal, because without this message there is no info log to look for in the next check.
    ASSERT_EQ(capture.Count("vertex shader does not compile"), 1u) << capture.Dump();
    EXPECT_TRUE(capture.Contains("error")) << capture.Dump();

    // Made with new, since createWithByteArrays returns only null on failure and the logs could
    // not be read. The test owns this object and has to release it.
    auto* program = new GLProgram();
    // This time the vertex text is good and the fragment text is broken, so the error must end up
    // in the fragment log alone.
    EXPECT_FALSE(program->initWithByteArrays(kVertex, broken));
    EXPECT_NE(program->getFragmentShaderLog().find("error"), std::string::npos) << program->getFragmentShaderLog();
    EXPECT_EQ(program->getVertexShaderLog(), "") << "the vertex stage compiled";
    EXPECT_FALSE(program->isLinked());
    program->release();
    // A failed compile is a status on the shader and not a GL error, so an entry here would come
    // from the handling or the cleanup.
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

// A program that does not link is reported, not handed out, and never bound:
// drawing with it would draw with GL program 0.
TEST_F(GLProgramTest, LinkFailureLogsFailsAndTheProgramIsNeverBound) {
    // Compiles without trouble, because a missing main is only noticed when the program is linked.
    // That is what separates this test from the compile failure above.
    const char noMain[] = "attribute vec4 a_position;\n";
    vltest::LogCapture capture(NONE);
    EXPECT_EQ(GLProgram::createWithByteArrays(noMain, kFragment), nullptr);
    EXPECT_EQ(capture.Count("program does not link"), 1u) << capture.Dump();

    auto* program = new GLProgram();
    // Compiling and attaching succeed, so init returns true and the failure is left to link().
    ASSERT_TRUE(program->initWithByteArrays(noMain, kFragment));
    // Runs from before the link to the last use(), so a bind anywhere in between would be counted.
    vltest::GLCallLog log;
    EXPECT_FALSE(program->link());
    EXPECT_EQ(program->getProgram(), 0u);
    EXPECT_FALSE(program->isLinked());
    EXPECT_NE(program->getProgramLog(), "") << "the link log is kept after the program is deleted";
    // Calling this after a failed link must do no harm: it finds nothing, leaves the locations at
    // -1 and sets no flag.
    program->updateUniforms();
    // An absent uniform is -1 and not 0, because 0 can be a real location.
    EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    EXPECT_EQ(program->getBuiltinUniformFlags(), 0);
    // Drops the messages from the link, so the count below is about use() alone.
    capture.Clear();
    // Both calls fail, but the message comes only once, so a program used in every frame does not
    // flood the log.
    EXPECT_FALSE(program->use());
    EXPECT_FALSE(program->use());
    EXPECT_EQ(log.Count("glUseProgram"), 0u) << log.Dump();
    EXPECT_EQ(capture.Count("is not linked"), 1u) << capture.Dump();
    program->release();
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(GLProgramTest, RecordsAttributesAndUserUniformsUnderTheirBareNames) {
    // Covers an attribute without a fixed slot and a uniform array. Everything declared is used,
    // as the linker may drop what is not and the records would then be missing.
    const char vertex[] = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec4 a_blendWeight;
uniform vec4 u_palette[3];
varying vec4 v_color;
void main()
{
    v_color = a_color * a_blendWeight + u_palette[0] + u_palette[1] + u_palette[2];
    gl_Position = KT_MVPMatrix * a_position;
}
)";
    // KT_alpha_value is not in the built-in block, so the shader declares it itself. It still
    // carries the engine's prefix, which is what keeps it out of the user uniforms.
    const char fragment[] = R"(
uniform float KT_alpha_value;
uniform vec4 u_tint;
varying vec4 v_color;
void main()
{
    if (v_color.a <= KT_alpha_value)
        discard;
    gl_FragColor = v_color * u_tint;
}
)";
    GLProgram* program = GLProgram::createWithByteArrays(vertex, fragment);
    ASSERT_NE(program, nullptr);
    const GLuint name = program->getProgram();

    const kite2d::VertexAttrib* position = program->getVertexAttrib("a_position");
    const kite2d::VertexAttrib* color = program->getVertexAttrib("a_color");
    const kite2d::VertexAttrib* weight = program->getVertexAttrib("a_blendWeight");
    ASSERT_NE(position, nullptr);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(weight, nullptr);
    // a_position and a_color have fixed slots, 0 and 1, whatever order the linker would choose.
    EXPECT_EQ(position->index, 0u);
    EXPECT_EQ(color->index, 1u);
    EXPECT_EQ(static_cast<GLint>(weight->index), glGetAttribLocation(name, "a_blendWeight"))
        << "a_blendWeight has no fixed location; the record says where the linker put it";
    EXPECT_EQ(weight->type, static_cast<GLenum>(GL_FLOAT_VEC4));
    // A name the program does not have gives null, so callers must check before they read the
    // record.
    EXPECT_EQ(program->getVertexAttrib("a_texCoord"), nullptr);
    EXPECT_EQ(program->getAttribLocation("a_color"), 1);

    const kite2d::Uniform* palette = program->getUniform("u_palette");
    ASSERT_NE(palette, nullptr) << "GL reports the array as u_palette[0]";
    // The "[0]" is cut from the name GL reports, and the size of 3 still tells that it is an
    // array.
    EXPECT_EQ(palette->name, "u_palette");
    EXPECT_EQ(palette->size, 3);
    EXPECT_EQ(palette->location, glGetUniformLocation(name, "u_palette"));
    // Records are stored under the bare name only, so asking with the index finds nothing.
    EXPECT_EQ(program->getUniform("u_palette[0]"), nullptr);
    const kite2d::Uniform* tint = program->getUniform("u_tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->type, static_cast<GLenum>(GL_FLOAT_VEC4));
    // The engine's own names are left out; callers look them up.
    EXPECT_EQ(program->getUniform("KT_alpha_value"), nullptr);
    EXPECT_EQ(program->getUniform("KT_MVPMatrix"), nullptr);
    // The name has no record, but its location can still be asked for.
    EXPECT_NE(program->getUniformLocation("KT_alpha_value"), -1);
    EXPECT_NE(program->getUniformLocationForName(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), -1);
    // A null name gives -1, the same answer as for an unknown one.
    EXPECT_EQ(program->getUniformLocationForName(nullptr), -1);
    // The two are u_palette and u_tint. An array counts once, and the KT_ names are not included.
    EXPECT_EQ(program->getUniforms().size(), 2u);
}

TEST_F(GLProgramTest, ValueCacheSendsOnlyChangedBytes) {
    // One uniform for each kind of setter used below: vec4, float, int and mat4.
    const char fragment[] = R"(
uniform vec4 u_tint;
uniform float u_level;
uniform int u_mode;
uniform mat4 u_matrix;
varying vec4 v_color;
void main()
{
    gl_FragColor = v_color * u_tint * u_level * float(u_mode) + u_matrix[0];
}
)";
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, fragment);
    ASSERT_NE(program, nullptr);
    // The setters end in glUniform calls, which act on the current program, so it must be in use
    // before any value is set.
    ASSERT_TRUE(program->use());
    const GLint tint = program->getUniformLocation("u_tint");
    const GLint level = program->getUniformLocation("u_level");
    const GLint mode = program->getUniformLocation("u_mode");
    const GLint matrix = program->getUniformLocation("u_matrix");

    // Started after use() and the location lookups, so the list below holds nothing but the
    // uniform calls.
    vltest::GLCallLog log;
    program->setUniformLocationWith4f(tint, 1, 2, 3, 4);
    program->setUniformLocationWith4f(tint, 1, 2, 3, 4);
    // One component differs, and all four are sent again.
    program->setUniformLocationWith4f(tint, 1, 2, 3, 5);
    program->setUniformLocationWith1f(level, 0.0f);
    program->setUniformLocationWith1f(level, -0.0f); // a different bit pattern: sent
    program->setUniformLocationWith1f(level, -0.0f);
    program->setUniformLocationWith1i(mode, 3);
    program->setUniformLocationWith1i(mode, 3);
    program->setUniformLocationWithMatrix4fv(matrix, Mat4::IDENTITY.m, 1);
    program->setUniformLocationWithMatrix4fv(matrix, Mat4::IDENTITY.m, 1);
    program->setUniformLocationWith4f(-1, 1, 2, 3, 4); // absent: never sent
    // Eleven setter calls end in six GL calls: two for the tint, two for the level, one each for
    // the mode and the matrix. The list also fixes their order.
    EXPECT_EQ(
        log.Calls(),
        (Calls{GLCall("glUniform4f", tint, 1.0f, 2.0f, 3.0f, 4.0f), GLCall("glUniform4f", tint, 1.0f, 2.0f, 3.0f, 5.0f),
               GLCall("glUniform1f", level, 0.0f), GLCall("glUniform1f", level, -0.0f), GLCall("glUniform1i", mode, 3),
               "glUniformMatrix4fv(" + std::to_string(matrix) + ", 1, 0, ptr)"}))
        << log.Dump();

    // One float after four at the same location is compared with the first
    // four bytes of the block.
    const float one = 1.0f, five = 5.0f;
    // The cache holds 1, 2, 3, 5 for the tint, so a single 1.0 equals its first four bytes and
    // counts as unchanged.
    EXPECT_FALSE(program->updateUniformLocation(tint, &one, sizeof one));
    // 5.0 differs from the stored 1.0 and overwrites only those four bytes, so the block is now 5,
    // 2, 3, 5.
    EXPECT_TRUE(program->updateUniformLocation(tint, &five, sizeof five));
    // The first four floats repeat what the block holds now, so only the extra 16 bytes make this
    // a change.
    const float longer[8] = {5, 2, 3, 5, 6, 7, 8, 9};
    EXPECT_TRUE(program->updateUniformLocation(tint, longer, sizeof longer)) << "a longer block grows";
    EXPECT_FALSE(program->updateUniformLocation(tint, longer, sizeof longer));
    // A negative location is turned away before any comparison, so it never counts as changed.
    EXPECT_FALSE(program->updateUniformLocation(-5, longer, sizeof longer));

    // After a reset (the context's names forgotten) and a new build, the same
    // value reaches GL again.
    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
    // After a reset the stored locations read 0, not the -1 of an absent uniform. They mean
    // nothing until updateUniforms() fills them again.
    EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), 0);
    ASSERT_TRUE(program->initWithByteArrays(kVertex, fragment));
    ASSERT_TRUE(program->link());
    // createWithByteArrays does not come into play here, so the steps are taken by hand and in
    // order: init, link, updateUniforms, use.
    program->updateUniforms();
    ASSERT_TRUE(program->use());
    // Forgets the calls made while building, so only the setter below is counted.
    log.Clear();
    // 3 is the value sent before the reset. A cache that survived would take it for unchanged, and
    // the new GL program would stay at 0. The location is looked up again because it belongs to
    // the new program.
    program->setUniformLocationWith1i(program->getUniformLocation("u_mode"), 3);
    EXPECT_EQ(log.Count("glUniform1i"), 1u) << log.Dump();
    // So does a new init without a reset.
    ASSERT_TRUE(program->initWithByteArrays(kVertex, fragment));
    ASSERT_TRUE(program->link());
    program->updateUniforms();
    ASSERT_TRUE(program->use());
    log.Clear();
    program->setUniformLocationWith1i(program->getUniformLocation("u_mode"), 3);
    EXPECT_EQ(log.Count("glUniform1i"), 1u) << log.Dump();
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(GLProgramTest, ReinitialisingGivesTheOldGLObjectsBack) {
    // Built step by step with new, so the test can stop between init and link and decide when the
    // object goes.
    auto* program = new GLProgram();
    ASSERT_TRUE(program->initWithByteArrays(kVertex, kFragment));
    ASSERT_TRUE(program->link());
    // Kept because the next init gives the object a new GL program, and the old name could not be
    // asked for afterwards.
    const GLuint first = program->getProgram();
    vltest::GLCallLog log;
    ASSERT_TRUE(program->initWithByteArrays(kVertex, kFragment));
    // Exactly the old program is deleted, and once. A missing call would leak it on every new
    // init.
    EXPECT_EQ(log.CallsOf({"glDeleteProgram"}), Calls{GLCall("glDeleteProgram", first)}) << log.Dump();
    log.Clear();
    program->release(); // initialised, not linked: both shaders and the program go
    EXPECT_EQ(log.Count("glDeleteShader"), 2u) << log.Dump();
    EXPECT_EQ(log.Count("glDeleteProgram"), 1u) << log.Dump();
}

TEST_F(GLProgramTest, UpdateUniformsPointsTheSamplersAtUnitsZeroToThreeAndSetsEveryFlag) {
    GLProgram* program = GLProgram::createWithByteArrays(kAllBuiltinsVertex, kAllBuiltinsFragment);
    ASSERT_NE(program, nullptr);
    // All eight flag bits are set, as the shader pair uses every built-in.
    EXPECT_EQ(program->getBuiltinUniformFlags(), 0xFF);
    // No built-in may be missing. This also backs the other tests that use this pair, since a
    // location of -1 would leave them with nothing to read back.
    for (int i = 0; i < GLProgram::UNIFORM_MAX; ++i)
        EXPECT_NE(program->getBuiltinUniformLocation(i), -1) << "built-in " << i;
    // The position in this list is the unit expected for the name.
    const char* samplers[] = {"KT_Texture0", "KT_Texture1", "KT_Texture2", "KT_Texture3"};
    for (int i = 0; i < 4; ++i) {
        // Starts at -1 because 0 is the right answer for the first sampler, and a failed query
        // must not look like it.
        GLint unit = -1;
        glGetUniformiv(program->getProgram(), program->getUniformLocationForName(samplers[i]), &unit);
        EXPECT_EQ(unit, i) << samplers[i];
    }
    // The samplers are set with glUniform calls, which need a current program. Callers must
    // therefore expect the binding to change when a program is built.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, static_cast<GLint>(program->getProgram())) << "updateUniforms makes the program current";
}

TEST_F(GLProgramTest, OnlyTheBuiltinsTheProgramUsesAreComputedAndSent) {
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getBuiltinUniformFlags(), GLProgram::FLAG_USES_MVP);
    // A built-in the shaders do not use has no location, and its flag is off as well.
    EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_P_MATRIX), -1);
    ASSERT_TRUE(program->use());
    // Started after use(), so the bind is not part of the total.
    vltest::GLCallLog log;
    // The first call sends the model-view-projection matrix. The second works out the same bytes,
    // which the value cache holds back, so the total is one call and not two.
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    EXPECT_EQ(log.Total(), 1u) << log.Dump();
    EXPECT_EQ(log.Count("glUniformMatrix4fv"), 1u) << log.Dump();
}

// Both libraries keep the 16 floats column by column, so they are copied in order without a
// transpose.
glm::mat4 toGlm(const Mat4& m) { return glm::make_mat4(m.m); }

TEST_F(GLProgramTest, BuiltinMatricesMatchGLM) {
    Director* director = Director::getInstance();
    // Two projection stacks, so the first two elements of the multi-view arrays have matrices of
    // their own. This has to come before a matrix is loaded at index 1.
    director->initProjectionMatrixStack(2);
    Mat4 projection, projection2, modelView, scale, rotation;
    // One projection is a perspective and the other orthographic, so mixing up the two stacks
    // gives clearly wrong numbers.
    Mat4::createPerspective(60.0f, 4.0f / 3.0f, 0.5f, 1000.0f, &projection);
    Mat4::createOrthographicOffCenter(0.0f, 640.0f, 0.0f, 480.0f, -1024.0f, 1024.0f, &projection2);
    Mat4::createTranslation(12.0f, -7.5f, 3.0f, &modelView);
    Mat4::createRotationZ(0.7f, &rotation);
    // The scale differs per axis, so the normal matrix is not just the upper 3 by 3 part of the
    // model-view, and leaving out the inverse transpose would show.
    Mat4::createScale(2.0f, 0.5f, 3.0f, &scale);
    modelView.multiply(rotation);
    modelView.multiply(scale);
    // Loads the first projection stack, the one KT_PMatrix and element 0 of the multi-view arrays
    // are read from.
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, projection);
    director->loadProjectionMatrix(projection2, 1);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, modelView);

    GLProgram* program = GLProgram::createWithByteArrays(kAllBuiltinsVertex, kAllBuiltinsFragment);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->use());
    program->setUniformsForBuiltins(); // the Director's model-view

    const glm::mat4 p = toGlm(projection), p2 = toGlm(projection2), mv = toGlm(modelView);
    // The projection stands on the left, so a vertex goes through the model-view first.
    const glm::mat4 mvp = p * mv;
    const glm::mat4 mvp2 = p2 * mv;
    // Worked out by GLM from the same model-view, independently of the engine's own calculation.
    const glm::mat3 normal = glm::inverseTranspose(glm::mat3(mv));
    const glm::mat4 identity(1.0f);
    expectFloats(uniformFloats(program, "KT_PMatrix", 16), glm::value_ptr(p), 16, "KT_PMatrix");
    expectFloats(uniformFloats(program, "KT_MVMatrix", 16), glm::value_ptr(mv), 16, "KT_MVMatrix");
    expectFloats(uniformFloats(program, "KT_MVPMatrix", 16), glm::value_ptr(mvp), 16, "KT_MVPMatrix");
    expectFloats(uniformFloats(program, "KT_NormalMatrix", 9), glm::value_ptr(normal), 9, "KT_NormalMatrix");
    expectFloats(uniformFloats(program, "KT_MultiViewPMatrix[0]", 16), glm::value_ptr(p), 16, "multi-view P 0");
    expectFloats(uniformFloats(program, "KT_MultiViewPMatrix[1]", 16), glm::value_ptr(p2), 16, "multi-view P 1");
    expectFloats(uniformFloats(program, "KT_MultiViewMVPMatrix[0]", 16), glm::value_ptr(mvp), 16, "multi-view MVP 0");
    expectFloats(uniformFloats(program, "KT_MultiViewMVPMatrix[1]", 16), glm::value_ptr(mvp2), 16, "multi-view MVP 1");
    // Only two projections exist, so the last two elements of both arrays must hold the identity
    // and not leftovers.
    for (const char* unused :
         {"KT_MultiViewPMatrix[2]", "KT_MultiViewPMatrix[3]", "KT_MultiViewMVPMatrix[2]", "KT_MultiViewMVPMatrix[3]"})
        expectFloats(uniformFloats(program, unused, 16), glm::value_ptr(identity), 16, unused);

    // An explicit model-view replaces the Director's.
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    Mat4 movedMat;
    // The reverse of toGlm: 16 floats, 64 bytes, in the same column order.
    std::memcpy(movedMat.m, glm::value_ptr(moved), sizeof movedMat.m);
    program->setUniformsForBuiltins(movedMat);
    // The projection on the Director's stack has not changed, so only the model-view part of the
    // product is new.
    const glm::mat4 movedMvp = p * moved;
    expectFloats(uniformFloats(program, "KT_MVPMatrix", 16), glm::value_ptr(movedMvp), 16, "KT_MVPMatrix moved");
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(GLProgramTest, TimeUniformsFollowTheDirectorsFramesAndRandomStaysInTheUnitInterval) {
    Director* director = Director::getInstance();
    GLProgram* program = GLProgram::createWithByteArrays(kAllBuiltinsVertex, kAllBuiltinsFragment);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->use());
    // The time is the number of frames times the interval, so it is zero only while no frame has
    // been drawn. Another test in this binary that calls drawScene() would break this
    // precondition.
    ASSERT_EQ(director->getTotalFrames(), 0u) << "no frame has run in this binary";
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    // For the cosine only the fourth component is 1, as cos 0 = 1. The other three are fractions
    // of the time and so are 0.
    const float zero[4] = {0, 0, 0, 0}, cosZero[4] = {0, 0, 0, 1};
    expectFloats(uniformFloats(program, "KT_Time", 4), zero, 4, "KT_Time at frame 0");
    expectFloats(uniformFloats(program, "KT_SinTime", 4), zero, 4, "KT_SinTime at frame 0");
    expectFloats(uniformFloats(program, "KT_CosTime", 4), cosZero, 4, "KT_CosTime at frame 0");

    for (int i = 0; i < 90; ++i)
        director->drawScene();
    // The frame count is read back and not taken to be 90. If the interval were 1/60 second, 90
    // frames would give t = 1.5 and KT_Time would be 0.15, 1.5, 3, 6.
    const float t = static_cast<float>(director->getTotalFrames()) * director->getAnimationInterval();
    ASSERT_GT(t, 0.0f);
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    const float time[4] = {t / 10, t, 2 * t, 4 * t};
    // Only the fourth component is the sine. The first three are t/8, t/4 and t/2, the same as in
    // KT_CosTime.
    const float sinTime[4] = {t / 8, t / 4, t / 2, std::sin(t)};
    const float cosTime[4] = {t / 8, t / 4, t / 2, std::cos(t)};
    expectFloats(uniformFloats(program, "KT_Time", 4), time, 4, "KT_Time");
    expectFloats(uniformFloats(program, "KT_SinTime", 4), sinTime, 4, "KT_SinTime");
    expectFloats(uniformFloats(program, "KT_CosTime", 4), cosTime, 4, "KT_CosTime");

    // Empty at first, so the first round differs in any case. From the second on, each set of four
    // is compared with the one before it.
    std::vector<float> previous;
    for (int i = 0; i < 20; ++i) {
        program->setUniformsForBuiltins(Mat4::IDENTITY);
        const std::vector<float> random = uniformFloats(program, "KT_Random01", 4);
        for (float r : random) {
            EXPECT_GE(r, 0.0f);
            // The interval is half open: 0 may occur, 1 may not.
            EXPECT_LT(r, 1.0f);
        }
        // The model-view is the same each time, so this shows that the random values are drawn
        // anew on every call and not held back with the unchanged ones.
        EXPECT_NE(random, previous);
        previous = random;
    }
}

TEST_F(GLProgramTest, DescriptionNamesTheObjectAndItsGLNames) {
    // Made with new and initialised only, since a program from createWithByteArrays is linked
    // already and its state before the link could not be seen.
    auto* program = new GLProgram();
    ASSERT_TRUE(program->initWithByteArrays(kVertex, kFragment));
    char expected[160];
    // Filled in before the link but describing the object after it: the program keeps its name,
    // and both shader names are expected to be 0.
    std::snprintf(expected, sizeof expected,
                  "<GLProgram = %08zX | Program = %u, VertexShader = %u, FragmentShader = %u>",
                  reinterpret_cast<size_t>(program), program->getProgram(), 0u, 0u);
    const std::string before = program->getDescription();
    // Only the start is checked here, because the shaders still exist and their names are up to
    // GL.
    EXPECT_NE(before.find("<GLProgram = "), std::string::npos) << before;
    ASSERT_TRUE(program->link());
    EXPECT_EQ(program->getDescription(), expected) << "the shaders are deleted by the link";
    program->release();
}

TEST_F(GLProgramTest, ProgramsFromFilesReadThroughFileUtils) {
    vltest::TempDir dir("vl-glprogram");
    // The same texts as in the tests above, so a failure here points at reading the files and not
    // at the shaders.
    const std::string vertex = dir.WriteFile("tint.vert", kVertex);
    const std::string fragment = dir.WriteFile("tint.frag", kFragment);
    // The define is not used by either shader; it shows that the file variant takes the list as
    // well.
    GLProgram* program = GLProgram::createWithFilenames(vertex, fragment, "UNUSED");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isLinked());
    EXPECT_NE(program->getUniform("u_tint"), nullptr);

    // A file that is not there is an empty text: no main, no program.
    vltest::LogCapture capture(NONE);
    // The missing file gives an empty vertex stage and not an absent one. A null text would leave
    // the stage out and the program would link, whereas this fails, and only at the link, hence
    // the message checked below.
    EXPECT_EQ(GLProgram::createWithFilenames(dir.File("missing.vert"), fragment), nullptr);
    EXPECT_EQ(capture.Count("does not link"), 1u) << capture.Dump();
}

} // namespace
