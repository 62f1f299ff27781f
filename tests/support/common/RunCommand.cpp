#include "support/common/RunCommand.h"

#include <cstdio>

namespace vltest {

bool RunCommand(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        if (output != nullptr)
            output->append(chunk, n);
    return pclose(pipe) == 0;
}

} // namespace vltest
