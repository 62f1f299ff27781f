/*
 * Lists open descriptors in two ways: from an `ls -l` listing made by a child program, and by
 * walking /proc/self/fd in this process. Both give an entry as "fd -> target" and leave out 0 to
 * 2, so entries can be filtered and compared as plain text. Nothing is kept between calls; a
 * caller takes a snapshot before and after the code it checks and hands both over for comparison.
 */
#include "support/common/Descriptors.h"

#include "support/common/RunCommand.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace vltest {

std::vector<std::string> DescriptorsInListing(const std::string& listing, const std::string& exceptPrefix) {
    std::vector<std::string> out;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // Only link rows hold an arrow, so a "total 0" heading is passed over here.
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        // The number is the word just before the arrow: "... 00:00 5 -> /tmp/x" gives "5" and
        // "/tmp/x". With no space in front, name is npos and arrow - name - 1 wraps round to
        // arrow, which takes the line from its start.
        const size_t name = line.rfind(' ', arrow - 1);
        const std::string fd = line.substr(name == std::string::npos ? 0 : name + 1, arrow - name - 1);
        const std::string target = line.substr(arrow + 4);
        if (std::atoi(fd.c_str()) <= 2 || (!exceptPrefix.empty() && target.rfind(exceptPrefix, 0) == 0))
            continue;
        out.push_back(fd + " -> " + target);
    }
    return out;
}

std::vector<std::string> DescriptorsAChildInherits() {
    std::string listing;
    // ls also holds the folder it is reading; its target lies under /proc/, which is why that
    // prefix is dropped below, along with anything else open there.
    RunCommand("exec ls -l /proc/self/fd", &listing);
    return DescriptorsInListing(listing, "/proc/");
}

std::vector<std::string> SocketsAmong(const std::vector<std::string>& descriptors) {
    std::vector<std::string> sockets;
    for (const std::string& d : descriptors)
        if (d.find("socket:") != std::string::npos)
            sockets.push_back(d);
    return sockets;
}

std::vector<OpenDescriptor> OpenDescriptors() {
    std::vector<OpenDescriptor> found;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return {};
    const int own = dirfd(dir);
    while (dirent* e = readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        // The digit test drops "." and "..", and own is the handle that opendir itself added.
        if (e->d_name[0] < '0' || e->d_name[0] > '9' || fd <= 2 || fd == own)
            continue;
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        // readlink writes no closing zero, so n is the only length; a failed call leaves the
        // target empty.
        const ssize_t n = readlink(link.c_str(), target, sizeof target);
        const int flags = fcntl(fd, F_GETFD);
        if (flags < 0)
            continue; // closed meanwhile
        OpenDescriptor d;
        d.fd = fd;
        d.name = std::string(e->d_name) + " -> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        d.closeOnExec = (flags & FD_CLOEXEC) != 0;
        found.push_back(d);
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const OpenDescriptor& a, const OpenDescriptor& b) { return a.fd < b.fd; });
    return found;
}

std::vector<OpenDescriptor> DescriptorsOpenedBetween(const std::vector<OpenDescriptor>& before,
                                                     const std::vector<OpenDescriptor>& after) {
    std::vector<OpenDescriptor> opened;
    // A number closed and reused for another target counts as opened, while the same number on the
    // same target does not. A changed closeOnExec alone goes unnoticed.
    for (const OpenDescriptor& d : after)
        if (std::none_of(before.begin(), before.end(), [&](const OpenDescriptor& b) { return b.name == d.name; }))
            opened.push_back(d);
    return opened;
}

} // namespace vltest
