#include "osa/OSACpuTime.h"

#include "log/QVLog.h"

#include <cstdio>
#include <unistd.h>

uint32_t OSA_ReadTotalCPUTime() {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(getpid()));
    FILE* f = std::fopen(path, "re");
    if (!f)
        return 0;
    char line[512] = {0};
    size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    if (n == 0)
        return 0;
    QVLogLine(INFO, "Stat line: (%d) '%s'", static_cast<int>(n), line);
    unsigned long utime = 0, stime = 0;
    long cutime = 0, cstime = 0;
    if (std::sscanf(line, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu %ld %ld", &utime, &stime,
                    &cutime, &cstime) != 4)
        return 0;
    return static_cast<uint32_t>(utime + stime + static_cast<unsigned long>(cutime) +
                                 static_cast<unsigned long>(cstime));
}
