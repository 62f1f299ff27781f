// The program cache and its 34 built-in programs on Mesa: they compile and
// link, glslangValidator accepts the texts exactly as GL was given them, the
// built-in flags and fixed locations are as the engine expects, a
// configuration file with new light counts rebuilds the lit programs
// through the Director's event dispatcher, a context loss is survived in
// place, and the cache's listener goes with the cache.

#include "RendererTestEnvironment.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListener.h"
#include "kite/platform/GL.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLStateCache.h"

#include "support/common/LogCapture.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLPixels.h"
#include "support/gl/GLTestContext.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using kite2d::Configuration;
using kite2d::Director;
using kite2d::GLProgram;
using kite2d::GLProgramCache;
using vltest::GLCall;
using C = GLProgramCache;
using P = GLProgram;

// Exercises the shared program cache against a real context, mostly by comparing GL program names,
// reference counts and logged GL calls before and after an action. The cache, the Configuration
// and the Director are singletons that outlive a test, so tests that must see programs being built
// destroy the cache first and create it again. In the light-count tests a loaded file sends an
// event through the Director's dispatcher to the cache's listener, which rebuilds the lit
// programs. Those tests then restore the default counts and reload, because later tests expect one
// light of each kind.
class GLProgramCacheTest : public kitetest::RendererTest {
protected:
    void SetUp() override {
        kitetest::RendererTest::SetUp();
        // The light-count tests and the listener test depend on custom events being delivered, so
        // the dispatcher is switched on for every test.
        Director::getInstance()->getEventDispatcher()->setEnabled(true);
    }

    // Every built-in program by type, from a cache made now.
    static std::vector<GLProgram*> builtins(GLProgramCache* cache) {
        // The position in the result equals the type number, which callers use to compare one
        // program before and after a rebuild. A program the cache does not hand out leaves a null
        // entry rather than a gap.
        std::vector<GLProgram*> programs;
        for (int type = 0; type < C::TYPE_COUNT; ++type)
            programs.push_back(cache->getGLProgram(C::keyOf(type)));
        return programs;
    }

    static std::vector<GLuint> names(const std::vector<GLProgram*>& programs) {
        std::vector<GLuint> out;
        // A null program becomes 0, which GL never uses as a program name, so the positions still
        // match the type numbers.
        for (GLProgram* p : programs)
            out.push_back(p ? p->getProgram() : 0);
        return out;
    }

    // A new Configuration read from a property list with these light counts.
    static void loadLightCounts(const vltest::TempDir& dir, int directional, int point, int spot) {
        // The property list is produced by a small Python script, so the file comes from an
        // independent writer. The ASSERT macros here return only from this helper; the calling
        // test carries on after a failure.
        const std::string path = dir.File("lights.plist");
        const std::string script =
            dir.WriteFile("write.py", "import plistlib, sys\nplistlib.dump({'metadata': {'format': 1}, 'data': {"
                                      "'kite2d.3d.max_dir_light_in_shader': " +
                                          std::to_string(directional) +
                                          ", 'kite2d.3d.max_point_light_in_shader': " + std::to_string(point) +
                                          ", 'kite2d.3d.max_spot_light_in_shader': " + std::to_string(spot) +
                                          "}}, open(sys.argv[1], 'wb'), fmt=plistlib.FMT_XML)\n");
        ASSERT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) + " " + script + " " + path, nullptr));
        // Starting from a new Configuration keeps values of an earlier file from mixing with this
        // one. The GPU information is lost with the old instance and has to be gathered again.
        Configuration::destroyInstance();
        Configuration* configuration = Configuration::getInstance();
        configuration->gatherGPUInfo();
        // What the Director does with the loaded event: its dispatcher.
        configuration->setLoadedEventSink(
            [](const std::string& name) { Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name); });
        // The sink must be in place before this call, because loading is what sends the event. The
        // listeners have run by the time it returns, so callers can check the rebuilt programs at
        // once.
        configuration->loadConfigFile(path);
        ASSERT_EQ(configuration->getMaxSupportPointLightInShader(), point);
    }

    // Replaces the Configuration without sending any event, so programs already built keep their
    // old light counts. Callers follow it with reloadDefaultGLProgramsRelativeToLights, in that
    // order, since the reload reads the counts from the new instance.
    static void defaultLightCounts() {
        Configuration::destroyInstance();
        Configuration::getInstance()->gatherGPUInfo();
    }
};

