#include "support/common/Descriptors.h"

#include "support/common/RunCommand.h"

#include <cstdlib>
#include <sstream>

namespace vltest {

std::vector<std::string> DescriptorsInListing(const std::string& listing, const std::string& exceptPrefix) {
    std::vector<std::string> out;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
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

} // namespace vltest
