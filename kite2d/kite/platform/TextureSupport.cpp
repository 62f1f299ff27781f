#include "kite/platform/TextureSupport.h"

#include <mutex>

namespace kite2d {

namespace {

std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}
bool g_hasOverride = false; // guarded by overrideMutex()
TextureSupport g_override; // guarded by overrideMutex()

// The GL configuration's flags. Until the configuration record is part of the
// engine, a driver that was never probed: nothing supported.
TextureSupport configurationSupport() { return TextureSupport(); }

} // namespace

TextureSupport currentTextureSupport() {
    {
        std::lock_guard<std::mutex> lock(overrideMutex());
        if (g_hasOverride) {
            return g_override;
        }
    }
    return configurationSupport();
}

void overrideTextureSupport(const TextureSupport& support) {
    std::lock_guard<std::mutex> lock(overrideMutex());
    g_override = support;
    g_hasOverride = true;
}

void clearTextureSupportOverride() {
    std::lock_guard<std::mutex> lock(overrideMutex());
    g_hasOverride = false;
}

ScopedTextureSupport::ScopedTextureSupport(const TextureSupport& support) {
    std::lock_guard<std::mutex> lock(overrideMutex());
    _hadOverride = g_hasOverride;
    _previous = g_override;
    g_override = support;
    g_hasOverride = true;
}

ScopedTextureSupport::~ScopedTextureSupport() {
    std::lock_guard<std::mutex> lock(overrideMutex());
    g_override = _previous;
    g_hasOverride = _hadOverride;
}

} // namespace kite2d
