#pragma once
// A file of key/value records: the protected values where there is no
// Secret Service. Written whole: a new file in the same folder
// (mode 0600, its folder made 0700), synced and renamed over the old one,
// so a reader sees the old file or the new one, never a part. Read through
// a bounds-checked reader: a malformed file is refused, never overread.
//
// Format: "VLSETTINGS1\n", a u32 record count, then per record a u32 key
// length, the key, a u32 value length and the value (little-endian; keys
// and values are bytes, NULs included).
// Not thread-safe; one owner.

#include <map>
#include <string>

class SettingsFile {
public:
    using Entries = std::map<std::string, std::string>;

    enum LoadResult {
        LOADED,
        ABSENT, // no file yet (nor its folder): no entries
        UNREADABLE, // an I/O error, or a link, FIFO or folder in the file's place (logged)
        MALFORMED, // not a settings file, or cut short (logged)
    };

    explicit SettingsFile(std::string path) : m_path(std::move(path)) {}

    const std::string& Path() const { return m_path; }
    // Fills *entries (cleared first) from the file.
    LoadResult Load(Entries* entries) const;
    // Replaces the file with `entries`; false (logged) on any failure, the
    // old file then left as it was.
    bool Save(const Entries& entries) const;

    // Bounds of what Load accepts.
    static constexpr size_t kMaxFileBytes = 64u << 20;

private:
    std::string m_path;
};
