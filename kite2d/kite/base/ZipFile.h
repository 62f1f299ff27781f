#pragma once
// kite2d::ZipFile: reads entries out of a zip archive (a file or bytes in
// memory) through an index of entry names built once when the archive is
// opened, or again by setFilter.
//
// Every entry read is checked: the byte count must equal the size the
// archive records and the CRC-32 must match, and no entry larger than
// ZipUtils::kMaxInflatedLength is unpacked. Failures give null or false
// and are logged at WARNING. Names are matched exactly (case-sensitive).
//
// Threads: one thread at a time per ZipFile (minizip keeps a cursor).

#include <sys/types.h>

#include <string>

namespace kite2d {

class ResizableBuffer;
struct ZipFilePrivate;

class ZipFile {
public:
    // Opens the archive at `zipFile` (through FileUtils::getSuitableFOpen)
    // and indexes the entries whose names begin with `filter` (all when it is
    // empty). When the archive cannot be opened every query fails.
    explicit ZipFile(const std::string& zipFile, const std::string& filter = std::string());
    virtual ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // A new ZipFile over a copy of the archive in `buffer`, owned by the
    // caller (delete); null when the bytes hold no readable archive.
    static ZipFile* createWithBuffer(const void* buffer, unsigned long size);

    // Rebuilds the index with the entries whose names begin with `filter`.
    // False when no archive is open.
    bool setFilter(const std::string& filter);

    // Whether the name is in the index.
    bool fileExists(const std::string& fileName) const;

    // The whole entry in a malloc buffer the caller frees, with its length in
    // *size; null (and *size 0) on failure. An empty entry gives a buffer of
    // one byte and a size of 0.
    unsigned char* getFileData(const std::string& fileName, ssize_t* size);

    // Resizes the caller's buffer to the entry's size and reads the entry
    // into it; false (the buffer emptied when it was touched) on failure.
    bool getFileData(const std::string& fileName, ResizableBuffer* buffer);

    // Moves minizip's cursor to the first / next entry of the archive (all
    // entries, whatever the filter) and returns its name; the empty string
    // at the end or on error.
    std::string getFirstFilename();
    std::string getNextFilename();

private:
    ZipFile();
    bool initWithBuffer(const void* buffer, unsigned long size);

    ZipFilePrivate* _data;
};

} // namespace kite2d
