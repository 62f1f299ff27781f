/*
 * Finds resources below one directory, removes directory trees, and stores value maps and lists as
 * XML property lists. Relative names go through normaliseInside(), so ".." cannot climb above the
 * resource directory; absolute paths are checked as given. The readers turn a failed parse or a
 * wrong root type into an empty container. The writers build the whole document in memory before
 * handing it to the file write.
 */
#include "kite/platform/linux/FileUtilsLinux.h"

#include "kite/base/Log.h"
#include "kite/platform/AtomicFileWrite.h"
#include "kite/platform/linux/PlatformPaths.h"
#include "kite/platform/linux/PropertyListXml.h"
#include "log/QVLog.h"

#include <climits>
#include <cstdio>
#include <ftw.h>
#include <sys/stat.h>

namespace kite2d {
namespace {

// Open directory handles nftw may keep while it walks.
constexpr int kRemoveWalkHandles = 64;

// True for directories as well as files. stat follows symbolic links, so a link whose target is
// gone counts as absent.
bool pathExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// Called by nftw for each entry. A non-zero result stops the walk, so one failure leaves the
// remaining entries in place while those already removed stay gone.
int removeEntry(const char* path, const struct stat*, int, FTW*) {
    if (std::remove(path) != 0) {
        log("Fail to remove: %s ", path);
        return 1;
    }
    return 0;
}

// `relative` with "." and empty components dropped and ".." applied; false
// when a ".." would climb above the start or nothing is left.
bool normaliseInside(const std::string& relative, std::string* normalised) {
    // "a//b/../c/." gives "a/c". "../x" fails because there is nothing to drop, and "a/.." fails
    // because nothing is left. On failure the output string is untouched.
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets the last component through; after a closing slash it is an empty one, which is
    // dropped. The loop ends once start is one past the size.
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos) {
            slash = relative.size();
        }
        const std::string part = relative.substr(start, slash - start);
        if (part == "..") {
            if (parts.empty()) {
                return false;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    if (parts.empty()) {
        return false;
    }
    normalised->clear();
    for (const auto& part : parts) {
        if (!normalised->empty()) {
            *normalised += '/';
        }
        *normalised += part;
    }
    return true;
}

} // namespace

FileUtils* FileUtils::newPlatformInstance() { return new FileUtilsLinux(); }

FileUtilsLinux::FileUtilsLinux() : _resourceDirectory(platformpaths::defaultResourceDirectory()) {}

FileUtilsLinux::~FileUtilsLinux() = default;

// Paths are made by plain joining, so the directory must end in a slash. An empty one stays empty,
// and pathForResource() then finds nothing.
void FileUtilsLinux::setResourceDirectory(const std::string& directory) {
    _resourceDirectory = directory;
    if (!_resourceDirectory.empty() && _resourceDirectory.back() != '/') {
        _resourceDirectory += '/';
    }
    purgeCachedEntries();
}

std::string FileUtilsLinux::getWritablePath() const { return platformpaths::userCacheDirectory(); }

std::string FileUtilsLinux::getWritablePermanentPath() const { return platformpaths::userDataDirectory(); }

std::string FileUtilsLinux::pathForResource(const std::string& filename, const std::string& directory) const {
    if (_resourceDirectory.empty() || filename.empty()) {
        return std::string();
    }
    // Directory and name are joined before normalising, so ".." in the name may leave the
    // directory but not the resources: "img/" with "../a.png" becomes "a.png".
    std::string relative = directory;
    if (!relative.empty() && relative.back() != '/') {
        relative += '/';
    }
    relative += filename;
    std::string inside;
    if (!normaliseInside(relative, &inside)) {
        return std::string();
    }
    std::string path = _resourceDirectory + inside;
    return pathExists(path) ? path : std::string();
}

std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
    // An absolute directory skips normalising and must bring its own closing slash, as none is
    // added.
    if (!directory.empty() && directory[0] == '/') {
        std::string path = directory + filename;
        return pathExists(path) ? path : std::string();
    }
    return pathForResource(filename, directory);
}

bool FileUtilsLinux::isFileExistInternal(const std::string& filename) const {
    if (filename.empty()) {
        return false;
    }
    if (filename[0] == '/') {
        return pathExists(filename);
    }
    // Split after the last slash, so "ui/a.png" is looked up as "a.png" in "ui/".
    const size_t slash = filename.find_last_of('/');
    if (slash == std::string::npos) {
        return !pathForResource(filename, std::string()).empty();
    }
    return !pathForResource(filename.substr(slash + 1), filename.substr(0, slash + 1)).empty();
}

bool FileUtilsLinux::createDirectory(const std::string& dirPath) {
    if (isDirectoryExist(dirPath)) {
        return true;
    }
    return platformpaths::makeDirectories(dirPath, 0777);
}

bool FileUtilsLinux::removeDirectory(const std::string& dirPath) {
    if (dirPath.empty()) {
        return false;
    }
    // FTW_DEPTH visits the contents before their directory, which must be empty to be removed.
    // FTW_PHYS does not follow symbolic links: the link goes, its target stays. A missing path
    // makes nftw fail, so the result is false.
    return nftw(dirPath.c_str(), removeEntry, kRemoveWalkHandles, FTW_DEPTH | FTW_PHYS) == 0;
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename) {
    const Data data = getDataFromFile(filename);
    // The size is passed on as an int, so larger data is rejected before the cast.
    if (data.getSize() > INT_MAX) {
        return ValueMap();
    }
    return getValueMapFromData(reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()));
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* filedata, int filesize) {
    Value root;
    // The size is tested before its cast to size_t, where a negative value would become a huge
    // length.
    if (filedata == nullptr || filesize <= 0 || !plist::parseXml(filedata, static_cast<size_t>(filesize), &root) ||
        root.getType() != Value::Type::MAP) {
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename) {
    // An unresolved name ends here, before any read.
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return ValueVector();
    }
    const Data data = getDataFromFile(fullPath);
    Value root;
    if (data.isNull() ||
        !plist::parseXml(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()), &root) ||
        root.getType() != Value::Type::VECTOR) {
        return ValueVector();
    }
    return std::move(root.asValueVector());
}

