#include "osa/OSAFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OSAOpenRegularFile(const std::string& path, bool* absent, std::string* why, off_t* size) {
    *absent = false;
    why->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int openErrno = errno;
        if (openErrno == ENOENT || openErrno == ENOTDIR)
            *absent = true;
        else if (openErrno == ELOOP)
            *why = "is a symbolic link (not followed)";
        else
            *why = std::string("cannot be read: ") + std::strerror(openErrno);
        errno = openErrno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = "is not a regular file";
        return -1;
    }
    if (size)
        *size = st.st_size;
    return fd;
}
