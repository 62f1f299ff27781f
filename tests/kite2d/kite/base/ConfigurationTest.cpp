#include "kite/base/Configuration.h"
#include "kite/base/GLCapabilitySource.h"

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/xserver/PrivateXServer.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using kite2d::Configuration;
using kite2d::Value;

namespace {

// A driver of the test's own: strings and integers by GL name. The strings
// are handed out from one buffer that is overwritten after the probe, as a
// driver's text may die with its context.
class FakeDriver : public kite2d::GLCapabilitySource {
public:
    std::map<unsigned int, std::string> strings;
    std::map<unsigned int, int> integers;
    mutable std::map<unsigned int, std::string> handedOut;

    const char* getString(unsigned int name) const override {
        const auto it = strings.find(name);
        if (it == strings.end()) {
            return nullptr;
        }
        handedOut[name] = it->second;
        return handedOut[name].c_str();
    }
    int getInteger(unsigned int name) const override {
        const auto it = integers.find(name);
        return it == integers.end() ? 0 : it->second;
    }
    void scribble() {
        for (auto& [name, text] : handedOut) {
            std::fill(text.begin(), text.end(), 'X');
        }
    }
};

constexpr unsigned int GL_VENDOR_ = 0x1F00, GL_RENDERER_ = 0x1F01, GL_VERSION_ = 0x1F02, GL_EXTENSIONS_ = 0x1F03,
                       GL_MAX_TEXTURE_SIZE_ = 0x0D33, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS_ = 0x8B4D;

class ConfigurationTest : public testing::Test {
protected:
    void SetUp() override { Configuration::destroyInstance(); }
    void TearDown() override { Configuration::destroyInstance(); }
};

bool boolEntry(const std::string& key) { return Configuration::getInstance()->getValue(key).asBool(); }

} // namespace

TEST_F(ConfigurationTest, BeforeTheProbeOnlyTheEngineEntries) {
    Configuration* c = Configuration::getInstance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Configuration::getInstance(), c) << "one instance";
    EXPECT_EQ(Configuration::sharedConfiguration(), c);
    EXPECT_FALSE(c->supportsS3TC());
    EXPECT_FALSE(c->supportsNPOT());
    EXPECT_EQ(c->getMaxTextureSize(), 0);
    EXPECT_EQ(c->getMaxTextureUnits(), 0);
    EXPECT_FALSE(c->checkForGLExtension("GL_EXT_texture_compression_s3tc"));
    EXPECT_FALSE(c->checkForGLExtension(""));
    EXPECT_TRUE(c->supportsMapBuffer());
    EXPECT_EQ(c->getMaxSupportPointLightInShader(), 1);

    EXPECT_EQ(c->getValue("kite2d.version").asString(), "kite2d-1.0");
    EXPECT_EQ(c->getValue("kite2d.compiled_with_profiler").getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(c->getValue("kite2d.compiled_with_profiler").asBool());
    EXPECT_TRUE(c->getValue("kite2d.compiled_with_gl_state_cache").asBool());
    EXPECT_EQ(c->getValue("kite2d.build_type").asString(), "RELEASE");

    const std::string info = c->getInfo();
    for (const char* key : {"kite2d.version", "kite2d.compiled_with_profiler", "kite2d.compiled_with_gl_state_cache",
                            "kite2d.build_type"}) {
        EXPECT_NE(info.find(key), std::string::npos) << key << " in\n" << info;
    }
    EXPECT_EQ(info.find("gl."), std::string::npos) << info;
}

TEST_F(ConfigurationTest, ValuesAndDefaults) {
    Configuration* c = Configuration::getInstance();
    const Value fallback(60);
    EXPECT_EQ(&c->getValue("kite2d.fps", fallback), &fallback) << "an absent key answers the caller's default";
    EXPECT_TRUE(c->getValue("kite2d.fps").getType() == Value::Type::NONE);
    c->setValue("kite2d.fps", Value(30));
    EXPECT_EQ(c->getValue("kite2d.fps", fallback).asInt(), 30);
    c->setValue("kite2d.fps", Value("25"));
    EXPECT_EQ(c->getValue("kite2d.fps").asString(), "25") << "set replaces";

    Configuration::destroyInstance();
    EXPECT_TRUE(Configuration::getInstance()->getValue("kite2d.fps").getType() == Value::Type::NONE)
        << "a new instance starts afresh";
}

