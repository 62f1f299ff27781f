#pragma once
// kite2d::Configuration: the process-wide record of what the GL driver can do
// (filled by gatherGPUInfo when the Director gets its GL view) and of a few
// engine settings in a value dictionary. The image loader asks it which
// compressed texture formats the GPU takes; the renderer asks about vertex
// array objects, map buffers, the texture size and light counts; the
// Director reads its defaults with getValue.
//
// Until the probe runs every capability is false or 0 and no extension is
// known. Extensions are matched by whole name against the driver's list,
// which is copied at the probe.
//
// Kite thread only, except that the texture loader thread reads the support
// flags, which the probe writes once before any image is loaded.

#include "kite/base/Ref.h"
#include "kite/base/Value.h"

#include <functional>
#include <string>
#include <unordered_set>

namespace kite2d {

class GLCapabilitySource;

class Configuration : public Ref {
public:
    // Name of the event sent after a configuration file was merged.
    static const char* CONFIG_FILE_LOADED;

    // The instance, made with the four engine entries on first use; null
    // when it cannot be made.
    static Configuration* getInstance();
    // Releases the instance; the next getInstance makes a new one.
    static void destroyInstance();
    static Configuration* sharedConfiguration() { return getInstance(); }
    static void purgeConfiguration() { destroyInstance(); }

    ~Configuration() override;

    // Writes "kite2d.version", "kite2d.compiled_with_profiler",
    // "kite2d.compiled_with_gl_state_cache" and "kite2d.build_type"; true.
    bool init();

    // Probes the GL context current on this thread: the "gl.*" entries, the
    // texture limits and the extension flags.
    void gatherGPUInfo();
    // The same probe against any source of GL answers.
    void gatherGPUInfo(const GLCapabilitySource& gl);

    // The whole value dictionary as the description text of a map Value.
    std::string getInfo() const;

    // True when the driver lists an extension of exactly this name.
    bool checkForGLExtension(const std::string& searchName) const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    int getMaxModelviewStackDepth() const { return _maxModelviewStackDepth; }
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // Always false on this platform; "gl.supports_ETC1" records the probe.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return _supportsS3TC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    // Always true on this platform.
    bool supportsMapBuffer() const { return true; }
    bool supportsOESDepth24() const { return _supportsOESDepth24; }
    bool supportsOESPackedDepthStencil() const { return _supportsOESPackedDepthStencil; }
    int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }

    // The stored value, or defaultValue when the key is absent. The reference
    // lives until the entry changes (or as long as defaultValue).
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // Stores or replaces the entry.
    void setValue(const std::string& key, const Value& value);

    // Merges a configuration file: an XML property list (resolved through
    // FileUtils) holding a "metadata" dictionary with "format" 1 and a "data"
    // dictionary. Keys not yet present are added, present ones (the engine
    // and GL entries among them) stay; the three light limits are then read
    // from the dictionary or written to it, and the loaded event is sent. A
    // missing file or another layout changes nothing and sends nothing.
    void loadConfigFile(const std::string& filename);

    // Receives the loaded event, named CONFIG_FILE_LOADED, after each merge;
    // the Director hands it to its event dispatcher. Null (the start): the
    // event goes nowhere.
    using LoadedEventSink = std::function<void(const std::string& eventName)>;
    void setLoadedEventSink(LoadedEventSink sink) { _loadedEventSink = std::move(sink); }

private:
    Configuration();
    bool hasExtensionContaining(const std::string& part) const;

    int _maxTextureSize = 0;
    int _maxModelviewStackDepth = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _supportsOESMapBuffer = false;
    bool _supportsOESDepth24 = false;
    bool _supportsOESPackedDepthStencil = false;
    int _maxTextureUnits = 0;
    // The driver's extension names, copied at the probe (empty before).
    std::unordered_set<std::string> _glExtensions;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    ValueMap _valueDict;
    LoadedEventSink _loadedEventSink;

    static Configuration* s_sharedConfiguration;
};

} // namespace kite2d
