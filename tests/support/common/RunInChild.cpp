/*
 * Forks, runs the body in the child and carries its string back over a pipe, while the parent
 * reads against a deadline. End of file on the pipe marks a complete answer; the child is then
 * reaped and its status decides what is returned.
 */
#include "support/common/RunInChild.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vltest {

std::string RunInChild(bool asNobody, const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return "(no pipe)";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            _exit(100);
        }
        const std::string answer = body();
        const ssize_t ignored = ::write(fds[1], answer.data(), answer.size());
        (void)ignored;
        // _exit skips the exit handlers and static destructors inherited from the parent.
        _exit(0);
    }
    ::close(fds[1]);
    std::string answer;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (child > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fds[0], POLLIN, 0};
        // Waking every 100 ms lets the loop check the deadline while the child is silent.
        if (::poll(&pfd, 1, 100) > 0) {
            char buffer[4096];
            // read gives 0 only once no write end is open, which is why the parent closed its own
            // copy.
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0) {
                ended = true;
                break;
            }
            answer.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fds[0]);
    if (child > 0 && !ended) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    if (child > 0) {
        ::waitpid(child, &status, 0);
    }
    if (!ended) {
        return "(no answer within 10 s)";
    }
    // The number shown is the raw wait status: _exit(100) appears as 25600, which is 100 * 256.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "(child ended with " + std::to_string(status) + ")";
}

} // namespace vltest
