#pragma once
// The MD5 digest of a file, as 32 lowercase hexadecimal digits. Any thread
// that may use FileUtils (the file is read through its search paths).

#include <string>

namespace kite2d {
namespace utils {

// The digest of the whole file; "" when the file cannot be read (missing,
// unreadable), so that no caller takes the digest of nothing for a file's.
// An empty file that exists has the digest of empty input.
std::string getFileMD5Hash(const std::string& filename);

} // namespace utils
} // namespace kite2d
