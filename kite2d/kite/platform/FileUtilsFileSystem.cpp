// Reading whole files, writing them, zip entries, existence and size queries,
// directory listings and file-system changes. Kite thread for relative names;
// any thread for absolute paths (the asynchronous forms' workers).
#include "kite/platform/FileUtils.h"

#include "kite/base/ZipUtils.h"
#include "kite/platform/AtomicFileWrite.h"
#include "log/QVLog.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

namespace kite2d {
namespace {

// Longest path and entry name a listing builds (PATH_MAX and NAME_MAX + 1).
constexpr size_t kMaxListedPath = 4096;
constexpr size_t kMaxEntryName = 256;

// The directory path with its trailing separators removed, or "" when the
// path cannot be listed; entry paths are this plus "/" plus the name.
bool listingBase(const std::string& dirPath, std::string* base) {
    // The limit tests the path as given, before trimming, and leaves room for the terminating
    // null: 4095 characters pass, 4096 do not.
    if (dirPath.empty() || dirPath.size() >= kMaxListedPath) {
        return false;
    }
    *base = dirPath;
    // "/data//" becomes "/data", and "/" becomes "" with a true result, so a root entry is built
    // as "/name" rather than "//name". An empty base is therefore valid, and only the return value
    // tells whether the path can be listed.
    while (!base->empty() && (base->back() == '/' || base->back() == '\\')) {
        base->pop_back();
    }
    return true;
}

// Walks one directory. A name too long, a path too long or an entry that
// cannot be stat'ed (a dangling link, a file removed meanwhile) is skipped:
// one bad entry must not hide the rest of the folder.
template <typename Visit> void walkDirectory(const std::string& dirPath, Visit&& visit) {
    // The visitor gets the bare name, the joined path (its own to move from) and whether the entry
    // is a directory. The name points into the dirent, so it holds only until the next readdir on
    // this handle. "." and ".." are passed on like other entries; a visitor that must not see them
    // filters them itself.
    std::string base;
    if (!listingBase(dirPath, &base)) {
        return;
    }
    DIR* dir = opendir(dirPath.c_str());
    if (dir == nullptr) {
        return;
    }
    while (dirent* entry = readdir(dir)) {
        const size_t nameLength = std::strlen(entry->d_name);
        // The 1 is for the joining slash. With a base of 4000 characters, a name of 94 gives 4095
        // and is kept, while one of 95 gives 4096 and is skipped.
        if (nameLength >= kMaxEntryName || base.size() + 1 + nameLength >= kMaxListedPath) {
            continue;
        }
        std::string path = base + "/" + entry->d_name;
        struct stat entryStat;
        // stat follows links, so a link to a directory is reported as a directory. A visitor that
        // must tell the two apart needs its own lstat.
        if (stat(path.c_str(), &entryStat) != 0) {
            continue;
        }
        visit(entry->d_name, std::move(path), S_ISDIR(entryStat.st_mode));
    }
    closedir(dir);
}

} // namespace

// A failed growth is swallowed and leaves the string as it was. The caller learns of it by
// comparing size() with what it asked for, as getContents does.
void ResizableBufferAdapter<std::string>::resize(size_t n) {
    try {
        _string->resize(n);
    } catch (const std::length_error&) {
    } catch (const std::bad_alloc&) {}
}

void* ResizableBufferAdapter<std::string>::buffer() const { return _string->empty() ? nullptr : &_string->front(); }

// Like the string form, this reports failure only through an unchanged size. The upper limit
// exists because Data keeps its length as a signed ssize_t.
void ResizableBufferAdapter<Data>::resize(size_t n) {
    const size_t size = static_cast<size_t>(_data->getSize());
    if (n == size || n > static_cast<size_t>(SSIZE_MAX)) {
        return;
    }
    if (n < size) {
        // Shrinking changes only the recorded length; the block stays where it is and is not
        // reallocated.
        _data->fastSet(_data->getBytes(), static_cast<ssize_t>(n));
        return;
    }
    // On failure realloc leaves the old block valid and still owned by the Data, so returning
    // early loses nothing. On success the old pointer may be dead, so the new one has to be stored
    // at once.
    auto* bytes = static_cast<unsigned char*>(std::realloc(_data->getBytes(), n));
    if (bytes == nullptr) {
        return;
    }
    _data->fastSet(bytes, static_cast<ssize_t>(n));
}

// NotFound and OpenFailed leave the buffer untouched, so old contents survive them. After a short
// read the buffer holds the bytes that did arrive: 60 of 100 gives a size of 60 and ReadFailed.
// Callers that need whole files must check the status.
FileUtils::ContentsStatus FileUtils::getContents(const std::string& filename, ResizableBuffer* buffer) {
    if (filename.empty()) {
        return ContentsStatus::NotFound;
    }
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return ContentsStatus::NotFound;
    }
    if (buffer == nullptr) {
        return ContentsStatus::ReadFailed;
    }
    FILE* file = std::fopen(getSuitableFOpen(fullPath).c_str(), "rbe");
    if (file == nullptr) {
        return ContentsStatus::OpenFailed;
    }
    struct stat fileStat;
    // The size is asked of the open handle, not the path, so it belongs to the file being read
    // even if the name is replaced meanwhile.
    if (fstat(fileno(file), &fileStat) != 0 || fileStat.st_size < 0 ||
        static_cast<unsigned long long>(fileStat.st_size) > static_cast<unsigned long long>(SSIZE_MAX)) {
        std::fclose(file);
        return ContentsStatus::ReadFailed;
    }
    const size_t size = static_cast<size_t>(fileStat.st_size);
    buffer->resize(size);
    // A buffer that would not grow gets nothing rather than an overrun.
    if (buffer->size() != size || (size > 0 && buffer->buffer() == nullptr)) {
        std::fclose(file);
        buffer->resize(0);
        return ContentsStatus::ReadFailed;
    }
    const size_t readSize = size > 0 ? std::fread(buffer->buffer(), 1, size, file) : 0;
    std::fclose(file);
    if (readSize < size) {
        buffer->resize(readSize);
        return ContentsStatus::ReadFailed;
    }
    return ContentsStatus::Success;
}

