/*
 * Turns what lies at a path into one string, so that two states can be compared with ==. The kind
 * is settled from a single lstat before anything is opened, and folders get their names from
 * FolderEntries.
 */
#include "support/common/PathState.h"

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace vltest {

std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just as an empty one does.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

std::string PathState(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a dangling link is still reported as a link.
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        return "link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    }
    // This must come before the ifstream below: opening a FIFO for reading blocks until a writer
    // appears.
    if (S_ISFIFO(st.st_mode))
        return std::string("fifo ") + mode;
    if (S_ISDIR(st.st_mode)) {
        std::string entries;
        for (const std::string& name : FolderEntries(path))
            entries += " " + name;
        return std::string("folder ") + mode + entries;
    }
    std::ifstream in(path, std::ios::binary);
    return std::string("file ") + mode + " " +
           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace vltest
