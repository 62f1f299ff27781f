#include "kite/base/Console.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace kite2d {

namespace {

// The most one send carries.
constexpr size_t kSendPiece = 512;
// mydprintf's room, NUL included.
constexpr size_t kFormatRoom = 16386;

bool isPosixSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

std::string Console::Utility::_prompt = "> ";

ssize_t Console::Utility::sendToConsole(int fd, const void* buffer, size_t length, int flags) {
    if (length == _prompt.size() && length > 0 && std::memcmp(buffer, _prompt.data(), length) == 0) {
        std::fprintf(stderr, "bad parameter error: a buffer is the prompt string.\n");
        return 0;
    }
    const char* bytes = static_cast<const char*>(buffer);
    ssize_t total = 0;
    for (size_t offset = 0; offset < length; offset += kSendPiece) {
        const size_t piece = length - offset < kSendPiece ? length - offset : kSendPiece;
        ssize_t sent;
        do {
            sent = ::send(fd, bytes + offset, piece, flags | MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        // A closed peer or a full socket buffer: the rest would fail too.
        if (sent <= 0)
            break;
        total += sent;
    }
    return total;
}

ssize_t Console::Utility::mydprintf(int fd, const char* format, ...) {
    char text[kFormatRoom];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0)
        return 0;
    return sendToConsole(fd, text, std::strlen(text), 0);
}

ssize_t Console::Utility::sendPrompt(int fd) {
    ssize_t sent;
    do {
        sent = ::send(fd, _prompt.data(), _prompt.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void Console::Utility::setPrompt(const std::string& prompt) { _prompt = prompt; }

const std::string& Console::Utility::getPrompt() { return _prompt; }

std::string& Console::Utility::ltrim(std::string& text) {
    size_t first = 0;
    while (first < text.size() && isPosixSpace(text[first]))
        ++first;
    text.erase(0, first);
    return text;
}

std::string& Console::Utility::rtrim(std::string& text) {
    size_t end = text.size();
    while (end > 0 && isPosixSpace(text[end - 1]))
        --end;
    text.erase(end);
    return text;
}

std::string& Console::Utility::trim(std::string& text) { return ltrim(rtrim(text)); }

std::vector<std::string> Console::Utility::split(const std::string& text, char delimiter) {
    std::vector<std::string> out;
    split(text, delimiter, out);
    return out;
}

std::vector<std::string>& Console::Utility::split(const std::string& text, char delimiter,
                                                  std::vector<std::string>& out) {
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter))
        out.push_back(piece);
    return out;
}

bool Console::Utility::isFloat(const std::string& text) {
    std::istringstream stream(text);
    float value = 0.0f;
    stream >> std::noskipws >> value;
    return stream.eof() && !stream.fail();
}

} // namespace kite2d
