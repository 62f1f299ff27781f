#include "kite/platform/linux/DesktopURLOpener.h"

#include "log/QVLog.h"
#include "log/QVLogRedaction.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kite2d {

namespace {

// Openers started and not yet reaped. xdg-open may run as long as the
// browser it starts, so nobody waits for it; each call collects the ones that
// have finished.
std::vector<pid_t>& runningOpeners() {
    static std::vector<pid_t> openers;
    return openers;
}

void reapFinishedOpeners() {
    std::vector<pid_t>& openers = runningOpeners();
    for (size_t i = 0; i < openers.size();) {
        int status = 0;
        const pid_t done = waitpid(openers[i], &status, WNOHANG);
        if (done == openers[i] || (done < 0 && errno == ECHILD))
            openers.erase(openers.begin() + static_cast<std::ptrdiff_t>(i));
        else
            i++;
    }
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithScheme(const std::string& url, const char* scheme) {
    const size_t length = strlen(scheme);
    if (url.size() <= length || url[length] != ':')
        return false;
    for (size_t i = 0; i < length; i++) {
        if (lowerAscii(url[i]) != scheme[i])
            return false;
    }
    return true;
}

} // namespace

bool isDesktopOpenableURL(const std::string& url) {
    for (char c : url) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    for (const char* scheme : {"http", "https"}) {
        if (startsWithScheme(url, scheme)) {
            const size_t rest = strlen(scheme) + 1;
            return url.compare(rest, 2, "//") == 0 && url.size() > rest + 2 && url[rest + 2] != '/';
        }
    }
    return startsWithScheme(url, "mailto") && url.size() > strlen("mailto:");
}

bool openURLWithDesktop(const std::string& url) {
    reapFinishedOpeners();
    if (!isDesktopOpenableURL(url)) {
        QVLogLine(QVLogLevel::WARNING, "openURL: refused '%.200s' (only http, https and mailto addresses)",
                  QVLogRedactURL(url).c_str());
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* const argv[] = {&program[0], &argument[0], nullptr};
    // The opener and the browser it may start get no descriptor of ours but
    // the standard three: not the game's sockets, nor any a library opened
    // without close-on-exec.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        QVLogLine(QVLogLevel::ERROR, "openURL: cannot prepare xdg-open's start");
        return false;
    }
    int failure = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    if (failure == 0)
        failure = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        QVLogLine(QVLogLevel::ERROR, "openURL: cannot start xdg-open: %s", strerror(failure));
        return false;
    }
    runningOpeners().push_back(pid);
    return true;
}

} // namespace kite2d
