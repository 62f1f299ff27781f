#pragma once
// Test helpers for the Linux FileUtils: an initialised instance of our own
// (not the process-wide one) over a resource folder, and a scoped
// environment variable.

#include "kite/platform/linux/FileUtilsLinux.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace kitetest {

class LinuxFileUtils : public kite2d::FileUtilsLinux {
public:
    explicit LinuxFileUtils(const std::string& resourceDirectory = std::string()) {
        init();
        if (!resourceDirectory.empty()) {
            setResourceDirectory(resourceDirectory);
        }
    }
    using kite2d::FileUtilsLinux::getFullPathForDirectoryAndFilename;
    using kite2d::FileUtilsLinux::isFileExistInternal;
    using kite2d::FileUtilsLinux::valueMapCompact;
};

// Sets (or with nullopt unsets) an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace kitetest
