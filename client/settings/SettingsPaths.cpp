#include "client/settings/SettingsPaths.h"

#include <cstdlib>

namespace {

// The base directory from `variable`, else $HOME + `fallback`; relative
// values are ignored, as the XDG rules ask.
std::string BaseDirectory(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + fallback;
    return std::string();
}

std::string InAppFolder(const std::string& base, const char* name) {
    return base.empty() ? std::string() : base + "/vortelune/" + name;
}

} // namespace

std::string ProtectedSettingsPath() {
    return InAppFolder(BaseDirectory("XDG_DATA_HOME", "/.local/share"), "protected-settings");
}
