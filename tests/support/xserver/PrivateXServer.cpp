/*
 * Starts Xvfb and, on request, openbox as child processes, and keeps their state in globals shared
 * by the whole process. The public functions take g_lock and the helpers that touch that state
 * rely on it being held. EnsureXServer must succeed before EnsureWindowManager, because the
 * manager finds the server through the DISPLAY variable set during the start. Results, failures
 * included, are remembered until StopXServer clears them, and an exit handler ends both children.
 */
#include "support/xserver/PrivateXServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vltest {
namespace {

// A pid of -1 means there is no child to stop.
struct Child {
    pid_t pid = -1;
};

// Guards all the globals below. The Tried flags record that a start was attempted and the Up flags
// how it ended, so a failure is reported again from the Why string without another attempt.
std::mutex g_lock;
bool g_serverTried = false;
bool g_serverUp = false;
std::string g_serverWhy;
std::string g_display;
Child g_server;
bool g_wmTried = false;
bool g_wmUp = false;
std::string g_wmWhy;
Child g_wm;

void StopChild(Child& c) {
    // kill treats 0 and -1 as groups of processes, so an unset pid must never reach it.
    if (c.pid <= 0)
        return;
    kill(c.pid, SIGTERM);
    // Bounded: a child that ignores SIGTERM gets SIGKILL after 2 s.
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        pid_t r = waitpid(c.pid, &status, WNOHANG);
        // waitpid also reaps the child, so no zombie remains. ECHILD means there is no such child
        // left to wait for, which counts as stopped.
        if (r == c.pid || (r < 0 && errno == ECHILD)) {
            c.pid = -1;
            return;
        }
        // 200 rounds of 10 ms make up the 2 s.
        usleep(10 * 1000);
    }
    kill(c.pid, SIGKILL);
    // This wait may block, because SIGKILL cannot be caught or ignored.
    waitpid(c.pid, nullptr, 0);
    c.pid = -1;
}

void StopAll() {
    std::lock_guard<std::mutex> lock(g_lock);
    // The window manager is a client of the server, so it goes first.
    StopChild(g_wm);
    StopChild(g_server);
}

bool Spawn(const std::vector<std::string>& args, Child& out, posix_spawn_file_actions_t* actions, std::string* why) {
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must stay unchanged until the spawn
    // returns. The const_cast is there because the argv parameter takes non-const pointers.
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Searches PATH and returns the error number directly, so rc and not errno goes to strerror.
    // On failure out keeps its old pid.
    int rc = posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ);
    if (rc != 0) {
        if (why)
            *why = args[0] + ": " + std::strerror(rc);
        return false;
    }
    out.pid = pid;
    return true;
}

bool ProgramExists(const char* name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // An end + 1 beyond the size ends the loop. For "/usr/bin:/bin", 13 characters long, start
    // goes 0, 9, 14.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos)
            end = p.size();
        std::string full = p.substr(start, end - start) + "/" + name;
        if (access(full.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool StartServer(const XServerOptions& o, std::string* why) {
    if (!ProgramExists("Xvfb")) {
        *why = "Xvfb is not installed (package xvfb)";
        return false;
    }
    int fds[2];
    // Close-on-exec keeps the original pipe ends out of the children; the copy that dup2 makes on
    // fd 3 does not carry the flag and stays open in Xvfb.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Xvfb writes the display number it chose to fd 3.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) {
        posix_spawn_file_actions_adddup2(&actions, devnull, 1);
        posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    }
    std::string screen = std::to_string(o.width) + "x" + std::to_string(o.height) + "x" + std::to_string(o.depth);
    std::vector<std::string> args = {"Xvfb", "-displayfd",          "3",         "-screen", "0",        screen,
                                     "-dpi", std::to_string(o.dpi), "-nolisten", "tcp",     "-noreset", "+extension",
                                     "GLX"};
    bool spawned = Spawn(args, g_server, &actions, why);
    posix_spawn_file_actions_destroy(&actions);
    if (devnull >= 0)
        close(devnull);
    // The parent must give up its write end, or read would not see end of file when Xvfb exits
    // early.
    close(fds[1]);
    if (!spawned) {
        close(fds[0]);
        return false;
    }
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fds[0], POLLIN, 0};
        // Worked out anew each round, so partial reads do not extend the 10 s. It is clamped to 0
        // because a negative time-out makes poll wait forever.
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (poll(&pfd, 1, left > 0 ? left : 0) <= 0)
            break;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        // The number may come in pieces; the newline marks it complete.
        number.append(buf, static_cast<size_t>(n));
        if (number.find('\n') != std::string::npos)
            break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    // "99" and a newline become ":99". An empty result covers both a time-out and an early exit,
    // and the child is stopped in case it still runs.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        StopChild(g_server);
        *why = "Xvfb did not report a display within 10 s";
        return false;
    }
    g_display = ":" + number;
    // Replaces an inherited DISPLAY, whereas the shader cache setting below leaves an existing
    // value alone.
    setenv("DISPLAY", g_display.c_str(), 1);
    // Applications under test must not find another session's services.
    unsetenv("WAYLAND_DISPLAY");
    // Every GL client of this server, not only the GL fixture's: Mesa writes
    // compiled shaders to its disk cache on a thread of its own, and one still
    // writing when the process exits makes LeakSanitizer's tracer crash, and
    // a warm cache would make tests depend on earlier runs.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    return true;
}

} // namespace