bool FileUtilsLinux::writeToFile(const ValueMap& dict, const std::string& fullPath) {
    return writeValueMapToFile(dict, fullPath);
}

// Removes NONE entries at every depth, changing the caller's map in place. Nested containers that
// end up empty are kept.
void FileUtilsLinux::valueMapCompact(ValueMap& valueMap) {
    for (auto it = valueMap.begin(); it != valueMap.end();) {
        Value& value = it->second;
        if (value.getType() == Value::Type::NONE) {
            // erase() returns the next entry, so the increment at the end must be skipped.
            it = valueMap.erase(it);
            continue;
        }
        if (value.getType() == Value::Type::MAP) {
            valueMapCompact(value.asValueMap());
        } else if (value.getType() == Value::Type::VECTOR) {
            valueVectorCompact(value.asValueVector());
        }
        ++it;
    }
}

// Later elements move up when one is removed: [NONE, 1, NONE, 2] becomes [1, 2], so indexes taken
// earlier no longer fit.
void FileUtilsLinux::valueVectorCompact(ValueVector& valueVector) {
    for (auto it = valueVector.begin(); it != valueVector.end();) {
        if (it->getType() == Value::Type::NONE) {
            it = valueVector.erase(it);
            continue;
        }
        if (it->getType() == Value::Type::MAP) {
            valueMapCompact(it->asValueMap());
        } else if (it->getType() == Value::Type::VECTOR) {
            valueVectorCompact(it->asValueVector());
        }
        ++it;
    }
}

// The two property-list writers of the base class come with the platform's
// format.
bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) {
    // Compacts the caller's own map, as callers expect: NONE entries have no
    // stored form, and a map read back would not hold them either.
    valueMapCompact(const_cast<ValueMap&>(dict));
    // Built before the file is opened, so a value that cannot be stored leaves an existing file as
    // it was.
    std::string document;
    if (!plist::writeXml(dict, &document)) {
        QVLogLine(WARNING, "FileUtils: \"%s\" not written: the map holds a value a property list cannot store",
                  fullPath.c_str());
        return false;
    }
    return !fullPath.empty() && writeFileAtomically(getSuitableFOpen(fullPath), document.data(), document.size());
}

// Unlike the map writer, it does not compact first, so the caller's list stays unchanged and NONE
// entries reach writeXml().
bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) {
    std::string document;
    if (!plist::writeXml(vecData, &document)) {
        QVLogLine(WARNING, "FileUtils: \"%s\" not written: the list holds a value a property list cannot store",
                  fullPath.c_str());
        return false;
    }
    // An empty path gives false without any attempt to write.
    return !fullPath.empty() && writeFileAtomically(getSuitableFOpen(fullPath), document.data(), document.size());
}

} // namespace kite2d
