#pragma once
// Runs a shell command for a test (a reference tool, Debian's python) and
// collects what it writes on stdout, or runs one of our programs as a user
// runs it. Blocks until the command exits.

#include <string>

namespace vltest {

// Debian's python, which has python3-lz4 and python3-zstandard; the
// `python3` on PATH is a pyenv one without them.
constexpr const char* kSystemPython = "/usr/bin/python3";

// Appends the command's stdout to *output (when given); true when it ran
// and exited with status 0. Output is collected whatever the status.
bool RunCommand(const std::string& command, std::string* output);

// What a program run to its end wrote, and its exit status as the shell
// gives it (128 + n after signal n).
struct ProgramOutput {
    int status = -1;
    std::string out, err;
};

// Runs `program` with `arguments` (shell words, quoted by the caller where
// needed) and `environment` ("NAME=value ..." before the program, or "");
// standard input is /dev/null, standard output and error are kept apart.
ProgramOutput RunProgram(const std::string& program, const std::string& arguments,
                         const std::string& environment = "");

} // namespace vltest
