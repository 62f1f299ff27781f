#include "kite/base/Console.h"

#include "kite/base/ConsoleConnection.h"
#include "kite/base/ConsoleReplies.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/platform/FileUtils.h"
#include "osa/OSAThread.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kite2d {

namespace {

// How long one pass waits for input; also how long forwarded debug text and
// a stop request wait at most.
constexpr int kPassMilliseconds = 16;
constexpr int kListenBacklog = 50;
// What one pass reads of one client, so a client that floods cannot starve
// the others (the rest waits for the next pass).
constexpr size_t kReadPerPass = 64 * 1024;
constexpr int kAcceptsPerPass = 16;
constexpr size_t kTokenBytes = 16;

const char kAccessDenied[] = "Access denied.\n";

std::string makeAccessToken() {
    unsigned char bytes[kTokenBytes];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::string();
        }
        filled += static_cast<size_t>(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token.push_back(hex[b >> 4]);
        token.push_back(hex[b & 15]);
    }
    return token;
}

// Compares in time that does not depend on where the texts differ.
bool sameToken(const std::string& given, const std::string& expected) {
    if (expected.empty() || given.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

bool isLoopback(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127;
    }
    return address->sa_family == AF_UNIX;
}

bool setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

const char* const Console::kUploadFolder = "console-uploads";

Console::Console() : _replies(std::make_shared<ConsoleReplies>()) {
    _accessToken = makeAccessToken();
    addBuiltInCommands();
}

Console::~Console() { stop(); }

void Console::setBindAddress(const std::string& address) { _bindAddress = address; }

bool Console::listenOnTCP(int port) {
    const std::string service = std::to_string(port);

    // No AI_PASSIVE: without a host name the candidates are the loopback
    // addresses, never the wildcard.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* candidates = nullptr;
    const int lookup = ::getaddrinfo(nullptr, service.c_str(), &hints, &candidates);
    if (lookup != 0) {
        std::fprintf(stderr, "net_listen error for %s: %s", service.c_str(), ::gai_strerror(lookup));
        return false;
    }

    int listenFd = -1;
    bool refusedAddress = false;
    for (addrinfo* candidate = candidates; candidate != nullptr; candidate = candidate->ai_next) {
        const int fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, candidate->ai_protocol);
        if (fd < 0)
            continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);

        sockaddr_storage address{};
        std::memcpy(&address, candidate->ai_addr, candidate->ai_addrlen);
        if (!_bindAddress.empty()) {
            int parsed = 0;
            if (candidate->ai_family == AF_INET6)
                parsed =
                    ::inet_pton(AF_INET6, _bindAddress.c_str(), &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr);
            else if (candidate->ai_family == AF_INET)
                parsed =
                    ::inet_pton(AF_INET, _bindAddress.c_str(), &reinterpret_cast<sockaddr_in*>(&address)->sin_addr);
            if (parsed != 1) {
                ::close(fd);
                errno = EADDRNOTAVAIL;
                continue;
            }
            if (!isLoopback(reinterpret_cast<sockaddr*>(&address))) {
                refusedAddress = true;
                ::close(fd);
                continue;
            }
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), candidate->ai_addrlen) == 0) {
            listenFd = fd;
            break;
        }
        const int bindError = errno;
        ::close(fd);
        errno = bindError;
    }

    if (listenFd < 0) {
        if (refusedAddress)
            std::fprintf(stderr, "net_listen: %s is not a loopback address; the console serves loopback only\n",
                         _bindAddress.c_str());
        else
            std::perror("net_listen:");
        ::freeaddrinfo(candidates);
        return false;
    }

    if (::listen(listenFd, kListenBacklog) != 0) {
        std::perror("net_listen:");
        ::close(listenFd);
        ::freeaddrinfo(candidates);
        return false;
    }

    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    if (bound.ss_family == AF_INET6) {
        _ipv6Server = true;
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&bound);
        char text[INET6_ADDRSTRLEN];
        if (::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text) != nullptr)
            kite2d::log("Console: IPV6 server is listening on [%s]:%d", text, ntohs(v6->sin6_port));
        else
            std::perror("inet_ntop");
    } else {
        _ipv6Server = false;
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&bound);
        char text[INET_ADDRSTRLEN];
        if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) != nullptr)
            kite2d::log("Console: IPV4 server is listening on %s:%d", text, ntohs(v4->sin_port));
        else
            std::perror("inet_ntop");
    }
    ::freeaddrinfo(candidates);

    if (!listenOnFileDescriptor(listenFd)) {
        ::close(listenFd);
        return false;
    }
    return true;
}

