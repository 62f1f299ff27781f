/*
 * Stores session files in a private folder and reads, lists and expires them there. Save, List and
 * Prune first go through Path, which creates or checks the folder on each call and stops them with
 * an empty result when it is unusable. Read takes a full path, such as one from List, and does not
 * check the folder. The clock supplies the date in saved names and the day that Prune compares
 * them with.
 */
#include "app/profiler/ProfilerSessionFolder.h"

#include "kite/platform/FileUtils.h"
#include "log/QVLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vortelune::profiler {

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // A zeroed time reads as year 1900, day 0, for which IsSessionExpired expires no file dated
    // 1900 or later, so a failed clock does not make Prune delete session files.
    if (localtime_r(&now, &local) == nullptr)
        local = std::tm{};
    return local;
}

ProfilerSessionFolder::ProfilerSessionFolder(std::string writablePath, LocalTimeSource clock)
    : m_writablePath(std::move(writablePath)), m_clock(clock ? std::move(clock) : LocalTimeSource(LocalTimeNow)) {
    // Path appends the folder name directly, so without the slash "cache" would turn into
    // "cacheprofiler".
    if (!m_writablePath.empty() && m_writablePath.back() != '/')
        m_writablePath += '/';
}

std::string ProfilerSessionFolder::Path() const {
    if (m_writablePath.empty())
        return "";
    const std::string folder = m_writablePath + "profiler";
    // An existing entry is accepted here, whatever its type; the lstat below decides whether it
    // will do.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "";
    struct stat st {};
    // lstat reports a link as a link rather than as its target, so a linked folder is refused, as
    // is one owned by another user.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return "";
    // The mode given to mkdir has no effect on a folder that already existed, so wider permissions
    // are narrowed here.
    if ((st.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0)
        return "";
    return folder + "/";
}

std::string ProfilerSessionFolder::Save(const std::string& sessionId, const ProfilerHistory& history,
                                        uint32_t rows) const {
    const std::string folder = Path();
    if (folder.empty())
        return "";
    // The name holds only the session and the date, so a second save of the same session on the
    // same day replaces the first.
    const std::string path = folder + SessionFileName(sessionId, m_clock());
    const std::vector<uint8_t> bytes = EncodeSessionFile(history, rows);
    const std::string native = kite2d::FileUtils::getInstance()->getSuitableFOpen(path);
    // Not through a link planted in place of our own file.
    const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return "";
    FILE* file = fdopen(fd, "wb");
    // Once fdopen succeeds, fclose also closes the descriptor; only on this failure must it be
    // closed by hand.
    if (file == nullptr) {
        close(fd);
        return "";
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only in fclose, so a full disk can show up here after
    // fwrite succeeded. It is a separate statement so that the file is closed even when the write
    // failed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // Removes the partial file, so that List does not offer it.
        unlink(native.c_str());
        return "";
    }
    return path;
}

std::vector<std::string> ProfilerSessionFolder::List() const {
    std::vector<std::string> found;
    const std::string folder = Path();
    if (folder.empty())
        return found;
    for (const std::string& path : kite2d::FileUtils::getInstance()->listFiles(folder))
        if (path.find(kSessionSuffix) != std::string::npos)
            found.push_back(path);
    return found;
}

bool ProfilerSessionFolder::Read(const std::string& path, SessionFileContents* out, std::string* why) const {
    const std::string native = kite2d::FileUtils::getInstance()->getSuitableFOpen(path);
    // Non-blocking, so a pipe left under a session file's name cannot hang
    // the kite thread; only a regular file is read.
    const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Checking the open descriptor rather than the path means the file tested is the very one read
    // below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        if (why)
            *why = "not a regular file";
        return false;
    }
    // One byte past the largest valid file tells a too-long file apart.
    constexpr size_t limit = kSessionHeaderBytes + static_cast<size_t>(kMaxFileRows) * (kHistoryColumns + 1) * 4 + 1;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    bool failed = false;
    // read may return fewer bytes than asked, so the loop goes on until end of file, an error or
    // the limit of 8912913 bytes. A file cut off at the limit then fails the size check in
    // DecodeSessionFile.
    while (bytes.size() < limit) {
        const ssize_t got = read(fd, chunk, std::min(sizeof chunk, limit - bytes.size()));
        // A signal interrupted the call before any data arrived; this is not a failure, so it is
        // tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failed = true;
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    close(fd);
    if (failed) {
        if (why)
            *why = std::string("read error: ") + std::strerror(errno);
        return false;
    }
    return DecodeSessionFile(bytes.data(), bytes.size(), out, why);
}

int ProfilerSessionFolder::Prune() const {
    const std::string folder = Path();
    if (folder.empty())
        return 0;
    // One reading of the clock serves the whole pass, so files are judged by the same day even
    // across midnight.
    const std::tm now = m_clock();
    const int thisYear = now.tm_year + 1900;
    int deleted = 0;
    for (const std::string& path : kite2d::FileUtils::getInstance()->listFiles(folder)) {
        const size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        SessionFileDate date;
        // The order matters: date is filled in only when the name parses.
        if (!ParseSessionFileName(name, &date) || !IsSessionExpired(date, thisYear, now.tm_yday))
            continue;
        // Rebuilding the path from the folder and the bare name keeps the deletion inside this
        // folder, whatever directory the listing returned.
        const std::string full = folder + name;
        struct stat st {};
        if (lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A file that cannot be deleted is left out of the count, and the pass goes on with the
        // next one.
        if (unlink(full.c_str()) == 0) {
            ++deleted;
            QVLogLine(INFO, "Profiler: deleted old session file %s", name.c_str());
        }
    }
    return deleted;
}

} // namespace vortelune::profiler
