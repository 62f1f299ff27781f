#include "kite/base/ConsoleReplies.h"

#include "kite/base/Console.h"

#include <unistd.h>

namespace kite2d {

uint64_t ConsoleReplies::addLocked(int fd) {
    const uint64_t id = _nextId++;
    _sockets[id] = fd;
    return id;
}

void ConsoleReplies::closeLocked(uint64_t id) {
    auto found = _sockets.find(id);
    if (found == _sockets.end())
        return;
    ::close(found->second);
    _sockets.erase(found);
}

int ConsoleReplies::socketLocked(uint64_t id) const {
    auto found = _sockets.find(id);
    return found == _sockets.end() ? -1 : found->second;
}

void ConsoleReplies::send(uint64_t id, const std::string& text, bool prompt) {
    std::lock_guard<std::mutex> guard(_lock);
    const int fd = socketLocked(id);
    if (fd < 0)
        return;
    if (!text.empty())
        Console::Utility::sendToConsole(fd, text.data(), text.size(), 0);
    if (prompt)
        Console::Utility::sendPrompt(fd);
}

} // namespace kite2d
