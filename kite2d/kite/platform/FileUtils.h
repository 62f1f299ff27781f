#pragma once
// kite2d::FileUtils: the engine's one file-system service. Loaders and the
// application turn short resource names ("fonts/arial.ttf") into full paths
// here and read, write, list and remove files through it.
//
// Name resolution: an absolute name ("/...") is used as it is. A relative one
// is first renamed by the filename lookup dictionary, then looked for in
// every search path (outer loop) and, inside each, every resolution
// directory (inner loop); the first hit is kept in the full-path cache under
// the name exactly as the caller gave it. Misses are not cached. The platform
// subclass decides where a relative directory lives (the resource folder,
// see linux/FileUtilsLinux.h) and answers the existence probes.
//
// Failures are results: the empty string, false, an empty Data or map, 0 or
// -1. Nothing throws.
//
// Threads: the search lists, the dictionary and the full-path cache belong to
// the kite thread and are not locked. Another thread may call the operations
// that take absolute paths (the asynchronous forms resolve names on the
// calling thread and hand their worker only absolute paths); a relative
// name must never be resolved off the kite thread. getInstance itself is
// safe from any thread.
//
// Asynchronous forms: the overloads that take a callback as their last
// argument run the synchronous operation on the async task pool's file
// worker (one thread, so operations run one at a time in the order they
// were asked for) and hand the result to the callback on the kite thread, in
// that same order, in a later frame. Arguments are copied into the task; a
// name that the synchronous form would resolve is resolved on the calling
// thread first, so the worker sees only absolute paths. Call them on the
// kite thread. An operation still queued when the pool shuts down (the
// Director's reset) never runs and its callback never comes.

#include "kite/base/Data.h"
#include "kite/base/Value.h"

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite2d {

// A growable byte buffer that getContents fills.
class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    // Makes the buffer n bytes long. A buffer that cannot grow stays as it
    // was (size() tells).
    virtual void resize(size_t n) = 0;
    // The first byte, or null.
    virtual void* buffer() const = 0;
    // The current length in bytes.
    virtual size_t size() const = 0;
};

template <typename T> class ResizableBufferAdapter;

// Fills a std::string (not owned). New characters are NUL.
template <> class ResizableBufferAdapter<std::string> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(std::string* string) : _string(string) {}
    void resize(size_t n) override;
    // Null when the string is empty.
    void* buffer() const override;
    size_t size() const override { return _string->size(); }

private:
    std::string* _string;
};

// Fills a Data (not owned). Growing reallocates with the system allocator;
// a failed reallocation leaves the Data as it was. Shrinking keeps the bytes
// and only lowers the size.
template <> class ResizableBufferAdapter<Data> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data* data) : _data(data) {}
    void resize(size_t n) override;
    void* buffer() const override { return _data->getBytes(); }
    size_t size() const override { return static_cast<size_t>(_data->getSize()); }

private:
    Data* _data;
};

class FileUtils {
public:
    // The result of getContents.
    enum class ContentsStatus : int {
        Success = 0, // the whole file is in the buffer
        NotFound = 1, // empty name, or the name does not resolve
        OpenFailed = 2, // the resolved path cannot be opened for reading
        ReadFailed = 3, // no size, a short read, or a buffer that would not grow
    };

    // The process-wide instance, made (platform subclass, then init) on first
    // use; null when init fails. Any thread; the kite thread is the one that
    // makes and destroys it in practice.
    static FileUtils* getInstance();
    // Deletes the instance; the next getInstance makes a fresh one. Waits
    // for an asynchronous operation that is using the instance right now.
    static void destroyInstance();
    // Deletes the current instance and installs `delegate` (owned from now
    // on; may be null) without calling its init.
    static void setDelegate(FileUtils* delegate);

    virtual ~FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // Empties the full-path cache and nothing else.
    virtual void purgeCachedEntries();

    // --- Reading. Names resolve through fullPathForFilename. ---

