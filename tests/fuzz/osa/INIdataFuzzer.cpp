// Feeds arbitrary bytes to CINIdata as a file (an in-memory file, so no
// disk is touched) and checks what it kept: every key starts with a letter
// and has no trailing white space.
#include "osa/INIdata.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int fd = memfd_create("ini", 0);
    if (fd < 0)
        return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    CINIdata ini;
    ini.LoadFromFile(path.c_str());
    for (const char* name : {"", "Engine", "S"}) {
        const CINIdata::Section* s = ini.GetSection(name);
        if (!s)
            continue;
        for (const auto& kv : *s) {
            if (kv.first.empty() || !std::isalpha(static_cast<unsigned char>(kv.first[0])) ||
                std::isspace(static_cast<unsigned char>(kv.first.back())))
                std::abort();
        }
    }
    return 0;
}
