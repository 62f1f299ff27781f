/*
 * Turns a map of byte strings into one length-prefixed file and back. Load reads the whole file
 * into memory, up to kMaxFileBytes, and only then parses it with Reader; Save builds the whole
 * image with PutU32 and puts it in place through a temporary file. The two must agree on the
 * layout, so a change to one needs the matching change in the other.
 */
#include "client/settings/SettingsFile.h"

#include "log/QVLog.h"
#include "osa/OSAFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kMagic[] = "VLSETTINGS1\n";
// 12 bytes: the array's terminating NUL is not part of the file.
constexpr size_t kMagicLength = sizeof kMagic - 1;

// Keeps a reference, so the string must outlive the reader. m_pos never passes the end, which is
// why the subtractions below cannot wrap. A failed read leaves the position where it was.
class Reader {
public:
    Reader(const std::string& bytes) : m_bytes(bytes) {}
    bool U32(uint32_t* v) {
        if (m_bytes.size() - m_pos < 4)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_pos);
        *v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_pos += 4;
        return true;
    }
    bool Bytes(size_t n, std::string* out) {
        // Comparing n with what is left avoids the overflow that m_pos + n could have; a length of
        // 4294967295 in a short file fails here before anything is allocated.
        if (m_bytes.size() - m_pos < n)
            return false;
        out->assign(m_bytes, m_pos, n);
        m_pos += n;
        return true;
    }
    bool AtEnd() const { return m_pos == m_bytes.size(); }

private:
    const std::string& m_bytes;
    size_t m_pos = 0;
};

void PutU32(std::string* out, uint32_t v) {
    // Lowest byte first, as Reader::U32 expects: 300 (0x12C) gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Makes every missing folder of `dir` with mode 0700.
bool MakeFolders(const std::string& dir) {
    // Runs up to dir.size() so that the last folder is made too: "/a/b" makes "/a" at 2 and "/a/b"
    // at 4. Starting at 1 steps over the leading slash.
    for (size_t slash = 1; slash <= dir.size(); ++slash) {
        if (slash != dir.size() && dir[slash] != '/')
            continue;
        std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 counts as a failure too, or the loop could spin without progress.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

SettingsFile::LoadResult SettingsFile::Load(Entries* entries) const {
    entries->clear();
    // A FIFO, a link or a folder under the file's name is refused: never
    // waited on, read through, or (the caller sees UNREADABLE) written over.
    bool absent = false;
    std::string why;
    int fd = OSAOpenRegularFile(m_path, &absent, &why);
    if (fd < 0) {
        if (absent)
            return ABSENT;
        QVLogLine(ERROR, "SettingsFile::Load: %s %s; not read, and left as it is", m_path.c_str(), why.c_str());
        return UNREADABLE;
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            QVLogLine(ERROR, "SettingsFile::Load: cannot read %s: %s", m_path.c_str(), std::strerror(errno));
            close(fd);
            return UNREADABLE;
        }
        if (n == 0)
            break;
        // Exactly kMaxFileBytes passes, the same limit as in Save, so Load accepts the size of any
        // file Save writes.
        if (bytes.size() + static_cast<size_t>(n) > kMaxFileBytes) {
            QVLogLine(ERROR, "SettingsFile::Load: %s is larger than %zu bytes; ignored", m_path.c_str(), kMaxFileBytes);
            close(fd);
            return MALFORMED;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);

    Reader reader(bytes);
    std::string magic;
    uint32_t count = 0;
    bool ok = reader.Bytes(kMagicLength, &magic) && magic == kMagic && reader.U32(&count);
    // The count only bounds the loop: no memory is reserved for it, and one that is too large ends
    // at the first record that cannot be read. If a key occurs twice, the later record wins.
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t keyLength = 0, valueLength = 0;
        std::string key, value;
        ok = reader.U32(&keyLength) && reader.Bytes(keyLength, &key) && reader.U32(&valueLength) &&
             reader.Bytes(valueLength, &value);
        if (ok)
            (*entries)[key] = value;
    }
    // Bytes left over are refused like missing ones. Clearing drops the records already read, so
    // the caller never gets part of a file.
    if (!ok || !reader.AtEnd()) {
        QVLogLine(ERROR, "SettingsFile::Load: %s is not a settings file or is cut short; ignored", m_path.c_str());
        entries->clear();
        return MALFORMED;
    }
    return LOADED;
}

bool SettingsFile::Save(const Entries& entries) const {
    const size_t slash = m_path.rfind('/');
    if (m_path.empty() || slash == std::string::npos) {
        QVLogLine(ERROR, "SettingsFile::Save: no settings folder ('%s')", m_path.c_str());
        return false;
    }
    // For "/name" the substring would be empty, so the root is named outright.
    const std::string dir = slash == 0 ? std::string("/") : m_path.substr(0, slash);
    if (!MakeFolders(dir)) {
        QVLogLine(ERROR, "SettingsFile::Save: cannot make %s: %s", dir.c_str(), std::strerror(errno));
        return false;
    }

    std::string bytes(kMagic, kMagicLength);
    // The casts lose nothing in a file that gets written, since the size limit below is far under
    // 4 GiB. One record "a" = "xy" takes 12 + 4 + 4 + 1 + 4 + 2 = 27 bytes.
    PutU32(&bytes, static_cast<uint32_t>(entries.size()));
    for (const auto& entry : entries) {
        PutU32(&bytes, static_cast<uint32_t>(entry.first.size()));
        bytes += entry.first;
        PutU32(&bytes, static_cast<uint32_t>(entry.second.size()));
        bytes += entry.second;
    }
    if (bytes.size() > kMaxFileBytes) {
        QVLogLine(ERROR, "SettingsFile::Save: %zu bytes of settings is more than %zu; not written", bytes.size(),
                  kMaxFileBytes);
        return false;
    }

    // A writable buffer, because mkostemp puts the chosen name over the X's. Being in the same
    // folder keeps the temporary file on one file system with the target, which rename needs.
    std::vector<char> temp(m_path.begin(), m_path.end());
    const char suffix[] = ".XXXXXX";
    temp.insert(temp.end(), suffix, suffix + sizeof suffix); // with the NUL
    // mkostemp makes the file 0600 whatever the umask.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        QVLogLine(ERROR, "SettingsFile::Save: cannot create a file in %s: %s", dir.c_str(), std::strerror(errno));
        return false;
    }
    // Synced before the rename; otherwise a crash could leave the final name on a file whose data
    // never reached the disk.
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    // close stands first so that it runs even when an earlier step failed.
    ok = (close(fd) == 0) && ok;
    if (ok && rename(temp.data(), m_path.c_str()) == 0) {
        int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsync(dirFd); // the rename itself survives a crash
            close(dirFd);
        }
        return true;
    }
    QVLogLine(ERROR, "SettingsFile::Save: cannot write %s: %s", m_path.c_str(), std::strerror(errno));
    unlink(temp.data());
    return false;
}