TEST_F(GLProgramCacheTest, EveryBuiltinProgramBuildsOnMesaAndGlslangAcceptsItsTexts) {
    GLProgramCache::destroyInstance();
    vltest::LogCapture capture(NONE);
    // The log has to be alive before the cache is created, or the compile and link calls made
    // during its creation would be missed.
    vltest::GLCallLog log;
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(GLProgramCache::sharedShaderCache(), cache);
    for (int type = 0; type < C::TYPE_COUNT; ++type) {
        GLProgram* program = cache->getGLProgram(C::keyOf(type));
        ASSERT_NE(program, nullptr) << C::keyOf(type);
        EXPECT_TRUE(program->isLinked()) << C::keyOf(type);
    }
    EXPECT_EQ(log.Count("glLinkProgram"), static_cast<size_t>(C::TYPE_COUNT));
    EXPECT_FALSE(capture.Contains("GLProgram")) << capture.Dump();
    EXPECT_EQ(vltest::TakeGLErrors(), "");

    // The texts GL compiled, checked once more by an independent compiler
    // as desktop GLSL 1.10 (no #version line).
    const std::vector<std::string> creates = log.CallsOf({"glCreateShader"});
    const std::vector<std::string>& sources = log.ShaderSources();
    // Shader creations and source texts are matched by index below, so there must be exactly one
    // text for each created shader, in the same order. With a vertex and a fragment shader for
    // each of the 34 programs, that makes 68.
    ASSERT_EQ(creates.size(), sources.size());
    ASSERT_EQ(sources.size(), 2u * C::TYPE_COUNT);
    vltest::TempDir dir("vl-glslang");
    std::string command = std::string(VL_GLSLANG_VALIDATOR) + " -d";
    for (size_t i = 0; i < sources.size(); ++i) {
        // The validator picks the shader stage from the file extension, so the logged creation
        // call decides between .vert and .frag.
        const bool vertex = creates[i] == GLCall("glCreateShader", GL_VERTEX_SHADER);
        command += " " + dir.WriteFile("shader" + std::to_string(i) + (vertex ? ".vert" : ".frag"), sources[i]);
    }
    std::string output;
    // Standard error is merged into the captured output, so that messages on either stream show up
    // in the search for ERROR and in the failure text.
    EXPECT_TRUE(vltest::RunCommand(command + " 2>&1", &output)) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    // The checker does catch a broken text.
    std::string broken;
    // Appending a second main to a text that was just accepted makes a redefinition error. This
    // shows that the clean result above comes from a checker that really reads the files.
    EXPECT_FALSE(vltest::RunCommand(std::string(VL_GLSLANG_VALIDATOR) + " -d " +
                                        dir.WriteFile("broken.frag", sources.back() + "\nvoid main() {}\n") + " 2>&1",
                                    &broken));
    EXPECT_NE(broken.find("ERROR"), std::string::npos) << broken;
}