// Whole names only: a longer extension that begins with a wanted name, or a
// wanted name inside another, does not count; any vendor's VAO does.
TEST_F(ConfigurationTest, ExtensionsAreMatchedByWholeName) {
    FakeDriver driver;
    driver.strings[GL_VENDOR_] = "Test Vendor";
    driver.strings[GL_RENDERER_] = "Test Renderer";
    driver.strings[GL_VERSION_] = "2.1 Test";
    driver.strings[GL_EXTENSIONS_] = "GL_EXT_texture_compression_s3tc GL_OES_compressed_ETC1_RGB8_texture  "
                                     "GL_OES_depth24_extra XGL_IMG_texture_compression_pvrtc "
                                     "GL_APPLE_vertex_array_object GL_OES_packed_depth_stencil ";
    driver.integers[GL_MAX_TEXTURE_SIZE_] = 4096;
    driver.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS_] = 16;

    Configuration* c = Configuration::getInstance();
    c->gatherGPUInfo(driver);
    driver.scribble();

    EXPECT_EQ(c->getValue("gl.vendor").asString(), "Test Vendor");
    EXPECT_EQ(c->getValue("gl.renderer").asString(), "Test Renderer");
    EXPECT_EQ(c->getValue("gl.version").asString(), "2.1 Test");
    EXPECT_EQ(c->getMaxTextureSize(), 4096);
    EXPECT_EQ(c->getValue("gl.max_texture_size").asInt(), 4096);
    EXPECT_EQ(c->getMaxTextureUnits(), 16);
    EXPECT_EQ(c->getValue("gl.max_texture_units").asInt(), 16);

    struct Flag {
        const char* key;
        bool getter;
        bool expected;
    } flags[] = {
        {"gl.supports_S3TC", c->supportsS3TC(), true},
        {"gl.supports_ETC1", true, true}, // recorded, though supportsETC stays false
        {"gl.supports_ATITC", c->supportsATITC(), false},
        {"gl.supports_PVRTC", c->supportsPVRTC(), false},
        {"gl.supports_NPOT", c->supportsNPOT(), true},
        {"gl.supports_BGRA8888", c->supportsBGRA8888(), false},
        {"gl.supports_discard_framebuffer", c->supportsDiscardFramebuffer(), false},
        {"gl.supports_vertex_array_object", c->supportsShareableVAO(), true},
        {"gl.supports_OES_map_buffer", false, false}, // no getter: supportsMapBuffer is always true
        {"gl.supports_OES_depth24", c->supportsOESDepth24(), false},
        {"gl.supports_OES_packed_depth_stencil", c->supportsOESPackedDepthStencil(), true},
    };
    for (const auto& f : flags) {
        EXPECT_EQ(boolEntry(f.key), f.expected) << f.key;
        EXPECT_EQ(f.getter, f.expected) << f.key;
    }
    EXPECT_FALSE(c->supportsETC());
    EXPECT_TRUE(c->supportsMapBuffer());

    EXPECT_TRUE(c->checkForGLExtension("GL_OES_depth24_extra")) << "the copy outlives the driver's text";
    EXPECT_FALSE(c->checkForGLExtension("GL_OES_depth24"));
    EXPECT_FALSE(c->checkForGLExtension("GL_EXT_texture"));
    EXPECT_FALSE(c->checkForGLExtension("s3tc GL_OES"));
    EXPECT_FALSE(c->checkForGLExtension(""));
}

TEST_F(ConfigurationTest, DriverWithoutAnswers) {
    FakeDriver silent;
    Configuration* c = Configuration::getInstance();
    c->gatherGPUInfo(silent);
    EXPECT_EQ(c->getValue("gl.vendor").asString(), "");
    EXPECT_EQ(c->getValue("gl.vendor").getType(), Value::Type::STRING);
    EXPECT_FALSE(c->supportsS3TC());
    EXPECT_TRUE(c->supportsNPOT());
    EXPECT_FALSE(c->checkForGLExtension("GL_ARB_vertex_array_object"));
}