// The status is dropped: a missing file and an empty one both give "", and a short read gives the
// part that was read.
std::string FileUtils::getStringFromFile(const std::string& filename) {
    std::string contents;
    ResizableBufferAdapter<std::string> buffer(&contents);
    getContents(filename, &buffer);
    return contents;
}

Data FileUtils::getDataFromFile(const std::string& filename) {
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    getContents(filename, &buffer);
    return data;
}

// Unlike getDataFromFile, this hands out bytes only on full success; a partial read is freed with
// the local Data, and the size is reported as 0. The returned block becomes the caller's. The mode
// argument is ignored.
unsigned char* FileUtils::getFileData(const std::string& filename, const char*, ssize_t* size) {
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    ssize_t taken = 0;
    unsigned char* bytes = nullptr;
    if (getContents(filename, &buffer) == ContentsStatus::Success) {
        bytes = data.takeBuffer(&taken);
    }
    if (size != nullptr) {
        *size = taken;
    }
    return bytes;
}

// The archive path is opened as given, without a search. The size is zeroed first so that each
// failure return leaves null and 0 together. The result comes from malloc and is the caller's to
// free.
unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size) {
    if (size != nullptr) {
        *size = 0;
    }
    if (zipFilePath.empty()) {
        return nullptr;
    }
    unzFile zip = unzOpen64(getSuitableFOpen(zipFilePath).c_str());
    if (zip == nullptr) {
        return nullptr;
    }
    char entryName[260];
    unz_file_info64 info{};
    // The 1 asks minizip for a case-sensitive match of the entry name.
    if (unzLocateFile(zip, filename.c_str(), 1) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, entryName, sizeof(entryName), nullptr, 0, nullptr, 0) != UNZ_OK) {
        unzClose(zip);
        return nullptr;
    }
    // The recorded size is the archive's word, not a fact: cap what we
    // allocate for it, and insist below that exactly that much comes out.
    if (info.uncompressed_size > static_cast<ZPOS64_T>(ZipUtils::kMaxInflatedLength)) {
        QVLogLine(WARNING, "FileUtils: zip entry \"%s\" of %llu bytes in \"%s\" refused (limit %zd)", filename.c_str(),
                  static_cast<unsigned long long>(info.uncompressed_size), zipFilePath.c_str(),
                  ZipUtils::kMaxInflatedLength);
        unzClose(zip);
        return nullptr;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        unzClose(zip);
        return nullptr;
    }
    const size_t expected = static_cast<size_t>(info.uncompressed_size);
    // An empty entry still gets a buffer, so null always means failure.
    auto* bytes = static_cast<unsigned char*>(std::malloc(expected > 0 ? expected : 1));
    size_t total = 0;
    int readResult = 0;
    if (bytes != nullptr) {
        // One call may return fewer bytes than asked, hence the loop. A result of 0 is the end of
        // the entry and a negative one an error; both stop it with total below expected.
        while (total < expected) {
            readResult = unzReadCurrentFile(zip, bytes + total, static_cast<unsigned>(expected - total));
            if (readResult <= 0) {
                break;
            }
            total += static_cast<size_t>(readResult);
        }
        if (total == expected && readResult >= 0) {
            // Data beyond the recorded size means the header lied.
            unsigned char probe;
            readResult = unzReadCurrentFile(zip, &probe, 1);
        }
    }
    // After a whole read, closing checks the CRC.
    const int closeResult = unzCloseCurrentFile(zip);
    unzClose(zip);
    if (bytes == nullptr) {
        return nullptr;
    }
    // Three separate checks: an entry recorded as 100 bytes that ends at 80 fails on total, one
    // that goes on past 100 fails because the probe returns 1, and one with wrong contents of the
    // right length fails at close.
    if (total != expected || readResult != 0 || closeResult != UNZ_OK) {
        QVLogLine(WARNING,
                  "FileUtils: zip entry \"%s\" in \"%s\" is damaged (read %zu of %zu bytes, read %d, close %d)",
                  filename.c_str(), zipFilePath.c_str(), total, expected, readResult, closeResult);
        std::free(bytes);
        return nullptr;
    }
    if (size != nullptr) {
        *size = static_cast<ssize_t>(expected);
    }
    return bytes;
}