// Which built-in uniforms each program uses decides what every draw sends.
TEST_F(GLProgramCacheTest, BuiltinFlagsAndSamplersAreAsEachProgramComputes) {
    const uint8_t MVP = P::FLAG_USES_MVP, PROJ = P::FLAG_USES_P;
    // Lit programs take the model-view and projection matrices separately, plus a normal matrix,
    // and do not use the combined one.
    const uint8_t LIT = P::FLAG_USES_MV | P::FLAG_USES_P | P::FLAG_USES_NORMAL_MATRIX;
    const struct {
        int type;
        uint8_t flags;
        bool texture0;
        bool texture1;
    } cases[] = {
        {C::TYPE_POSITION_TEXTURE_COLOR, MVP, true, false},
        {C::TYPE_POSITION_TEXTURE_COLOR_NO_MVP, PROJ, true, false},
        {C::TYPE_POSITION_TEXTURE_ALPHA_TEST, MVP, true, false},
        {C::TYPE_POSITION_TEXTURE_ALPHA_TEST_NO_MV, PROJ, true, false},
        {C::TYPE_POSITION_COLOR, MVP, false, false},
        {C::TYPE_POSITION_COLOR_TEXASPOINTSIZE, MVP, false, false},
        {C::TYPE_POSITION_COLOR_NO_MVP, PROJ, false, false},
        {C::TYPE_POSITION_TEXTURE, MVP, true, false},
        {C::TYPE_POSITION_TEXTURE_U_COLOR, MVP, true, false},
        {C::TYPE_POSITION_TEXTURE_A8_COLOR, MVP, true, false},
        {C::TYPE_POSITION_U_COLOR, MVP, false, false},
        {C::TYPE_POSITION_LENGTH_TEXTURE_COLOR, MVP, false, false},
        {C::TYPE_LABEL_DISTANCEFIELD_NORMAL, MVP, true, false},
        {C::TYPE_LABEL_DISTANCEFIELD_GLOW, MVP, true, false},
        {C::TYPE_POSITION_GRAYSCALE, PROJ, true, false},
        {C::TYPE_LABEL_NORMAL, MVP, true, false},
        {C::TYPE_LABEL_OUTLINE, MVP, true, false},
        {C::TYPE_3D_POSITION, MVP, false, false},
        {C::TYPE_3D_POSITION_TEXTURE, MVP, true, false},
        {C::TYPE_3D_SKINPOSITION_TEXTURE, MVP, true, false},
        {C::TYPE_3D_POSITION_NORMAL, LIT, false, false},
        {C::TYPE_3D_POSITION_NORMAL_TEXTURE, LIT, true, false},
        {C::TYPE_3D_SKINPOSITION_NORMAL_TEXTURE, LIT, true, false},
        {C::TYPE_3D_POSITION_BUMPEDNORMAL_TEXTURE, LIT, true, false},
        {C::TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE, LIT, true, false},
        {C::TYPE_3D_PARTICLE_TEXTURE, PROJ, true, false},
        {C::TYPE_3D_PARTICLE_COLOR, PROJ, false, false},
        {C::TYPE_3D_SKYBOX, 0, false, false},
        {C::TYPE_3D_TERRAIN, MVP, false, false},
        {C::TYPE_CAMERA_CLEAR, 0, false, false},
        {C::TYPE_ETC1AS_POSITION_TEXTURE_COLOR, MVP, true, true},
        {C::TYPE_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP, PROJ, true, true},
        {C::TYPE_ETC1AS_POSITION_TEXTURE_GRAY, MVP, true, true},
        {C::TYPE_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP, PROJ, true, true},
    };
    // Adding a program type without adding its row here stops the build.
    static_assert(sizeof cases / sizeof cases[0] == C::TYPE_COUNT, "one row per built-in program");
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const auto& c : cases) {
        const char* key = C::keyOf(c.type);
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr) << key;
        // The flags are compared for equality, so an extra uniform fails as surely as a missing
        // one. The casts make a failure print numbers, since uint8_t would be printed as a
        // character.
        EXPECT_EQ(int(program->getBuiltinUniformFlags()), int(c.flags)) << key;
        // A location of -1 means the linked program has no such active uniform. The name of a type
        // is no guide: TYPE_POSITION_LENGTH_TEXTURE_COLOR samples no texture and expects -1 for
        // both samplers.
        EXPECT_EQ(program->getBuiltinUniformLocation(P::UNIFORM_SAMPLER0) != -1, c.texture0) << key;
        EXPECT_EQ(program->getBuiltinUniformLocation(P::UNIFORM_SAMPLER1) != -1, c.texture1) << key;
    }
    // The projection-only sprite program of the renderer's batches.
    GLProgram* batched = cache->getGLProgram("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(batched, nullptr);
    EXPECT_NE(batched->getBuiltinUniformLocation(P::UNIFORM_P_MATRIX), -1);
    // Only the projection matrix may be present: a batch that has already transformed its vertices
    // would otherwise have the model-view applied twice.
    EXPECT_EQ(batched->getBuiltinUniformLocation(P::UNIFORM_MVP_MATRIX), -1);
}