namespace {

// What glxinfo says of Mesa's compatibility profile: the strings, the
// extension names and two limits.
struct GlxInfo {
    std::string vendor, renderer, version;
    std::set<std::string> extensions;
    int maxTextureSize = -1;
    int maxCombinedUnits = -1;
};

bool readGlxInfo(GlxInfo* info) {
    std::string text;
    if (!vltest::RunCommand("glxinfo -l 2>/dev/null", &text)) {
        return false;
    }
    std::istringstream in(text);
    enum { Other, CompatExtensions, CompatLimits } section = Other;
    auto after = [](const std::string& line, const std::string& prefix, std::string* out) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            *out = line.substr(prefix.size());
            return true;
        }
        return false;
    };
    for (std::string line; std::getline(in, line);) {
        std::string v;
        if (after(line, "OpenGL vendor string: ", &info->vendor) ||
            after(line, "OpenGL renderer string: ", &info->renderer) ||
            after(line, "OpenGL version string: ", &info->version)) {
            continue;
        }
        if (line == "OpenGL extensions:") {
            section = CompatExtensions;
            continue;
        }
        if (line == "OpenGL limits:") {
            section = CompatLimits;
            continue;
        }
        if (line.empty() || line[0] != ' ') {
            section = Other;
            continue;
        }
        if (section == CompatExtensions) {
            std::istringstream names(line);
            for (std::string name; names >> name;) {
                if (name.back() == ',') {
                    name.pop_back();
                }
                info->extensions.insert(name);
            }
        } else if (section == CompatLimits) {
            if (after(line, "    GL_MAX_TEXTURE_SIZE = ", &v)) {
                info->maxTextureSize = std::stoi(v);
            } else if (after(line, "    GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS = ", &v)) {
                info->maxCombinedUnits = std::stoi(v);
            }
        }
    }
    return !info->vendor.empty() && !info->extensions.empty();
}

} // namespace

// The probe on a real context: a hidden GLFW window with a 2.1 compatibility
// context on Mesa under the private Xvfb, against glxinfo on the same server.
TEST_F(ConfigurationTest, ProbesMesaLikeGlxinfo) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    GLFWwindow* window = glfwCreateWindow(64, 64, "probe", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    glfwMakeContextCurrent(window);

    Configuration* c = Configuration::getInstance();
    c->gatherGPUInfo();
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window);
    // GLFW stays up until the process exits: glfwTerminate unloads Mesa's
    // driver, and LeakSanitizer then reports a block the driver keeps.

    GlxInfo glx;
    ASSERT_TRUE(readGlxInfo(&glx));
    EXPECT_EQ(c->getValue("gl.vendor").asString(), glx.vendor);
    EXPECT_EQ(c->getValue("gl.renderer").asString(), glx.renderer);
    EXPECT_EQ(c->getValue("gl.version").asString(), glx.version);
    EXPECT_NE(glx.version.find("Compatibility Profile"), std::string::npos) << glx.version;
    EXPECT_EQ(c->getMaxTextureSize(), glx.maxTextureSize);
    EXPECT_EQ(c->getMaxTextureUnits(), glx.maxCombinedUnits);
    EXPECT_GT(c->getMaxTextureSize(), 0);

    for (const std::string& name : glx.extensions) {
        EXPECT_TRUE(c->checkForGLExtension(name)) << name << " listed by glxinfo";
    }
    const struct {
        const char* extension;
        const char* key;
    } flags[] = {
        {"GL_EXT_texture_compression_s3tc", "gl.supports_S3TC"},
        {"GL_OES_compressed_ETC1_RGB8_texture", "gl.supports_ETC1"},
        {"GL_AMD_compressed_ATC_texture", "gl.supports_ATITC"},
        {"GL_IMG_texture_compression_pvrtc", "gl.supports_PVRTC"},
        {"GL_IMG_texture_format_BGRA8888", "gl.supports_BGRA8888"},
        {"GL_EXT_discard_framebuffer", "gl.supports_discard_framebuffer"},
        {"GL_OES_mapbuffer", "gl.supports_OES_map_buffer"},
        {"GL_OES_depth24", "gl.supports_OES_depth24"},
        {"GL_OES_packed_depth_stencil", "gl.supports_OES_packed_depth_stencil"},
    };
    for (const auto& f : flags) {
        EXPECT_EQ(boolEntry(f.key), glx.extensions.count(f.extension) == 1) << f.key;
    }
    EXPECT_EQ(c->supportsS3TC(), glx.extensions.count("GL_EXT_texture_compression_s3tc") == 1);
    EXPECT_EQ(c->supportsShareableVAO(), glx.extensions.count("GL_ARB_vertex_array_object") == 1);
    EXPECT_TRUE(c->supportsNPOT());
    EXPECT_FALSE(c->supportsETC());
}