// The path is returned unchanged. Reads, zip opening and atomic writes in this file pass through
// here, but stat, opendir, mkdir, remove and rename take their paths directly.
std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const { return filenameUtf8; }

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath) {
    // The string's bytes are lent to a Data for the call and taken back, so
    // the Data never frees them.
    Data data;
    data.fastSet(reinterpret_cast<unsigned char*>(const_cast<char*>(dataStr.data())),
                 static_cast<ssize_t>(dataStr.size()));
    const bool written = writeDataToFile(data, fullPath);
    data.fastSet(nullptr, 0);
    return written;
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
    if (fullPath.empty()) {
        return false;
    }
    return writeFileAtomically(getSuitableFOpen(fullPath), data.getBytes(), static_cast<size_t>(data.getSize()));
}

// An absolute path is checked directly. For a relative one, being found by the search is itself
// the answer.
bool FileUtils::isFileExist(const std::string& filename) const {
    if (isAbsolutePath(filename)) {
        return isFileExistInternal(filename);
    }
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const {
    struct stat dirStat;
    return !dirPath.empty() && stat(dirPath.c_str(), &dirStat) == 0 && S_ISDIR(dirStat.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (isAbsolutePath(dirPath)) {
        return isDirectoryExistInternal(dirPath);
    }
    return !resolveDirectory(dirPath).empty();
}

// Search paths are the outer loop, so an earlier search path wins with any of its resolutions over
// a later one. With search path "res/" and resolution "hd/", "maps/" is tried as "res/maps/hd/". A
// hit is written to _fullPathCache even though the method is const, so relative names must stay on
// the thread that owns the cache.
std::string FileUtils::resolveDirectory(const std::string& dirPath) const {
    auto cached = _fullPathCache.find(dirPath);
    if (cached != _fullPathCache.end()) {
        // The entry is checked on disk again, since the directory may have gone since it was
        // cached.
        return isDirectoryExistInternal(cached->second) ? cached->second : std::string();
    }
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string candidate = fullPathForFilename(searchPath + dirPath + resolution);
            if (!candidate.empty() && isDirectoryExistInternal(candidate)) {
                _fullPathCache.emplace(dirPath, candidate);
                return candidate;
            }
        }
    }
    return std::string();
}