TEST_F(GLProgramCacheTest, KeysAreTheEnginesTexts) {
    const std::map<int, std::string> keys = {
        {C::TYPE_POSITION_TEXTURE_COLOR, "ShaderPositionTextureColor"},
        {C::TYPE_POSITION_TEXTURE_ALPHA_TEST_NO_MV, "ShaderPositionTextureColorAlphaTest_NoMV"},
        {C::TYPE_POSITION_COLOR_TEXASPOINTSIZE, "ShaderPositionColorTexAsPointsize"},
        {C::TYPE_POSITION_U_COLOR, "ShaderPosition_uColor"},
        {C::TYPE_POSITION_GRAYSCALE, "ShaderUIGrayScale"},
        {C::TYPE_LABEL_DISTANCEFIELD_GLOW, "ShaderLabelDFGlow"},
        {C::TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE, "Shader3DSkinPositionBumpedNormalTexture"},
        {C::TYPE_CAMERA_CLEAR, "ShaderCameraClear"},
        {C::TYPE_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP, "#ShaderETC1ASPositionTextureGray_noMVP"},
    };
    for (const auto& k : keys)
        EXPECT_EQ(C::keyOf(k.first), k.second);
    // Valid types run from 0 to TYPE_COUNT - 1; the values just outside each end give a null key
    // instead of reading past the table.
    EXPECT_EQ(C::keyOf(-1), nullptr);
    EXPECT_EQ(C::keyOf(C::TYPE_COUNT), nullptr);
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Asking for an unknown key returns null and does not fall back to another program.
    EXPECT_EQ(cache->getGLProgram("ShaderNobodyHas"), nullptr);
    auto* program = new GLProgram();
    vltest::GLCallLog log;
    // 99 is beyond the last type, so the load must be refused before any GL call is made. The log
    // starts after the object is constructed and therefore covers the load alone.
    EXPECT_FALSE(cache->loadDefaultGLProgram(program, 99));
    EXPECT_EQ(log.Total(), 0u) << log.Dump();
    program->release();
}

TEST_F(GLProgramCacheTest, FixedLocationsAreBoundAtEveryLinkAndTheUColorProgramAlsoTakesAVertex) {
    GLProgramCache::destroyInstance();
    vltest::GLCallLog log;
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* uColor = cache->getGLProgram(P::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(uColor, nullptr);
    const GLuint name = uColor->getProgram();
    std::vector<std::string> calls;
    for (const std::string& call : log.CallsOf({"glBindAttribLocation", "glLinkProgram"})) {
        // The program name is the first argument of a binding call, and matching it with the
        // bracket and comma keeps 7 from matching 17. glLinkProgram has no second argument and so
        // no comma, which is why it is compared whole.
        if (call.find("(" + std::to_string(name) + ",") != std::string::npos || call == GLCall("glLinkProgram", name))
            calls.push_back(call);
    }
    // The order matters: GL applies attribute bindings at the next link, so all of them must come
    // before glLinkProgram. Both aVertex and a_position are bound to 0, so a shader using either
    // name gets its positions from array 0.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         GLCall("glBindAttribLocation", name, 0, "aVertex"),
                         GLCall("glBindAttribLocation", name, 0, "a_position"),
                         GLCall("glBindAttribLocation", name, 1, "a_color"),
                         GLCall("glBindAttribLocation", name, 2, "a_texCoord"),
                         GLCall("glBindAttribLocation", name, 3, "a_texCoord1"),
                         GLCall("glBindAttribLocation", name, 4, "a_texCoord2"),
                         GLCall("glBindAttribLocation", name, 5, "a_texCoord3"),
                         GLCall("glBindAttribLocation", name, 6, "a_normal"),
                         GLCall("glLinkProgram", name),
                     }))
        << log.Dump();
    EXPECT_EQ(uColor->getAttribLocation("a_position"), 0);

    // The draw node's program names its texture coordinate a_texcoord, which
    // has no fixed location.
    GLProgram* length = cache->getGLProgram(P::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    ASSERT_NE(length, nullptr);
    // A null result would mean the linked program has no active attribute of that name. No index
    // is checked here because the linker is free to choose one.
    ASSERT_NE(length->getVertexAttrib("a_texcoord"), nullptr);
    EXPECT_EQ(length->getVertexAttrib("a_position")->index, 0u);
    EXPECT_EQ(length->getVertexAttrib("a_color")->index, 1u);
    // Skinning reads 60 joints of three rows.
    GLProgram* skin = cache->getGLProgram(P::SHADER_3D_SKINPOSITION_TEXTURE);
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->getUniform("u_matrixPalette"), nullptr);
    // The size is the number of array elements: 60 joints times 3 vectors gives 180.
    EXPECT_EQ(skin->getUniform("u_matrixPalette")->size, 180);
    EXPECT_NE(skin->getVertexAttrib("a_blendWeight"), nullptr);
    EXPECT_NE(skin->getVertexAttrib("a_blendIndex"), nullptr);
}

