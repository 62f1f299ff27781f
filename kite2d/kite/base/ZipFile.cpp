/*
 * Opens a zip archive from disk or from a private memory copy, walks its directory to index entry
 * names with their positions and sizes, and serves later lookups from that index. Both getFileData
 * forms go through readEntry, which does the limit, length and checksum tests and asks its
 * caller's callback for the storage. Indexing, reading and listing names share minizip's single
 * cursor, so a read or setFilter between two getNextFilename calls changes which name comes next.
 */
#include "kite/base/ZipFile.h"

#include "kite/base/Data.h"
#include "kite/base/ZipMemoryArchive.h"
#include "kite/base/ZipUtils.h"
#include "kite/platform/FileUtils.h"
#include "log/QVLog.h"

#include <minizip/unzip.h>

#include <cstdlib>
#include <new>
#include <unordered_map>

namespace kite2d {

namespace {

struct ZipEntryInfo {
    unz64_file_pos pos;
    uint64_t uncompressed_size;
};

// The current entry's info and its whole name (zip names run to 65535 bytes,
// so a fixed buffer would cut long names and index them wrongly).
int getCurrentFileInfo(unzFile zip, std::string* filename, unz_file_info64* info) {
    // The first call passes no buffers and only learns the name's length; the second fetches the
    // name. A name of 7 bytes gets 8, as minizip adds the terminating zero only when there is
    // room, and the final resize drops it again.
    int err = unzGetCurrentFileInfo64(zip, info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (err != UNZ_OK) {
        filename->clear();
        return err;
    }
    filename->assign(static_cast<size_t>(info->size_filename) + 1, '\0');
    err = unzGetCurrentFileInfo64(zip, info, &(*filename)[0], static_cast<uLong>(filename->size()), nullptr, 0, nullptr,
                                  0);
    if (err != UNZ_OK) {
        filename->clear();
        return err;
    }
    filename->resize(static_cast<size_t>(info->size_filename));
    return UNZ_OK;
}

} // namespace

struct ZipFilePrivate {
    unzFile zipFile = nullptr;
    // Owned copy of an archive opened from memory; minizip reads it until unzClose.
    Data memory;
    std::unordered_map<std::string, ZipEntryInfo> fileList;
};

ZipFile::ZipFile() : _data(new ZipFilePrivate) {}

ZipFile::ZipFile(const std::string& zipFile, const std::string& filter) : _data(new ZipFilePrivate) {
    FileUtils* files = FileUtils::getInstance();
    if (files != nullptr) {
        _data->zipFile = unzOpen64(files->getSuitableFOpen(zipFile).c_str());
    }
    // A failed open leaves zipFile null; setFilter then returns false and the index stays empty.
    setFilter(filter);
}

ZipFile::~ZipFile() {
    // Closing comes before the delete because minizip may be reading from memory, which dies with
    // _data.
    if (_data->zipFile != nullptr) {
        unzClose(_data->zipFile);
    }
    delete _data;
}

ZipFile* ZipFile::createWithBuffer(const void* buffer, unsigned long size) {
    auto* zip = new (std::nothrow) ZipFile();
    if (zip != nullptr && zip->initWithBuffer(buffer, size)) {
        return zip;
    }
    delete zip;
    return nullptr;
}

bool ZipFile::initWithBuffer(const void* buffer, unsigned long size) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    // Copied first so that the caller may release its bytes as soon as this returns.
    _data->memory.copy(static_cast<const unsigned char*>(buffer), static_cast<ssize_t>(size));
    if (_data->memory.isNull()) {
        return false;
    }
    _data->zipFile = unzOpenBuffer(_data->memory.getBytes(), size);
    if (_data->zipFile == nullptr) {
        return false;
    }
    setFilter(std::string());
    return true;
}

bool ZipFile::setFilter(const std::string& filter) {
    if (_data->zipFile == nullptr) {
        return false;
    }
    _data->fileList.clear();
    std::string name;
    unz_file_info64 info;
    // An entry whose info cannot be read ends the walk, keeping what was indexed so far; one
    // without a position is skipped. Both cases still return true.
    for (int err = unzGoToFirstFile(_data->zipFile); err == UNZ_OK; err = unzGoToNextFile(_data->zipFile)) {
        if (getCurrentFileInfo(_data->zipFile, &name, &info) != UNZ_OK) {
            break;
        }
        unz64_file_pos pos;
        if (unzGetFilePos64(_data->zipFile, &pos) != UNZ_OK) {
            continue;
        }
        // Prefix test: with filter "res/" the name "res/a.png" is kept and "src/res/a.png" is not.
        // A name shorter than the filter compares unequal.
        if (filter.empty() || name.compare(0, filter.size(), filter) == 0) {
            // A later entry of the same name replaces the earlier one.
            _data->fileList[name] = ZipEntryInfo{pos, info.uncompressed_size};
        }
    }
    return true;
}

bool ZipFile::fileExists(const std::string& fileName) const {
    return _data->fileList.find(fileName) != _data->fileList.end();
}

// Reads the whole entry into the storage `place(length)` hands out (null when
// it has none), checking the byte count and, through unzCloseCurrentFile,
// the CRC-32. Caller holds the archive open.
template <typename Place>
static bool readEntry(ZipFilePrivate* data, const std::string& fileName, size_t* length, Place place) {
    if (fileName.empty() || data->zipFile == nullptr) {
        return false;
    }
    const auto it = data->fileList.find(fileName);
    if (it == data->fileList.end()) {
        return false;
    }
    ZipEntryInfo entry = it->second;
    // Tested before place runs, so an archive claiming a huge size causes no allocation. It also
    // keeps the later casts to unsigned and int within range.
    if (entry.uncompressed_size > static_cast<uint64_t>(ZipUtils::kMaxInflatedLength)) {
        QVLogLine(WARNING, "ZipFile: entry \"%s\" of %llu bytes refused (limit %zd)", fileName.c_str(),
                  static_cast<unsigned long long>(entry.uncompressed_size), ZipUtils::kMaxInflatedLength);
        return false;
    }
    if (unzGoToFilePos64(data->zipFile, &entry.pos) != UNZ_OK || unzOpenCurrentFile(data->zipFile) != UNZ_OK) {
        return false;
    }
    *length = static_cast<size_t>(entry.uncompressed_size);
    unsigned char* target = place(*length);
    // The entry is already open here, so it has to be closed before giving up.
    if (target == nullptr) {
        unzCloseCurrentFile(data->zipFile);
        return false;
    }
    const int read = *length > 0 ? unzReadCurrentFile(data->zipFile, target, static_cast<unsigned>(*length)) : 0;
    // Closing checks the CRC-32 once the recorded size has been read.
    const int closed = unzCloseCurrentFile(data->zipFile);
    if (read < 0 || static_cast<size_t>(read) != *length || closed != UNZ_OK) {
        QVLogLine(WARNING, "ZipFile: entry \"%s\" is damaged (read %d of %zu bytes, close %d)", fileName.c_str(), read,
                  *length, closed);
        return false;
    }
    return true;
}

unsigned char* ZipFile::getFileData(const std::string& fileName, ssize_t* size) {
    if (size != nullptr) {
        *size = 0;
    }
    unsigned char* buffer = nullptr;
    size_t length = 0;
    const bool ok = readEntry(_data, fileName, &length, [&buffer](size_t n) {
        // One byte is requested for an empty entry, since malloc(0) may return null and readEntry
        // takes null as failure.
        buffer = static_cast<unsigned char*>(std::malloc(n > 0 ? n : 1));
        return buffer;
    });
    // Covers a read that failed after the allocation; with no allocation, buffer is still null and
    // free does nothing.
    if (!ok) {
        std::free(buffer);
        return nullptr;
    }
    if (size != nullptr) {
        *size = static_cast<ssize_t>(length);
    }
    return buffer;
}

bool ZipFile::getFileData(const std::string& fileName, ResizableBuffer* buffer) {
    if (buffer == nullptr) {
        return false;
    }
    // Set once the callback runs, so a failure before it, such as an unknown name, leaves the
    // caller's old contents alone.
    bool touched = false;
    // Any non-null pointer does for an empty entry: nothing is written to it.
    static unsigned char emptyTarget;
    size_t length = 0;
    const bool ok = readEntry(_data, fileName, &length, [&](size_t n) -> unsigned char* {
        touched = true;
        buffer->resize(n);
        // A size other than n after the resize counts as failed storage.
        if (buffer->size() != n) {
            return nullptr;
        }
        return n > 0 ? static_cast<unsigned char*>(buffer->buffer()) : &emptyTarget;
    });
    if (!ok && touched) {
        buffer->resize(0);
    }
    return ok;
}

std::string ZipFile::getFirstFilename() {
    if (_data->zipFile == nullptr || unzGoToFirstFile(_data->zipFile) != UNZ_OK) {
        return std::string();
    }
    std::string name;
    unz_file_info64 info;
    // On failure getCurrentFileInfo clears name, so the result is the empty string.
    getCurrentFileInfo(_data->zipFile, &name, &info);
    return name;
}

std::string ZipFile::getNextFilename() {
    if (_data->zipFile == nullptr || unzGoToNextFile(_data->zipFile) != UNZ_OK) {
        return std::string();
    }
    std::string name;
    unz_file_info64 info;
    getCurrentFileInfo(_data->zipFile, &name, &info);
    return name;
}

} // namespace kite2d
