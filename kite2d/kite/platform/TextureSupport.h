#pragma once
// Which compressed texture formats the GPU takes, as the texture-container
// readers of Image see it. By default these are the GL configuration's probe
// results (Configuration::supportsPVRTC and the rest); a test can put its own
// flags in place, for instance to force the software decoders on a driver
// (Mesa) that reports S3TC.
//
// Any thread: the readers run on the kite thread and on the texture loader's
// thread. Set an override before images load; it applies process-wide.

namespace kite2d {

struct TextureSupport {
    bool pvrtc = false;
    bool etc = false;
    bool s3tc = false;
    bool atitc = false;
    bool npot = false;
    bool bgra8888 = false;
};

// The override when one is set, else the configuration's flags.
TextureSupport currentTextureSupport();

// Puts `support` in place of the configuration's flags until
// clearTextureSupportOverride is called.
void overrideTextureSupport(const TextureSupport& support);
void clearTextureSupportOverride();

// Sets an override for the lifetime of the object and restores the previous
// state (override or none) when it goes. For tests.
class ScopedTextureSupport {
public:
    explicit ScopedTextureSupport(const TextureSupport& support);
    ~ScopedTextureSupport();
    ScopedTextureSupport(const ScopedTextureSupport&) = delete;
    ScopedTextureSupport& operator=(const ScopedTextureSupport&) = delete;

private:
    bool _hadOverride;
    TextureSupport _previous;
};

} // namespace kite2d
