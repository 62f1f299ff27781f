// The instance and name resolution: search paths, resolution directories,
// the filename lookup dictionary and the full-path cache. Kite thread,
// except getInstance/destroyInstance/setDelegate.
#include "kite/platform/FileUtils.h"

#include "kite/platform/FileUtilsInstance.h"

#include <algorithm>
#include <cctype>

namespace kite2d {

std::atomic<FileUtils*> FileUtils::s_sharedFileUtils{nullptr};

namespace {

// Kept outside the object, so the setting survives setDelegate() replacing the instance.
std::atomic<bool> s_popupNotify{true};

// An empty path stays empty: a slash would turn "no prefix" into the file-system root.
void appendSlashIfMissing(std::string& path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
}

} // namespace

// A function-local static is built on first use. The mutex is recursive, so a file-worker
// operation that holds it and calls getInstance() does not block itself.
std::recursive_mutex& FileUtilsInstance::lock() {
    static std::recursive_mutex mutex;
    return mutex;
}

FileUtils* FileUtils::getInstance() {
    // The common case takes no lock. The acquire load pairs with the release store below, so a
    // thread that sees the pointer also sees the finished init().
    FileUtils* instance = s_sharedFileUtils.load(std::memory_order_acquire);
    if (instance != nullptr) {
        return instance;
    }
    std::lock_guard<std::recursive_mutex> guard(FileUtilsInstance::lock());
    // Checked again, since another thread may have made the instance while this one waited.
    // Relaxed is enough because the writes here and in setDelegate() happen under the lock.
    instance = s_sharedFileUtils.load(std::memory_order_relaxed);
    if (instance == nullptr) {
        instance = newPlatformInstance();
        // A failed init() stores null, so the next call tries again from scratch.
        if (instance != nullptr && !instance->init()) {
            delete instance;
            instance = nullptr;
        }
        s_sharedFileUtils.store(instance, std::memory_order_release);
    }
    return instance;
}

void FileUtils::destroyInstance() { setDelegate(nullptr); }

void FileUtils::setDelegate(FileUtils* delegate) {
    // Waits for an asynchronous operation running on the old instance.
    std::lock_guard<std::recursive_mutex> guard(FileUtilsInstance::lock());
    // Exchanged before the delete, so getInstance() stops handing out the old object first.
    // Pointers that callers kept from earlier calls dangle afterwards.
    FileUtils* old = s_sharedFileUtils.exchange(delegate, std::memory_order_acq_rel);
    delete old;
}

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

// Both lists need at least one entry, or the nested loops in fullPathForFilename() would try no
// candidate. The root is copied as it stands now, so a subclass that assigns it directly must do
// so before calling this.
bool FileUtils::init() {
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.emplace_back();
    return true;
}

// A cached hit is not checked against the disk again, so this is needed once a cached file has
// moved or a better match has appeared.
void FileUtils::purgeCachedEntries() { _fullPathCache.clear(); }

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return std::string();
    }
    if (isAbsolutePath(filename)) {
        return filename;
    }
    // Keyed by the caller's name, before renaming, so whatever changes the dictionary must clear
    // the cache.
    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) {
        return cached->second;
    }
    const std::string newFilename = getNewFilename(filename);
    // With search paths A/, B/ and resolutions hd/, "" the order is A/hd/, A/, B/hd/, B/: an
    // earlier search path beats an earlier resolution found only in a later path.
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    return std::string();
}

// One lookup, not a chain: with a to b and b to c in the dictionary, a gives b.
std::string FileUtils::getNewFilename(const std::string& filename) const {
    auto it = _filenameLookupDict.find(filename);
    if (it == _filenameLookupDict.end()) {
        return filename;
    }
    return it->second.asString();
}