TEST_F(GLProgramCacheTest, AddedProgramsAreHeldOnceAndReplacedWithARelease) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    const char vertex[] = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
    const char fragment[] = "void main() { gl_FragColor = vec4(1.0); }\n";
    GLProgram* p = GLProgram::createWithByteArrays(vertex, fragment);
    GLProgram* q = GLProgram::createWithByteArrays(vertex, fragment);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    // The programs come back autoreleased. Retaining them and then clearing the pool leaves
    // exactly one reference, held by the test, so every later change in the count is the cache's
    // doing.
    p->retain();
    q->retain();
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(p->getReferenceCount(), 1u);

    cache->addGLProgram(p, "custom");
    // Adding the same program under the same key again must not retain it twice: the count stays
    // at 2, one for the test and one for the cache.
    cache->addGLProgram(p, "custom");
    EXPECT_EQ(p->getReferenceCount(), 2u);
    EXPECT_EQ(cache->getGLProgram("custom"), p);
    // Replacing an entry moves the cache's reference: p falls from 2 to 1 and q rises from 1 to 2.
    cache->addGLProgram(q, "custom");
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_EQ(q->getReferenceCount(), 2u);
    EXPECT_EQ(cache->getGLProgram("custom"), q);
    // Adding null under a key removes the entry and releases its program, so the lookup that
    // follows finds nothing.
    cache->addGLProgram(nullptr, "custom");
    EXPECT_EQ(q->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getGLProgram("custom"), nullptr);
    p->release();
    q->release();
}

TEST_F(GLProgramCacheTest, LightDefinesComeFromTheConfiguration) {
    // The text is compared to the last space and newline. The counts of 1 are the defaults, so
    // this also depends on earlier tests having restored the Configuration.
    EXPECT_EQ(
        GLProgramCache::getInstance()->getShaderMacrosForLight(),
        "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n#define MAX_SPOT_LIGHT_NUM 1 \n");
}

// A configuration file's light counts reach the five lit programs through
// the "config_file_loaded" event, and nothing else is rebuilt.
TEST_F(GLProgramCacheTest, ConfigFileLoadedRebuildsExactlyTheLitProgramsInPlace) {
    GLProgramCache::destroyInstance();
    GLProgramCache* cache = GLProgramCache::getInstance();
    const std::vector<GLProgram*> before = builtins(cache);
    // GL names are recorded because object addresses cannot show a rebuild: a rebuilt program
    // keeps its object and changes only its name.
    const std::vector<GLuint> namesBefore = names(before);
    GLProgram* lit = cache->getGLProgram(P::SHADER_3D_POSITION_NORMAL_TEXTURE);
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(lit->getUniform("u_PointLightSourceColor"), nullptr);
    EXPECT_EQ(lit->getUniform("u_PointLightSourceColor")->size, 1);

    vltest::TempDir dir("vl-lights");
    vltest::GLCallLog log;
    // Three different counts are used so that a mix-up between the light kinds would show in the
    // array sizes checked below. The event fires inside this call, so the log is created before
    // it.
    loadLightCounts(dir, 2, 3, 4);
    EXPECT_EQ(log.Count("glLinkProgram"), 5u) << log.Dump();
    const std::vector<GLProgram*> after = builtins(cache);
    // Code that holds a program pointer must still be able to use it after a rebuild, so the cache
    // may not replace the objects.
    EXPECT_EQ(after, before) << "the same objects";
    const std::vector<GLuint> namesAfter = names(after);
    const int litTypes[] = {C::TYPE_3D_POSITION_NORMAL, C::TYPE_3D_POSITION_NORMAL_TEXTURE,
                            C::TYPE_3D_SKINPOSITION_NORMAL_TEXTURE, C::TYPE_3D_POSITION_BUMPEDNORMAL_TEXTURE,
                            C::TYPE_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE};
    for (int type = 0; type < C::TYPE_COUNT; ++type) {
        const bool isLit = std::find(std::begin(litTypes), std::end(litTypes), type) != std::end(litTypes);
        // The comparison works in both directions: a lit program must have a new name and every
        // other program must have kept its own.
        EXPECT_EQ(namesAfter[type] != namesBefore[type], isLit) << C::keyOf(type);
        EXPECT_TRUE(after[type]->isLinked()) << C::keyOf(type);
    }
    // The array sizes of the linked uniforms follow the loaded counts: 2 directional, 3 point and
    // 4 spot lights.
    EXPECT_EQ(lit->getUniform("u_DirLightSourceColor")->size, 2);
    EXPECT_EQ(lit->getUniform("u_PointLightSourceColor")->size, 3);
    EXPECT_EQ(lit->getUniform("u_SpotLightSourceColor")->size, 4);
    // The old programs were given back, not left in the live context.
    EXPECT_EQ(log.Count("glDeleteProgram"), 5u) << log.Dump();
    for (int type : litTypes)
        EXPECT_FALSE(glIsProgram(namesBefore[type])) << C::keyOf(type);
    defaultLightCounts();
    // Restoring the Configuration sends no event, so the rebuild is requested directly. Without
    // it, later tests would find programs still built for 2, 3 and 4 lights.
    cache->reloadDefaultGLProgramsRelativeToLights();
    EXPECT_EQ(lit->getUniform("u_PointLightSourceColor")->size, 1);
}

