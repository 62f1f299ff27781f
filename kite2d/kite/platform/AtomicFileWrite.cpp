#include "kite/platform/AtomicFileWrite.h"

#include "log/QVLog.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kite2d {
namespace {

// Leaves room in a 255-byte file name for the "." prefix and the suffix.
constexpr size_t kMaxTempBaseLength = 200;
constexpr int kTempNameAttempts = 16;

std::string followLink(const std::string& path) {
    struct stat linkStat;
    if (lstat(path.c_str(), &linkStat) != 0 || !S_ISLNK(linkStat.st_mode)) {
        return path;
    }
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        // A dangling link: fopen("wb") would create its target, which we
        // cannot name safely; replace the link itself.
        return path;
    }
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// Opens a new file beside `target` that no one else has: O_EXCL on a name
// with the pid, a clock reading and a counter. -1 on failure.
int openTempFile(const std::string& target, std::string* tempPath) {
    static std::atomic<unsigned> s_counter{0};
    const size_t slash = target.find_last_of('/');
    const std::string directory = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.size() > kMaxTempBaseLength) {
        base.resize(kMaxTempBaseLength);
    }
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        char suffix[64];
        std::snprintf(suffix, sizeof(suffix), ".tmp%ld.%lx.%x", static_cast<long>(getpid()),
                      static_cast<unsigned long>(now.tv_nsec), s_counter.fetch_add(1));
        *tempPath = directory + "." + base + suffix;
        const int fd = open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

void syncDirectoryOf(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    const std::string directory =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : target.substr(0, slash));
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // Makes the rename itself durable; the data is already synced, so a
        // failure here can only bring back the complete old file.
        fsync(fd);
        close(fd);
    }
}

bool fail(const std::string& path, const char* step, int error) {
    QVLogLine(WARNING, "FileUtils: writing \"%s\" failed at %s: %s", path.c_str(), step, std::strerror(error));
    return false;
}

} // namespace

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size) {
    if (path.empty()) {
        return false;
    }
    const std::string target = followLink(path);
    struct stat targetStat;
    const bool exists = stat(target.c_str(), &targetStat) == 0;
    if (exists && S_ISDIR(targetStat.st_mode)) {
        return fail(path, "open", EISDIR);
    }

    std::string tempPath;
    const int fd = openTempFile(target, &tempPath);
    if (fd < 0) {
        return fail(path, "open", errno);
    }
    if (exists) {
        // Keeps the old permission bits; best effort (a file of another owner
        // that we may write cannot be chmod'ed, and is still replaced).
        (void)fchmod(fd, targetStat.st_mode & 07777);
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        unlink(tempPath.c_str());
        return fail(path, "open", error);
    }

    const char* step = nullptr;
    int error = 0;
    if (size > 0 && std::fwrite(bytes, 1, size, file) != size) {
        step = "write";
    } else if (std::fflush(file) != 0) {
        step = "flush";
    } else if (fsync(fileno(file)) != 0) {
        step = "fsync";
    }
    if (step != nullptr) {
        error = errno;
    }
    // fclose reports a delayed write error (NFS, a full disk) even after a
    // good fflush; it closes the descriptor whatever it answers.
    if (std::fclose(file) != 0 && step == nullptr) {
        step = "close";
        error = errno;
    }
    if (step == nullptr && std::rename(tempPath.c_str(), target.c_str()) != 0) {
        step = "rename";
        error = errno;
    }
    if (step != nullptr) {
        unlink(tempPath.c_str());
        return fail(path, step, error);
    }
    syncDirectoryOf(target);
    return true;
}

} // namespace kite2d