std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const {
    std::string file = filename;
    std::string filePath;
    // For "ui/btn.png", resolution "hd/" and search path "/res/", the directory becomes
    // "/res/ui/hd/" and the file "btn.png": the resolution folder sits below the name's own
    // directory.
    const size_t slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        filePath = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    const std::string directory = searchPath + filePath + resolutionDirectory;
    return getFullPathForDirectoryAndFilename(directory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const {
    std::string fullPath = directory;
    appendSlashIfMissing(fullPath);
    fullPath += filename;
    return isFileExistInternal(fullPath) ? fullPath : std::string();
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) {
    const size_t slash = relativeFile.find_last_of('/');
    const std::string directory = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return directory + getNewFilename(filename);
}

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

std::string FileUtils::getFileExtension(const std::string& filePath) const {
    const size_t slash = filePath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = filePath.find_last_of('.');
    // A dot in a directory name does not count: in "v1.2/readme" the last dot is at 2 and the name
    // starts at 5, so the result is empty.
    if (dot == std::string::npos || dot < nameStart) {
        return std::string();
    }
    std::string extension = filePath.substr(dot);
    // std::tolower is undefined for negative values other than EOF, so a plain char holding a
    // non-ASCII byte is cast first.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return extension;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    if (&searchPaths != &_originalSearchPaths) {
        _originalSearchPaths = searchPaths;
    }
    _fullPathCache.clear();
    _searchPathArray.clear();
    bool rootIncluded = false;
    for (const auto& path : _originalSearchPaths) {
        std::string fullPath = isAbsolutePath(path) ? path : _defaultResRootPath + path;
        if (!path.empty() && path.back() != '/') {
            fullPath += '/';
        }
        if (path == _defaultResRootPath) {
            rootIncluded = true;
        }
        _searchPathArray.push_back(std::move(fullPath));
    }
    if (!rootIncluded) {
        _searchPathArray.push_back(_defaultResRootPath);
    }
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string fullPath = isAbsolutePath(path) ? path : _defaultResRootPath + path;
    appendSlashIfMissing(fullPath);
    if (front) {
        // The path is recorded as given, without the prefix, so that a later root change can
        // rebuild the effective list from it.
        _originalSearchPaths.insert(_originalSearchPaths.begin(), path);
        _searchPathArray.insert(_searchPathArray.begin(), std::move(fullPath));
        return;
    }
    _originalSearchPaths.push_back(path);
    // Keeps the root as the last resort: with "/res/" as root and only entry, adding "img" gives
    // "/res/img/", "/res/".
    if (!_searchPathArray.empty() && _searchPathArray.back() == _defaultResRootPath) {
        _searchPathArray.insert(_searchPathArray.end() - 1, std::move(fullPath));
    } else {
        _searchPathArray.push_back(std::move(fullPath));
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return _searchPathArray; }

const std::vector<std::string>& FileUtils::getOriginalSearchPaths() const { return _originalSearchPaths; }

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    if (path == _defaultResRootPath) {
        return;
    }
    _fullPathCache.clear();
    _defaultResRootPath = path;
    appendSlashIfMissing(_defaultResRootPath);
    setSearchPaths(_originalSearchPaths);
}

const std::string& FileUtils::getDefaultResourceRootPath() const { return _defaultResRootPath; }

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    if (searchResolutionsOrder == _searchResolutionsOrderArray) {
        return;
    }
    // Copied first: the argument may be the stored list itself.
    const std::vector<std::string> given = searchResolutionsOrder;
    _fullPathCache.clear();
    _searchResolutionsOrderArray.clear();
    bool emptyIncluded = false;
    for (std::string resolution : given) {
        if (resolution.empty()) {
            emptyIncluded = true;
        }
        appendSlashIfMissing(resolution);
        _searchResolutionsOrderArray.push_back(std::move(resolution));
    }
    // Without an empty entry, files outside a resolution folder would not be found. A list of just
    // "hd" becomes "hd/", "".
    if (!emptyIncluded) {
        _searchResolutionsOrderArray.emplace_back();
    }
}

// Names already in the full-path cache keep their old path until it is cleared; the new directory
// affects only names resolved from now on.
void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    std::string resolution = order;
    appendSlashIfMissing(resolution);
    if (front) {
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), std::move(resolution));
    } else {
        _searchResolutionsOrderArray.push_back(std::move(resolution));
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const { return _searchResolutionsOrderArray; }

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    // Cached paths were found under the old renames and would hide the new ones.
    _fullPathCache.clear();
    if (&filenameLookupDict != &_filenameLookupDict) {
        _filenameLookupDict = filenameLookupDict;
    }
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return;
    }
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) {
        return;
    }
    // A failed check returns before anything is changed, and the type tests guard the asValueMap()
    // calls that follow them.
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) {
        return;
    }
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) {
        return;
    }
    // A version-1 file without a "filenames" dictionary is malformed: keep
    // the dictionary we have rather than dropping every rename.
    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) {
        return;
    }
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setPopupNotify(bool notify) { s_popupNotify.store(notify, std::memory_order_relaxed); }

bool FileUtils::isPopupNotify() const { return s_popupNotify.load(std::memory_order_relaxed); }

std::string FileUtils::getWritablePermanentPath() const { return getWritablePath(); }

// With this base form loadFilenameLookupDictionaryFromFile() gets an empty map and changes
// nothing, so renames from a file need a platform override.
ValueMap FileUtils::getValueMapFromFile(const std::string&) { return ValueMap(); }

ValueMap FileUtils::getValueMapFromData(const char*, int) { return ValueMap(); }

bool FileUtils::writeToFile(const ValueMap&, const std::string&) { return false; }

ValueVector FileUtils::getValueVectorFromFile(const std::string&) { return ValueVector(); }

// The base class leaves NONE values in place; removing them is up to an override.
void FileUtils::valueMapCompact(ValueMap&) {}

void FileUtils::valueVectorCompact(ValueVector&) {}

} // namespace kite2d
