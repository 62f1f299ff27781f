#pragma once
// The folders the Linux build uses in place of the macOS application bundle
// and the user's Library folders. Every directory path returned ends with
// "/"; "" means it could not be found. Any thread; reads the environment.

#include <string>

namespace kite2d {
namespace platformpaths {

// The folder under the XDG base directories that holds this client's files.
constexpr const char* kApplicationFolder = "vortelune";

// The folder holding the running executable (from /proc/self/exe).
std::string executableDirectory();

// Where relative resource names live by default: the folder "Resources"
// beside the executable when there is one (the layout of an installed
// client, like a bundle's Contents/Resources), else the executable's own
// folder.
std::string defaultResourceDirectory();

// $XDG_CACHE_HOME/vortelune/ (~/.cache/vortelune/ when the variable is unset,
// empty or relative, as the XDG rules say). Made (mode 0700) when missing.
// When no home is known or the folder cannot be made:
// $TMPDIR/vortelune-<uid>/cache/ (/tmp when TMPDIR is unset), used only
// when that folder is a directory of this user with mode 0700; "" else.
std::string userCacheDirectory();
// $XDG_DATA_HOME/vortelune/ (~/.local/share/vortelune/), made when missing;
// the same fallback with "data/".
std::string userDataDirectory();

// The user's home folder: $HOME when absolute, else the password entry.
std::string homeDirectory();

// mkdir -p with `mode` for the folders it makes; true when `path` is a
// directory afterwards.
bool makeDirectories(const std::string& path, unsigned mode);

} // namespace platformpaths
} // namespace kite2d