bool Console::listenOnFileDescriptor(int fd) {
    if (_running) {
        kite2d::log("Console already started. 'stop' it before calling 'listen' again");
        return false;
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0 ||
        !isLoopback(reinterpret_cast<sockaddr*>(&bound))) {
        kite2d::log("Console: refusing a socket that is not bound to a loopback address");
        std::fprintf(stderr, "Console: refusing a socket that is not bound to a loopback address\n");
        return false;
    }
    if (_accessToken.empty()) {
        kite2d::log("Console: no access token could be made; not serving");
        std::fprintf(stderr, "Console: no access token could be made; not serving\n");
        return false;
    }
    return startServing(fd);
}

bool Console::startServing(int fd) {
    // The kite thread's queue and the writable path are read here, on the
    // kite thread, once per start: the console thread touches neither the
    // Director nor FileUtils.
    _kiteQueue = kiteQueueOfCurrentDirector();
    _uploadDirectory.clear();
    if (FileUtils* files = FileUtils::getInstance()) {
        const std::string writable = files->getWritablePath();
        if (!writable.empty())
            _uploadDirectory = writable + kUploadFolder;
    }
    setNonBlocking(fd);

    _listenSocket = fd;
    _running = true;
    _stopRequested = false;
    _loopThread = std::make_unique<COSAThread>();
    if (!_loopThread->CreateThread(&Console::loopMain, this, "Console")) {
        kite2d::log("Console: cannot start the console thread");
        _loopThread.reset();
        _listenSocket = -1;
        _running = false;
        return false;
    }
    // The token goes only to standard error, where the person who started
    // the console looks: the engine log may be forwarded off the machine.
    kite2d::log("Console: serving; the access token is on standard error");
    std::fprintf(stderr, "Console: access token %s (send it as the first line)\n", _accessToken.c_str());
    return true;
}

void Console::stop() {
    if (_loopThread == nullptr)
        return;
    _stopRequested = true;
    _loopThread->TerminateThread();
    _loopThread.reset();
}

void Console::log(const char* text) {
    // Nothing waits while no loop runs to send (or drop) it.
    if (!_forwardDebugMessages || !_running || text == nullptr)
        return;
    std::lock_guard<std::mutex> guard(_debugMessagesMutex);
    _debugMessages.emplace_back(text);
}

void Console::loopMain(void* self) { static_cast<Console*>(self)->loop(); }

