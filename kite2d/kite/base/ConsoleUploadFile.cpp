#include "kite/base/ConsoleUploadFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kite2d {

bool ConsoleUploadFile::isAcceptableName(const std::string& name) {
    if (name.empty() || name[0] == '.')
        return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

ConsoleUploadFile::OpenResult ConsoleUploadFile::open(const std::string& folder, const std::string& name) {
    discard();
    if (!isAcceptableName(name))
        return OpenResult::BadName;
    if (folder.empty())
        return OpenResult::Failed;

    // O_NOFOLLOW on the folder itself: a link planted in its place would
    // send uploads elsewhere.
    const int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    _folderFd = ::open(folder.c_str(), folderFlags);
    if (_folderFd < 0 && errno == ENOENT) {
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return OpenResult::Failed;
        _folderFd = ::open(folder.c_str(), folderFlags);
    }
    if (_folderFd < 0)
        return OpenResult::Failed;

    _fd = ::openat(_folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (_fd < 0) {
        closeAll();
        return OpenResult::Failed;
    }
    _name = name;
    _written = 0;
    return OpenResult::Opened;
}

ConsoleUploadFile::WriteResult ConsoleUploadFile::write(const unsigned char* bytes, size_t length) {
    if (_fd < 0)
        return WriteResult::Failed;
    if (length > _maxBytes - _written)
        return WriteResult::TooLarge;
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(_fd, bytes + done, length - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return WriteResult::Failed;
        }
        done += static_cast<size_t>(n);
    }
    _written += length;
    return WriteResult::Written;
}

bool ConsoleUploadFile::finish() {
    if (_fd < 0)
        return false;
    const bool closed = ::close(_fd) == 0;
    _fd = -1;
    if (!closed)
        ::unlinkat(_folderFd, _name.c_str(), 0);
    closeAll();
    return closed;
}

void ConsoleUploadFile::discard() {
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
        ::unlinkat(_folderFd, _name.c_str(), 0);
    }
    closeAll();
}

void ConsoleUploadFile::closeAll() {
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
    if (_folderFd >= 0)
        ::close(_folderFd);
    _folderFd = -1;
    _name.clear();
    _written = 0;
}

} // namespace kite2d