// Light counts from a file are outside input: counts the shaders cannot be
// built with are refused with a log line, and the programs are not handed
// out until a later rebuild mends them.
TEST_F(GLProgramCacheTest, LitProgramsThatDoNotBuildAreLoggedAndNotHandedOut) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* lit = cache->getGLProgram(P::SHADER_3D_POSITION_NORMAL);
    ASSERT_NE(lit, nullptr);
    vltest::TempDir dir("vl-lights");
    vltest::LogCapture capture(NONE);
    // The Configuration passes -1 through unchanged, as the helper's own check confirms. The value
    // is only rejected when the lit shaders are built with it, which gives one log line for each
    // of the five.
    loadLightCounts(dir, 1, -1, 1);
    EXPECT_EQ(capture.Count("did not build"), 5u) << capture.Dump();
    // The cache withholds the program but keeps the object: after the repair below, the same
    // pointer is handed out again. Programs without lighting stay available throughout.
    EXPECT_EQ(cache->getGLProgram(P::SHADER_3D_POSITION_NORMAL), nullptr);
    EXPECT_NE(cache->getGLProgram(P::SHADER_3D_POSITION), nullptr);
    vltest::GLCallLog log;
    // A pointer obtained earlier bypasses the cache's lookup, so use() itself must refuse, and
    // must do so without calling glUseProgram.
    EXPECT_FALSE(lit->use()) << "a holder of the unbuilt program draws nothing with it";
    EXPECT_EQ(log.Count("glUseProgram"), 0u);

    defaultLightCounts();
    // The valid counts must be in place before the reload, which then links the same objects again
    // and makes them available.
    cache->reloadDefaultGLProgramsRelativeToLights();
    EXPECT_EQ(cache->getGLProgram(P::SHADER_3D_POSITION_NORMAL), lit);
    EXPECT_TRUE(lit->use());
    // Drops any GL errors the failed builds left behind, so they cannot surface in a later test's
    // check.
    vltest::TakeGLErrors();
}

TEST_F(GLProgramCacheTest, TheListenerIsFiledAtMinusOneAndGoesWithTheCache) {
    // Without a cache there must be no listener for this event, which gives the first check below
    // a known empty start.
    GLProgramCache::destroyInstance();
    kite2d::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    const std::string id = Configuration::CONFIG_FILE_LOADED;
    // Asks the dispatcher again on each call and returns a copy, so each check sees the current
    // state. A missing entry for the event, or one with no fixed-priority list, counts as no
    // listeners.
    const auto listeners = [&]() -> std::vector<kite2d::EventListener*> {
        kite2d::EventDispatcher::EventListenerVector* v = dispatcher->getListeners(id);
        if (!v || !v->getFixedPriorityListeners())
            return {};
        return *v->getFixedPriorityListeners();
    };
    EXPECT_TRUE(listeners().empty());
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_EQ(listeners().size(), 1u);
    EXPECT_EQ(listeners()[0]->getFixedPriority(), -1);
    GLProgram* lit = cache->getGLProgram(P::SHADER_3D_POSITION_NORMAL);
    const GLuint name = lit->getProgram();
    // The event is sent with no change to the Configuration: the listener rebuilds the programs
    // whether or not the counts differ.
    dispatcher->dispatchCustomEvent(id);
    EXPECT_NE(lit->getProgram(), name) << "the event rebuilds the lit programs";

    GLProgramCache::destroyInstance();
    EXPECT_TRUE(listeners().empty()) << "the destroyed cache's listener is still filed";
    vltest::GLCallLog log;
    dispatcher->dispatchCustomEvent(id); // reaches nothing (AddressSanitizer would see a freed cache)
    // A listener that still ran would rebuild programs and so leave GL calls in the log.
    EXPECT_EQ(log.Total(), 0u) << log.Dump();
}