namespace {

// Writes a configuration file with Python's plistlib from a Python literal.
std::string writePlist(const vltest::TempDir& dir, const std::string& name, const std::string& literal) {
    const std::string path = dir.File(name);
    const std::string script = dir.WriteFile("write.py", "import plistlib, sys\nplistlib.dump(" + literal +
                                                             ", open(sys.argv[1], 'wb'), fmt=plistlib.FMT_XML)\n");
    EXPECT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) + " " + script + " " + path, nullptr)) << literal;
    return path;
}

} // namespace

TEST_F(ConfigurationTest, ConfigFileAddsNewKeysOnly) {
    vltest::TempDir dir("vl-config");
    Configuration* c = Configuration::getInstance();
    std::vector<std::string> events;
    c->setLoadedEventSink([&events](const std::string& name) { events.push_back(name); });

    c->loadConfigFile(writePlist(dir, "config.plist",
                                 "{'metadata': {'format': 1}, 'data': {'kite2d.version': 'other', 'kite2d.fps': 30, "
                                 "'kite2d.gl.projection': '2d', 'kite2d.3d.max_point_light_in_shader': 4}}"));
    EXPECT_EQ(events, std::vector<std::string>{"config_file_loaded"});
    EXPECT_EQ(c->getValue("kite2d.version").asString(), "kite2d-1.0") << "an entry already present stays";
    EXPECT_EQ(c->getValue("kite2d.fps", Value(60)).asInt(), 30);
    EXPECT_EQ(c->getValue("kite2d.gl.projection").asString(), "2d");
    EXPECT_EQ(c->getMaxSupportPointLightInShader(), 4);
    EXPECT_EQ(c->getMaxSupportDirLightInShader(), 1);
    EXPECT_EQ(c->getMaxSupportSpotLightInShader(), 1);
    EXPECT_EQ(c->getValue("kite2d.3d.max_dir_light_in_shader").asInt(), 1) << "the other light limits are written";
    EXPECT_EQ(c->getValue("kite2d.3d.max_spot_light_in_shader").getType(), Value::Type::INTEGER);

    // A second file cannot change what the first one set.
    c->loadConfigFile(writePlist(
        dir, "second.plist", "{'metadata': {'format': 1}, 'data': {'kite2d.fps': 10, 'kite2d.display_fps': True}}"));
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(c->getValue("kite2d.fps").asInt(), 30);
    EXPECT_TRUE(c->getValue("kite2d.display_fps").asBool());
}

TEST_F(ConfigurationTest, WrongConfigFilesChangeNothing) {
    vltest::TempDir dir("vl-config");
    const char* literals[] = {
        "{'metadata': {'format': 2}, 'data': {'kite2d.fps': 30}}",
        "{'metadata': {}, 'data': {'kite2d.fps': 30}}",
        "{'metadata': 1, 'data': {'kite2d.fps': 30}}",
        "{'data': {'kite2d.fps': 30}}",
        "{'metadata': {'format': 1}}",
        "{'metadata': {'format': 1}, 'data': ['kite2d.fps']}",
    };
    Configuration* c = Configuration::getInstance();
    int events = 0;
    c->setLoadedEventSink([&events](const std::string&) { ++events; });
    const std::string before = c->getInfo();
    for (const char* literal : literals) {
        c->loadConfigFile(writePlist(dir, "bad.plist", literal));
        EXPECT_EQ(c->getInfo(), before) << literal;
    }
    c->loadConfigFile(dir.File("missing.plist"));
    c->loadConfigFile(dir.WriteFile("junk.plist", "not a property list"));
    EXPECT_EQ(c->getInfo(), before);
    EXPECT_EQ(events, 0) << "no event without a merge";
    EXPECT_EQ(c->getMaxSupportDirLightInShader(), 1);
}
