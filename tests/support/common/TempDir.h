#pragma once
// A fresh directory under $TMPDIR (or /tmp), removed with its contents when
// the object goes. Throws std::runtime_error if it cannot be made.

#include <string>

namespace vltest {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "vltest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of `name` inside the directory.
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Writes `content` byte for byte to `name` and returns its path.
    std::string WriteFile(const std::string& name, const std::string& content) const;

private:
    std::string m_path;
};

} // namespace vltest
