#include "kite/platform/linux/PlatformPaths.h"

#include <cerrno>
#include <climits>
#include <string>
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

// Without a usable home (no HOME and no password entry, as in some
// containers, or a read-only one), a private folder under the temporary
// directory: "<tmp>/vortelune-<uid>/<kind>/". /tmp is shared, so the folder
// must be a real directory of ours, mode 0700, not something another user
// made there first.
std::string temporaryFallback(const char* kind) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && tmp[0] == '/' ? withSlash(tmp) : std::string("/tmp/");
    base += std::string(kApplicationFolder) + "-" + std::to_string(getuid());
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::string();
    }
    struct stat st;
    if (lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        return std::string();
    }
    const std::string folder = base + "/" + kind + "/";
    return makeDirectories(folder, 0700) ? folder : std::string();
}

std::string applicationFolderIn(const std::string& base, const char* fallbackKind) {
    if (!base.empty()) {
        const std::string folder = base + kApplicationFolder + "/";
        // Caches and saved data may hold the player's own things: private.
        if (makeDirectories(folder, 0700)) {
            return folder;
        }
    }
    return temporaryFallback(fallbackKind);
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

std::string userCacheDirectory() { return applicationFolderIn(xdgDirectory("XDG_CACHE_HOME", ".cache/"), "cache"); }

std::string userDataDirectory() { return applicationFolderIn(xdgDirectory("XDG_DATA_HOME", ".local/share/"), "data"); }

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
