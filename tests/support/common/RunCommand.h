#pragma once
// Runs a shell command for a test (a reference tool, Debian's python) and
// collects what it writes on stdout. Blocks until the command exits.

#include <string>

namespace vltest {

// Debian's python, which has python3-lz4 and python3-zstandard; the
// `python3` on PATH is a pyenv one without them.
constexpr const char* kSystemPython = "/usr/bin/python3";

// Appends the command's stdout to *output (when given); true when it ran
// and exited with status 0. Output is collected whatever the status.
bool RunCommand(const std::string& command, std::string* output);

} // namespace vltest
