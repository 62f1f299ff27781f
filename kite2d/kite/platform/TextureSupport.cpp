/*
 * Answers which texture formats are usable from one of two sources: a process-wide override, or
 * flags read from the configuration on each call. One mutex guards the override and its flag, so
 * readers on other threads never see a half-written set.
 */
#include "kite/platform/TextureSupport.h"

#include "kite/base/Configuration.h"

#include <mutex>

namespace kite2d {

namespace {

// A function-local static is built on first use, so the lock works even during static
// initialisation.
std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}
bool g_hasOverride = false; // guarded by overrideMutex()
TextureSupport g_override; // guarded by overrideMutex()

// The GL configuration's flags (all false before the probe, or when the
// record cannot be made).
TextureSupport configurationSupport() {
    TextureSupport support;
    if (const Configuration* configuration = Configuration::getInstance()) {
        support.pvrtc = configuration->supportsPVRTC();
        support.etc = configuration->supportsETC();
        support.s3tc = configuration->supportsS3TC();
        support.atitc = configuration->supportsATITC();
        support.npot = configuration->supportsNPOT();
        support.bgra8888 = configuration->supportsBGRA8888();
    }
    return support;
}

} // namespace

TextureSupport currentTextureSupport() {
    {
        std::lock_guard<std::mutex> lock(overrideMutex());
        if (g_hasOverride) {
            return g_override;
        }
    }
    // Reached with the mutex already released, so the configuration is never queried under the
    // lock.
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
    // Saving and replacing under one lock keeps another thread's change from slipping in between.
    _hadOverride = g_hasOverride;
    _previous = g_override;
    g_override = support;
    g_hasOverride = true;
}

ScopedTextureSupport::~ScopedTextureSupport() {
    std::lock_guard<std::mutex> lock(overrideMutex());
    // Nested scopes must end in reverse order: with A outside B, ending B brings back A, then
    // ending A brings back the state before both.
    g_override = _previous;
    g_hasOverride = _hadOverride;
}

} // namespace kite2d