// A relative name that the search cannot find gives 0, the same as an empty file; a path that
// cannot be stat'ed gives -1.
long FileUtils::getFileSize(const std::string& filepath) {
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = fullPathForFilename(filepath);
        if (fullPath.empty()) {
            return 0;
        }
    }
    struct stat fileStat;
    if (stat(fullPath.c_str(), &fileStat) != 0) {
        return -1;
    }
    return static_cast<long>(fileStat.st_size);
}

// Directories are marked by a trailing slash, and the order is whatever readdir yields, unsorted.
// An unresolved or non-directory path gives an empty list.
std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) const {
    std::vector<std::string> files;
    const std::string fullPath = fullPathForFilename(dirPath);
    if (!isDirectoryExist(fullPath)) {
        return files;
    }
    walkDirectory(fullPath, [&files](const char*, std::string path, bool isDirectory) {
        if (isDirectory) {
            path += '/';
        }
        files.push_back(std::move(path));
    });
    return files;
}

// Results are appended and the vector is never cleared, which lets the recursive calls share it. A
// directory comes before its contents.
void FileUtils::listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const {
    if (files == nullptr) {
        return;
    }
    const std::string fullPath = fullPathForFilename(dirPath);
    if (!isDirectoryExist(fullPath)) {
        return;
    }
    walkDirectory(fullPath, [this, files](const char* name, std::string path, bool isDirectory) {
        // Besides hiding dot files, this keeps "." and ".." out of the recursion, which would
        // otherwise never end.
        if (name[0] == '.') {
            return;
        }
        if (!isDirectory) {
            files->push_back(std::move(path));
            return;
        }
        // A link to a directory is listed but not walked: a link to an
        // ancestor would otherwise be walked without end.
        struct stat linkStat;
        // This must run before the slash is appended: with a trailing slash lstat would follow the
        // link and report the directory behind it.
        const bool isLink = lstat(path.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode);
        path += '/';
        files->push_back(path);
        if (!isLink) {
            listFilesRecursively(path, files);
        }
    });
}

// Missing parents are created too, from the outermost in. A failure part way returns false and
// leaves the directories already made in place.
bool FileUtils::createDirectory(const std::string& dirPath) {
    if (isDirectoryExist(dirPath)) {
        return true;
    }
    // Every prefix that ends at a separator, each keeping it ("/", "a/",
    // "a/b/"), then the whole path.
    std::vector<std::string> prefixes;
    for (size_t i = 0; i < dirPath.size(); ++i) {
        if (dirPath[i] == '/' || dirPath[i] == '\\') {
            prefixes.push_back(dirPath.substr(0, i + 1));
        }
    }
    // "a/b" yields only "a/" from the loop, so the whole path is added; "a/b/" is already its own
    // last prefix and is not added twice.
    if (prefixes.empty() || prefixes.back().size() != dirPath.size()) {
        prefixes.push_back(dirPath);
    }
    for (const auto& prefix : prefixes) {
        DIR* dir = opendir(prefix.c_str());
        if (dir != nullptr) {
            closedir(dir);
            continue;
        }
        // EEXIST is accepted because opendir also fails on a directory that exists but cannot be
        // read, and because another thread or process may create it between the two calls.
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string&) { return false; }

// The path is used as given, with no search. On POSIX, remove also deletes an empty directory.
bool FileUtils::removeFile(const std::string& filepath) { return std::remove(filepath.c_str()) == 0; }

// "save" and "save/" both give "save/" plus the name. An empty path adds no slash, so the names
// stay relative to the current directory instead of moving to the root.
bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name) {
    std::string directory = path;
    if (!directory.empty() && directory.back() != '/') {
        directory += '/';
    }
    return renameFile(directory + oldname, directory + name);
}

// On POSIX an existing file at the new path is replaced, and a move to another file system fails.
bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) {
    return std::rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

} // namespace kite2d
