#pragma once
// Replacing a file's contents so that a failure never costs the old file:
// the bytes go to a new temporary file beside the target (same directory,
// so the rename stays on one file system), every write, the flush, fsync
// and fclose are checked, and only then is it renamed over the target. On
// any failure the temporary file is removed, the target is as it was and the
// answer is false (with a WARNING line naming the path and the reason).
//
// The new file gets the old file's permission bits when there was one,
// otherwise 0666 less the umask, as fopen(path, "wb") would. A target that
// is a symbolic link is written through: the link's target is replaced and
// the link stays.
//
// Any thread; no shared state.

#include <cstddef>
#include <string>

namespace kite2d {

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size);

} // namespace kite2d
