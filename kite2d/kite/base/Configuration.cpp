#include "kite/base/Configuration.h"

#include "kite/base/GLCapabilitySource.h"
#include "kite/base/Version.h"
#include "kite/platform/FileUtils.h"

#include <new>

namespace kite2d {
namespace {

// GL enumerants the probe asks for (GL 2.0).
constexpr unsigned int kGLVendor = 0x1F00;
constexpr unsigned int kGLRenderer = 0x1F01;
constexpr unsigned int kGLVersion = 0x1F02;
constexpr unsigned int kGLExtensions = 0x1F03;
constexpr unsigned int kGLMaxTextureSize = 0x0D33;
constexpr unsigned int kGLMaxCombinedTextureImageUnits = 0x8B4D;

std::string textOf(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

} // namespace

const char* Configuration::CONFIG_FILE_LOADED = "config_file_loaded";
Configuration* Configuration::s_sharedConfiguration = nullptr;

Configuration::Configuration() = default;

Configuration::~Configuration() = default;

Configuration* Configuration::getInstance() {
    if (s_sharedConfiguration == nullptr) {
        s_sharedConfiguration = new (std::nothrow) Configuration();
        if (s_sharedConfiguration != nullptr) {
            s_sharedConfiguration->init();
        }
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance() {
    if (s_sharedConfiguration != nullptr) {
        Configuration* c = s_sharedConfiguration;
        s_sharedConfiguration = nullptr;
        c->release();
    }
}

bool Configuration::init() {
    _valueDict["kite2d.version"] = Value(kite2dVersion());
    _valueDict["kite2d.compiled_with_profiler"] = Value(false);
    _valueDict["kite2d.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["kite2d.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo() { gatherGPUInfo(CurrentGLContext()); }

void Configuration::gatherGPUInfo(const GLCapabilitySource& gl) {
    _valueDict["gl.vendor"] = Value(textOf(gl.getString(kGLVendor)));
    _valueDict["gl.renderer"] = Value(textOf(gl.getString(kGLRenderer)));
    _valueDict["gl.version"] = Value(textOf(gl.getString(kGLVersion)));

    // Copied: the driver's text is only valid while its context lives.
    _glExtensions.clear();
    const std::string extensions = textOf(gl.getString(kGLExtensions));
    for (size_t at = 0; at < extensions.size();) {
        const size_t end = extensions.find(' ', at);
        const size_t stop = end == std::string::npos ? extensions.size() : end;
        if (stop > at) {
            _glExtensions.insert(extensions.substr(at, stop - at));
        }
        at = stop + 1;
    }

    _maxTextureSize = gl.getInteger(kGLMaxTextureSize);
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
    _maxTextureUnits = gl.getInteger(kGLMaxCombinedTextureImageUnits);
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);

    auto flag = [this](bool* field, const char* key, bool value) {
        *field = value;
        _valueDict[key] = Value(value);
    };
    flag(&_supportsETC1, "gl.supports_ETC1", checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture"));
    flag(&_supportsS3TC, "gl.supports_S3TC", checkForGLExtension("GL_EXT_texture_compression_s3tc"));
    flag(&_supportsATITC, "gl.supports_ATITC", checkForGLExtension("GL_AMD_compressed_ATC_texture"));
    flag(&_supportsPVRTC, "gl.supports_PVRTC", checkForGLExtension("GL_IMG_texture_compression_pvrtc"));
    flag(&_supportsNPOT, "gl.supports_NPOT", true);
    flag(&_supportsBGRA8888, "gl.supports_BGRA8888", checkForGLExtension("GL_IMG_texture_format_BGRA8888"));
    flag(&_supportsDiscardFramebuffer, "gl.supports_discard_framebuffer",
         checkForGLExtension("GL_EXT_discard_framebuffer"));
    // Any vendor's vertex array objects (ARB, APPLE, OES) will do.
    flag(&_supportsShareableVAO, "gl.supports_vertex_array_object", hasExtensionContaining("vertex_array_object"));
    flag(&_supportsOESMapBuffer, "gl.supports_OES_map_buffer", checkForGLExtension("GL_OES_mapbuffer"));
    flag(&_supportsOESDepth24, "gl.supports_OES_depth24", checkForGLExtension("GL_OES_depth24"));
    flag(&_supportsOESPackedDepthStencil, "gl.supports_OES_packed_depth_stencil",
         checkForGLExtension("GL_OES_packed_depth_stencil"));
}

bool Configuration::checkForGLExtension(const std::string& searchName) const {
    return _glExtensions.count(searchName) != 0;
}

bool Configuration::hasExtensionContaining(const std::string& part) const {
    for (const auto& name : _glExtensions) {
        if (name.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string Configuration::getInfo() const { return Value(_valueDict).getDescription(); }

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    const auto it = _valueDict.find(key);
    return it != _valueDict.end() ? it->second : defaultValue;
}

void Configuration::setValue(const std::string& key, const Value& value) { _valueDict[key] = value; }

void Configuration::loadConfigFile(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) {
        return;
    }
    const ValueMap dict = files->getValueMapFromFile(filename);

    const auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) {
        return;
    }
    const ValueMap& meta = metadata->second.asValueMap();
    const auto format = meta.find("format");
    if (format == meta.end() || format->second.asInt() != 1) {
        return;
    }
    const auto data = dict.find("data");
    if (data == dict.end() || data->second.getType() != Value::Type::MAP) {
        return;
    }
    for (const auto& [key, value] : data->second.asValueMap()) {
        // emplace keeps an entry already present.
        _valueDict.emplace(key, value);
    }

    const struct {
        const char* key;
        int* field;
    } lights[] = {
        {"kite2d.3d.max_dir_light_in_shader", &_maxDirLightInShader},
        {"kite2d.3d.max_point_light_in_shader", &_maxPointLightInShader},
        {"kite2d.3d.max_spot_light_in_shader", &_maxSpotLightInShader},
    };
    for (const auto& light : lights) {
        const auto it = _valueDict.find(light.key);
        if (it != _valueDict.end()) {
            *light.field = it->second.asInt();
        } else {
            _valueDict[light.key] = Value(*light.field);
        }
    }

    if (_loadedEventSink) {
        _loadedEventSink(CONFIG_FILE_LOADED);
    }
}

} // namespace kite2d
