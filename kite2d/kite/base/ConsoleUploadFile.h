#pragma once
// Where a debug-console upload is written: a new file directly inside the
// uploads folder (made, owner-only, when missing; a folder that is a
// symbolic link is refused), created exclusively (an existing file, or a
// link in its place, is never opened), owner-only, of at most a fixed size.
// A name that is empty, starts with a dot, or holds a path separator or a
// NUL byte is refused. An upload that is not finished is removed.
//
// One owner thread (the console thread).

#include <cstddef>
#include <string>

namespace kite2d {

class ConsoleUploadFile {
public:
    enum class OpenResult { Opened, BadName, Failed };
    enum class WriteResult { Written, TooLarge, Failed };

    explicit ConsoleUploadFile(size_t maxBytes) : _maxBytes(maxBytes) {}
    ~ConsoleUploadFile() { discard(); }
    ConsoleUploadFile(const ConsoleUploadFile&) = delete;
    ConsoleUploadFile& operator=(const ConsoleUploadFile&) = delete;

    static bool isAcceptableName(const std::string& name);

    // Closes any upload still open (removing it) first. `folder` is a full
    // path; "" refuses every upload (Failed).
    OpenResult open(const std::string& folder, const std::string& name);
    // Appends bytes; TooLarge when the file would pass the limit, Failed on
    // a write error. Either failure leaves the file open for discard().
    WriteResult write(const unsigned char* bytes, size_t length);
    // Closes and keeps the file.
    bool finish();
    // Closes and removes the file.
    void discard();

    bool isOpen() const { return _fd >= 0; }
    size_t written() const { return _written; }

private:
    void closeAll();

    size_t _maxBytes;
    int _folderFd = -1;
    int _fd = -1;
    std::string _name;
    size_t _written = 0;
};

} // namespace kite2d