    // The whole file's bytes as they are (NULs kept); empty when the file is
    // missing or unreadable, the bytes read after a short read.
    virtual std::string getStringFromFile(const std::string& filename);
    // Asynchronous forms (see "Asynchronous forms" below): the name resolves
    // now, the read runs on the file worker, the callback gets the result on
    // the kite thread.
    virtual void getStringFromFile(const std::string& path, std::function<void(std::string)> callback);
    // The same as a Data.
    virtual Data getDataFromFile(const std::string& filename);
    virtual void getDataFromFile(const std::string& filename, std::function<void(Data)> callback);
    // Reads the whole file into `buffer` in one read; see ContentsStatus.
    virtual ContentsStatus getContents(const std::string& filename, ResizableBuffer* buffer);
    // The file's bytes in a buffer the caller frees with free, the length in
    // *size; null with *size 0 on any failure or for an empty file. The mode
    // is ignored: files are always read as bytes.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    // One entry of a zip archive (the archive path is not resolved) in a
    // buffer the caller frees with free, its length in *size; null with *size
    // 0 when the archive or entry is missing, larger than
    // ZipUtils::kMaxInflatedLength, or reads short or with a bad CRC.
    // Entry names match exactly.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);

    // --- Resolution. ---

    // The full path of a file, or "" when it cannot be found.
    virtual std::string fullPathForFilename(const std::string& filename) const;
    // Reads a property list {"metadata": {"version": 1}, "filenames": {...}}
    // and installs its "filenames" as the lookup dictionary. Anything else
    // (missing file, other version, no "filenames") changes nothing.
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    // Replaces the lookup dictionary (name callers use -> name on disk) and
    // empties the full-path cache.
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    // The directory part of relativeFile (through its last "/") followed by
    // the looked-up filename. No search, no existence check.
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

    // Resolution sub-directories tried inside each search path, in order;
    // each gets a trailing "/" and the empty one is appended when missing.
    // Passing the stored list back changes nothing.
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    // Adds one at the front or at the back (after the empty one). No
    // de-duplication, no cache purge.
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;

    // Replaces the search paths. Relative entries are prefixed with the
    // default resource root, and the root is appended as the last resort
    // unless one entry equals it. Empties the full-path cache.
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    // Adds one path at the front, or at the back but before the root when
    // the root is the last entry. Keeps the cache.
    void addSearchPath(const std::string& path, bool front = false);
    // The effective search paths (prefixed, each ending with "/" unless empty).
    virtual const std::vector<std::string>& getSearchPaths() const;
    // The search paths as they were given.
    virtual const std::vector<std::string>& getOriginalSearchPaths() const;
    // The full-path cache (file name -> full path), for diagnostics.
    const std::unordered_map<std::string, std::string>& getFullPathCache() const { return _fullPathCache; }

    // The prefix of relative search paths ("" at start; stored with a
    // trailing "/"). A change empties the cache and rebuilds the paths.
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const;

    // --- Writable places (platform). Both end with "/". ---
    virtual std::string getWritablePath() const = 0;
    virtual std::string getWritablePermanentPath() const;

    // A process-wide flag kept for callers; no lookup acts on it.
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // --- Property lists (platform; the base forms are empty). ---

