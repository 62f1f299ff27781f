#pragma once
// One client of the debug console, as the console thread keeps it.

#include "kite/base/Console.h"
#include "kite/base/ConsoleInput.h"
#include "kite/base/ConsoleUploadFile.h"

#include <cstdint>

namespace kite2d {

class ConsoleConnection {
public:
    ConsoleConnection(uint64_t id, int fd, size_t maxUploadBytes) : id(id), fd(fd), upload(maxUploadBytes) {}

    const uint64_t id; // the id replies are sent by (ConsoleReplies)
    const int fd; // valid while the connection is listed
    ConsoleInput input;
    bool authenticated = false; // sent the access token
    bool closing = false; // "exit", a refused token, the end of the stream
    ConsoleUploadFile upload;
};

} // namespace kite2d