void Console::loop() {
    QVLogRegisterThread("Console");
    _running = true;
    std::vector<pollfd> watched;
    do {
        watched.clear();
        watched.push_back({_listenSocket, POLLIN, 0});
        for (const auto& client : _clients)
            watched.push_back({client->fd, POLLIN, 0});
        const size_t clientsThisPass = _clients.size();

        const int ready = ::poll(watched.data(), watched.size(), kPassMilliseconds);
        if (ready < 0) {
            if (errno != EINTR)
                kite2d::log("Abnormal error in select()\n");
            continue;
        }
        if (ready > 0) {
            bool drop = false;
            for (size_t i = 0; i < clientsThisPass; ++i) {
                ConsoleConnection& client = *_clients[i];
                if (watched[i + 1].revents == 0 || client.closing)
                    continue;
                if (!readClient(client))
                    client.closing = true;
                drop = drop || client.closing;
            }
            if (drop) {
                std::lock_guard<std::mutex> guard(_replies->mutex());
                for (auto it = _clients.begin(); it != _clients.end();) {
                    if ((*it)->closing) {
                        _replies->closeLocked((*it)->id);
                        it = _clients.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            if (watched[0].revents != 0)
                addClient();
        }
        forwardDebugMessages();
    } while (!_stopRequested);

    closeAllClients();
    ::close(_listenSocket);
    _listenSocket = -1;
    _running = false;
}

void Console::addClient() {
    for (int i = 0; i < kAcceptsPerPass; ++i) {
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        const int fd =
            ::accept4(_listenSocket, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        std::lock_guard<std::mutex> guard(_replies->mutex());
        const uint64_t id = _replies->addLocked(fd);
        _clients.push_back(std::make_unique<ConsoleConnection>(id, fd, _maxUploadBytes));
        Utility::sendPrompt(fd);
    }
}

bool Console::readClient(ConsoleConnection& client) {
    char chunk[4096];
    size_t total = 0;
    while (total < kReadPerPass) {
        const ssize_t n = ::recv(client.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            client.input.append(chunk, static_cast<size_t>(n));
            total += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) {
            // The peer closed its end: what it sent still runs, then it goes.
            client.input.setEndOfStream();
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        return false;
    }
    std::lock_guard<std::mutex> guard(_replies->mutex());
    return handleInput(client) && !client.input.endOfStream();
}

bool Console::handleInput(ConsoleConnection& client) {
    ConsoleInput::Unit unit;
    while (!client.closing && client.input.next(&unit)) {
        switch (unit.kind) {
        case ConsoleInput::UnitKind::Line:
            if (!client.authenticated) {
                std::string given = unit.text;
                if (!sameToken(Utility::trim(given), _accessToken)) {
                    Utility::sendToConsole(client.fd, kAccessDenied, sizeof kAccessDenied - 1, 0);
                    return false;
                }
                client.authenticated = true;
                client.input.setCommandMode(true);
                Utility::sendPrompt(client.fd);
            } else if (!parseCommand(client, unit.text)) {
                return false;
            }
            break;
        case ConsoleInput::UnitKind::UploadBadArgs:
            Utility::mydprintf(client.fd, "upload: invalid args! Type 'help' for options\n");
            Utility::sendPrompt(client.fd);
            break;
        case ConsoleInput::UnitKind::UploadBadName:
            Utility::mydprintf(client.fd, "upload: invalid file name!\n");
            Utility::sendPrompt(client.fd);
            break;
        case ConsoleInput::UnitKind::UploadName:
            switch (client.upload.open(_uploadDirectory, unit.text)) {
            case ConsoleUploadFile::OpenResult::Opened: break;
            case ConsoleUploadFile::OpenResult::BadName:
                Utility::mydprintf(client.fd, "upload: invalid file name!\n");
                Utility::sendPrompt(client.fd);
                client.input.abortUpload();
                break;
            case ConsoleUploadFile::OpenResult::Failed:
                Utility::mydprintf(client.fd, "can't create file!\n");
                Utility::sendPrompt(client.fd);
                client.input.abortUpload();
                break;
            }
            break;
        case ConsoleInput::UnitKind::UploadGroup: commandUploadGroup(client, unit.text); break;
        case ConsoleInput::UnitKind::UploadEnd:
            if (client.upload.isOpen() && !client.upload.finish())
                Utility::mydprintf(client.fd, "upload: cannot write the file!\n");
            Utility::sendPrompt(client.fd);
            break;
        }
    }
    return !client.closing;
}

bool Console::parseCommand(ConsoleConnection& client, const std::string& line) {
    // The line ends at its first NUL.
    const std::string text(line.c_str());
    std::vector<std::string> words = Utility::split(text, ' ');
    if (words.empty()) {
        Utility::mydprintf(client.fd, "Unknown command. Type 'help' for options\n");
        Utility::sendPrompt(client.fd);
        return true;
    }

    std::string name = words[0];
    Utility::trim(name);
    Command command;
    bool found = false;
    {
        std::lock_guard<std::mutex> guard(_commandsLock);
        auto entry = _commands.find(name);
        if (entry != _commands.end()) {
            command = entry->second;
            found = true;
        }
    }
    if (!found) {
        Utility::mydprintf(client.fd, "Unknown command. Type 'help' for options\n");
        Utility::sendPrompt(client.fd);
        return true;
    }

    std::string args;
    for (size_t i = 1; i < words.size(); ++i) {
        if (i > 1)
            args += ' ';
        args += Utility::trim(words[i]);
    }
    _current = &client;
    command.commandGeneric(client.fd, args);
    _current = nullptr;
    // "exit" closed the connection; an upload started by the table's entry
    // sends its prompt when it ends.
    if (!client.closing && !client.input.inUpload())
        Utility::sendPrompt(client.fd);
    return true;
}

void Console::forwardDebugMessages() {
    std::unique_lock<std::mutex> messages(_debugMessagesMutex, std::try_to_lock);
    if (!messages.owns_lock() || _debugMessages.empty())
        return;
    {
        std::lock_guard<std::mutex> guard(_replies->mutex());
        for (const std::string& message : _debugMessages)
            for (const auto& client : _clients)
                if (client->authenticated && !client->closing)
                    Utility::sendToConsole(client->fd, message.data(), message.size(), 0);
    }
    _debugMessages.clear();
}

void Console::closeAllClients() {
    std::lock_guard<std::mutex> guard(_replies->mutex());
    for (const auto& client : _clients)
        _replies->closeLocked(client->id);
    _clients.clear();
}

uint64_t Console::currentConnectionId() const { return _current != nullptr ? _current->id : 0; }

} // namespace kite2d
