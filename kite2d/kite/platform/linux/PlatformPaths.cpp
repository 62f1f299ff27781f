#include "kite/platform/linux/PlatformPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kite2d {
namespace platformpaths {
namespace {

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

// An XDG base directory: the variable when it holds an absolute path (the
// rules say relative ones are to be ignored), else $HOME/<fallback>.
std::string xdgDirectory(const char* variable, const char* homeFallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return withSlash(value);
    }
    const std::string home = homeDirectory();
    if (home.empty()) {
        return std::string();
    }
    return home + homeFallback;
}

std::string applicationFolderIn(const std::string& base) {
    if (base.empty()) {
        return std::string();
    }
    const std::string folder = base + kApplicationFolder + "/";
    // Caches and saved data may hold the player's own things: private.
    return makeDirectories(folder, 0700) ? folder : std::string();
}

} // namespace

std::string executableDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size() - 1) {
        return std::string();
    }
    const std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string defaultResourceDirectory() {
    const std::string directory = executableDirectory();
    if (directory.empty()) {
        return directory;
    }
    const std::string resources = directory + "Resources/";
    return isDirectory(resources) ? resources : directory;
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return withSlash(home);
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return withSlash(found->pw_dir);
    }
    return std::string();
}

std::string userCacheDirectory() { return applicationFolderIn(xdgDirectory("XDG_CACHE_HOME", ".cache/")); }

std::string userDataDirectory() { return applicationFolderIn(xdgDirectory("XDG_DATA_HOME", ".local/share/")); }

bool makeDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) {
        return false;
    }
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') {
            continue;
        }
        const std::string prefix = path.substr(0, i);
        if (prefix.empty() || prefix.back() == '/') {
            continue;
        }
        if (mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return isDirectory(path);
}

} // namespace platformpaths
} // namespace kite2d
