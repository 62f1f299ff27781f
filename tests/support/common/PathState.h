#pragma once
// What the file system holds at a path, for tests that check nothing was
// replaced, moved or left beside a file.

#include <string>
#include <vector>

namespace vltest {

// The names in a folder, "." and ".." aside, in the order readdir gives.
std::vector<std::string> FolderEntries(const std::string& dir);

// The kind of thing at `path` (not following a link), its mode and the
// bytes, the link's target or the folder's entries; "missing" when none.
std::string PathState(const std::string& path);

} // namespace vltest
