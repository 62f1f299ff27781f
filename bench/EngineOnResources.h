// The engine as an app overlay's benchmark needs it before the overlay's
// Setup: the GL fixture's context (Mesa under its private Xvfb), the
// Director, the GPU facts, and the Linux file utilities reading the given
// resource folder. Call once, on the benchmark's main thread.
#pragma once

#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/platform/linux/FileUtilsLinux.h"

#include "support/gl/GLTestContext.h"

#include <string>

namespace vlbench {

// False, with `*error` set, when any piece is missing.
inline bool StartEngineOnResources(const char* resourceDirectory, std::string* error) {
    if (!vltest::EnsureGLContext(error))
        return false;
    kite2d::Director::getInstance();
    kite2d::Configuration::getInstance()->gatherGPUInfo();
    auto* files = dynamic_cast<kite2d::FileUtilsLinux*>(kite2d::FileUtils::getInstance());
    if (files == nullptr) {
        *error = "not the Linux file utilities";
        return false;
    }
    files->setResourceDirectory(resourceDirectory);
    return true;
}

} // namespace vlbench