bool EnsureXServer(std::string* why, const XServerOptions& options) {
    std::lock_guard<std::mutex> lock(g_lock);
    // The options matter only to the call that really starts the server.
    if (!g_serverTried) {
        g_serverTried = true;
        g_serverUp = StartServer(options, &g_serverWhy);
        // Static, so a server started again after StopXServer does not register the exit handler
        // twice.
        static bool stopAtExit = false;
        if (g_serverUp && !stopAtExit) {
            stopAtExit = true;
            std::atexit(StopAll);
        }
    }
    if (!g_serverUp && why)
        *why = g_serverWhy;
    return g_serverUp;
}

void StopXServer() {
    std::lock_guard<std::mutex> lock(g_lock);
    StopChild(g_wm);
    StopChild(g_server);
    // Clearing the Tried flags is what allows a new start; the manager's go too, since it belonged
    // to the old server.
    g_serverTried = g_serverUp = false;
    g_wmTried = g_wmUp = false;
    g_display.clear();
}

std::string XDisplayName() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_serverUp ? g_display : std::string();
}

bool EnsureWindowManager(std::string* why) {
    std::lock_guard<std::mutex> lock(g_lock);
    // Returns before g_wmTried is set, so a call made too early does not use up the one attempt.
    if (!g_serverUp) {
        if (why)
            *why = "no private X server";
        return false;
    }
    if (!g_wmTried) {
        g_wmTried = true;
        if (!ProgramExists("openbox")) {
            g_wmWhy = "openbox is not installed (package openbox)";
        } else {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (devnull >= 0) {
                posix_spawn_file_actions_adddup2(&actions, devnull, 1);
                posix_spawn_file_actions_adddup2(&actions, devnull, 2);
            }
            g_wmUp = Spawn({"openbox", "--sm-disable"}, g_wm, &actions, &g_wmWhy);
            posix_spawn_file_actions_destroy(&actions);
            if (devnull >= 0)
                close(devnull);
            if (g_wmUp) {
                // The manager has taken the screen once it owns the WM_S0
                // selection; xprop -root shows _NET_SUPPORTING_WM_CHECK then.
                g_wmUp = false;
                // g_wmUp now means that the manager is ready, not just spawned. 100 sleeps of 100
                // ms give the 10 s, with the run time of xprop on top.
                for (int i = 0; i < 100 && !g_wmUp; ++i) {
                    FILE* p = popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r");
                    if (p) {
                        char line[256] = {0};
                        // The text "window id" appears only when the property is set; xprop prints
                        // other words when it is missing.
                        if (fgets(line, sizeof line, p) && std::strstr(line, "window id"))
                            g_wmUp = true;
                        pclose(p);
                    }
                    if (!g_wmUp)
                        usleep(100 * 1000);
                }
                if (!g_wmUp)
                    g_wmWhy = "openbox did not take the screen within 10 s";
            }
        }
    }
    if (!g_wmUp && why)
        *why = g_wmWhy;
    return g_wmUp;
}

} // namespace vltest
