// Program states on Mesa: the values reach the program (glGetUniform), the
// texture uniforms get units from 4 and bind their textures there, a quad
// drawn with a state's attributes and uniforms shows the texture's pixels
// times the tint, unchanged values cost no GL calls, and the shared states
// of the program-state cache.

#include "RendererTestEnvironment.h"
#include "TextureTestSupport.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/renderer/FrameBuffer.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GLProgramStateCache.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/RenderTarget.h"
#include "kite/renderer/Texture2D.h"

#include "support/common/LogCapture.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLPixels.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kite2d::GLProgram;
using kite2d::GLProgramState;
using kite2d::GLProgramStateCache;
using kite2d::Texture2D;
using PF = kite2d::Texture2D::PixelFormat;

// The text uses KT_MVPMatrix without declaring it, because GLProgram puts its block of built-in
// uniform declarations in front of every shader it hands to GL.
const char* kVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_tc;
void main() {
    v_tc = a_texCoord;
    gl_Position = KT_MVPMatrix * a_position;
}
)";

// Thirteen samplers, one more than a state has units for, and one uniform of
// every value type; all used, so the linker keeps them.
const char* kManyFragment = R"(
varying vec2 v_tc;
uniform sampler2D u_tex0, u_tex1, u_tex2, u_tex3, u_tex4, u_tex5, u_tex6, u_tex7, u_tex8, u_tex9, u_tex10,
    u_tex11, u_tex12;
uniform float u_f;
uniform vec2 u_v2;
uniform vec3 u_v3;
uniform vec4 u_v4;
uniform mat4 u_m;
uniform int u_i;
uniform float u_arr[3];
void main() {
    vec4 s = texture2D(u_tex0, v_tc) + texture2D(u_tex1, v_tc) + texture2D(u_tex2, v_tc) + texture2D(u_tex3, v_tc)
        + texture2D(u_tex4, v_tc) + texture2D(u_tex5, v_tc) + texture2D(u_tex6, v_tc) + texture2D(u_tex7, v_tc)
        + texture2D(u_tex8, v_tc) + texture2D(u_tex9, v_tc) + texture2D(u_tex10, v_tc) + texture2D(u_tex11, v_tc)
        + texture2D(u_tex12, v_tc);
    gl_FragColor = s * u_f + vec4(u_v2, u_v3.x, u_v4.w) + u_m[0] + float(u_i) + u_arr[0] + u_arr[2];
}
)";

// One sampler and one vec4, both used, so the linker keeps both. A test that sets only the picture
// leaves the tint at zero, GL's value for a uniform after linking.
const char* kTintFragment = R"(
varying vec2 v_tc;
uniform sampler2D u_picture;
uniform vec4 u_tint;
void main() {
    gl_FragColor = texture2D(u_picture, v_tc) * u_tint;
}
)";

// Fixture with the builders the tests share. The textures it makes belong to the autorelease pool,
// so a test retains or releases nothing unless it checks reference counts.
class GLProgramStateTest : public kitetest::RendererTest {
protected:
    // The state cache is a singleton and outlives each test. It is purged first, before the base
    // class tears its environment down, so states that nobody else holds do not reach the next
    // test.
    void TearDown() override {
        GLProgramStateCache::getInstance()->removeUnusedGLProgramState();
        kitetest::RendererTest::TearDown();
    }

    // A failed build is recorded with EXPECT, since ASSERT cannot be used in a function that
    // returns a value. The null pointer is still returned, so callers must check it with ASSERT_NE
    // before using it.
    static GLProgram* build(const char* fragment) {
        GLProgram* program = GLProgram::createWithByteArrays(kVertex, fragment);
        EXPECT_NE(program, nullptr) << "the test program does not build";
        return program;
    }

    // Makes a 2 by 2 texture, 2 * 2 * 4 = 16 bytes, with the same colour in all four texels.
    // Sampling anywhere inside it gives that colour, so no result depends on the filter or the
    // exact coordinates.
    static Texture2D* solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        auto* texture = new Texture2D();
        const std::vector<uint8_t> pixels = {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
        EXPECT_TRUE(texture->initWithData(pixels.data(), 16, PF::RGBA8888, 2, 2, kite2d::Size()));
        // The pool takes over the reference from new. The pointer stays valid until the pool is
        // drained, unless something such as a uniform value retains the texture.
        texture->autorelease();
        return texture;
    }

    // Asks GL itself which unit the sampler points at. The start value of -1 stays in place if the
    // query fails, for instance for an unknown name, so a failure cannot pass for unit 0.
    static GLint samplerUnit(GLProgram* program, const char* name) {
        GLint unit = -1;
        glGetUniformiv(program->getProgram(), program->getUniformLocation(name), &unit);
        return unit;
    }
};

