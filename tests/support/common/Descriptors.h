#pragma once
// What a program started by this process inherits of its open descriptors,
// read from the kernel's own list (/proc/<pid>/fd, through ls -l), and
// which of this process's own descriptors close on exec.

#include <string>
#include <vector>

namespace vltest {

// "fd -> target" for every descriptor above the standard three in an
// `ls -l /proc/<pid>/fd` listing, but those whose target begins with
// `exceptPrefix` (a script's own file, the folder ls reads).
std::vector<std::string> DescriptorsInListing(const std::string& listing, const std::string& exceptPrefix);

// The descriptors a program this process starts now would hold: ls,
// started through the shell as any library might start a program, lists
// its own (its folder handle aside).
std::vector<std::string> DescriptorsAChildInherits();

// The entries that are sockets ("socket:[inode]").
std::vector<std::string> SocketsAmong(const std::vector<std::string>& descriptors);

// One of this process's descriptors: "fd -> target" and its FD_CLOEXEC.
struct OpenDescriptor {
    int fd = -1;
    std::string name;
    bool closeOnExec = false;
};

// Every descriptor this process holds above the standard three (read from
// /proc/self/fd, the listing's own handle aside), in number order.
std::vector<OpenDescriptor> OpenDescriptors();

// Those of `after` that are not in `before` (by number and target).
std::vector<OpenDescriptor> DescriptorsOpenedBetween(const std::vector<OpenDescriptor>& before,
                                                     const std::vector<OpenDescriptor>& after);

} // namespace vltest
