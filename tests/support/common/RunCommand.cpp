/*
 * Runs shell commands through popen and gathers their output; RunProgram builds on RunCommand,
 * sending the program's two streams to files in a temporary folder so they stay apart.
 */
#include "support/common/RunCommand.h"

#include "support/common/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vltest {

bool RunCommand(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char chunk[4096];
    size_t n;
    // The pipe is drained even when output is null, so a command that writes much does not stall
    // on a full pipe.
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        if (output != nullptr)
            output->append(chunk, n);
    return pclose(pipe) == 0;
}

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

ProgramOutput RunProgram(const std::string& program, const std::string& arguments, const std::string& environment) {
    TempDir dir("program-run");
    const std::string out = dir.File("out"), err = dir.File("err");
    std::string status;
    // The program's own streams go to files, so the pipe carries only what echo prints: "3" for an
    // exit status of 3. The files must be read before dir goes out of scope and removes them.
    RunCommand((environment.empty() ? "" : environment + " ") + "'" + program + "' " + arguments + " >'" + out +
                   "' 2>'" + err + "' </dev/null; echo $?",
               &status);
    ProgramOutput r;
    r.status = std::atoi(status.c_str());
    r.out = ReadWhole(out);
    r.err = ReadWhole(err);
    return r;
}

} // namespace vltest