TEST_F(GLProgramStateTest, TextureUnitsStartAtFourAndRunOutAfterTwelve) {
    GLProgram* program = build(kManyFragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    ASSERT_NE(state, nullptr);
    Texture2D* texture = solidTexture(10, 20, 30, 40);

    // Units are given out in the order the uniforms are first set, not by their names or
    // locations: the first one gets 4, the next 5.
    state->setUniformTexture("u_tex0", texture);
    state->setUniformTexture("u_tex1", texture);
    EXPECT_EQ(state->getUniformValue("u_tex0")->getTextureUnit(), 4u);
    EXPECT_EQ(state->getUniformValue("u_tex1")->getTextureUnit(), 5u);
    // Another texture for the same uniform must not use up a unit. If it did, the loop below would
    // start at 7 and run out one uniform early.
    state->setUniformTexture("u_tex0", solidTexture(1, 1, 1, 1));
    EXPECT_EQ(state->getUniformValue("u_tex0")->getTextureUnit(), 4u) << "a uniform keeps its unit";

    // Units 6 to 15 for the next ten; the thirteenth uniform finds none.
    for (int i = 2; i < 12; ++i)
        state->setUniformTexture("u_tex" + std::to_string(i), texture->getName());
    // u_tex11 is the twelfth uniform set, so it has unit 4 + 11 = 15, the last one. The loop
    // passes GL names instead of Texture2D objects, which shows that both overloads draw on the
    // same run of units.
    EXPECT_EQ(state->getUniformValue("u_tex11")->getTextureUnit(), 15u);
    vltest::LogCapture log(NONE);
    state->setUniformTexture("u_tex12", texture);
    // The refused uniform keeps no texture at all, rather than sharing a unit with another
    // sampler.
    EXPECT_EQ(state->getUniformValue("u_tex12")->getTexture(), nullptr);
    EXPECT_TRUE(log.Contains("GLProgramState: no texture unit left for \"u_tex12\"")) << log.Dump();
    // Setting it through its location hits the same wall.
    state->setUniformTexture(program->getUniformLocation("u_tex12"), texture);
    EXPECT_EQ(state->getUniformValue("u_tex12")->getTexture(), nullptr);

    // A new program starts the units at 4 again.
    GLProgram* other = build(kTintFragment);
    ASSERT_NE(other, nullptr);
    // Changing the program throws away the units given out for the old one. Without that,
    // u_picture would find none left, since all twelve are taken at this point.
    state->setGLProgram(other);
    state->setUniformTexture("u_picture", texture);
    EXPECT_EQ(state->getUniformValue("u_picture")->getTextureUnit(), 4u);

    // Applying binds each texture on its unit and points the sampler there.
    state->applyGLProgram(kite2d::Mat4::IDENTITY);
    // The program has to be applied before the uniforms, because glUniform calls act on the
    // program that is current.
    state->applyUniforms();
    EXPECT_EQ(samplerUnit(other, "u_picture"), 4);
    // GL_TEXTURE_BINDING_2D reports the binding of the active unit only, so unit 4 is selected
    // before the query.
    glActiveTexture(GL_TEXTURE4);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, GLint(texture->getName()));
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(GLProgramStateTest, SameTextureAgainChangesNothing) {
    GLProgram* program = build(kTintFragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    Texture2D* texture = solidTexture(1, 2, 3, 4);
    state->setUniformTexture("u_picture", texture);
    // Taken after the first set, so it already includes the reference held by the uniform value.
    // The checks below are relative to it and do not depend on how many references the pool or the
    // test has.
    const auto count = texture->getReferenceCount();
    state->setUniformTexture("u_picture", texture);
    EXPECT_EQ(texture->getReferenceCount(), count);
    EXPECT_EQ(state->getUniformValue("u_picture")->getTextureUnit(), 4u);
    // The value holds its texture; a name in its place lets it go.
    state->setUniformTexture("u_picture", GLuint(0));
    // Only the value's own reference goes; the one from solidTexture is still there, so the
    // texture can be asked for its count.
    EXPECT_EQ(texture->getReferenceCount(), count - 1);
}

TEST_F(GLProgramStateTest, ValuesReachTheProgramAndUnchangedOnesCostNothing) {
    GLProgram* program = build(kManyFragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    const float array[3] = {0.25f, 0.5f, 0.75f};
    kite2d::Mat4 m;
    // Two diagonal entries get different values, so a matrix that arrives unset or with its
    // entries shifted is noticed.
    m.m[0] = 2.0f;
    m.m[5] = 3.0f;
    state->setUniformFloat("u_f", 0.5f);
    state->setUniformVec2("u_v2", kite2d::Vec2(1, 2));
    state->setUniformVec3("u_v3", kite2d::Vec3(3, 4, 5));
    // This one is set through its location and the others by name, so both ways of addressing a
    // uniform are covered.
    state->setUniformVec4(program->getUniformLocation("u_v4"), kite2d::Vec4(6, 7, 8, 9));
    state->setUniformMat4("u_m", m);
    state->setUniformInt("u_i", 11);
    state->setUniformFloatv("u_arr", 3, array);
    state->setUniformFloat("u_nothing", 1.0f); // no such uniform: ignored
    state->applyGLProgram(kite2d::Mat4::IDENTITY);
    state->applyUniforms();

    // Reads a uniform back from GL. The count must match the uniform's type, because
    // glGetUniformfv writes as many floats as the type has: 16 for a mat4, whatever the size of
    // the vector.
    auto floats = [&](const char* name, int n) {
        std::vector<float> v(static_cast<size_t>(n), 0.0f);
        glGetUniformfv(program->getProgram(), program->getUniformLocation(name), v.data());
        return v;
    };
    EXPECT_EQ(floats("u_f", 1), std::vector<float>{0.5f});
    EXPECT_EQ(floats("u_v2", 2), (std::vector<float>{1, 2}));
    EXPECT_EQ(floats("u_v3", 3), (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(floats("u_v4", 4), (std::vector<float>{6, 7, 8, 9}));
    EXPECT_EQ(floats("u_m", 16)[0], 2.0f);
    EXPECT_EQ(floats("u_m", 16)[5], 3.0f);
    // GL returns one array element per query. The third one being 0.75 shows that the whole array
    // was sent and not just its start.
    EXPECT_EQ(floats("u_arr[2]", 1), std::vector<float>{0.75f});
    GLint i = 0;
    glGetUniformiv(program->getProgram(), program->getUniformLocation("u_i"), &i);
    EXPECT_EQ(i, 11);

    // The log starts after the first apply, so it holds only what the second apply sends.
    vltest::GLCallLog calls;
    state->applyUniforms();
    // Only calls whose name begins with glUniform are counted, which includes glUniformMatrix4fv.
    // Other calls, such as making a texture unit active, are not what this test is about.
    size_t uniformCalls = 0;
    for (const std::string& call : calls.Calls())
        uniformCalls += call.rfind("glUniform", 0) == 0 ? 1 : 0;
    EXPECT_EQ(uniformCalls, 0u) << "the same values again\n" << calls.Dump();

    // A callback takes the uniform over.
    int called = 0;
    // The callback replaces the stored 0.5 with 0.125, so the value read back tells which of the
    // two was sent. It captures locals by reference, so the state must not be applied after this
    // test returns.
    state->setUniformCallback("u_f", [&](GLProgram* p, kite2d::Uniform* u) {
        ++called;
        p->setUniformLocationWith1f(u->location, 0.125f);
    });
    state->applyUniforms();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(floats("u_f", 1), std::vector<float>{0.125f});
}

TEST_F(GLProgramStateTest, QuadDrawnWithTheStateShowsTextureTimesTint) {
    const int w = 32, h = 32;
    auto* fbo = kite2d::experimental::FrameBuffer::create(2, w, h);
    fbo->attachRenderTarget(kite2d::experimental::RenderTarget::create(w, h));
    // A fatal check: with an incomplete framebuffer neither the draw nor the pixel reads below
    // would mean anything.
    ASSERT_EQ(fbo->applyFBO(), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // With this projection and an identity model-view one unit is one pixel, so a quad from (0, 0)
    // to (32, 32) fills the target.
    texturetest::SetPixelProjection(w, h);
    // Cleared to transparent black, which is far from the expected colour, so a pixel the quad
    // misses is counted as different.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    GLProgram* program = build(kTintFragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    Texture2D* picture = solidTexture(200, 100, 50, 255);
    // Something else on unit 0, which the state must leave alone.
    Texture2D* onUnitZero = solidTexture(9, 9, 9, 9);
    // Bound through kite2d::GL and not with a raw GL call, so that layer's record of unit 0
    // matches what GL has.
    kite2d::GL::bindTexture2DN(0, onUnitZero->getName());

    // The corners are in triangle strip order: (0, 0), (32, 0), (0, 32), (32, 32). The first three
    // make one triangle and the last three the other, with texture coordinates in the same order.
    const GLfloat positions[] = {0, 0, float(w), 0, 0, float(h), float(w), float(h)};
    const GLfloat coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    // No attribute has a pointer yet. Each pointer set below for an attribute the program has adds
    // its bit, and the missing name adds none.
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 2, GL_FLOAT, GL_FALSE, 0,
                                  const_cast<GLfloat*>(positions));
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0,
                                  const_cast<GLfloat*>(coords));
    state->setVertexAttribPointer("a_missing", 2, GL_FLOAT, GL_FALSE, 0, nullptr); // ignored
    EXPECT_EQ(state->getVertexAttribsFlags(),
              kite2d::GL::VERTEX_ATTRIB_FLAG_POSITION | kite2d::GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    state->setUniformTexture("u_picture", picture);
    state->setUniformVec4("u_tint", kite2d::Vec4(0.5f, 1.0f, 1.0f, 1.0f));
    // With no buffer bound GL takes the attribute pointers as addresses in client memory; with one
    // bound it would read them as offsets into it. Both arrays must stay alive until the draw.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // One call applies the program, the attributes and the uniforms, so nothing else is needed
    // before the draw.
    state->apply(kite2d::Mat4::IDENTITY);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    const vltest::Rgba pixel = vltest::ReadPixel(w / 2, h / 2);
    // Texture times tint: 200 * 0.5 = 100, while green, blue and alpha are multiplied by 1 and
    // stay 100, 50 and 255. The tolerance of 1 allows for rounding.
    EXPECT_TRUE(vltest::Near(pixel, vltest::Rgba{100, 100, 50, 255}, 1)) << pixel;
    // Every pixel must match the one in the middle, so the quad has no gap along its diagonal or
    // at its edges.
    EXPECT_EQ(vltest::CountDifferent(vltest::ReadPixels(0, 0, w, h), pixel, 1), 0u);
    GLint unitZero = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &unitZero);
    EXPECT_EQ(unitZero, GLint(onUnitZero->getName()));
    // The raw glActiveTexture above went past the kite2d::GL layer. Going to unit 1 and back to 0
    // makes the last switch a real change, so the layer's record and GL agree again.
    kite2d::GL::activeTexture(GL_TEXTURE1);
    kite2d::GL::activeTexture(GL_TEXTURE0);
    EXPECT_EQ(vltest::TakeGLErrors(), "");
    fbo->restoreFBO();
}

TEST_F(GLProgramStateTest, StateWithoutAttributesLeavesTheArraysAlone) {
    GLProgram* program = build(kTintFragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    // The count comes from the program's two attributes, a_position and a_texCoord, and not from
    // what has been set on the state.
    EXPECT_EQ(state->getVertexAttribCount(), 2);
    vltest::GLCallLog calls;
    // Even when asked to apply the attribute flags, a state with nothing set must make no GL call,
    // so arrays that other code has enabled stay as they are.
    state->applyAttributes(true);
    EXPECT_EQ(calls.Total(), 0u) << calls.Dump();

    int called = 0;
    // The callback gets the program's record of the attribute, and its index must be the fixed
    // position slot.
    state->setVertexAttribCallback(GLProgram::ATTRIBUTE_NAME_POSITION, [&](kite2d::VertexAttrib* attrib) {
        ++called;
        EXPECT_EQ(attrib->index, GLuint(GLProgram::VERTEX_ATTRIB_POSITION));
    });
    state->applyAttributes(false);
    EXPECT_EQ(called, 1);
    // The log has been running since before the first apply, so this covers both calls.
    EXPECT_EQ(calls.Count("glEnableVertexAttribArray"), 0u) << "applyAttribFlags false";
}

TEST_F(GLProgramStateTest, CacheSharesOneStatePerProgram) {
    GLProgramState* a = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    GLProgramState* b = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // Looking the state up by its program finds the same object as looking it up by name.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(a->getGLProgram()), a);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("no such program"), nullptr);
    EXPECT_EQ(GLProgramState::create(nullptr), nullptr);

    // A separate alpha texture picks the ETC1 variant.
    Texture2D* colour = solidTexture(1, 1, 1, 1);
    // The texture has no separate alpha yet, so passing it changes nothing and the named program
    // is used.
    GLProgramState* plain =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, colour);
    EXPECT_EQ(plain->getGLProgram(), kite2d::GLProgramCache::getInstance()->getGLProgram(
                                         GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    colour->setAlphaTexture(solidTexture(2, 2, 2, 2));
    GLProgramState* etc =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, colour);
    EXPECT_EQ(etc->getGLProgram(), kite2d::GLProgramCache::getInstance()->getGLProgram(
                                       GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP));
    // The grayscale program has an ETC1 variant as well, but its name does not follow from the
    // plain one by a prefix: GRAYSCALE becomes TEXTURE_GRAY_NO_MVP.
    GLProgramState* grey =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE, colour);
    EXPECT_EQ(grey->getGLProgram(), kite2d::GLProgramCache::getInstance()->getGLProgram(
                                        GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP));

    // A state a node holds survives the purge; one nobody holds goes.
    a->retain();
    GLProgramStateCache::getInstance()->removeUnusedGLProgramState();
    // Getting the same pointer back shows that the purge kept the entry and no new state was made
    // in its place.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR), a);
    // One reference is the retain above and the other is the cache's.
    EXPECT_EQ(a->getReferenceCount(), 2u);
    a->release();
}

TEST_F(GLProgramStateTest, CloneCopiesTheValuesAndUnits) {
    GLProgram* program = build(kTintFragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    Texture2D* texture = solidTexture(5, 5, 5, 5);
    state->setUniformTexture("u_picture", texture);
    state->setUniformVec4("u_tint", kite2d::Vec4(1, 2, 3, 4));
    // The clone is a second object with the same program, the same texture object and the same
    // unit, but with value storage of its own.
    GLProgramState* copy = state->clone();
    ASSERT_NE(copy, state);
    EXPECT_EQ(copy->getGLProgram(), program);
    EXPECT_EQ(copy->getUniformValue("u_picture")->getTexture(), texture);
    EXPECT_EQ(copy->getUniformValue("u_picture")->getTextureUnit(), 4u);
    copy->setUniformVec4("u_tint", kite2d::Vec4(0, 0, 0, 0));
    // Both states write to the same GL program, so the one applied last decides what is read back.
    // The copy goes first with zeros, then the original with 1, 2, 3, 4. If they shared their
    // values, the last component would read 0 and not 4.
    copy->applyGLProgram(kite2d::Mat4::IDENTITY);
    copy->applyUniforms();
    state->applyGLProgram(kite2d::Mat4::IDENTITY);
    state->applyUniforms();
    float tint[4] = {};
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_tint"), tint);
    EXPECT_EQ(tint[3], 4.0f) << "the original keeps its own value";
}

// Records what it is asked to resolve and claims the "claimed" bindings.
class RecordingResolver : public GLProgramState::AutoBindingResolver {
public:
    // Returning true claims the binding and ends the search; false passes it on to the next
    // resolver. Calls are recorded as "uniform=binding", with "@node" added when a node is given.
    // The node is only compared with null, never read.
    bool resolve(GLProgramState*, kite2d::Node* node, const std::string& uniform, const std::string& binding) override {
        seen.push_back(uniform + "=" + binding + (node ? "@node" : ""));
        return binding == "claimed";
    }
    std::vector<std::string> seen;
};

TEST_F(GLProgramStateTest, AutoBindingsAreStoredAndResolvedForABoundNode) {
    GLProgram* program = build(kTintFragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    state->setParameterAutoBinding("u_tint", "SCENE_COLOR");
    EXPECT_EQ(state->getAutoBindings().at("u_tint"), "SCENE_COLOR") << "stored; no resolver, nothing else";
    {
        // Constructing a resolver is enough to register it. They are asked in the order they were
        // made, which the "claimed" check below relies on.
        RecordingResolver first;
        RecordingResolver second;
        // A made-up address that only has to differ from null. Nothing in this test reads through
        // it.
        auto* node = reinterpret_cast<kite2d::Node*>(0x100);
        // Binding a node resolves what was stored before, here the u_tint entry.
        state->setNodeBinding(node);
        EXPECT_EQ(state->getNodeBinding(), node);
        EXPECT_EQ(first.seen, std::vector<std::string>{"u_tint=SCENE_COLOR@node"});
        EXPECT_EQ(second.seen, std::vector<std::string>{"u_tint=SCENE_COLOR@node"}) << "the first did not claim it";
        // With a node already bound, a new binding is resolved at once and only for the uniform
        // being set, so each list grows by one entry at most.
        state->setParameterAutoBinding("u_picture", "claimed");
        EXPECT_EQ(first.seen.back(), "u_picture=claimed@node");
        EXPECT_EQ(second.seen.size(), 1u) << "the first resolver claimed it";
        // Takes the made-up node away while the resolvers still exist, so the state does not keep
        // an address that points at nothing.
        state->setNodeBinding(nullptr);
    }
    // The resolvers unregistered themselves.
    state->setParameterAutoBinding("u_tint", "again");
}

} // namespace