// A lost context: the cache rebuilds every built-in program in a new
// context, the objects stay, and they draw there.
TEST_F(GLProgramCacheTest, ReloadAfterAContextLossKeepsTheObjectsAndTheyDrawInTheNewContext) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    const std::vector<GLProgram*> before = builtins(cache);
    // Kept so that the shared test context can be made current again at the end; the tests that
    // follow draw in it.
    GLFWwindow* original = vltest::GLTestWindow();
    ASSERT_NE(original, nullptr);
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    // The last argument is null, so the new context shares no objects with the old one. Program
    // names from the old context mean nothing here, which is what makes this stand in for a loss.
    GLFWwindow* fresh = glfwCreateWindow(64, 64, "new context", nullptr, nullptr);
    ASSERT_NE(fresh, nullptr);
    glfwMakeContextCurrent(fresh);
    // State remembered for the old context does not describe the new one, so it is reset before
    // the cache makes any GL call here.
    kitetest::ResetGLState();

    vltest::GLCallLog log;
    cache->reloadDefaultGLPrograms();
    EXPECT_EQ(log.Count("glLinkProgram"), static_cast<size_t>(C::TYPE_COUNT));
    // Names are plain numbers, so deleting an old one here could destroy an unrelated new program
    // that was given the same number.
    EXPECT_EQ(log.Count("glDeleteProgram"), 0u) << "the old names belong to the lost context";
    EXPECT_EQ(builtins(cache), before);

    // Vertices already in clip space, the projection identity.
    Director::getInstance()->initMatrixStack();
    GLProgram* program = cache->getGLProgram(P::SHADER_NAME_POSITION_COLOR_NO_MVP);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->use());
    // Must follow use(), because GL sets uniforms on the program that is current.
    program->setUniformsForBuiltins();
    // The source colour replaces the destination unchanged, so the pixel read back can be compared
    // exactly.
    kite2d::GL::blendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The four corners form a strip covering the whole clip square, so the centre pixel is certain
    // to be drawn. All corners have the same colour, which leaves nothing for interpolation to
    // alter.
    const float positions[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    const unsigned char colors[] = {30, 160, 220, 255, 30, 160, 220, 255, 30, 160, 220, 255, 30, 160, 220, 255};
    const float texCoords[8] = {};
    // The flag switches on arrays 0, 1 and 2, so each needs a valid pointer before the draw,
    // including the texture coordinates, which have no effect on the colour checked here.
    kite2d::GL::enableVertexAttribs(kite2d::GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions);
    // Normalizing maps bytes 0 to 255 onto 0.0 to 1.0, so 220 becomes 220/255 and is stored as 220
    // again in an 8-bit channel.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(vltest::ReadPixel(32, 32), (vltest::Rgba{30, 160, 220, 255}));
    EXPECT_EQ(vltest::TakeGLErrors(), "");
    // The enabled arrays point at local variables of this test, so they are switched off before
    // those go out of scope.
    kite2d::GL::enableVertexAttribs(0);

    // The programs live in the new context now: let them go with it.
    GLProgramCache::destroyInstance();
    // The cache is destroyed before this switch so that its programs are deleted in the context
    // that owns them. The next test to ask for the cache gets a new one built in the original
    // context.
    glfwMakeContextCurrent(original);
    glfwDestroyWindow(fresh);
    std::string why;
    ASSERT_TRUE(vltest::EnsureGLContext(&why)) << why;
    // The remembered state now describes the destroyed context, so it is reset once more for the
    // original one.
    kitetest::ResetGLState();
}

} // namespace
