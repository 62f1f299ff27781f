/*
 * Gives the test process its own D-Bus session, with or without a keyring daemon on it, inside a
 * temporary home folder. Ensure runs Start at most once: it makes the folder, points the
 * environment at it, starts the bus and, if asked, the keyring. The environment carries the
 * result, since child processes and D-Bus clients find the folder and the bus through it. The
 * globals are guarded by g_lock, and StopAll takes everything down when the process exits.
 */
#include "support/keyring/PrivateSecretService.h"

#include "support/common/RunCommand.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vltest {
namespace {

std::mutex g_lock;
bool g_tried = false;
bool g_up = false;
std::string g_why;
std::string g_home;
pid_t g_bus = -1;
pid_t g_keyring = -1;

// Leaves pid at -1 whatever happened, so a second call does nothing. ECHILD means there is no such
// child left to wait for, which counts as stopped.
void StopChild(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) { // 2 s, then SIGKILL
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) {
            pid = -1;
            return;
        }
        usleep(10 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

void StopAll() {
    std::lock_guard<std::mutex> lock(g_lock);
    // The keyring goes first, while its bus still runs, and the folder last, when neither daemon
    // uses it any more. The error_code form of remove_all reports a failure without throwing, as
    // an exception leaving an exit handler would end the process through std::terminate.
    StopChild(g_keyring);
    StopChild(g_bus);
    if (!g_home.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(g_home, ec);
    }
}

// Runs args with stdin from `stdinFd` (or /dev/null), stdout to `stdoutFd`
// (or /dev/null) and stderr to /dev/null.
bool Spawn(const std::vector<std::string>& args, int stdinFd, int stdoutFd, pid_t* pid, std::string* why) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Closed on exec, so the child keeps only the copies made by dup2, which do not inherit that
    // flag.
    int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, stdinFd >= 0 ? stdinFd : devnull, 0);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd >= 0 ? stdoutFd : devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    int rc = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(devnull);
    if (rc != 0) {
        *why = args[0] + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

bool MakeHome(std::string* why) {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vlkeyring-XXXXXX";
    // mkdtemp replaces the X characters in place and so needs a writable, zero-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) { // mode 0700, as XDG_RUNTIME_DIR must be
        *why = "cannot create " + pattern;
        return false;
    }
    g_home = buf.data();
    for (const char* sub : {"/data", "/config", "/cache"})
        mkdir((g_home + sub).c_str(), 0700);
    // Has to happen before the daemons are spawned, because they receive a copy of the environment
    // as it is then. setenv is not safe against other threads reading the environment, so the
    // first call belongs before such threads start.
    setenv("HOME", g_home.c_str(), 1);
    setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", g_home.c_str(), 1);
    // No prompts on somebody's display, no other session's keyring.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("GNOME_KEYRING_CONTROL");
    return true;
}

// dbus-daemon with `config` (empty: the standard session bus), its address
// read from the pipe it prints it on.
bool StartBus(const std::string& config, std::string* why) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = {"dbus-daemon", "--nofork", "--nopidfile", "--print-address=1"};
    args.push_back(config.empty() ? std::string("--session") : "--config-file=" + config);
    bool spawned = Spawn(args, -1, fds[1], &g_bus, why);
    // With the parent's copy closed, a daemon that dies early shows up as end of file in the loop
    // instead of using up the whole wait.
    close(fds[1]);
    std::string address;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (spawned && std::chrono::steady_clock::now() < deadline && address.find('\n') == std::string::npos) {
        // Short waits of 100 ms let the loop check the deadline regularly. The address may come in
        // pieces, so reading goes on until a newline is there.
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0)
            continue;
        char chunk[256];
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        address.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (!spawned)
        return false;
    size_t newline = address.find('\n');
    // A newline at position 0 means an empty address and is refused as well.
    if (newline == std::string::npos || newline == 0) {
        *why = "dbus-daemon printed no address within 10 s";
        return false;
    }
    address.resize(newline);
    // From here on "--session" in NameOwned and the keyring daemon both reach this bus, so
    // StartKeyring can only run after this.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
}

// Asks the bus itself whether somebody owns the name; NameHasOwner does not start a service, so
// the question cannot change the answer. The name goes into a shell command unquoted and must be a
// plain bus name.
bool NameOwned(const char* name) {
    std::string out;
    std::string command = std::string("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                                      "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:") +
                          name + " 2>/dev/null";
    return RunCommand(command, &out) && out.find("boolean true") != std::string::npos;
}

bool StartKeyring(std::string* why) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // --unlock reads the login keyring's password from stdin and creates
    // the keyring with it when there is none; --foreground keeps it our
    // child, and it leaves with the bus.
    bool spawned = Spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, fds[0], -1,
                         &g_keyring, why);
    close(fds[0]);
    const char password[] = "vortelune-test";
    // The terminating zero is left out, as it would become part of the password. The few bytes fit
    // into the pipe's buffer, so the write does not wait for the daemon to read.
    ssize_t written = spawned ? write(fds[1], password, sizeof password - 1) : -1;
    // The end of file marks the end of the password for the daemon.
    close(fds[1]);
    if (!spawned)
        return false;
    if (written != static_cast<ssize_t>(sizeof password - 1)) {
        *why = "could not hand gnome-keyring-daemon its password";
        return false;
    }
    // The daemon takes its bus name some time after it has been spawned, and clients can only find
    // it from then on.
    for (int i = 0; i < 200; ++i) { // 10 s
        if (NameOwned("org.freedesktop.secrets"))
            return true;
        usleep(50 * 1000);
    }
    *why = "gnome-keyring-daemon did not take org.freedesktop.secrets within 10 s";
    return false;
}

bool Start(bool withKeyring, std::string* why) {
    if (!MakeHome(why))
        return false;
    // Registered before a daemon is started, so a start that fails halfway is cleaned up too.
    // Start runs once per process, and so does this registration.
    std::atexit(StopAll);
    if (withKeyring)
        return StartBus(std::string(), why) && StartKeyring(why);
    // A session bus with no service folders: nothing can be activated.
    const std::string config = g_home + "/bare-session.conf";
    const std::string text = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir=" +
                             g_home +
                             "</listen><auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    FILE* f = std::fopen(config.c_str(), "w");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        if (f)
            std::fclose(f);
        *why = "cannot write " + config;
        return false;
    }
    // Closing flushes the text to disk, which must happen before dbus-daemon opens the file.
    std::fclose(f);
    return StartBus(config, why);
}

// The first call decides for the whole process: a later call with the other value of withKeyring
// starts nothing and returns the first outcome. A process should therefore use just one of the two
// public functions.
bool Ensure(bool withKeyring, std::string* why) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_tried) {
        g_tried = true;
        g_up = Start(withKeyring, &g_why);
    }
    if (!g_up && why)
        *why = g_why;
    return g_up;
}

} // namespace

bool EnsureSecretService(std::string* why) { return Ensure(true, why); }

bool EnsureBusWithoutSecretService(std::string* why) { return Ensure(false, why); }

// Empty until a start has succeeded, even if the folder was already made.
std::string PrivateSessionHome() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_up ? g_home : std::string();
}

} // namespace vltest