    // The dictionary in a property-list file (the name resolves through the
    // search paths); empty when missing, unparsable or not a dictionary.
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    // The same from bytes in memory.
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    // Older name of writeValueMapToFile.
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);

    // --- Writing. Paths are used as they are, never resolved. Each write
    // goes to a temporary file beside the target, is checked, synced and
    // renamed over it: a failure leaves the old file untouched. ---

    // The string's bytes (its size counts, not a terminating NUL).
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    virtual void writeStringToFile(std::string dataStr, const std::string& fullPath,
                                   std::function<void(bool)> callback);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    virtual void writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback);
    // Erases NONE values from `dict` at every depth first, although it is
    // passed read-only (callers see them gone). False when the tree holds an
    // INT_KEY_MAP or a string that is not valid UTF-8.
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);
    // Compacts the worker's own copy; the caller's map keeps its NONE entries.
    virtual void writeValueMapToFile(ValueMap dict, const std::string& fullPath, std::function<void(bool)> callback);
    // Not compacted: a NONE element (or an INT_KEY_MAP) makes it fail.
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);
    virtual void writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                        std::function<void(bool)> callback);

    // The form of a path to hand to fopen or the zip opener: unchanged here.
    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;

    // The array in a property-list file (resolved); empty when missing,
    // unparsable or not an array.
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    // --- Queries. ---

    // Absolute: whether something exists there; relative: whether the name
    // resolves.
    virtual bool isFileExist(const std::string& filename) const;
    virtual void isFileExist(const std::string& filename, std::function<void(bool)> callback);
    // From the last dot after the last "/" to the end, lower-cased; "" when
    // the file name has no dot.
    virtual std::string getFileExtension(const std::string& filePath) const;
    // True exactly when the path starts with "/".
    virtual bool isAbsolutePath(const std::string& path) const;
    // Absolute: a directory exists there. Relative: searched like a file
    // name (each search path + dirPath + resolution); a hit is cached.
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    // A relative directory is searched for now, on the calling thread.
    virtual void isDirectoryExist(const std::string& fullPath, std::function<void(bool)> callback);

    // --- File-system changes. ---

    // Makes the directory and its missing parents; true when it exists after.
    virtual bool createDirectory(const std::string& dirPath);
    // A relative path is searched for now; one that is not found is made
    // under the current directory, as the synchronous form would.
    virtual void createDirectory(const std::string& dirPath, std::function<void(bool)> callback);
    // Removes a tree without following links (platform; false in the base).
    virtual bool removeDirectory(const std::string& dirPath);
    virtual void removeDirectory(const std::string& dirPath, std::function<void(bool)> callback);
    // remove(3) on the path; true on success.
    virtual bool removeFile(const std::string& filepath);
    // The name resolves through the search paths first.
    virtual void removeFile(const std::string& filepath, std::function<void(bool)> callback);
    // directory + "/" (inserted when missing) + each name.
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual void renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                            std::function<void(bool)> callback);
    // rename(2); true on success.
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    virtual void renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                            std::function<void(bool)> callback);
    // Bytes; -1 when stat fails; 0 for a relative name that does not resolve.
    virtual long getFileSize(const std::string& filepath);
    // The name resolves through the search paths first.
    virtual void getFileSize(const std::string& filepath, std::function<void(long)> callback);

    // Every entry of a directory ("." and ".." too) as full paths,
    // directories with a trailing "/", in the order the system gives them.
    // An entry that cannot be stat'ed is skipped.
    virtual std::vector<std::string> listFiles(const std::string& dirPath) const;
    // Appends a pre-order walk below dirPath, skipping names that begin with
    // "."; symbolic links to directories are listed but not walked.
    virtual void listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const;

    // The name after the lookup dictionary (an exact key), or the name.
    virtual std::string getNewFilename(const std::string& filename) const;

protected:
    FileUtils();

    // Adds the root to the search paths and "" to the resolutions; true.
    virtual bool init();

    // Platform: whether the file exists (absolute, or relative to the
    // resource folder).
    virtual bool isFileExistInternal(const std::string& filename) const = 0;
    // stat(2) says directory.
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    // One candidate: searchPath + the name's own directory + resolution
    // directory, then the name's file part in it.
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    // Platform: the full path of `filename` inside `directory`, or "". The
    // base form joins them with "/" and asks isFileExistInternal.
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;

    // Erase NONE values before writing (platform; nothing in the base).
    virtual void valueMapCompact(ValueMap& valueMap);
    virtual void valueVectorCompact(ValueVector& valueVector);

    // The platform subclass, made by getInstance.
    static FileUtils* newPlatformInstance();

    // Runs `action` (a callable taking the instance current when it runs and
    // returning the operation's result) on the file worker, and the callback
    // with that result on the kite thread. Kite thread.
    template <typename Result, typename Action>
    static void performOperationOffthread(Action action, std::function<void(Result)> callback) {
        auto result = std::make_shared<Result>();
        std::function<void()> deliver;
        if (callback) {
            deliver = [callback = std::move(callback), result]() { callback(std::move(*result)); };
        }
        runOffthread(
            [action = std::move(action), result]() mutable {
                if (FileUtils* instance = getInstance()) {
                    *result = action(instance);
                }
            },
            std::move(deliver));
    }

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::vector<std::string> _originalSearchPaths;
    std::string _defaultResRootPath;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;

    static std::atomic<FileUtils*> s_sharedFileUtils;

private:
    // Queues `work` on the file worker, which runs it holding the instance
    // lock (FileUtilsInstance.h), and `deliver` for the kite thread after it.
    static void runOffthread(std::function<void()> work, std::function<void()> deliver);

    // The directory a relative dirPath resolves to (cached on a hit), or "".
    std::string resolveDirectory(const std::string& dirPath) const;
};

} // namespace kite2d
